# Sourced by the scripts in tools/ and bench/: configures and builds one of the
# presets of CMakePresets.json. Every call configures again (cheap with Ninja),
# so a cache variable changed in a preset reaches an existing build folder; when
# CMakePresets.json itself changed since the folder's last configure, the cache
# is made afresh, so an option dropped from a preset does not linger either.
# CMAKE_BUILD_PARALLEL_LEVEL, when set, limits the build's jobs.

vantrel_jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# The build folder of a configure preset, relative to the source folder: its
# binaryDir in CMakePresets.json, or the one it inherits, with the macros that
# file uses there expanded.
preset_dir() { # preset
  python3 - "$1" <<'PYTHON'
import json, sys
presets = {p["name"]: p for p in json.load(open("CMakePresets.json"))["configurePresets"]}
def binary_dir(name):
    preset = presets[name]
    if "binaryDir" in preset:
        return preset["binaryDir"]
    parents = preset.get("inherits", [])
    for parent in [parents] if isinstance(parents, str) else parents:
        found = binary_dir(parent)
        if found is not None:
            return found
    return None
name = sys.argv[1]
if name not in presets:
    sys.exit(f"no configure preset {name} in CMakePresets.json")
found = binary_dir(name)
if found is None:
    sys.exit(f"preset {name} names no binaryDir in CMakePresets.json")
print(found.replace("${sourceDir}/", "").replace("${sourceDir}", ".").replace("${presetName}", name))
PYTHON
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
