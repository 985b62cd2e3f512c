# Build settings shared by every target of the tree.

if(WIN32)
    set(ZQTUTIL_PLATFORM win)
else()
    set(ZQTUTIL_PLATFORM linux)
endif()

# Warnings, sanitizers and source-relative __FILE__ (so throw locations and log lines
# read "Util/FileUtils.cpp" rather than a build machine's absolute path).
function(zqtutil_target_defaults target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${ZQTUTIL_WERROR}>:/WX>)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra
            $<$<BOOL:${ZQTUTIL_WERROR}>:-Werror>
            "-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=")
    endif()
    if(ZQTUTIL_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=${ZQTUTIL_SANITIZE}
            -fno-omit-frame-pointer -fno-sanitize-recover=all)
        target_link_options(${target} PRIVATE -fsanitize=${ZQTUTIL_SANITIZE})
    endif()
    if(WIN32)
        # windows.h defines ERROR, which collides with glog's short severity names.
        target_compile_definitions(${target} PRIVATE GLOG_NO_ABBREVIATED_SEVERITIES
            NOMINMAX WIN32_LEAN_AND_MEAN UNICODE _UNICODE)
    endif()
endfunction()

# zqtutil_add_library(<target> EXPORT_HEADER <Dir/NameExport.h> SOURCES ... HEADERS ...)
# A shared library of the tree: generated export header, hidden visibility, SOVERSION,
# include paths as a consumer sees them, installed with its public headers.
function(zqtutil_add_library target)
    cmake_parse_arguments(ARG "" "EXPORT_HEADER" "SOURCES;HEADERS" ${ARGN})
    add_library(${target} SHARED ${ARG_SOURCES} ${ARG_HEADERS})
    add_library(ZQtUtil::${target} ALIAS ${target})
    zqtutil_target_defaults(${target})
    set_target_properties(${target} PROPERTIES
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR}
        EXPORT_NAME ${target})
    generate_export_header(${target}
        EXPORT_FILE_NAME "${ZQTUTIL_GENERATED_INCLUDE_DIR}/${ARG_EXPORT_HEADER}")
    target_include_directories(${target} PUBLIC
        "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>"
        "$<BUILD_INTERFACE:${ZQTUTIL_GENERATED_INCLUDE_DIR}>"
        "$<INSTALL_INTERFACE:${ZQTUTIL_INSTALL_INCLUDE_DIR}>")

    get_filename_component(exportDir "${ARG_EXPORT_HEADER}" DIRECTORY)
    install(FILES "${ZQTUTIL_GENERATED_INCLUDE_DIR}/${ARG_EXPORT_HEADER}"
            DESTINATION "${ZQTUTIL_INSTALL_INCLUDE_DIR}/${exportDir}")
    foreach(header IN LISTS ARG_HEADERS)
        file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/${header}")
        get_filename_component(headerDir "${relative}" DIRECTORY)
        install(FILES "${header}" DESTINATION "${ZQTUTIL_INSTALL_INCLUDE_DIR}/${headerDir}")
    endforeach()
    install(TARGETS ${target} EXPORT ZQtUtilTargets
            RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
            LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
            ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}")
endfunction()
