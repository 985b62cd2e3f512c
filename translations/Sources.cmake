# The languages the library is translated into: translations/zqtutil_<language>.ts each,
# read by Util/CMakeLists.txt (which compiles and installs them) and by scripts/translations.
set(ZQTUTIL_LANGUAGES
    de
)
