# Build settings shared by every target of the tree.

if(WIN32)
    set(ZQTUTIL_PLATFORM win)
    # A Windows program finds its DLLs in its own folder: the build's DLLs and programs
    # go into one, as they would be installed (suites that need a folder of their own say so).
    set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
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

# zqtutil_skip_part(<part> <reason>): an optional part of the tree (suites, benchmarks, fuzz
# targets) is left out because something it needs is missing; says so and lets the rest build.
function(zqtutil_skip_part part reason)
    message(STATUS "ZQtUtil: leaving out ${part}: ${reason}")
endfunction()

# zqtutil_add_library(<target> EXPORT_HEADER <Dir/NameExport.h> SOURCES ... HEADERS ...)
# A shared library of the tree: generated export header, hidden visibility, SOVERSION,
# include paths as a consumer sees them, installed with its public headers: every header
# of HEADERS but those whose name ends in _p.h, which are private to the library.
function(zqtutil_add_library target)
    cmake_parse_arguments(ARG "" "EXPORT_HEADER" "SOURCES;HEADERS" ${ARGN})
    add_library(${target} SHARED ${ARG_SOURCES} ${ARG_HEADERS})
    # Built against Qt 6, every library of the package carries the suffix "6" in its file and
    # exported name; inside the tree it keeps its first name.
    set(name ${target}${ZQTUTIL_NAME_SUFFIX})
    add_library(${ZQTUTIL_PACKAGE}::${name} ALIAS ${target})
    # The headers are C++17; an application linking the target gets that too.
    target_compile_features(${target} PUBLIC cxx_std_17)
    zqtutil_target_defaults(${target})
    # Installed, the libraries find each other in their own folder wherever the prefix is:
    # a program's run path does not cover the libraries its libraries need. (Windows has no
    # run path; it looks beside the program and on PATH, so the DLLs are installed together.)
    set_target_properties(${target} PROPERTIES
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR}
        OUTPUT_NAME ${name}
        EXPORT_NAME ${name}
        INSTALL_RPATH "$ORIGIN")
    generate_export_header(${target}
        EXPORT_FILE_NAME "${ZQTUTIL_GENERATED_INCLUDE_DIR}/${ARG_EXPORT_HEADER}")
    target_include_directories(${target} PUBLIC
        "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>"
        "$<BUILD_INTERFACE:${ZQTUTIL_GENERATED_INCLUDE_DIR}>"
        "$<INSTALL_INTERFACE:${ZQTUTIL_INSTALL_INCLUDE_DIR}>")

    get_filename_component(exportDir "${ARG_EXPORT_HEADER}" DIRECTORY)
    install(FILES "${ZQTUTIL_GENERATED_INCLUDE_DIR}/${ARG_EXPORT_HEADER}"
            DESTINATION "${ZQTUTIL_INSTALL_INCLUDE_DIR}/${exportDir}")
    set(publicHeaders ${ARG_HEADERS})
    list(FILTER publicHeaders EXCLUDE REGEX "_p\\.h$")
    foreach(header IN LISTS publicHeaders)
        file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/${header}")
        get_filename_component(headerDir "${relative}" DIRECTORY)
        install(FILES "${header}" DESTINATION "${ZQTUTIL_INSTALL_INCLUDE_DIR}/${headerDir}")
    endforeach()
    install(TARGETS ${target} EXPORT ZQtUtilTargets
            RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
            LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
            ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}")
endfunction()

