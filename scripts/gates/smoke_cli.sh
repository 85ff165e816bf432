#!/usr/bin/env bash
# Gate: a smoke run of every runscope-cli command on the demo data: `load` (summary and
# full), `open`, `page` (commandlog, errorlogs, method, config), `report` (summary, flushair),
# `render`, `interact`, `compare`, and `remote` (its failure paths only: no server is started
# here). Any command that exits other than 0 fails the gate (the missing folder given
# to `load` on purpose must give 2). JSON output shapes are checked with python3.
# Uses the build of scripts/test.sh (build-test) when it has runscope-cli and the demo data,
# else builds those two in build-smoke; RUNSCOPE_SMOKE_BUILD names another build to use.
# Usage: smoke_cli.sh REPO_ROOT
set -euo pipefail
root=$1
build="${RUNSCOPE_SMOKE_BUILD:-$root/build-test}"
if [[ ! -x "$build/bin/runscope-cli" || ! -d "$build/bin/demo/DemoRun" || ! -f "$build/bin/demo/DemoRuns.zip" ]]; then
  [[ -z "${RUNSCOPE_SMOKE_BUILD:-}" ]] || { echo "smoke_cli: $build lacks runscope-cli or the demo data" >&2; exit 1; }
  build="$root/build-smoke"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUNSCOPE_TESTS=OFF \
    -DRUNSCOPE_WITH_WIDGETS=OFF >/dev/null
  timeout 900 cmake --build "$build" --target runscope-cli runscope_demo -j2 >/dev/null
fi
cli="$build/bin/runscope-cli"
demo="$build/bin/demo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "smoke_cli: $*" >&2; exit 1; }

