# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts in tools/ and bench/: configures and builds one of the
# presets of CMakePresets.json. Every call configures again (cheap with Ninja),
# so a cache variable changed in a preset reaches an existing build folder; when
# CMakePresets.json itself changed since the folder's last configure, the cache
# is made afresh, so an option dropped from a preset does not linger either.
# CMAKE_BUILD_PARALLEL_LEVEL, when set, limits the build's jobs.

vantrel_jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# The build folder of a configure preset, relative to the source folder, as
# CMakePresets.json says (read by CMake itself, which every build needs anyway).
preset_dir() { # preset
  cmake -DPRESET="$1" -P tools/preset-dir.cmake
}

configure_preset() { # preset
  local dir stamp fresh=()
  dir=$(preset_dir "$1") || return 1
  stamp="$1 $(sha256sum <CMakePresets.json)"
  if [ -f "$dir/CMakeCache.txt" ] && [ "$(cat "$dir/.presets-stamp" 2>/dev/null)" != "$stamp" ]; then
    fresh=(--fresh)
  fi
  cmake --preset "$1" "${fresh[@]}" >/dev/null || return 1
  [ -f "$dir/CMakeCache.txt" ] || { echo "preset $1 did not configure $dir" >&2; return 1; }
  echo "$stamp" >"$dir/.presets-stamp"
}

# Builds a configured preset: all of it, or the targets named.
build_configured() { # preset [target...]
  local targets=()
  (($# > 1)) && targets=(--target "${@:2}")
  cmake --build --preset "$1" -j "$vantrel_jobs" "${targets[@]}"
}

build_preset() { # preset [target...]
  configure_preset "$1" || return 1
  build_configured "$@"
}
