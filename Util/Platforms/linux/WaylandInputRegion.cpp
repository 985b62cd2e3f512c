#include "Util/Platforms/linux/WaylandInputRegion_p.h"

#include "Util/Platforms/linux/WaylandNative_p.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <wayland-client.h>

#include <memory>

namespace Zelvan::Util::Backend::Wayland {

namespace {

// Only windows with a platform window have an id: asking the others would make one.
QWindow* windowWithId(unsigned int windowId)
{
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow* window : windows) {
        if (window->handle() && static_cast<unsigned int>(window->winId()) == windowId)
            return window;
    }
    return nullptr;
}

struct RegionDeleter
{
    void operator()(wl_region* region) const { wl_region_destroy(region); }
};

// An empty region takes no input; a null one makes the whole surface take it again.
void setInputRegion(wl_surface* surface, bool empty)
{
    {
        // The surface keeps a copy: the region itself goes once it is set.
        const std::unique_ptr<wl_region, RegionDeleter> region(
            empty ? wl_compositor_create_region(Compositor()) : nullptr);
        wl_surface_set_input_region(surface, region.get());
    }
    // The region is pending state of the surface until it is committed. Sent now, all of
    // it: Qt sends what is queued only when its event loop next waits.
    wl_surface_commit(surface);
    wl_display_flush(Display());
}

// Marks a window whose input passes through, as its child, and keeps it so: Qt destroys
// a window's surface when it is hidden and makes a new one, taking input everywhere,
// when it is shown again.
class InputPassThrough : public QObject
{
    Q_OBJECT
public:
    explicit InputPassThrough(QWindow* window) : QObject(window)
    {
        window->installEventFilter(this);
        apply();
    }

    static InputPassThrough* of(QWindow* window)
    {
        return window->findChild<InputPassThrough*>(QString(), Qt::FindDirectChildrenOnly);
    }

    // Empties the input region of the window's surface, if it has one now.
    void apply()
    {
        m_surface = Surface(static_cast<QWindow*>(parent()));
        if (m_surface)
            setInputRegion(m_surface, true);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose) {
            // The first exposure of a new surface.
            if (Surface(static_cast<QWindow*>(parent())) != m_surface)
                apply();
        } else if (event->type() == QEvent::Hide || surfaceGoes(event)) {
            m_surface = nullptr; // its address may come back for the next one
        }
        return false;
    }

private:
    static bool surfaceGoes(const QEvent* event)
    {
        return event->type() == QEvent::PlatformSurface
            && static_cast<const QPlatformSurfaceEvent*>(event)->surfaceEventType()
            == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed;
    }

    wl_surface* m_surface = nullptr; // the surface given the empty region
};

} // namespace

bool InputPassesThrough(unsigned int windowId)
{
    QWindow* window = windowWithId(windowId);
    return window && InputPassThrough::of(window);
}

void SetInputPassesThrough(unsigned int windowId, bool passThrough)
{
    QWindow* window = windowWithId(windowId);
    if (!window)
        return;
    InputPassThrough* marker = InputPassThrough::of(window);
    if (passThrough) {
        if (marker)
            marker->apply();
        else
            new InputPassThrough(window);
        return;
    }
    delete marker;
    if (wl_surface* surface = Surface(window))
        setInputRegion(surface, false);
}

} // namespace Zelvan::Util::Backend::Wayland

#include "WaylandInputRegion.moc"
