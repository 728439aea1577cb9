#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Strips a program as Debian's dh_strip does: tools/package.sh makes it the
# build's CMAKE_STRIP, which CPack runs on each program it installs.
#   tools/debian-strip.sh FILE
# With DEBUG_SYMBOLS_ROOT set, the debug symbols are kept first, compressed, in
# DEBUG_SYMBOLS_ROOT/usr/lib/debug/.build-id/XX/REST.debug, where gdb and
# debuginfod look for them, and FILE names that file (.gnu_debuglink).
set -eu
for file; do :; done
[ -n "${file:-}" ] || { echo "usage: debian-strip.sh FILE" >&2; exit 2; }
if [ -n "${DEBUG_SYMBOLS_ROOT:-}" ]; then
  id=$(LC_ALL=C readelf -n "$file" | sed -n 's/^ *Build ID: *\([0-9a-f]*\)$/\1/p')
  [ -n "$id" ] || { echo "debian-strip.sh: $file has no build id" >&2; exit 1; }
  rest=${id#??}
  debug=$DEBUG_SYMBOLS_ROOT/usr/lib/debug/.build-id/${id%"$rest"}/$rest.debug
  mkdir -p "${debug%/*}"
  objcopy --only-keep-debug --compress-debug-sections "$file" "$debug"
  chmod 0644 "$debug"
fi
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$file"
if [ -n "${DEBUG_SYMBOLS_ROOT:-}" ]; then
  objcopy --add-gnu-debuglink="$debug" "$file"
fi
