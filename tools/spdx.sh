#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The licence line at the top of every source file: the SPDX tag with the
# identifier that cmake/Packaging.cmake names, in the file's own comment syntax:
#   tools/spdx.sh [--check]  names each source file without it (or with another
#                            identifier) and each file it cannot tell source from
#                            data; non-zero when there is one
#   tools/spdx.sh --add      puts it into each source file that lacks it: as the
#                            first line, or below a #! line, a roff preprocessor
#                            line or an XML declaration, which must stay first
#   tools/spdx.sh --list     every file with what it is taken for
# The files are those git knows of (new ones not yet added included); data is
# left as it is: the licence text, the copyright file, the changelog and the
# package description (whose formats have no comments), the metainfo (under
# its own metadata licence), JSON, pictures and documentation.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:---check}
case "$mode" in --check | --add | --list) ;; *)
  echo "usage: tools/spdx.sh [--check | --add | --list]" >&2
  exit 2
  ;;
esac

id=$(sed -n 's/^set(VANTREL_LICENSE_SPDX "\([^"]*\)")$/\1/p' cmake/Packaging.cmake)
[ -n "$id" ] || {
  echo "spdx.sh: cmake/Packaging.cmake names no VANTREL_LICENSE_SPDX" >&2
  exit 1
}
tag="SPDX-License-Identifier: $id"

# What a file is: c (// comments), hash (# comments), roff (.\" comments),
# xml (<!-- -->), data (no line), or unknown.
kind_of() {
  local path=$1 name=${1##*/}
  case "$path" in
    COPYING | packaging/copyright | packaging/changelog | packaging/description) echo data; return ;;
    *.metainfo.xml) echo data; return ;;
  esac
  case "$name" in
    *.cpp | *.cc | *.c | *.h | *.hpp | *.h.in | *.cpp.in) echo c ;;
    CMakeLists.txt | *.cmake | *.sh | *.bash-completion | *-suppressions.txt | *.py) echo hash ;;
    # Key files (desktop entries, service menus, Nemo actions) take # comments.
    *.desktop | *.desktop.in | *.nemo_action) echo hash ;;
    *.[1-8]) echo roff ;;
    *.qrc | *.xml) echo xml ;;
    *.svg | *.png | *.json | *.md | .gitignore | *.snarv) echo data ;;
    *)
      if [ "$(head -c 2 -- "$path")" = "#!" ]; then
        echo hash
      else
        echo unknown
      fi
      ;;
  esac
}

line_for() { # kind
  case "$1" in
    c) echo "// $tag" ;;
    hash) echo "# $tag" ;;
    roff) echo ".\\\" $tag" ;;
    xml) echo "<!-- $tag -->" ;;
  esac
}

# How many lines must stay above the licence line: a #! line, a roff
# preprocessor line ('\" t), an XML declaration.
lines_before() { # path
  local first
  first=$(head -n 1 -- "$1")
  case "$first" in
    '#!'* | "'\\\""* | '<?xml'*) echo 1 ;;
    *) echo 0 ;;
  esac
}

files() {
  # git's files when this tree is a checkout of its own, not a copy that
  # happens to lie inside another one.
  if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$PWD" ]; then
    git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
      [ -f "$f" ] && [ ! -L "$f" ] && printf '%s\n' "$f"
    done
  else
    find . -type f ! -path './.git/*' ! -path './build*' | sed 's|^\./||'
  fi | LC_ALL=C sort
}

# In a function that bash has read whole before it runs, since --add rewrites
# this script too.
main() {
local file kind want skip have other tmp
local missing=0 unknown=0 foreign=0 added=0
while IFS= read -r file; do
  kind=$(kind_of "$file")
  if [ "$mode" = --list ]; then
    printf '%-8s %s\n' "$kind" "$file"
    continue
  fi
  case "$kind" in
    data) continue ;;
    unknown)
      echo "neither source nor data that tools/spdx.sh knows: $file (teach kind_of which it is)"
      unknown=$((unknown + 1))
      continue
      ;;
  esac
  want=$(line_for "$kind")
  skip=$(lines_before "$file")
  have=$(sed -n "$((skip + 1))p" -- "$file")
  # Another identifier at the top contradicts the project's (further down, a
  # script such as this one may name the tag in its own text).
  other=$(head -n "$((skip + 2))" -- "$file" | grep -o 'SPDX-License-Identifier: *[^ ]*' |
    grep -v -x -F -- "$tag" || true)
  if [ -n "$other" ]; then
    echo "another licence identifier in $file: $other"
    foreign=$((foreign + 1))
    continue
  fi
  [ "$have" = "$want" ] && continue
  if [ "$mode" = --add ]; then
    tmp=$(mktemp "$file.spdx.XXXXXX")
    { head -n "$skip" -- "$file"; printf '%s\n' "$want"; tail -n "+$((skip + 1))" -- "$file"; } >"$tmp"
    # Into the file itself, so that its mode and links stay.
    cat "$tmp" >"$file"
    rm -f "$tmp"
    added=$((added + 1))
  else
    missing=$((missing + 1))
    # A tree without the lines would bury the rest of a check's output.
    ((missing > 20)) || echo "no '$want' at line $((skip + 1)) of $file"
  fi
done < <(files)

[ "$mode" = --list ] && return 0
if [ "$mode" = --add ]; then
  echo "spdx.sh: added the line to $added files"
  ((unknown + foreign == 0)) || return 1
  return 0
fi
if ((missing + unknown + foreign)); then
  echo "spdx.sh: $missing source files without '$tag', $foreign with another identifier, $unknown not known as source or data (tools/spdx.sh --add adds the missing lines)"
  return 1
fi
echo "spdx.sh: every source file begins with '$tag'"
}
main; exit $? # on one line: once --add has rewritten this file, bash must read no further
