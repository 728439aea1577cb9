#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package vantrel-explorer_<version>_<arch>.deb and its debug symbols,
# vantrel-explorer-dbgsym_<version>_<arch>.deb, built in build-package/:
#   tools/package.sh           build them (build-package/package/*.deb)
#   tools/package.sh --check   build them and check them: the contents, lintian,
#                              desktop-file-validate, appstreamcli, both manual pages,
#                              that the licence fields, COPYING and the sources' SPDX
#                              lines (tools/spdx.sh) agree, one homepage, the programs
#                              the programs run declared, the debug symbols by build id,
#                              and a second build of the same sources at another path
#                              giving the same bytes (a second build of the package:
#                              about a minute on 15 cores)
#   tools/package.sh --try     build it, install it into a clean Debian 12 root (made once
#                              with debootstrap below build-package/try/), run both programs
#                              there, remove it and show that nothing of ours is left (as root)
# Installs the Debian packages it needs when they are missing (tools/install-deps.sh).
# JOBS sets the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

mode=${1:-build}
case "$mode" in build | --check | --try) ;; *)
  echo "usage: tools/package.sh [--check | --try]" >&2
  exit 2
  ;;
esac

dir=build-package
jobs=${JOBS:-$(nproc)}

fail() {
  echo "package.sh: $*" >&2
  exit 1
}

# --- build ------------------------------------------------------------------
tools/install-deps.sh package

