#!/usr/bin/env bash
# Gate: the core libraries, runscope-cli and the core tests build with no Widgets module
# looked for (-DRUNSCOPE_WITH_WIDGETS=OFF, warnings as errors), and nothing built links
# Qt Widgets. Shares its build folder with the asan gate.
# Usage: nowidgets.sh REPO_ROOT
set -euo pipefail
root=$1
build=$(timeout 1500 bash "$root/scripts/gates/lib/core_build.sh" "$root")
fail() { echo "nowidgets: $*" >&2; exit 1; }

[[ -x "$build/bin/runscope-cli" ]] || fail "runscope-cli was not built"
if grep -q '^Qt6Widgets_DIR:PATH=/' "$build/CMakeCache.txt"; then
  fail "the Widgets module was looked for and found"
fi
if grep -q 'Qt6Widgets\|Qt6::Widgets' "$build/build.ninja"; then
  fail "build.ninja mentions Qt6 Widgets"
fi
checked=0
while IFS= read -r -d '' exe; do
  if ldd "$exe" | grep -q 'libQt6Widgets'; then
    fail "$exe links libQt6Widgets"
  fi
  checked=$((checked + 1))
done < <(find "$build/bin" "$build/tests" -maxdepth 1 -type f -perm -u+x -print0 2>/dev/null)
echo "nowidgets: $checked executables built without Qt Widgets"
