# shellcheck shell=bash
# Sourced by the commands that run what a build made: CMakePresets.json names
# every build folder, and this reads it there rather than naming it again.
#
#   preset_dir <configure preset>   prints that preset's build folder

preset_dir() {
  python3 - "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)" "$1" <<'EOF'
import json, os, sys

source, name = sys.argv[1], sys.argv[2]
with open(os.path.join(source, "CMakePresets.json")) as f:
    presets = {p["name"]: p for p in json.load(f)["configurePresets"]}


def binary_dir(preset):
    if "binaryDir" in preset:
        return preset["binaryDir"]
    parents = preset.get("inherits", [])
    for parent in [parents] if isinstance(parents, str) else parents:
        found = binary_dir(presets[parent])
        if found:
            return found
    return None


if name not in presets or not binary_dir(presets[name]):
    sys.exit(f"presets.sh: no configure preset {name!r} with a build folder in CMakePresets.json")
folder = binary_dir(presets[name]).replace("${sourceDir}", source).replace("${presetName}", name)
print(os.path.normpath(os.path.join(source, folder)))
EOF
}
