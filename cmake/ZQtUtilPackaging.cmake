# Archives of the installed tree, made with cpack in a build folder: a ZIP on Windows
# (ZQtUtil-<version>-win64.zip, ZQtUtil6-... for Qt 6), a .tar.gz elsewhere. The archive is
# what `cmake --install` writes and, on Windows, everything the installed programs load
# beside them in bin/: the compiler's runtime, Qt's DLLs and its windows platform and style
# plugins, glog and Boost (cmake/ZQtUtilBundle.cmake, run by cpack on the staged tree). A
# plain install stays without those, so that both Qt versions' packages share no file in
# one prefix.
set(CPACK_PACKAGE_NAME "${ZQTUTIL_PACKAGE}")
set(CPACK_PACKAGE_VENDOR "Zelvan")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "${ZQTUTIL_PACKAGE}-${PROJECT_VERSION}-win64")
    if(NOT CMAKE_OBJDUMP)
        message(FATAL_ERROR "The Windows archive reads the DLLs each program needs with objdump, which this toolchain lacks")
    endif()
    if(CMAKE_VERSION VERSION_LESS 3.19)
        message(STATUS "ZQtUtil: cpack on CMake ${CMAKE_VERSION} makes archives without the run-time DLLs (that needs 3.19)")
    endif()

    # Where the DLLs come from: the folder of each dependency's DLL or import library, and
    # the bin/ beside it (Boost keeps its DLLs in lib/, Qt and glog in bin/); the compiler's
    # runtime.
    set(dllFolders)
    foreach(target ${ZQTUTIL_QT}::Core glog::glog Boost::filesystem)
        foreach(property IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION IMPORTED_IMPLIB_RELEASE IMPORTED_IMPLIB)
            get_target_property(location ${target} ${property})
            if(location)
                get_filename_component(folder "${location}" DIRECTORY)
                get_filename_component(binFolder "${folder}/../bin" ABSOLUTE)
                list(APPEND dllFolders "${folder}" "${binFolder}")
            endif()
        endforeach()
    endforeach()
    foreach(runtime libstdc++-6.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
            OUTPUT_VARIABLE runtimePath OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(folder "${runtimePath}" DIRECTORY)
        list(APPEND dllFolders "${folder}")
    endforeach()
    list(REMOVE_DUPLICATES dllFolders)

    # The plugins a Widgets program needs on Windows: the platform and the native style.
    set(plugins)
    foreach(plugin QWindowsIntegrationPlugin QWindowsVistaStylePlugin)
        if(TARGET ${ZQTUTIL_QT}::${plugin})
            get_target_property(location ${ZQTUTIL_QT}::${plugin} IMPORTED_LOCATION_RELEASE)
            list(APPEND plugins "${location}")
        else()
            message(FATAL_ERROR "${ZQTUTIL_QT} has no ${plugin}, which the Windows archive needs")
        endif()
    endforeach()

    set(CPACK_ZQTUTIL_OBJDUMP "${CMAKE_OBJDUMP}")
    set(CPACK_ZQTUTIL_DLL_FOLDERS "${dllFolders}")
    set(CPACK_ZQTUTIL_QT_PLUGINS "${plugins}")
    set(CPACK_ZQTUTIL_BINDIR "${CMAKE_INSTALL_BINDIR}")
    set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/ZQtUtilBundle.cmake")
else()
    set(CPACK_GENERATOR TGZ)
endif()

include(CPack)
