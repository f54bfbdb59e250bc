#!/usr/bin/env bash
# Packs one download of the intro: scripts/pack-download.sh linux|win32 PROGRAM ARCHIVE [ASSET_DIR]
# The archive (a .tar.gz for linux, a .zip for win32) unpacks into a folder named after the group (zarn/
# for the default set, helix-crew/ for a group.txt that names HELIX CREW) that holds the program under
# that name, the files it reads from ASSET_DIR (default assets/: every file but the folder's README, its
# pictures and the example kit with its inputs), README.txt and SHA256SUMS, the SHA-256 sums of all the
# others, which it also prints. Every file carries the time of the last commit, so the same commit and
# program give the same bytes. A folder with a group.txt is read with zarn-tool: $ZARN_TOOL, or
# build/release/zarn-tool.
set -euo pipefail
usage() { echo "usage: scripts/pack-download.sh linux|win32 PROGRAM ARCHIVE [ASSET_DIR]"; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  linux | win32) [ $# -eq 3 ] || [ $# -eq 4 ] || { usage >&2; exit 2; } ;;
  *) usage >&2; exit 2 ;;
esac
platform=$1
program=$(realpath "$2")
archive=$(realpath -m "$3")
asset_dir=$(realpath "${4:-$(dirname "$0")/../assets}")
cd "$(dirname "$0")/.."

version=$(git describe --tags --always --dirty 2>/dev/null || echo unknown)
stamp=$(git log -1 --format=%ct 2>/dev/null || echo 0)

# The group's name, its file name and the NFO its program looks for first: the intro's own without a
# group file. A group file the intro would set aside stops the packing (zarn-tool says why).
group_name=ZARN file_name=zarn nfo_name=ZARN.NFO music_credit="" music_licence=""
if [ -e "$asset_dir/group.txt" ]; then
  listing=$("${ZARN_TOOL:-build/release/zarn-tool}" group "$asset_dir")
  while IFS= read -r line; do
    value=${line#* = }
    case ${line%% = *} in
      name) group_name=$value ;;
      file_name) file_name=$value ;;
      nfo_files) nfo_name=${value%%,*} ;;
      music_credit) music_credit=$value ;;
      music_licence) music_licence=$value ;;
    esac
  done <<<"$listing"
fi
program_name=$file_name
[ "$platform" = win32 ] && program_name=$file_name.exe

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
folder=$staging/$file_name

# The Debian package that holds a library file, looked up by its path and by the file it links to.
package_of() {
  { dpkg -S "$1" || dpkg -S "$(realpath "$1")"; } 2>/dev/null | head -n 1 | cut -d: -f1
}

# The shared libraries the Linux program names itself, one a line, each with its Debian package.
linux_libraries() {
  local library path package
  for library in $(objdump -p "$1" | awk '$1 == "NEEDED" { print $2 }'); do
    path=$(ldd "$1" | awk -v name="$library" '$1 == name { print $3 }')
    package=$(package_of "$path")
    echo "  $library${package:+ (Debian package $package)}"
  done
}

# The lines of README.txt that differ between the platforms: how to start it, what it needs and how to
# check the sums with the system's own tool.
platform_notes() {
  case $platform in
    linux)
      cat <<EOF
How to run: cd $file_name && ./$file_name (full screen); ./$file_name --window opens a
640x480 window. Run it from its own folder. ./$file_name --help lists the options.

Needs: Linux on x86-64 with these shared libraries, as "ldd $file_name" shows them:
$(linux_libraries "$folder/$file_name")
On Debian and Ubuntu, "apt-get install libsdl2-2.0-0" brings them all; SDL2 itself loads
the libraries of the desktop (X11 or Wayland) and of the sound system it finds.

SHA256SUMS holds the SHA-256 sum of every other file: "sha256sum -c SHA256SUMS" in the
folder $file_name checks them all.
EOF
      ;;
    win32)
      cat <<EOF
How to run: open the folder $file_name and double-click $program_name (full screen). From a
command prompt in that folder, "$program_name --window" opens a 640x480 window;
$program_name --help lists the options.

Needs: Windows with DirectX 7 or later; in full screen the display switches to 640x480
at 16 bits per pixel.

The program carries no signature, so the first time Windows may say "Windows protected
your PC": click "More info", then "Run anyway". Check the files against SHA256SUMS first.

SHA256SUMS holds the SHA-256 sum of every other file: "certutil -hashfile $program_name
SHA256" in the folder $file_name shows the sum of $program_name, to compare with its line.
EOF
      ;;
  esac
}

# Who made the music: the group's words when its file gives them; the intro's own tune when the module
# is the default set's.
music_line() {
  if [ -n "$music_credit" ]; then
    echo "Music: $music_credit${music_licence:+ (licence: $music_licence)}"
  elif cmp -s "$asset_dir/music.xm" assets/music.xm; then
    echo "Music: \"Emberline\", the intro's own tune."
  else
    echo "Music: music.xm, by its makers${music_licence:+ (licence: $music_licence)}."
  fi
}

# The group's file, where the folder has one.
group_file_words() {
  [ -e "$asset_dir/group.txt" ] && printf '\n%s' "group.txt gives the group's name and layout; without it the intro is ZARN's own."
  return 0
}

write_readme() {
  cat >"$folder/README.txt" <<EOF
$group_name intro, version $version

A real-time software-rendered intro. It checks the group's NFO file ($nfo_name) with its
own checksum and shows the verdict; when the check passes, press SPACE to start the intro:
a lit logo, blobs, scrolling greetings, a particle fountain and two 3D objects, with the
music of "music.xm" when that module lies beside the program. ESCAPE ends it, and
Alt+Enter switches between a window and full screen.

$(platform_notes)

It reads every file from the folder it is started in and writes nothing.

Files: the program, $nfo_name, zarn.dat (the scroll texts), music.xm, the pictures *.bmp
and the 3D object 3d-obj.3d. Without zarn.dat the program says so and ends.$(group_file_words)

Credits
$(music_line)
Lettering: the letters of the scroll lines, of the NFO screen and of every lettered picture
are drawn from the DejaVu fonts (DejaVu Sans Bold and DejaVu Sans Mono Bold), under the
Bitstream Vera licence with the DejaVu changes in the public domain; the pictures hold the
drawn letters, and no font file is shipped.
EOF
}

stage() {
  mkdir "$folder"
  cp "$program" "$folder/$program_name"
  local asset
  for asset in "$asset_dir"/*; do
    case ${asset##*/} in README.md | *.png | kit-example.*) continue ;; esac
    cp "$asset" "$folder/"
  done
  if [ "$platform" = win32 ]; then
    x86_64-w64-mingw32-strip "$folder/$program_name"
    write_readme
    sed -i 's/$/\r/' "$folder/README.txt"  # Windows readers of README.txt expect CR LF line ends
  else
    strip "$folder/$program_name"
    write_readme
  fi
  (cd "$folder" && LC_ALL=C ls | xargs sha256sum -- >"$staging/SHA256SUMS")
  mv "$staging/SHA256SUMS" "$folder/"
  find "$staging" -exec touch -h -d "@$stamp" {} +
}

pack() {
  rm -f "$archive"
  mkdir -p "$(dirname "$archive")"
  if [ "$platform" = win32 ]; then
    (cd "$staging" && find "$file_name" | LC_ALL=C sort | zip -X -q -@ "$archive")
  else
    tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$stamp" -C "$staging" -cf - "$file_name" |
      gzip -9 -n >"$archive"
  fi
}

stage
pack
echo "${archive##*/}: $file_name/SHA256SUMS"
sed 's/^/  /' "$folder/SHA256SUMS"