# Builds the package from the sources in $1 into its build-package/ and prints
# the path of the program's package. Every time in it is the newest changelog
# entry's and no path of the build is in it, so two builds of one commit in two
# clones give the same bytes.
build_package() { # source-folder
  (
    cd "$1"
    export SOURCE_DATE_EPOCH
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/changelog -STimestamp)
    # Debian's flags with all its hardening, as a Debian build would use them;
    # their -ffile-prefix-map turns this folder into "." in the debug symbols
    # and every __FILE__ (dpkg-buildflags maps the folder it runs in).
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    local cxxflags ldflags
    cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
    ldflags=$(dpkg-buildflags --get LDFLAGS)
    [[ $cxxflags == *"-ffile-prefix-map=$PWD=."* ]] || fail "dpkg-buildflags does not map $PWD away: $cxxflags"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
      -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF -DCMAKE_STRIP="$PWD/tools/debian-strip.sh" \
      -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
    rm -rf "$dir"/package/*.deb "$dir/dbgsym"
    cmake --build "$dir" -j "$jobs" >&2
    # The stripping keeps the debug symbols below $dir/dbgsym/root.
    DEBUG_SYMBOLS_ROOT=$PWD/$dir/dbgsym/root cmake --build "$dir" --target package >"$dir/cpack.log" 2>&1 || {
      cat "$dir/cpack.log" >&2
      fail "cpack failed"
    }
    local debs=("$dir"/package/*.deb)
    ((${#debs[@]} == 1)) && [ -f "${debs[0]}" ] || fail "expected one package in $1/$dir/package"
    # dpkg-deb packs the control archive in name order too, where CPack puts
    # md5sums before control.
    rm -rf "$dir/repack"
    dpkg-deb -R "${debs[0]}" "$dir/repack"
    pack "$dir/repack" "${debs[0]}"
    dbgsym_package "${debs[0]}" "$dir/dbgsym/root"
    echo "$1/${debs[0]}"
  )
}

# NAME-dbgsym beside the package $1, from the debug symbols below $2, with the
# fields that Debian's debhelper gives it.
dbgsym_package() { # package root
  local deb=$1 root=$2
  local name version arch maintainer ids
  name=$(dpkg-deb -f "$deb" Package)
  version=$(dpkg-deb -f "$deb" Version)
  arch=$(dpkg-deb -f "$deb" Architecture)
  maintainer=$(dpkg-deb -f "$deb" Maintainer)
  ids=$(cd "$root/usr/lib/debug/.build-id" && find . -name '*.debug' | sed 's|^\./\(..\)/\(.*\)\.debug$|\1\2|' | LC_ALL=C sort)
  [ -n "$ids" ] || fail "no debug symbols were kept below $root"
  mkdir -p "$root/DEBIAN" "$root/usr/share/doc"
  # Its documents are the program's (lintian and Debian policy take the link).
  ln -sfn "$name" "$root/usr/share/doc/$name-dbgsym"
  (cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
  cat >"$root/DEBIAN/control" <<CONTROL
Package: $name-dbgsym
Version: $version
Auto-Built-Package: debug-symbols
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(installed_size "$root/usr")
Depends: $name (= $version)
Section: debug
Priority: optional
Description: debug symbols for $name
Build-Ids: $(echo $ids)
CONTROL
  chmod -R u=rwX,go=rX "$root"
  pack "$root" "${deb%/*}/${name}-dbgsym_${version}_${arch}.deb"
}

# KiB below $1 as dpkg-gencontrol counts them: each file rounded up to a whole
# KiB, each directory and link one, whatever the file system says of them.
installed_size() { # folder
  find "$1" -printf '%y %s\n' | awk '$1 == "f" { kib += int(($2 + 1023) / 1024); next } { kib += 1 } END { print kib }'
}

# The package $2 of the tree $1 (with its DEBIAN/), as dpkg-deb packs it: every
# member in name order, owned by root, at the release's time.
pack() { # root package
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  dpkg-deb --root-owner-group -Zxz --build "$1" "$2" >/dev/null
}

deb=$(build_package "$top")
deb=${deb#"$top/"}
dbgsym=${deb/_/-dbgsym_}
echo "Built $deb and $dbgsym"
[ "$mode" = build ] && exit 0

# --- check ------------------------------------------------------------------
check() {
  tools/install-deps.sh package-check
  local failed=0 work=$dir/check
  rm -rf "$work"
  mkdir -p "$work/root"
  dpkg-deb -x "$deb" "$work/root"

  echo "== control"
  dpkg-deb -f "$deb" Package Version Architecture Section Priority Maintainer Homepage Depends Description

  echo "== contents"
  # Exactly these, so that no test or build helper, no generated cache and no
  # stray file slips in.
  local expected=(
    /usr/bin/snarv
    /usr/bin/unsnarv
    /usr/bin/vantrel-explorer
    /usr/share/applications/vantrel-explorer.desktop
    /usr/share/bash-completion/completions/snarv
    /usr/share/bash-completion/completions/unsnarv
    /usr/share/doc/vantrel-explorer/changelog.gz
    /usr/share/doc/vantrel-explorer/copyright
    /usr/share/icons/hicolor/16x16/apps/vantrel-explorer.png
    /usr/share/icons/hicolor/16x16/mimetypes/application-x-snarv.png
    /usr/share/icons/hicolor/32x32/apps/vantrel-explorer.png
    /usr/share/icons/hicolor/32x32/mimetypes/application-x-snarv.png
    /usr/share/icons/hicolor/48x48/apps/vantrel-explorer.png
    /usr/share/icons/hicolor/48x48/mimetypes/application-x-snarv.png
    /usr/share/icons/hicolor/scalable/apps/vantrel-explorer.svg
    /usr/share/icons/hicolor/scalable/mimetypes/application-x-snarv.svg
    /usr/share/kio/servicemenus/vantrel-explorer-unsnarv.desktop
    /usr/share/man/man1/snarv.1.gz
    /usr/share/man/man1/unsnarv.1.gz
    /usr/share/man/man1/vantrel-explorer.1.gz
    "/usr/share/metainfo/*.metainfo.xml"
    /usr/share/mime/packages/vantrel-explorer.xml
    /usr/share/nautilus-python/extensions/vantrel-explorer-unsnarv.py
    /usr/share/nemo/actions/vantrel-explorer-unsnarv-here.nemo_action
    /usr/share/nemo/actions/vantrel-explorer-unsnarv-to.nemo_action
  )
  local files
  files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort)
  local file pattern matched
  for file in $files; do
    matched=0
    for pattern in "${expected[@]}"; do
      # shellcheck disable=SC2053 # the patterns are meant to match
      [[ $file == $pattern ]] && matched=1
    done
    ((matched)) || {
      echo "unexpected file in the package: $file"
      failed=1
    }
  done
  for pattern in "${expected[@]}"; do
    matched=0
    for file in $files; do
      # shellcheck disable=SC2053
      [[ $file == $pattern ]] && matched=1
    done
    ((matched)) || {
      echo "missing from the package: $pattern"
      failed=1
    }
  done
  local size
  for size in 16 32 48; do
    for file in "$work"/root/usr/share/icons/hicolor/${size}x${size}/*/*.png; do
      file "$file" | grep -q "PNG image data, $size x $size," || {
        echo "not a $size px PNG: $file"
        failed=1
      }
    done
  done
  ((failed)) || echo "$(wc -w <<<"$files") files, as expected"

  echo "== lintian"
  if ! lintian --fail-on error,warning --display-info "$deb" "$dbgsym"; then
    echo "lintian found errors or warnings"
    failed=1
  fi

  echo "== desktop-file-validate"
  local out
  out=$(desktop-file-validate "$work/root/usr/share/applications/vantrel-explorer.desktop" 2>&1) || failed=1
  if [ -n "$out" ]; then
    echo "$out"
    failed=1
  else
    echo "vantrel-explorer.desktop: clean"
  fi

  echo "== appstreamcli validate --no-net"
  local metainfo=("$work"/root/usr/share/metainfo/*.metainfo.xml)
  appstreamcli validate --no-net --pedantic "${metainfo[@]}" || failed=1
  appstreamcli validate-tree --no-net "$work/root" || failed=1

  echo "== manual pages"
  local page err
  for page in "$work"/root/usr/share/man/man1/*.1.gz; do
    err=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    if [ -n "$err" ]; then
      echo "${page##*/}: $err"
      failed=1
    else
      echo "${page##*/}: renders without a warning"
    fi
  done

  check_licence || failed=1
  check_homepage || failed=1
  check_called_programs || failed=1
  check_debug_symbols || failed=1
  check_reproducible || failed=1

  ((failed == 0)) || fail "the package's checks failed"
  echo "== the package passed every check"
}

