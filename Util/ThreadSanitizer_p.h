#pragma once

// Qt is not built for ThreadSanitizer, so it cannot see that an event posted in one thread
// reaches another through Qt's lock. These mark that hand-over where the library relies on
// it; in other builds they are nothing.
#if defined(__SANITIZE_THREAD__)
#define ZQTUTIL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZQTUTIL_THREAD_SANITIZER 1
#endif
#endif

#if defined(ZQTUTIL_THREAD_SANITIZER)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace Zelvan::Util::ThreadSanitizer {

#if defined(ZQTUTIL_THREAD_SANITIZER)
constexpr bool active = true;
#else
constexpr bool active = false;
#endif

// What the calling thread did so far becomes visible to a thread that later calls
// happensAfter with the same address.
inline void happensBefore(const void* address)
{
#if defined(ZQTUTIL_THREAD_SANITIZER)
    __tsan_release(const_cast<void*>(address));
#else
    static_cast<void>(address);
#endif
}

inline void happensAfter(const void* address)
{
#if defined(ZQTUTIL_THREAD_SANITIZER)
    __tsan_acquire(const_cast<void*>(address));
#else
    static_cast<void>(address);
#endif
}

// Calls a function that Qt copied into a queued event. Qt makes that copy on the sending
// thread after the sender's happensBefore, so it is copied again here, unchecked, and the
// call runs on the fresh copy, checked as usual. (Qt's own destruction of the event is
// left to the suppressions of the ThreadSanitizer run.)
template <class Function>
void callQueued(const Function& queued)
{
#if defined(ZQTUTIL_THREAD_SANITIZER)
    __tsan_ignore_thread_begin();
    Function taken(queued);
    __tsan_ignore_thread_end();
    if (taken)
        taken();
    __tsan_ignore_thread_begin();
    taken = nullptr;
    __tsan_ignore_thread_end();
#else
    if (queued)
        queued();
#endif
}

} // namespace Zelvan::Util::ThreadSanitizer
