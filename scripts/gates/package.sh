#!/usr/bin/env bash
# Package gate: makes the Debian package from the build scripts/test.sh has just built
# (cpack over build-test: no second build), checks it with lintian, desktop-file-validate and
# appstreamcli, installs it with apt-get (without Recommends; its dependencies are there already),
# runs the installed runscope-cli on the shipped demo archive (open, load, render, page) and
# the installed runscope under Xvfb (a run opened and the program left from the keyboard),
# then removes the package and checks that nothing it installed is left. Needs root or sudo. About 2 minutes.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
build=${RUNSCOPE_BUILD_DIR:-"$root/build-test"}
as_root=()
[[ $(id -u) -ne 0 ]] && as_root=(sudo)
fail() { echo "package: $*" >&2; exit 1; }
step() { echo "package: $*"; }

if dpkg-query -W -f='${Status}' runscope 2>/dev/null | grep -q "install ok installed"; then
  fail "a runscope package is installed already; remove it first (apt-get remove runscope)"
fi
work=$(mktemp -d)
installed=0
lintian_pid=
cleanup() {
  [[ -n $lintian_pid ]] && kill "$lintian_pid" 2>/dev/null
  if ((installed)); then "${as_root[@]}" apt-get remove -y -qq runscope >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# What the package is made of; all built already by scripts/test.sh.
cmake --build "$build" --target runscope_installed >/dev/null
step "cpack"
cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/pkg/runscope_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "no single runscope_*.deb made"
deb=${debs[0]}
echo "package: $(basename "$deb"): $(du -k "$deb" | cut -f1) KiB, installed $(dpkg-deb -f "$deb" Installed-Size) KiB"
echo "package: Depends: $(dpkg-deb -f "$deb" Depends)"
echo "package: Recommends: $(dpkg-deb -f "$deb" Recommends)"

# lintian reads only the .deb: it runs beside the installation and the runs below (about
# half a minute less), and its verdict is awaited before the package is removed.
step "lintian (in the background)"
lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 &
lintian_pid=$!
dpkg-deb -x "$deb" "$work/tree"
desktop-file-validate "$work"/tree/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$work"/tree/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"

step "apt-get install"
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^/$')
installed=1
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log" >&2; fail "apt-get install failed"; }
for f in /usr/bin/runscope /usr/bin/runscope-cli /usr/share/runscope/vireolc-batch.xsl \
         /usr/share/runscope/vireolc-configdump.xsl /usr/share/runscope/demo/DemoRuns.zip \
         /usr/share/man/man1/runscope.1.gz /usr/share/man/man1/runscope-cli.1.gz \
         /usr/share/bash-completion/completions/runscope-cli /usr/share/icons/hicolor/scalable/apps/runscope.svg; do
  [[ -e $f ]] || fail "not installed: $f"
done
zcat /usr/share/man/man1/runscope-cli.1.gz | grep -q "usage error" || fail "the manual page lacks the exit codes"

# Everything the programs write goes to the work folder (settings, temporary folder).
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"
cd "$work"
step "runscope-cli on the demo archive"
cli=/usr/bin/runscope-cli
version=$(dpkg-deb -f "$deb" Version)
[[ $("$cli" --version) == "runscope-cli $version" ]] || fail "runscope-cli --version is not the package's $version"
[[ $(/usr/bin/runscope --version) == "runscope $version" ]] || fail "runscope --version is not the package's $version"
"$cli" help page | grep -q "page commandlog" || fail "runscope-cli help page"
timeout 60 "$cli" open /usr/share/runscope/demo/DemoRuns.zip --temp "$work/temp" >"$work/open.json" || fail "open"
run=$(python3 -c 'import json, sys
print(next(r["folder"] for r in json.load(sys.stdin)["records"] if r["name"].endswith("_PeptideMap")))' <"$work/open.json") \
  || fail "open lists no demo run: $(cat "$work/open.json")"
timeout 60 "$cli" load "$run" --summary | grep -q '"dataLoaded": *true' || fail "load"
timeout 60 "$cli" render "$run" --out "$work/run.png" >/dev/null && [[ -s $work/run.png ]] || fail "render"
timeout 60 "$cli" page method "$run" --out "$work/temp" >"$work/page.txt" || fail "page"
page=$(grep '\.xml\.html$' "$work/page.txt") || fail "page method wrote no rendered page: $(cat "$work/page.txt")"
grep -qi "<html" "$page" || fail "the method page is no HTML page"

step "runscope under Xvfb"
# The installed program has no picture-taking driver (that is runscope-screenshot, in the
# build only): a real keyboard opens the archive's first run (Enter on the tree's current
# row) and leaves through File, Exit, which must end the program with exit code 0.
cat >"$work/window.sh" <<'WINDOW'
/usr/bin/runscope /usr/share/runscope/demo/DemoRuns.zip &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Runscope' | head -1)
[[ -n $window ]] || { kill "$pid"; exit 1; }
xdotool windowfocus --sync "$window" key --clearmodifiers Return
xdotool key --clearmodifiers alt+f x
wait "$pid"
WINDOW
timeout 90 xvfb-run -a bash "$work/window.sh" || fail "runscope did not show its window or did not close through File, Exit"
[[ ! -e /usr/bin/temp ]] || fail "the installed program wrote beside itself (/usr/bin/temp)"

step "lintian's verdict"
lintian_ok=1
wait "$lintian_pid" || lintian_ok=0
lintian_pid=
cat "$work/lintian.txt"
((lintian_ok)) || fail "lintian reports errors"

step "apt-get remove"
"${as_root[@]}" apt-get remove -y -qq runscope >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get remove failed"; }
installed=0
left=()
while read -r f; do
  [[ -z $f ]] && continue
  if [[ -d $f && ! -L $f ]]; then
    # Shared folders (/usr/bin, share/icons/...) stay; the package's own go.
    case $f in /usr/share/runscope* | /usr/share/doc/runscope*) left+=("$f") ;; esac
  elif [[ -e $f || -L $f ]]; then
    left+=("$f")
  fi
done <<<"$files"
((${#left[@]} == 0)) || fail "left behind after removal: ${left[*]}"
dpkg-query -W -f='${Status}' runscope 2>/dev/null | grep -q "install ok installed" && fail "still installed"
step "ok"
