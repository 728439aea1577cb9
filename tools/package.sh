#!/usr/bin/env bash
# The Debian package vantrel-explorer_<version>_<arch>.deb, built in build-package/:
#   tools/package.sh           build it (build-package/package/*.deb)
#   tools/package.sh --check   build it and check it: its contents, lintian,
#                              desktop-file-validate, appstreamcli and both manual pages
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
Installed-Size: $(du -sk --apparent-size "$root/usr" | cut -f1)
Depends: $name (= $version)
Section: debug
Priority: optional
Description: debug symbols for $name
Build-Ids: $(echo $ids)
CONTROL
  chmod -R u=rwX,go=rX "$root"
  pack "$root" "${deb%/*}/${name}-dbgsym_${version}_${arch}.deb"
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
    /usr/bin/unsnarv
    /usr/bin/vantrel-explorer
    /usr/share/applications/vantrel-explorer.desktop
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
    /usr/share/man/man1/unsnarv.1.gz
    /usr/share/man/man1/vantrel-explorer.1.gz
    "/usr/share/metainfo/*.metainfo.xml"
    /usr/share/mime/packages/vantrel-explorer.xml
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
  if ! lintian --fail-on error,warning --display-info "$deb"; then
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

  ((failed == 0)) || fail "the package's checks failed"
  echo "== the package passed every check"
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
