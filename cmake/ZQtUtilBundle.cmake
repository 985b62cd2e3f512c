# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the staged install of a Windows build: puts
# beside the programs and DLLs of bin/ every DLL they load that is not the system's, and
# Qt's platform and style plugins in the folders Qt looks for them in beside the program
# (platforms/, styles/), so that the archive runs on a machine with nothing else installed.
# Set by cmake/ZQtUtilPackaging.cmake: CPACK_ZQTUTIL_OBJDUMP, CPACK_ZQTUTIL_DLL_FOLDERS,
# CPACK_ZQTUTIL_QT_PLUGINS, CPACK_ZQTUTIL_BINDIR. CMake's own file(GET_RUNTIME_DEPENDENCIES) is no
# help here: on a Linux host it looks for the DLLs under lower-case names only.
cmake_policy(SET CMP0057 NEW) # if(IN_LIST)
set(bin "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${CPACK_ZQTUTIL_BINDIR}")
if(NOT IS_DIRECTORY "${bin}")
    message(FATAL_ERROR "The staged install has no ${bin}")
endif()

set(libraries)
foreach(plugin IN LISTS CPACK_ZQTUTIL_QT_PLUGINS)
    get_filename_component(kindFolder "${plugin}" DIRECTORY)
    get_filename_component(kind "${kindFolder}" NAME)
    get_filename_component(name "${plugin}" NAME)
    file(COPY "${plugin}" DESTINATION "${bin}/${kind}")
    list(APPEND libraries "${bin}/${kind}/${name}")
endforeach()
file(GLOB programs "${bin}/*.exe")
file(GLOB ownLibraries "${bin}/*.dll")
list(APPEND libraries ${ownLibraries})

# Every DLL the folders offer, by its name in lower case: Windows matches DLL names without
# regard to case, and the import tables name them as their linker did (QT5CORE.dll, ...).
foreach(folder IN LISTS CPACK_ZQTUTIL_DLL_FOLDERS)
    file(GLOB offered "${folder}/*.dll")
    foreach(library IN LISTS offered)
        get_filename_component(name "${library}" NAME)
        string(TOLOWER "${name}" key)
        if(NOT DEFINED "offered_${key}")
            set("offered_${key}" "${library}")
        endif()
    endforeach()
endforeach()

# The imports of each file in bin/, and of each DLL that brings in, until nothing new comes;
# a name no folder offers is the system's (kernel32.dll, user32.dll, ...).
set(present)
foreach(file IN LISTS programs libraries)
    get_filename_component(name "${file}" NAME)
    string(TOLOWER "${name}" key)
    list(APPEND present "${key}")
endforeach()
set(pending ${programs} ${libraries})
set(bundled)
set(systemLibraries)
while(pending)
    list(POP_FRONT pending file)
    execute_process(COMMAND "${CPACK_ZQTUTIL_OBJDUMP}" -p "${file}"
        OUTPUT_VARIABLE dump RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${CPACK_ZQTUTIL_OBJDUMP} cannot read ${file}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
    foreach(import IN LISTS imports)
        string(REGEX REPLACE "^DLL Name: *" "" name "${import}")
        string(STRIP "${name}" name)
        string(TOLOWER "${name}" key)
        if(key IN_LIST present)
            continue()
        endif()
        list(APPEND present "${key}")
        if(DEFINED "offered_${key}")
            file(COPY "${offered_${key}}" DESTINATION "${bin}")
            get_filename_component(copied "${offered_${key}}" NAME)
            list(APPEND bundled "${copied}")
            list(APPEND pending "${bin}/${copied}")
        else()
            list(APPEND systemLibraries "${key}")
        endif()
    endforeach()
endwhile()
list(SORT bundled)
list(SORT systemLibraries)
message(STATUS "ZQtUtil archive: ${CPACK_ZQTUTIL_BINDIR}/ gets ${bundled}; left to the system: ${systemLibraries}")