# The licence as the copyright file, the metainfo, COPYING and the sources'
# SPDX lines say it: one licence, the same in all of them.
check_licence() {
  echo "== licence"
  local bad=0 copyright=$work/root/usr/share/doc/vantrel-explorer/copyright
  # The Debian copyright format's short names, their SPDX identifiers and the
  # texts in /usr/share/common-licenses.
  local -A spdx_of=([GPL-2+]=GPL-2.0-or-later [GPL-2]=GPL-2.0-only [GPL-3+]=GPL-3.0-or-later [GPL-3]=GPL-3.0-only
    [LGPL-2.1+]=LGPL-2.1-or-later [LGPL-3+]=LGPL-3.0-or-later [Apache-2.0]=Apache-2.0 [MPL-2.0]=MPL-2.0)
  local -A text_of=([GPL-2+]=GPL-2 [GPL-2]=GPL-2 [GPL-3+]=GPL-3 [GPL-3]=GPL-3 [LGPL-2.1+]=LGPL-2.1
    [LGPL-3+]=LGPL-3 [Apache-2.0]=Apache-2.0 [MPL-2.0]=MPL-2.0)
  local names name spdx metainfo_spdx cmake_spdx text
  names=$(sed -n 's/^License: *\([^ ]*\) *$/\1/p' "$copyright" | LC_ALL=C sort -u)
  if [ "$(wc -w <<<"$names")" -ne 1 ]; then
    echo "the copyright file names not one licence but: $(echo $names)"
    return 1
  fi
  name=$names
  spdx=${spdx_of[$name]:-}
  text=${text_of[$name]:-}
  if [ -z "$spdx" ]; then
    echo "the copyright file's licence $name is no free licence this check knows"
    return 1
  fi
  metainfo_spdx=$(sed -n 's|.*<project_license>\(.*\)</project_license>.*|\1|p' "$work"/root/usr/share/metainfo/*.metainfo.xml)
  cmake_spdx=$(sed -n 's/^set(VANTREL_LICENSE_SPDX "\([^"]*\)")$/\1/p' cmake/Packaging.cmake)
  echo "copyright file: $name; metainfo: $metainfo_spdx; cmake/Packaging.cmake: $cmake_spdx"
  [ "$metainfo_spdx" = "$spdx" ] || { echo "the metainfo's project_license is not $spdx, which $name is"; bad=1; }
  [ "$cmake_spdx" = "$spdx" ] || { echo "cmake/Packaging.cmake's SPDX identifier is not $spdx, which $name is"; bad=1; }
  grep -q -F "/usr/share/common-licenses/$text" "$copyright" ||
    { echo "the copyright file does not point at /usr/share/common-licenses/$text"; bad=1; }
  if cmp -s COPYING "/usr/share/common-licenses/$text"; then
    echo "COPYING is /usr/share/common-licenses/$text byte for byte"
  else
    echo "COPYING is not the text of $name (/usr/share/common-licenses/$text)"
    bad=1
  fi
  tools/spdx.sh --check || bad=1
  return $bad
}

# One homepage: the package's Homepage field, the metainfo, the copyright
# file's Source, both manual pages' SEE ALSO and both programs' --help.
check_homepage() {
  echo "== homepage"
  local bad=0 homepage where url page program
  homepage=$(dpkg-deb -f "$deb" Homepage)
  echo "Homepage: $homepage"
  [[ $homepage == https://* ]] || { echo "the homepage is no https address"; bad=1; }
  same() { # where url
    if [ "$2" != "$homepage" ]; then
      echo "$1 names '$2'"
      bad=1
    fi
  }
  same "the metainfo" "$(sed -n 's|.*<url type="homepage">\(.*\)</url>.*|\1|p' "$work"/root/usr/share/metainfo/*.metainfo.xml)"
  same "the copyright file's Source" "$(sed -n 's/^Source: //p' "$work/root/usr/share/doc/vantrel-explorer/copyright")"
  for page in "$work"/root/usr/share/man/man1/*.1.gz; do
    url=$(zcat "$page" | awk '/^\.SH / { see = ($0 == ".SH SEE ALSO") } see && /^https?:\/\// { print }')
    same "${page##*/}'s SEE ALSO" "$url"
  done
  for program in "$work"/root/usr/bin/*; do
    same "${program##*/} --help" "$("$program" --help | sed -n 's/^Home page: <\(.*\)>$/\1/p')"
  done
  ((bad)) || echo "the metainfo, the copyright file, the manual pages and every program's --help name it"
  return $bad
}

