#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: check-default-data.sh <quorvex-make-defaults> <resources folder>
# Draws the default data twice into fresh folders and checks that both runs give the
# same bytes as each other and as the committed files under <resources folder>.
set -euo pipefail
generator=$1
resources=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$generator" "$work/first"
"$generator" "$work/second"
diff -r "$work/first" "$work/second"
for part in defaults pictures; do
  if ! diff -r "$work/first/$part" "$resources/$part"; then
    echo "resources/$part differs from what quorvex-make-defaults draws; run it on resources/ again" >&2
    exit 1
  fi
done
