#!/usr/bin/env bash
# SwapRace.sh <folder> <Windows program and its arguments>: the swap race of the folder walk,
# with the Linux side as the one who swaps. Runs the program (test_FolderSwapRaceOnWindows
# under Wine), which fills <folder> with outside/ and tree/, writes <folder>/ready and prunes
# tree/. Once the walk has removed a first file, up to 20 folders of tree/ are moved to
# away/, each replaced by a Unix symbolic link to outside/ (no Wine process can stop a
# Linux one from renaming); how many were swapped goes to <folder>/swapped, which the
# program waits for before it checks that nothing outside the tree was touched.
set -euo pipefail
folder=$1
shift
rm -rf "$folder"
mkdir -p "$folder/away"
"$@" &
program=$!
trap 'kill "$program" 2>/dev/null || true' EXIT

while [ ! -e "$folder/ready" ]; do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.01
done
shopt -s nullglob
before=("$folder"/tree/*/*)
for _ in $(seq 3000); do
    now=("$folder"/tree/*/*)
    [ "${#now[@]}" -lt "${#before[@]}" ] && break
    sleep 0.002
done
swapped=0
for entry in "$folder"/tree/*; do
    [ "$swapped" -lt 20 ] || break
    if [ -d "$entry" ] && [ ! -L "$entry" ] && mv "$entry" "$folder/away/" 2>/dev/null; then
        ln -s "$folder/outside" "$entry"
        swapped=$((swapped + 1))
    fi
done
echo "$swapped" >"$folder/swapped"
trap - EXIT
wait "$program"