# Every program that the programs run, and Qt's Wayland plugin, is declared:
# as cmake/Packaging.cmake lists them (build-package/packaging/called-programs),
# and no program is run that the list leaves out.
check_called_programs() {
  echo "== declared helpers"
  local bad=0 list=$dir/packaging/called-programs name field package declared item
  while read -r name field package; do
    [[ $name == '#'* ]] && continue
    # The field's packages without their versions.
    declared=$(dpkg-deb -f "$deb" "$field" | tr ',' '\n' | sed 's/^ *//; s/ .*//')
    if [ "$package" = - ]; then
      echo "$name: no installed package holds it, so $field cannot name it (tools/install-deps.sh package installs it)"
      bad=1
    elif ! grep -q -x -F -- "$package" <<<"$declared"; then
      echo "$name: $field does not name $package"
      bad=1
    else
      echo "$name: $field names $package"
    fi
  done <"$list"
  # The program names that the sources hand to QProcess, QStandardPaths or exec.
  local called
  called=$(grep -rhoE '(\.start|startDetached|findExecutable|RefreshWith)\(QStringLiteral\("[^"]+"\)|(execl?p|posix_spawnp)\([^"]*"[^"]+"' src |
    grep -oE '"[^"]+"' | tr -d '"' | LC_ALL=C sort -u)
  for item in $called; do
    if ! awk -v n="$item" '$1 == n { found = 1 } END { exit !found }' "$list"; then
      echo "the programs run $item, which cmake/Packaging.cmake's VANTREL_CALLED_PROGRAMS does not declare"
      bad=1
    fi
  done
  ((bad)) || echo "every program the sources run is declared: $(echo $called)"
  return $bad
}

