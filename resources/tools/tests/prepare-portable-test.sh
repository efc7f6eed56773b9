#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: prepare-portable-test.sh <scripts/prepare-portable> <tools folder>
# Prepares a portable folder twice and checks that the second run keeps what the user
# changed, restores a missing default mask and neither rebuilds nor re-registers the
# sample library. When the picture packages cannot be installed the sample library is
# absent, and only the rest is checked.
set -euo pipefail
prepare=$1
tools=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
value() { tr -d '\r' < "$folder/Quorvex.ini" | awk -F= -v s="[$1]" -v k="$2" '
  /^\[/ { inside = $0 == s; next } inside && $1 == k { print substr($0, length(k) + 2); exit }'; }

"$prepare" "$folder" "$tools"
for sub in Masks Presets Libraries Temp Video; do
  [ -d "$folder/$sub" ] || fail "no $sub folder"
done
[ -f "$folder/Masks/m_Round.bmp" ] || fail "default masks not copied"
[ -f "$folder/Presets/Default set.kvt" ] || fail "default preset not copied"
[ "$(value Directories "Result Path")" = "$folder/Results" ] || fail "Result Path not set"
grep -q $'\r$' "$folder/Quorvex.ini" || fail "settings file lost its CR LF line ends"

sample=$folder/Libraries/Sample.lst
if [ -f "$sample" ]; then
  [ "$(value Libraries "Library Path 1")" = "Sample.lst" ] || fail "sample library not registered"
  source=$(value SourceFiles "Source Path 1")
  [ -f "$source" ] || fail "sample source picture missing: $source"
  lines=$(wc -l < "$sample")
  [ "$lines" -ge 200 ] || fail "sample library has only $lines pictures"
  head -1 "$sample" | grep -q $'\r$' || fail "library list without CR LF"
  [ -f "$folder/Libraries/Sample/ATTRIBUTION.txt" ] || fail "no attribution file"
  list_before=$(stat -c %Y "$sample")
else
  echo "sample library skipped: picture packages unavailable"
fi

sed -i 's/^JpgQuality=.*\r$/JpgQuality=42\r/' "$folder/Quorvex.ini"
rm "$folder/Masks/m_Round.bmp"
"$prepare" "$folder" "$tools"

[ "$(value Settings JpgQuality)" = "42" ] || fail "second run lost the changed setting"
[ -f "$folder/Masks/m_Round.bmp" ] || fail "missing mask not restored"
if [ -f "$sample" ]; then
  [ "$(stat -c %Y "$sample")" = "$list_before" ] || fail "sample library rebuilt"
  [ "$(value Libraries "Number of libraries")" = "1" ] || fail "sample library registered twice"
  [ "$(value SourceFiles "Number of files")" = "1" ] || fail "sample source registered twice"
fi
echo "prepare-portable keeps the user's settings"
