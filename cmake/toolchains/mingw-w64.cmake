# Cross-building for 64-bit Windows with Debian's MinGW-w64 (posix threads), the programs
# run under Wine. The dependencies come from a Windows sysroot (scripts/windows-sysroot
# prints its folder): pass it as ZQTUTIL_WINDOWS_SYSROOT, or set the variable of that name
# in the environment. Both Windows Qts of the sysroot (qt5/, and qt6/ where it holds one) are
# on the search path, so the project's own find_package(Qt5) or find_package(Qt6) decides:
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64.cmake \
#         -DZQTUTIL_WINDOWS_SYSROOT="$(scripts/windows-sysroot)" [-DZQTUTIL_QT_MAJOR=6]
# Qt 6 has no tools of its own here: it runs the host's moc, rcc and uic (Debian's
# qt6-base-dev-tools of the same version), as its CMake package remembers.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)

if(NOT ZQTUTIL_WINDOWS_SYSROOT AND DEFINED ENV{ZQTUTIL_WINDOWS_SYSROOT})
    set(ZQTUTIL_WINDOWS_SYSROOT "$ENV{ZQTUTIL_WINDOWS_SYSROOT}")
endif()
if(NOT ZQTUTIL_WINDOWS_SYSROOT)
    message(FATAL_ERROR "ZQTUTIL_WINDOWS_SYSROOT is not set: pass -DZQTUTIL_WINDOWS_SYSROOT=\"$(scripts/windows-sysroot)\"")
endif()
# Try-compile projects run this file again: hand them the sysroot too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZQTUTIL_WINDOWS_SYSROOT)

set(ZQTUTIL_WINDOWS_PREFIXES qt5 qt6 glog gtest boost)
list(TRANSFORM ZQTUTIL_WINDOWS_PREFIXES PREPEND "${ZQTUTIL_WINDOWS_SYSROOT}/")

# Programs from the host; libraries, headers and packages only from the sysroot, the
# compiler's own root and the prefixes given (an installed ZQtUtil, for a consumer).
set(CMAKE_FIND_ROOT_PATH ${ZQTUTIL_WINDOWS_PREFIXES} /usr/${triplet} ${CMAKE_PREFIX_PATH})
list(APPEND CMAKE_PREFIX_PATH ${ZQTUTIL_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest, gtest_discover_tests and the build's own steps run the programs under Wine through
# wine-run, which finds the DLLs in the sysroot, the compiler's runtime, the build's bin/
# and each prefix's bin/ (an installed ZQtUtil), and keeps the build's Wine prefix apart.
foreach(runtime libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
        OUTPUT_VARIABLE runtimePath OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(runtimeFolder "${runtimePath}" DIRECTORY)
    list(APPEND dllFolders "${runtimeFolder}")
endforeach()
# The two Qts' DLLs have names of their own (Qt5Core.dll, Qt6Core.dll): both folders can be
# on the path.
list(APPEND dllFolders "${ZQTUTIL_WINDOWS_SYSROOT}/qt5/bin" "${ZQTUTIL_WINDOWS_SYSROOT}/qt6/bin"
    "${ZQTUTIL_WINDOWS_SYSROOT}/glog/bin" "${ZQTUTIL_WINDOWS_SYSROOT}/boost/lib" "${CMAKE_BINARY_DIR}/bin")
foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
    list(APPEND dllFolders "${prefix}/bin")
endforeach()
list(REMOVE_DUPLICATES dllFolders)
string(JOIN ":" dllFolders ${dllFolders})
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run" "${dllFolders}" "${CMAKE_BINARY_DIR}/wineprefix")
