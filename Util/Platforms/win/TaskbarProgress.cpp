// ITaskbarList3 on the window's handle, once the shell has made the window's button.
#include "Util/Platforms/TaskbarProgressBackend_p.h"

#include <Base/OS/CoInitializer.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <windows.h>

#include <shobjidl.h>
#include <wrl/client.h>

#include <memory>
#include <optional>
#include <type_traits>

namespace Zelvan::Util::Backend {

namespace {

#if QT_VERSION_MAJOR >= 6
using NativeEventResult = qintptr;
#else
using NativeEventResult = long;
#endif

// The shell sends it to a top-level window once its button exists, and again after the
// shell restarted.
UINT taskbarButtonCreated()
{
    static const UINT s_message = RegisterWindowMessageW(L"TaskbarButtonCreated");
    return s_message;
}

TBPFLAG progressFlag(TaskbarProgress::State state)
{
    switch (state) {
    case TaskbarProgress::State::Hidden:
        return TBPF_NOPROGRESS;
    case TaskbarProgress::State::Normal:
        return TBPF_NORMAL;
    case TaskbarProgress::State::Indeterminate:
        return TBPF_INDETERMINATE;
    case TaskbarProgress::State::Paused:
        return TBPF_PAUSED;
    case TaskbarProgress::State::Error:
        return TBPF_ERROR;
    }
    return TBPF_NOPROGRESS;
}

bool showsValue(TaskbarProgress::State state)
{
    return state != TaskbarProgress::State::Hidden && state != TaskbarProgress::State::Indeterminate;
}

struct IconDeleter
{
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
using IconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

struct BitmapDeleter
{
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

// A small icon with `count` in white on a red disc, as taskbars draw badges.
IconHandle countIcon(int count)
{
    const int size = GetSystemMetrics(SM_CXSMICON) > 0 ? GetSystemMetrics(SM_CXSMICON) : 16;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xd0, 0x20, 0x20));
        painter.drawEllipse(image.rect());
        QFont font = painter.font();
        font.setPixelSize(count > 9 ? size * 9 / 16 : size * 3 / 4);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, count > 99 ? QStringLiteral("99+") : QString::number(count));
    }

    // A top-down 32-bit colour bitmap carries the alpha; the mask is unused but required.
    BITMAPV5HEADER header = {};
    header.bV5Size = sizeof header;
    header.bV5Width = size;
    header.bV5Height = -size;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00ff0000;
    header.bV5GreenMask = 0x0000ff00;
    header.bV5BlueMask = 0x000000ff;
    header.bV5AlphaMask = 0xff000000;
    void* bits = nullptr;
    const BitmapHandle colour(
        CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0));
    const BitmapHandle mask(CreateBitmap(size, size, 1, 1, nullptr));
    if (!colour || !mask || !bits)
        return nullptr;
    for (int row = 0; row < size; ++row)
        memcpy(static_cast<uchar*>(bits) + row * size * 4, image.constScanLine(row), size_t(size) * 4);
    ICONINFO info = {};
    info.fIcon = TRUE;
    info.hbmColor = colour.get();
    info.hbmMask = mask.get();
    return IconHandle(CreateIconIndirect(&info));
}

} // namespace

class TaskbarEntry : public QObject, public QAbstractNativeEventFilter
{
public:
    TaskbarEntry(QWidget* window, Microsoft::WRL::ComPtr<ITaskbarList3> taskbar)
        : m_window(window), m_taskbar(std::move(taskbar))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
        // Where the shell never announces the button (or the window exists already), the
        // entry is shown when the window is: the widget is told with it.
        m_window->installEventFilter(this);
    }
    ~TaskbarEntry() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    void show(const TaskbarView& view)
    {
        m_view = view;
        apply(false);
    }

    bool nativeEventFilter(const QByteArray&, void* message, NativeEventResult*) override
    {
        const MSG* const msg = static_cast<const MSG*>(message);
        if (msg->message == taskbarButtonCreated() && msg->hwnd == handle())
            apply(true);
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show)
            apply(true);
        return false;
    }

private:
    // The handle of the widget's top-level window once it has one, which may be another
    // than when the entry was made; never made here, which would make the window native
    // before its time.
    HWND handle() const
    {
        QWidget* const window = m_window ? m_window->window() : nullptr;
        if (!window || !window->testAttribute(Qt::WA_WState_Created))
            return nullptr;
        return reinterpret_cast<HWND>(window->winId());
    }

    // Makes the calls that take the button from what it shows to m_view; all of them when
    // the button is new.
    void apply(bool fresh)
    {
        const HWND window = handle();
        if (!window)
            return;
        if (window != m_allowedWindow) {
            // An elevated process gets the shell's message only if it lets it through.
            ChangeWindowMessageFilterEx(window, taskbarButtonCreated(), MSGFLT_ALLOW, nullptr);
            m_allowedWindow = window;
            fresh = true;
        }
        const std::optional<TaskbarView> shown = fresh ? std::nullopt : m_shown;
        const bool stateChanged = !shown || shown->state != m_view.state;
        // A bar that showed no value gets one; the value goes first, since it turns a button
        // without a measured bar to the normal state, and the state after it.
        const bool valueShown = shown && showsValue(shown->state);
        if (showsValue(m_view.state) && (!valueShown || shown->value != m_view.value))
            m_taskbar->SetProgressValue(window, ULONGLONG(m_view.value), 100);
        if (stateChanged)
            m_taskbar->SetProgressState(window, progressFlag(m_view.state));
        if (!shown || shown->count != m_view.count) {
            if (m_view.count > 0) {
                const IconHandle icon = countIcon(m_view.count);
                const std::wstring description =
                    QCoreApplication::translate("Zelvan::Util::TaskbarProgress", "Count: %1")
                        .arg(m_view.count)
                        .toStdWString();
                // The shell keeps a copy of the icon.
                m_taskbar->SetOverlayIcon(window, icon.get(), description.c_str());
            } else {
                m_taskbar->SetOverlayIcon(window, nullptr, nullptr);
            }
        }
        m_shown = m_view;
    }

    // The widget given, in whichever window it is.
    const QPointer<QWidget> m_window;
    const Zelvan::Core::CoInitializer m_com;
    const Microsoft::WRL::ComPtr<ITaskbarList3> m_taskbar;
    TaskbarView m_view;
    // What the button shows, as far as the calls made know.
    std::optional<TaskbarView> m_shown;
    HWND m_allowedWindow = nullptr;
};

void TaskbarEntryDeleter::operator()(TaskbarEntry* entry) const
{
    delete entry;
}

TaskbarEntryHandle OpenTaskbarEntry(QWidget* window)
{
    if (!window)
        return nullptr;
    const Zelvan::Core::CoInitializer com;
    Microsoft::WRL::ComPtr<ITaskbarList3> taskbar;
    // IID_PPV_ARGS would take the interface's identifier with __uuidof, a compiler extension.
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
            reinterpret_cast<void**>(taskbar.ReleaseAndGetAddressOf()))))
        return nullptr;
    if (FAILED(taskbar->HrInit()))
        return nullptr;
    return TaskbarEntryHandle(new TaskbarEntry(window, std::move(taskbar)));
}

void ShowOnTaskbar(TaskbarEntry& entry, const TaskbarView& view)
{
    entry.show(view);
}

} // namespace Zelvan::Util::Backend
