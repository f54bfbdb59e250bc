#!/usr/bin/env bash
# How closely an imported module plays as the original sounds: each module is rendered as it is by
# openmpt123 (a general player from Debian, the yardstick only) and, after `zarn-tool import music`, by the
# intro's own replay (`zarn-tool xm render`), both one pass of the song at 44.1 kHz. module_fidelity.py
# compares the two renders; one line of figures per module:
#   envelope  loudness envelopes (RMS per 20 ms), best aligned within 0.5 s, median correlation over 8 s
#             windows; target at least 0.85 (IT at least 0.70)
#   spectrum  correlation of the average log spectra; target at least 0.93
#   length    the imported song's length against the original's; target within 10 %
# Usage: bench/module_fidelity.sh ZARN_TOOL [MODULE...]
# Without modules it takes the MOD, S3M and IT music of Debian's tecnoballz-data and pingus-data, which it
# installs when they are missing, as it does openmpt123 and numpy. Exit 1 when a module misses a target.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 ZARN_TOOL [MODULE...]" >&2; exit 2; }
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
here=$(cd "$(dirname "$0")" && pwd)
# Debian's own Python, which python3-numpy serves.
python=/usr/bin/python3

install_missing() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local as_root=()
  [ "$(id -u)" -ne 0 ] && as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

install_missing openmpt123 python3-numpy
if [ $# -eq 0 ]; then
  install_missing tecnoballz-data pingus-data
  set -- /usr/share/games/tecnoballz/musics/*.mod /usr/share/games/pingus/data/music/*.s3m \
    /usr/share/games/pingus/data/music/*.it
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
missed=0
printf '%-36s %-6s %9s %9s %8s %9s %9s  %s\n' module format envelope spectrum length original imported verdict
for module in "$@"; do
  name=$(basename "$module")
  copy="$work/$name"
  cp "$module" "$copy"
  if ! "$tool" import music "$copy" "$work/imported.xm" >"$work/import.log" 2>&1; then
    printf '%-36s %-6s %s\n' "$name" "?" "refused: $(tail -1 "$work/import.log")"
    missed=$((missed + 1))
    continue
  fi
  # The format the import found, whatever the file's name says: its report's first word.
  format=$(head -1 "$work/import.log" | cut -d' ' -f1 | tr -d :)
  # openmpt123 writes FILE.wav beside the module; linear interpolation, as the intro's mixer. Only the song
  # that starts at order 0, as the intro plays it: by default openmpt123 goes on with the songs that
  # orders no jump reaches hold.
  openmpt123 --subsong 0 --render --samplerate 44100 --channels 2 --no-float --filter 2 --force -q "$copy" >/dev/null 2>&1
  "$tool" xm render "$work/imported.xm" "$work/imported.wav" >/dev/null 2>&1
  read -r envelope spectrum length original imported < <("$python" "$here/module_fidelity.py" "$copy.wav" "$work/imported.wav")
  envelope_target=0.85
  [ "$format" = IT ] && envelope_target=0.70
  verdict=$("$python" -c "import sys; e,s,l,t=map(float,sys.argv[1:]); print('met' if e>=t and s>=0.93 and abs(l)<=0.10 else 'MISSED')" \
    "$envelope" "$spectrum" "$length" "$envelope_target")
  [ "$verdict" = met ] || missed=$((missed + 1))
  printf '%-36s %-6s %9s %9s %8s %8ss %8ss  %s\n' "$name" "$format" "$envelope" "$spectrum" "$length" "$original" \
    "$imported" "$verdict"
  rm -f "$copy" "$copy.wav" "$work/imported.xm" "$work/imported.wav"
done
echo "targets: envelope >= 0.85 (IT >= 0.70), spectrum >= 0.93, length within 10 %; $missed of $# missed"
[ "$missed" -eq 0 ]
