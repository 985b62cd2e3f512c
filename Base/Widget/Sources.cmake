# Sources of ZelvanWidget, read by Base/Widget/CMakeLists.txt.
set(ZELVANWIDGET_PORTABLE_SOURCES
    LayoutController.cpp
    LayoutHelpers.cpp
    StyleHelpers.cpp
    ZBoxLayout.cpp
    ZFrame.cpp
)
set(ZELVANWIDGET_HEADERS
    LayoutController.h
    LayoutHelpers.h
    StyleHelpers.h
    ZBoxLayout.h
    ZFrame.h
)
