# cmake -DLINKS=<folder> -P MakeUnixLinks.cmake: run by CTest on the Linux side before the
# suite FolderLinksOnWindows, makes Unix symbolic links inside the Wine drive, which Wine
# shows as reparse points and cannot make itself:
#   <folder>/outside/victim.txt (1000 bytes) and outside/inner/kept.txt, which must survive;
#   <folder>/tree/file-link -> outside/victim.txt, tree/folder-link -> outside;
#   <folder>/root-link -> <folder>/root, an empty folder;
#   <folder>/temp/App -> temp-outside, which holds kept.txt (a level of temporary folders).
# The links' targets are absolute paths. Anything there before is removed first.
file(REMOVE_RECURSE "${LINKS}")
file(MAKE_DIRECTORY "${LINKS}/outside/inner" "${LINKS}/tree" "${LINKS}/root" "${LINKS}/temp" "${LINKS}/temp-outside")
string(REPEAT "v" 1000 victim)
file(WRITE "${LINKS}/outside/victim.txt" "${victim}")
file(WRITE "${LINKS}/outside/inner/kept.txt" "kept")
file(CREATE_LINK "${LINKS}/outside/victim.txt" "${LINKS}/tree/file-link" SYMBOLIC)
file(CREATE_LINK "${LINKS}/outside" "${LINKS}/tree/folder-link" SYMBOLIC)
file(CREATE_LINK "${LINKS}/root" "${LINKS}/root-link" SYMBOLIC)
file(WRITE "${LINKS}/temp-outside/kept.txt" "kept")
file(CREATE_LINK "${LINKS}/temp-outside" "${LINKS}/temp/App" SYMBOLIC)
