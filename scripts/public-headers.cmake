# cmake -P scripts/public-headers.cmake: prints every header the package installs (the
# HEADERS lists of the three libraries), relative to the tree's root, one a line.
get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

foreach(entry "Base;ZELVANBASE" "Base/Widget;ZELVANWIDGET" "Util;ZQTUTIL")
    list(GET entry 0 folder)
    list(GET entry 1 prefix)
    include("${root}/${folder}/Sources.cmake")
    set(headers ${${prefix}_HEADERS})
    list(FILTER headers EXCLUDE REGEX "_p\\.h$")
    foreach(header IN LISTS headers)
        message("${folder}/${header}")
    endforeach()
endforeach()