# zqtutil_add_qt_private_sources(<library> <Qt private target> SOURCES <file>...): the few
# sources that need Qt's private API, compiled into <library> as an object library of their
# own, the only target that sees the private target's headers. Each is listed in
# <build>/qt-private-api.txt ("lib<name> <private target> <source>" a line), which
# scripts/check-package reports and checks the installed libraries against.
function(zqtutil_add_qt_private_sources library privateTarget)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    string(REGEX REPLACE "^.*::" "" component "${privateTarget}")
    set(objects ${library}${component})
    add_library(${objects} OBJECT ${ARG_SOURCES})
    set_target_properties(${objects} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_definitions(${objects} PRIVATE ${library}_EXPORTS)
    target_include_directories(${objects} PRIVATE "${PROJECT_SOURCE_DIR}" "${ZQTUTIL_GENERATED_INCLUDE_DIR}")
    target_link_libraries(${objects} PRIVATE ${privateTarget})
    zqtutil_target_defaults(${objects})
    target_sources(${library} PRIVATE $<TARGET_OBJECTS:${objects}>)

    set(report "${PROJECT_BINARY_DIR}/qt-private-api.txt")
    get_property(started GLOBAL PROPERTY ZQTUTIL_QT_PRIVATE_REPORT_STARTED)
    if(NOT started)
        file(WRITE "${report}" "")
        set_property(GLOBAL PROPERTY ZQTUTIL_QT_PRIVATE_REPORT_STARTED ON)
    endif()
    get_target_property(name ${library} OUTPUT_NAME)
    foreach(source IN LISTS ARG_SOURCES)
        file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
        file(APPEND "${report}" "lib${name} ${privateTarget} ${relative}\n")
    endforeach()
endfunction()

# lrelease of the Qt being built against (Debian: qttools5-dev-tools, qt6-l10n-tools).
function(zqtutil_find_lrelease)
    if(ZQTUTIL_QT_MAJOR EQUAL 5)
        get_target_property(qmake Qt5::qmake IMPORTED_LOCATION)
        get_filename_component(qtBinDir "${qmake}" DIRECTORY)
    else()
        set(qtBinDir "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
    endif()
    find_program(ZQTUTIL_LRELEASE lrelease HINTS "${qtBinDir}")
    if(NOT ZQTUTIL_LRELEASE)
        message(FATAL_ERROR "lrelease of ${ZQTUTIL_QT} not found in ${qtBinDir} (run scripts/setup)")
    endif()
endfunction()

# zqtutil_add_translations(<target> <language>...): compiles translations/zqtutil_<language>.ts
# into .qm files, builds them into <target> as the resources :/ZQtUtil/translations/*.qm and
# installs them into ZQTUTIL_INSTALL_TRANSLATIONS_DIR. The compiled files are also kept in
# <build>/translations.
function(zqtutil_add_translations target)
    zqtutil_find_lrelease()
    set(outputDir "${PROJECT_BINARY_DIR}/translations")
    set(qrc "${outputDir}/zqtutil_translations.qrc")
    set(qrcCpp "${CMAKE_CURRENT_BINARY_DIR}/qrc_zqtutil_translations.cpp")
    set(qmFiles)
    set(entries)
    foreach(language IN LISTS ARGN)
        set(ts "${PROJECT_SOURCE_DIR}/translations/zqtutil_${language}.ts")
        set(qm "${outputDir}/zqtutil_${language}.qm")
        add_custom_command(OUTPUT "${qm}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${outputDir}"
            COMMAND "${ZQTUTIL_LRELEASE}" -silent "${ts}" -qm "${qm}"
            DEPENDS "${ts}"
            VERBATIM)
        list(APPEND qmFiles "${qm}")
        string(APPEND entries "        <file>zqtutil_${language}.qm</file>\n")
    endforeach()
    file(WRITE "${qrc}.in"
        "<RCC>\n    <qresource prefix=\"/ZQtUtil/translations\">\n${entries}    </qresource>\n</RCC>\n")
    configure_file("${qrc}.in" "${qrc}" COPYONLY)
    add_custom_command(OUTPUT "${qrcCpp}"
        COMMAND ${ZQTUTIL_QT}::rcc --name zqtutil_translations "${qrc}" -o "${qrcCpp}"
        DEPENDS "${qrc}" ${qmFiles}
        VERBATIM)
    set_source_files_properties("${qrcCpp}" PROPERTIES SKIP_AUTOGEN ON)
    target_sources(${target} PRIVATE "${qrcCpp}")
    install(FILES ${qmFiles} DESTINATION "${ZQTUTIL_INSTALL_TRANSLATIONS_DIR}")
endfunction()