# Runs a command with a time limit; exit code in $rc, stdout in $work/out, stderr in $work/err.
run() {
  set +e
  timeout 120 "$@" >"$work/out" 2>"$work/err"
  rc=$?
  set -e
}
# Runs a command that must succeed: any exit code but 0 fails the gate.
ok() {
  local what=$1
  shift
  run "$@"
  [[ $rc -eq 0 ]] || { cat "$work/err" >&2; fail "'$what' exited with $rc"; }
}
check() { # python3 code reading the JSON object from stdin as `o`, message, then sys.argv[1:]
  python3 -c "import json,sys; o=json.load(sys.stdin); $1" "${@:3}" <"$work/out" || fail "$2"
}
# Every printed line of page/report must be a file written (non-empty) ending as given, in order.
pages() { # what, then one suffix per expected line
  local what=$1
  shift
  mapfile -t lines <"$work/out"
  [[ ${#lines[@]} -eq $# ]] || { cat "$work/out" >&2; fail "$what printed ${#lines[@]} lines, want $#"; }
  local i=0 suffix
  for suffix in "$@"; do
    [[ "${lines[$i]}" == *"$suffix" && -s "${lines[$i]}" ]] || fail "$what: line $((i + 1)) is not a written *$suffix: ${lines[$i]}"
    i=$((i + 1))
  done
}

# load --summary
ok "load --summary" "$cli" load "$demo/DemoRun" --summary
check '
keys = ["dataLoaded","timeBase","totalSeconds","missingPercent","yRangeLow","yRangeHigh","hint","textColor",
        "captions","sources","status","prompts","messages","counts","activityCount"]
assert list(o) == keys, list(o)
assert o["dataLoaded"] is True and o["totalSeconds"] > 7000, o["totalSeconds"]
assert len(o["counts"]) == 16 and o["counts"][0] > 7000 and o["counts"][13] == 0, o["counts"]
assert o["activityCount"] > 0 and o["status"][-1] == "Ready." and o["prompts"] == []
assert o["captions"] == {"14": "Autosampler load [N]"}, o["captions"]
assert all(isinstance(v, str) for v in o["sources"].values())
' "load --summary: unexpected JSON"

# load (full series)
ok load "$cli" load "$demo/DemoRun"
check '
s = o["series"]
assert len(s) == 16 and s[13] == [] and "counts" not in o
assert all(len(p) == 3 and isinstance(p[0], int) and 0 <= p[1] <= 999 for p in s[0])
assert any(p[2] is None for c in (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15) for p in s[c]), "damaged values should load as null"
a = o["activities"][0]
assert list(a) == ["name","start","end","color","lane","info"] and len(a["info"]) == 16
' "load: unexpected JSON"

# load: a missing folder is a usage error
run "$cli" load "$work/no-such-run"
[[ $rc -eq 2 ]] || fail "load of a missing folder exited with $rc (want 2)"

# open the demo archive; its flush-air run feeds the flush-air report below
ok open "$cli" open "$demo/DemoRuns.zip" --temp "$work/temp"
check '
assert list(o) == ["tree","records","extracted","messages","status","mru"], list(o)
assert len(o["records"]) >= 4 and len(o["extracted"]) > 10 and o["messages"] == []
assert o["status"][-1] == "Ready." and len(o["mru"]) == 1, (o["status"], o["mru"])
assert all(r["folder"].startswith(sys.argv[1] + "/") for r in o["records"]), o["records"]
' "open: unexpected JSON" "$work/temp"
flushair=$(python3 -c 'import json,sys; print(next(r["folder"] for r in json.load(sys.stdin)["records"] if "FlushAir" in r["name"]))' \
  <"$work/out") || fail "open: no flush-air run among the records"

# pages: the paths written, in opening order
ok "page commandlog" "$cli" page commandlog "$demo/DemoRun" --out "$work/pages"
pages "page commandlog" /commandLog.html
ok "page errorlogs" "$cli" page errorlogs "$demo/DemoRun" --out "$work/pages" --expert
[[ $(wc -l <"$work/out") -ge 5 ]] || fail "page errorlogs wrote too few pages"
while IFS= read -r line; do
  [[ "$line" == "$work/pages/"*.html && -s "$line" ]] || fail "page errorlogs: not a written page: $line"
done <"$work/out"
ok "page method" "$cli" page method "$demo/DemoRun" --out "$work/pages" --stylesheets "$build/bin"
pages "page method" /PeptideMap.xml /PeptideMap.xml.html
ok "page config" "$cli" page config "$demo/DemoRun" --out "$work/pages" --stylesheets "$build/bin"
pages "page config" /configdump.xml /configdump.xml.html

# reports
ok "report summary" "$cli" report summary "$demo/DemoRun" --program-dir "$work/program"
pages "report summary" "$work/program/SummaryReport_.txt"
ok "report flushair" "$cli" report flushair "$flushair"
pages "report flushair" "$flushair/Flushair report.txt"

# render
ok render "$cli" render "$demo/DemoRun" --out "$work/demo.png" --size 800x500
python3 -c "import sys; d=open(sys.argv[1],'rb').read(24); assert d[:8]==b'\x89PNG\r\n\x1a\n'; \
assert int.from_bytes(d[16:20],'big')==800 and int.from_bytes(d[20:24],'big')==500" "$work/demo.png" \
  || fail "render: not an 800x500 PNG"

# interact: a rubber-band zoom, then a label, with the picture
printf 'press left 100 100\nmove 300 300\nrelease left 300 300\nmode label\npress left 400 250\nrelease left 400 250\n' >"$work/script.txt"
ok interact "$cli" interact "$demo/DemoRun" --script "$work/script.txt" --size 800x500 --out "$work/interact.png"
check '
assert list(o) == ["view","fitXScale","readout","labels","dialogs","picks","mode"], list(o)
assert o["view"]["xScale"] == 0.25 and o["mode"] == "label", o
assert all(t.startswith(("T: ","Y: ")) for t in o["readout"]), o["readout"]
' "interact: unexpected output"
[[ -s "$work/interact.png" ]] || fail "interact: no picture"
# remote: without a server here, a refused connection must come back as the program's
# error text (exit 1), and a command line without a root as a usage error (exit 2)
run "$cli" remote list
[[ $rc -eq 2 ]] || fail "remote list without a root exited with $rc, want 2"
XDG_CONFIG_HOME="$work/config" RUNSCOPE_PASSWORD=x run "$cli" remote list cust --host 127.0.0.1 --port 1 \
  --known-hosts "$work/known_hosts"
[[ $rc -eq 1 ]] || fail "remote list against a closed port exited with $rc, want 1"
check 'assert o["error"].startswith("Remote connection error!\n"), o' "remote: unexpected JSON"
# compare: the demo run in two windows
ok compare "$cli" compare "$demo/DemoRun" "$demo/DemoRun" --out "$work/compare.png" --size 640x400
check "m=o['members']; assert o['caption']=='Compare 1' and len(m)==2 and all(len(x)==16 for x in m) and m[0]!=m[1]" \
  "compare: unexpected JSON"
python3 -c "import sys; d=open(sys.argv[1],'rb').read(24); assert d[:8]==b'\x89PNG\r\n\x1a\n'; \
assert int.from_bytes(d[16:20],'big')==640 and int.from_bytes(d[20:24],'big')==400" "$work/compare.png" \
  || fail "compare: not a 640x400 PNG"
echo "smoke_cli: passed"