# The -dbgsym package holds the debug symbols of every program of the package,
# by build id, and the programs name them.
check_debug_symbols() {
  echo "== debug symbols: ${dbgsym##*/}"
  local bad=0 program id debug ids="" field
  rm -rf "$work/dbgsym"
  dpkg-deb -x "$dbgsym" "$work/dbgsym"
  for field in Package Depends Section Auto-Built-Package; do
    echo "$field: $(dpkg-deb -f "$dbgsym" "$field")"
  done
  [ "$(dpkg-deb -f "$dbgsym" Depends)" = "vantrel-explorer (= $(dpkg-deb -f "$deb" Version))" ] ||
    { echo "it does not depend on exactly this version of vantrel-explorer"; bad=1; }
  for program in "$work"/root/usr/bin/*; do
    id=$(LC_ALL=C readelf -n "$program" | sed -n 's/^ *Build ID: *\([0-9a-f]*\)$/\1/p')
    debug=usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
    ids="$ids $id"
    if [ -z "$id" ] || [ ! -f "$work/dbgsym/$debug" ]; then
      echo "${program##*/}: no /$debug for its build id '$id'"
      bad=1
      continue
    fi
    LC_ALL=C readelf -S -W "$program" | grep -q ' \.debug_info ' && { echo "${program##*/} is not stripped"; bad=1; }
    LC_ALL=C readelf -S -W "$work/dbgsym/$debug" 2>/dev/null | grep -q ' \.debug_info ' ||
      { echo "/$debug holds no debug information"; bad=1; }
    LC_ALL=C readelf -p .gnu_debuglink "$program" 2>/dev/null | grep -q -F "${id:2}.debug" ||
      { echo "${program##*/} does not name ${id:2}.debug"; bad=1; }
    echo "${program##*/}: /$debug"
  done
  ids=$(tr ' ' '\n' <<<"$ids" | sed '/^$/d' | LC_ALL=C sort | paste -sd' ')
  [ "$(dpkg-deb -f "$dbgsym" Build-Ids)" = "$ids" ] || { echo "its Build-Ids are not the programs' ($ids)"; bad=1; }
  local extra
  extra=$(cd "$work/dbgsym" && find . ! -type d | sed 's|^\./||' | grep -v -x -F -f <(for id in $ids; do
    echo "usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"; done; echo usr/share/doc/vantrel-explorer-dbgsym) || true)
  [ -z "$extra" ] || { echo "it holds more than the debug symbols: $extra"; bad=1; }
  return $bad
}

# The same sources, copied to another path at another time, built again: the
# packages must be the same bytes. This is a second configure and build of the
# package alone.
check_reproducible() {
  echo "== a second build of the same sources at another path"
  local bad=0 other=$dir/rebuild/elsewhere/vantrel-explorer start copy file
  rm -rf "$dir/rebuild"
  mkdir -p "$other"
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # What the working tree holds of git's files, changes not yet committed included.
    git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
      [ -e "$file" ] || [ -L "$file" ] && printf '%s\0' "$file"
    done | tar --null -T - -cf - | tar -C "$other" --touch -xf -
  else
    tar --exclude='./build*' --exclude=./.git -cf - . | tar -C "$other" --touch -xf -
  fi
  start=$SECONDS
  copy=$(build_package "$top/$other" 2>"$dir/rebuild/build.log") || {
    tail -30 "$dir/rebuild/build.log"
    echo "the second build failed"
    return 1
  }
  echo "built again in $top/$other in $((SECONDS - start)) s"
  local mine theirs
  for mine in "$deb" "$dbgsym"; do
    theirs="${copy%/*}/${mine##*/}"
    if cmp -s "$mine" "$theirs"; then
      echo "${mine##*/}: the same bytes ($(stat -c %s "$mine") bytes)"
    else
      echo "${mine##*/}: the two builds differ"
      differences "$mine" "$theirs"
      bad=1
    fi
  done
  # Every member at the release's time, in name order.
  local epoch listing
  epoch=$(dpkg-parsechangelog -l packaging/changelog -STimestamp)
  for mine in "$deb" "$dbgsym"; do
    listing=$(dpkg-deb --fsys-tarfile "$mine" | tar -tv --full-time --utc)
    if grep -v -F " $(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S') " <<<"$listing" | grep -q .; then
      echo "${mine##*/}: members whose time is not the newest changelog entry's:"
      grep -v -F " $(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S') " <<<"$listing" | head
      bad=1
    fi
    listing=$(dpkg-deb --fsys-tarfile "$mine" | tar -t)
    [ "$(LC_ALL=C sort <<<"$listing")" = "$listing" ] || { echo "${mine##*/}: members not in name order"; bad=1; }
    if grep -a -q -F -e "$top" -e "$top/$other" < <(dpkg-deb --fsys-tarfile "$mine"); then
      echo "${mine##*/}: a build path is in the package"
      bad=1
    fi
  done
  ((bad)) || echo "every member's time is $(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S') UTC, in name order, no build path"
  return $bad
}

