# The Qt major version the tree is built against, and the names that follow from it.
# Qt 5 keeps the package's first names; Qt 6 gets names of its own (ZQtUtil6, ZelvanBase6,
# include/ZQtUtil6, ...), so that both can be installed in one prefix.
#
#   ZQTUTIL_QT              Qt5 or Qt6: Qt's package and target prefix (${ZQTUTIL_QT}::Widgets)
#   ZQTUTIL_QT_MIN_VERSION  the oldest Qt of that major version the library builds with
#   ZQTUTIL_NAME_SUFFIX     "" or "6": appended to every installed library and package name
#   ZQTUTIL_PACKAGE         ZQtUtil or ZQtUtil6: CMake package, pkg-config module, folders

if(NOT ZQTUTIL_QT_MAJOR MATCHES "^[56]$")
    message(FATAL_ERROR "ZQTUTIL_QT_MAJOR is '${ZQTUTIL_QT_MAJOR}'; it must be 5 or 6")
endif()

set(ZQTUTIL_QT Qt${ZQTUTIL_QT_MAJOR})
if(ZQTUTIL_QT_MAJOR EQUAL 5)
    set(ZQTUTIL_QT_MIN_VERSION 5.15)
    set(ZQTUTIL_NAME_SUFFIX "")
else()
    # The native interface that gives the X11 connection came with 6.2.
    set(ZQTUTIL_QT_MIN_VERSION 6.2)
    set(ZQTUTIL_NAME_SUFFIX 6)
endif()
set(ZQTUTIL_PACKAGE ZQtUtil${ZQTUTIL_NAME_SUFFIX})

# zqtutil_find_qt([REQUIRED|QUIET] COMPONENTS <component>...): the Qt of this build.
macro(zqtutil_find_qt)
    find_package(${ZQTUTIL_QT} ${ZQTUTIL_QT_MIN_VERSION} ${ARGN})
endmacro()
