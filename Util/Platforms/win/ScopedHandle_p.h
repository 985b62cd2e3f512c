#pragma once

// A kernel handle of the Windows backends, closed when it goes out of scope.

#include <windows.h>

namespace Zelvan::Util::Internal {

// Owns one handle. INVALID_HANDLE_VALUE, which some calls hand back instead of null when
// they fail, is taken as no handle (so the pseudo-handle of the current process, which has
// that value, is never to be given to it).
class ScopedHandle
{
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~ScopedHandle() { reset(); }

    ScopedHandle(ScopedHandle&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
    ScopedHandle& operator=(ScopedHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_handle = other.m_handle;
            other.m_handle = nullptr;
        }
        return *this;
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    // Where a call writes the handle it opens; any handle held before is closed first.
    HANDLE* receive()
    {
        reset();
        return &m_handle;
    }
    void reset()
    {
        if (m_handle)
            CloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    HANDLE m_handle = nullptr;
};

} // namespace Zelvan::Util::Internal