# Where two packages differ, as far as this machine's tools can tell.
differences() { # one other
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$1" "$2" | head -80
    return
  fi
  local a=$work/differ/a b=$work/differ/b
  rm -rf "$work/differ"
  mkdir -p "$a" "$b"
  ar p "$1" control.tar.xz control.tar.gz 2>/dev/null | tar -C "$a" -xJf - 2>/dev/null || true
  ar p "$2" control.tar.xz control.tar.gz 2>/dev/null | tar -C "$b" -xJf - 2>/dev/null || true
  dpkg-deb -x "$1" "$a"
  dpkg-deb -x "$2" "$b"
  diff -r -q "$a" "$b" | head -20
  diff <(dpkg-deb --fsys-tarfile "$1" | tar -tv --full-time) <(dpkg-deb --fsys-tarfile "$2" | tar -tv --full-time) | head -20
  echo "(diffoscope, where installed, shows where inside each file)"
}

# --- try --------------------------------------------------------------------
# The first mirror that this machine's apt uses for the suite $1.
debian_mirror() {
  local suite=$1 file mirror=""
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    mirror=$(awk -v suite="$suite" '$1 == "deb" {
        for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { if ($(i + 1) == suite) { print $i; exit }; break } }' "$file")
    [ -n "$mirror" ] && break
  done
  if [ -z "$mirror" ]; then
    for file in /etc/apt/sources.list.d/*.sources; do
      [ -f "$file" ] || continue
      mirror=$(awk -v suite="$suite" 'BEGIN { RS = ""; FS = "\n" }
        { uris = ""; suites = ""; types = ""
          for (i = 1; i <= NF; i++) {
            if ($i ~ /^URIs:/) uris = substr($i, 6)
            if ($i ~ /^Suites:/) suites = " " substr($i, 8) " "
            if ($i ~ /^Types:/) types = $i " "
          }
          if (types ~ / deb / && index(suites, " " suite " ")) {
            n = split(uris, u, " "); if (n) { print u[1]; exit } } }' "$file")
      [ -n "$mirror" ] && break
    done
  fi
  [ -n "$mirror" ] || return 1
  echo "${mirror%/}"
}

try() {
  [ "$(id -u)" -eq 0 ] || fail "--try makes a root with debootstrap and enters it with chroot: run it as root"
  tools/install-deps.sh package-try
  # Global: the clean-up at exit and left_behind use them.
  mkdir -p "$dir/try"
  try_dir=$(realpath "$dir/try")
  root=$try_dir/root
  local base=$try_dir/bookworm
  local mirror security
  mirror=$(debian_mirror bookworm) || fail "no Debian bookworm mirror in /etc/apt/sources.list*"
  security=$(debian_mirror bookworm-security) || security=""

  if [ ! -f "$base/.complete" ]; then
    echo "== a clean Debian 12 root from $mirror (once; kept in $base)"
    rm -rf "$base"
    debootstrap --variant=minbase bookworm "$base" "$mirror" >"$try_dir/debootstrap.log" 2>&1 || {
      tail -20 "$try_dir/debootstrap.log" >&2
      fail "debootstrap failed"
    }
    # The same suites as this machine's apt, so the root gets the same updates.
    {
      echo "deb $mirror bookworm main"
      echo "deb $mirror bookworm-updates main"
      [ -z "$security" ] || echo "deb $security bookworm-security main"
    } >"$base/etc/apt/sources.list"
    touch "$base/.complete"
  fi

  umount_all() {
    local m
    for m in "$root/proc"; do
      mountpoint -q "$m" && umount "$m"
    done
    return 0
  }
  trap umount_all EXIT
  umount_all
  rm -rf "$root"
  cp -a "$base" "$root"
  rm "$root/.complete"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  mount -t proc proc "$root/proc"
  in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"; }
  in_root apt-get update -qq

  local name=${deb##*/}
  cp "$deb" "$root/tmp/$name"
  cp "$dir/demo/demo.snarv" "$root/tmp/demo.snarv"

  echo "== apt-get install --no-install-recommends ./$name"
  in_root dpkg-query -W -f='${Package}\n' | sort >"$try_dir/packages-before"
  in_root sh -c "cd /tmp && apt-get install -y -q --no-install-recommends ./$name" >"$try_dir/install.log" 2>&1 || {
    cat "$try_dir/install.log" >&2
    fail "the package does not install"
  }
  in_root dpkg-query -W -f='${Package}\n' | sort >"$try_dir/packages-after"
  local pulled
  pulled=$(comm -13 "$try_dir/packages-before" "$try_dir/packages-after" | grep -vx vantrel-explorer || true)
  echo "installed vantrel-explorer $(in_root dpkg-query -W -f='${Version}' vantrel-explorer)" \
    "and $(wc -l <<<"$pulled") packages it depends on:"
  echo "$pulled" | paste -sd' ' | fold -s -w 100

  echo "== unsnarv --version"
  in_root unsnarv --version
  echo "== unsnarv -l /tmp/demo.snarv"
  in_root unsnarv -l /tmp/demo.snarv

  echo "== vantrel-explorer /tmp/demo.snarv, under xvfb-run"
  local shot=$try_dir/screenshot.png
  rm -f "$shot"
  # The X server runs outside the root; the program inside reaches it through
  # the server's abstract socket, so the root holds only what the package brought.
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    root=$1 shot=$2
    cp "$XAUTHORITY" "$root/tmp/xauthority"
    mkdir -p -m 0700 "$root/run/user/0"
    chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY="$DISPLAY" \
      XAUTHORITY=/tmp/xauthority XDG_RUNTIME_DIR=/run/user/0 \
      vantrel-explorer /tmp/demo.snarv >"$root/tmp/window.log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
      xwininfo -root -tree 2>/dev/null | grep -q "demo.snarv" && break
      kill -0 $pid 2>/dev/null || break
      sleep 0.2
    done
    if ! xwininfo -root -tree | grep -q "demo.snarv"; then
      cat "$root/tmp/window.log" >&2
      echo "the window did not appear" >&2
      exit 1
    fi
    # A person picks a folder: the last one in the tree, with the keyboard.
    wid=$(xdotool search --name "demo.snarv" | head -1)
    xdotool windowfocus --sync "$wid" key End
    sleep 1
    import -window root "$shot"
    xwininfo -root -tree | grep -o "\"Vantrel Explorer[^\"]*\"" | sort -u | sed "s/^/window: /"
    kill -TERM $pid
    status=0
    wait $pid || status=$?
    echo "the program ended on SIGTERM with exit status $status"
    if [ -s "$root/tmp/window.log" ]; then echo "its messages:"; cat "$root/tmp/window.log"; fi
  ' _ "$root" "$shot"
  echo "screenshot: $shot ($(identify -format '%w x %h' "$shot"))"
  if [ -e "$root/root/.local/share/applications" ] || [ -e "$root/root/.local/share/mime" ] ||
    [ -e "$root/root/.config/mimeapps.list" ]; then
    find "$root/root/.local" "$root/root/.config" -type f 2>/dev/null
    fail "the program registered itself for the user although the package had"
  fi
  echo "no per-user registration was written: the package's system-wide one names the program"
  [ -e "$root/run/user/0/Vantrel" ] && fail "the scratch folder was left behind"
  echo "the scratch folder is gone"

  echo "== apt-get purge vantrel-explorer"
  in_root apt-get purge -y -q vantrel-explorer >"$try_dir/purge.log" 2>&1 || {
    cat "$try_dir/purge.log" >&2
    fail "the package does not remove"
  }
  left_behind names "after removing it from the bare root"

  echo "== with the desktop's tools: man-db, bash-completion, shared-mime-info, desktop-file-utils, the icon cache"
  in_root apt-get install -y -q --no-install-recommends man-db bash-completion shared-mime-info \
    desktop-file-utils hicolor-icon-theme gtk-update-icon-cache >"$try_dir/tools.log" 2>&1 || {
    cat "$try_dir/tools.log" >&2
    fail "the desktop's tools do not install"
  }
  find "$root/usr" | sed "s|^$root||" | sort >"$try_dir/usr-before"
  in_root sh -c "cd /tmp && apt-get install -y -q --no-install-recommends ./$name" >"$try_dir/install2.log" 2>&1 || {
    cat "$try_dir/install2.log" >&2
    fail "the package does not install beside the desktop's tools"
  }
  echo "dpkg's triggers ran:"
  grep -E "^Processing triggers" "$try_dir/install2.log" | sed 's/^/  /'
  echo "== man -w unsnarv; man -w vantrel-explorer"
  in_root man -w unsnarv
  in_root man -w vantrel-explorer
  echo "== bash completion"
  in_root bash -c 'source /usr/share/bash-completion/bash_completion
    _completion_loader unsnarv; complete -p unsnarv
    COMP_WORDS=(unsnarv --codepage ""); COMP_CWORD=2; _unsnarv; echo "unsnarv --codepage <Tab>: ${COMPREPLY[*]}"'
  echo "== the desktop's databases"
  grep -h snarv "$root/usr/share/mime/globs2" | sed 's/^/globs2: /'
  grep -h snarv "$root/usr/share/applications/mimeinfo.cache" | sed 's/^/mimeinfo.cache: /'
  in_root sh -c 'grep -c -a vantrel-explorer /usr/share/icons/hicolor/icon-theme.cache' |
    sed 's/^/icon-theme.cache entries naming vantrel-explorer: /'
  echo "== apt-get purge vantrel-explorer"
  in_root apt-get purge -y -q vantrel-explorer >"$try_dir/purge2.log" 2>&1 || {
    cat "$try_dir/purge2.log" >&2
    fail "the package does not remove"
  }
  grep -E "^Processing triggers" "$try_dir/purge2.log" | sed 's/^/  /'
  left_behind exact "after removing it beside the desktop's tools"
  echo "== tried; the screenshot is $shot"
}

