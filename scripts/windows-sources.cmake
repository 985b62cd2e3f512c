# cmake -P scripts/windows-sources.cmake: prints "<target> <source>" for every source a
# Windows build compiles, from the same lists the build reads.
get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

foreach(entry "ZelvanBase;Base;ZELVANBASE" "ZelvanWidget;Base/Widget;ZELVANWIDGET" "ZQtUtil;Util;ZQTUTIL")
    list(GET entry 0 target)
    list(GET entry 1 folder)
    list(GET entry 2 prefix)
    include("${root}/${folder}/Sources.cmake")
    foreach(source IN LISTS ${prefix}_PORTABLE_SOURCES ${prefix}_QT5_SOURCES ${prefix}_PORTABLE_INTERNALS ${prefix}_WIN_SOURCES)
        message("${target} ${folder}/${source}")
    endforeach()
endforeach()
