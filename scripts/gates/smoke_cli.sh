#!/usr/bin/env bash
# Gate: a smoke run of runscope-cli on the demo data: `load` (summary and full), and
# `open`, `page`, `report`, `render` once they exist (exit code 2 with "not available"
# means the command is not built yet and is skipped). Output shapes are checked with python3.
# Uses the build of scripts/test.sh (build-test) when it has runscope-cli and the demo run,
# else builds those two in build-smoke.
# Usage: smoke_cli.sh REPO_ROOT
set -euo pipefail
root=$1
build="$root/build-test"
if [[ ! -x "$build/bin/runscope-cli" || ! -d "$build/bin/demo/DemoRun" ]]; then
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
# A command that is not built yet answers 2 with "not available".
available() {
  if [[ $rc -eq 2 ]] && grep -q 'not available' "$work/err"; then
    echo "smoke_cli: '$1' not available yet, skipped"
    return 1
  fi
  [[ $rc -eq 0 ]] || { cat "$work/err" >&2; fail "'$1' exited with $rc"; }
}
check() { # python3 code reading the JSON object from stdin as `o`
  python3 -c "import json,sys; o=json.load(sys.stdin); $1" <"$work/out" || fail "$2"
}

# load --summary
run "$cli" load "$demo/DemoRun" --summary
[[ $rc -eq 0 ]] || { cat "$work/err" >&2; fail "load --summary exited with $rc"; }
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
run "$cli" load "$demo/DemoRun"
[[ $rc -eq 0 ]] || fail "load exited with $rc"
check '
s = o["series"]
assert len(s) == 16 and s[13] == [] and "counts" not in o
assert all(len(p) == 3 and isinstance(p[0], int) and 0 <= p[1] <= 999 for p in s[0])
assert any(p[2] is None for c in (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15) for p in s[c]), "damaged values should load as null"
a = o["activities"][0]
assert list(a) == ["name","start","end","color","lane","info"] and len(a["info"]) == 16
' "load: unexpected JSON"

# load: usage errors and a missing folder
run "$cli" load "$work/no-such-run"
[[ $rc -eq 2 ]] || fail "load of a missing folder exited with $rc (want 2)"

# open the demo archive
run "$cli" open "$demo/DemoRuns.zip" --temp "$work/temp"
if available open; then
  check '
assert set(o) >= {"tree","records","extracted","messages","status","mru"}, list(o)
assert len(o["records"]) >= 4 and len(o["extracted"]) > 10
' "open: unexpected JSON"
fi

# pages
run "$cli" page commandlog "$demo/DemoRun" --out "$work/pages"
if available "page commandlog"; then
  page=$(head -1 "$work/out")
  [[ -s "$page" && "$page" == *commandLog.html ]] || fail "page commandlog wrote no page: $page"
fi
run "$cli" page errorlogs "$demo/DemoRun" --out "$work/pages" --expert
if available "page errorlogs"; then
  [[ $(grep -c '\.html$' "$work/out") -ge 5 ]] || fail "page errorlogs wrote too few pages"
fi

# reports
run "$cli" report summary "$demo/DemoRun" --program-dir "$work/program"
if available "report summary"; then
  [[ -s "$work/program/SummaryReport_.txt" ]] || fail "report summary wrote no report"
fi

# render
run "$cli" render "$demo/DemoRun" --out "$work/demo.png" --size 800x500
if available render; then
  python3 -c "import sys; d=open(sys.argv[1],'rb').read(24); assert d[:8]==b'\x89PNG\r\n\x1a\n'; \
assert int.from_bytes(d[16:20],'big')==800 and int.from_bytes(d[20:24],'big')==500" "$work/demo.png" \
    || fail "render: not an 800x500 PNG"
fi
echo "smoke_cli: passed"
