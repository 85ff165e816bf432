#!/usr/bin/env bash
# Builds the Debian package in one command: the dependencies from Debian's packages, the
# configuration CI uses (CMakePresets.json, "linux-ci"), the programs and what they ship,
# then CPack. Prints the package's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
(cd "$root" && cmake --preset linux-ci >/dev/null)
cmake --build "$root/build-test" --target runscope_installed
cpack --config "$root/build-test/CPackConfig.cmake" -B "$root/build-test/package" >&2
ls "$root"/build-test/package/runscope_*.deb
