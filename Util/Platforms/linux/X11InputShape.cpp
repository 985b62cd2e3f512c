#include "Util/Platforms/linux/X11InputShape_p.h"

#include "Util/Platforms/linux/X11Connection_p.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace Zelvan::Util::Backend::X11 {

namespace {

struct FreeDeleter
{
    void operator()(void* pointer) const { std::free(pointer); }
};
template <class T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

// Qt's own connection, so that requests are ordered after Qt's creation of the window;
// null without X11 or without the shape extension.
xcb_connection_t* shapeConnection()
{
    xcb_connection_t* connection = QtX11Connection();
    if (!connection)
        return nullptr;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    return shape && shape->present ? connection : nullptr;
}

} // namespace

bool InputPassesThrough(unsigned int windowId)
{
    xcb_connection_t* connection = shapeConnection();
    if (!connection)
        return false;
    xcb_generic_error_t* error = nullptr;
    const XcbReply<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, windowId, XCB_SHAPE_SK_INPUT), &error));
    std::free(error);
    // An empty input region: the pointer never lands on the window.
    return reply && reply->rectangles_len == 0;
}

void SetInputPassesThrough(unsigned int windowId, bool passThrough)
{
    xcb_connection_t* connection = shapeConnection();
    if (!connection)
        return;
    // The checked forms keep a bad window's error away from Qt's event handler, and the
    // round trip makes the change take effect before returning.
    const xcb_void_cookie_t cookie = passThrough
        ? xcb_shape_rectangles_checked(
            connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, windowId, 0, 0, 0, nullptr)
        : xcb_shape_mask_checked(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, windowId, 0, 0, XCB_PIXMAP_NONE);
    std::free(xcb_request_check(connection, cookie));
}

} // namespace Zelvan::Util::Backend::X11