# Nothing of ours in /usr: no file that names the program or its type, and no
# file whose contents do (the desktop's caches included); with `exact`, no path
# at all that was not there before the install.
left_behind() { # exact|names what
  find "$root/usr" | sed "s|^$root||" | sort >"$try_dir/usr-after"
  local new="" gone="" mentions
  if [ "$1" = exact ]; then
    new=$(comm -13 "$try_dir/usr-before" "$try_dir/usr-after")
    gone=$(comm -23 "$try_dir/usr-before" "$try_dir/usr-after")
  fi
  # Word by word, since Norwegian's word for a shortcut begins with "snarv".
  mentions=$( (grep -rlaiE -e 'vantrel|unsnarv|x-snarv|\.snarv' "$root/usr" 2>/dev/null || true) | sed "s|^$root||")
  if [ -n "$new" ] || [ -n "$gone" ] || [ -n "$mentions" ]; then
    [ -n "$new" ] && echo "paths new since the install:" && echo "$new"
    [ -n "$gone" ] && echo "paths that were there before the install and are gone:" && echo "$gone"
    [ -n "$mentions" ] && echo "files that name the program or its type:" && echo "$mentions"
    fail "the removal left something of ours in /usr"
  fi
  if [ "$1" = exact ]; then
    echo "nothing of ours is left in /usr $2: its $(wc -l <"$try_dir/usr-after") paths are the ones from before the install, and none names the program or its type"
  else
    echo "nothing of ours is left in /usr $2: no file there names the program or its type"
  fi
}

case "$mode" in
  --check) check ;;
  --try) try ;;
esac
