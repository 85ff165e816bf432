#!/usr/bin/env bash
# compare_cli.sh - proves that two builds of Runscope behave the same on the command line.
#
# Every runscope-cli command (load, open, page, report, render, and the usage errors) is run
# over a fixed, deterministic set of inputs: the demo data, generated runs of 24 h and 168 h,
# and short generated or hand-made variants that reach the readers' error paths, the load
# error prompt (answered OK and Cancel), the archive reader's refusals, the page and report
# failures and the drawing at several sizes and views. For each case the capture keeps
# stdout, stderr, the exit code and every file the command wrote (pages, reports, PNGs,
# extracted archive members). Two captures that diff clean show that the builds print the
# same bytes and write the same files for all of these cases: a refactoring that keeps
# them identical has not changed what the program does there.
#
# Usage:
#   compare_cli.sh capture BUILD_DIR OUT_DIR [--inputs DIR] [--only REGEX]
#       Runs every case with BUILD_DIR/bin/runscope-cli and stores the results in OUT_DIR
#       (replaced), one folder per case, plus OUT_DIR/_capture (which inputs were read,
#       timings; only the inputs line is compared).
#   compare_cli.sh diff OUT_A OUT_B
#       Compares two captures case by case and file by file. Prints every difference (the
#       first differing lines, JSON members, bytes or pixels) and a one-line summary; exits
#       0 when everything is identical, 1 otherwise.
#   compare_cli.sh run BASELINE_BUILD NEW_BUILD [OUT_ROOT]
#       capture BASELINE_BUILD into OUT_ROOT/baseline, NEW_BUILD into OUT_ROOT/new (OUT_ROOT
#       defaults to ./cli-compare), then diff.
#
# Inputs. The runs are generated once, by the runscope-rungen of the first build captured
# (the baseline), into the inputs folder, and reused by every later capture, so both builds
# read the very same files even when the generator itself changes. The inputs folder is
# --inputs DIR, else $RUNSCOPE_COMPARE_INPUTS, else cli-compare-inputs beside OUT_DIR
# (for OUT_DIR=/work/cli-baseline: /work/cli-compare-inputs). It holds
#   data/      the inputs: demo/ (a copy of the first build's bin/demo), demo-unzipped/,
#              gen/ (generated runs), hand/ (copies of generated runs with damage done by
#              hand), zips/ (archives made by the zip tool); data.sha256 lists them all and
#              every capture checks before and after that none changed;
#   work/      the scratch folder each case runs in (--out, --temp, --program-dir), emptied
#              before every case;
#   env/       HOME and XDG_RUNTIME_DIR of the commands.
# Delete the inputs folder to have the inputs made afresh (then capture the baseline again).
#
# Paths. The inputs and the scratch folder have the same paths in every capture that uses
# the same inputs folder, so the paths the program prints and writes (JSON, pages, the
# title drawn into each picture) are compared as they are. Only the build folder differs
# between captures: stdout, stderr and args.txt have it replaced by "@BUILD@". Leave the
# inputs where they were made: the program lists some folders in the order the file system
# returns their entries (error log pages, the XML look-up), which a copy may change.
# The commands run with a fixed, minimal environment (env -i; LC_ALL=C.UTF-8, TZ=UTC,
# HOME and XDG_RUNTIME_DIR in the inputs folder), each under `timeout`.
#
# A case folder holds args.txt (the arguments, one a line), stdout.txt (or, for the full
# load of the 168 h run, stdout.digest.txt: its size and SHA-256, as the JSON is some
# 140 MB), stderr.txt, exit.txt, written.txt (every file or folder the command created,
# changed or removed in the scratch folder, with size and SHA-256) and files/ (copies of
# the files written, up to 8 MB each). The 168 h run is otherwise loaded with --summary;
# the 24 h run is loaded in full.
#
# Also compared: the build's own demo data (bin/demo: file digests, the archive's members
# sorted by name with sizes and CRCs), so a changed run generator shows up.
#
# Needs bash, python3, coreutils, util-linux (flock), zip and unzip (to make the archives).
set -uo pipefail

readonly CASE_TIMEOUT=${RUNSCOPE_COMPARE_TIMEOUT:-180}
readonly COPY_LIMIT=$((8 * 1024 * 1024)) # written files larger than this are kept as digests only

die() { printf 'compare_cli.sh: %s\n' "$*" >&2; exit 2; }
usage() { sed -n '2,/^set -uo/p' "$0" | sed -e '/^set -uo/d' -e 's/^# \{0,1\}//'; }
abspath() { python3 -c 'import os,sys; print(os.path.abspath(sys.argv[1]))' "$1"; }

# ---------------------------------------------------------------------------------------
# The Python half: file digests, the inputs made by hand, and the comparison.
# ---------------------------------------------------------------------------------------
read -r -d '' PY <<'PYEOF'
import hashlib, json, os, shutil, struct, sys, zipfile, zlib, difflib

def sha256(path):
    h = hashlib.sha256()
    with open(path, 'rb') as f:
        for block in iter(lambda: f.read(1 << 20), b''):
            h.update(block)
    return h.hexdigest()

def walk(root):
    """Relative path -> ('d',) or ('f', size, sha256) or ('l', target), sorted by path."""
    out = {}
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        rel_dir = os.path.relpath(dirpath, root)
        for name in dirnames:
            p = os.path.join(dirpath, name)
            rel = os.path.normpath(os.path.join(rel_dir, name))
            out[rel] = ('l', os.readlink(p)) if os.path.islink(p) else ('d',)
        for name in sorted(filenames):
            p = os.path.join(dirpath, name)
            rel = os.path.normpath(os.path.join(rel_dir, name))
            if os.path.islink(p):
                out[rel] = ('l', os.readlink(p))
            else:
                out[rel] = ('f', os.path.getsize(p), sha256(p))
    return out

def collect(root, before, casedir, limit):
    """Lists in casedir/written.txt what changed under root, and copies the files written."""
    after = walk(root)
    lines = []
    for rel in sorted(set(before) | set(after)):
        a, b = before.get(rel), after.get(rel)
        if a == b:
            continue
        if b is None:
            lines.append('removed\t' + rel)
            continue
        state = 'new' if a is None else 'changed'
        if b[0] == 'd':
            lines.append('%s\t%s/' % (state, rel))
        elif b[0] == 'l':
            lines.append('%s\t%s -> %s' % (state, rel, b[1]))
        else:
            lines.append('%s\t%s\t%d bytes\tsha256 %s' % (state, rel, b[1], b[2]))
            if b[1] <= int(limit):
                dest = os.path.join(casedir, 'files', rel)
                os.makedirs(os.path.dirname(dest), exist_ok=True)
                shutil.copyfile(os.path.join(root, rel), dest)
            else:
                lines[-1] += '\t(digest only)'
    with open(os.path.join(casedir, 'written.txt'), 'w') as f:
        f.write(''.join(l + '\n' for l in lines))

def cmd_normalize(path, *builds):
    with open(path, 'rb') as f:
        data = f.read()
    new = data
    for b in sorted({x for x in builds if x}, key=len, reverse=True):
        new = new.replace(b.encode(), b'@BUILD@')
    if new != data:
        with open(path, 'wb') as f:
            f.write(new)

def cmd_manifest(root, outfile):
    with open(outfile, 'w') as f:
        for rel, v in walk(root).items():
            if v[0] == 'f':
                f.write('%s  %d  %s\n' % (v[2], v[1], rel))
            elif v[0] == 'l':
                f.write('link  %s -> %s\n' % (rel, v[1]))
            else:
                f.write('dir  %s/\n' % rel)

def cmd_demo_manifest(demo, outfile):
    lines = [] if os.path.isdir(demo) else ['no demo data (bin/demo is missing)']
    for rel, v in walk(demo).items():
        if v[0] != 'f':
            lines.append('dir\t%s/' % rel)
        elif rel.lower().endswith('.zip'):
            # The archive's bytes hold the build's clock and the order its folder listed
            # the files in; its members are what the demo data are.
            lines.append('archive\t%s' % rel)
            with zipfile.ZipFile(os.path.join(demo, rel)) as z:
                for i in sorted(z.infolist(), key=lambda i: i.filename):
                    lines.append('  member\t%s\t%d bytes\tcrc %08x' % (i.filename, i.file_size, i.CRC))
        elif rel.endswith('.stamp'):
            lines.append('stamp\t%s' % rel)
        else:
            lines.append('file\t%s\t%d bytes\tsha256 %s' % (rel, v[1], v[2]))
    with open(outfile, 'w') as f:
        f.write(''.join(l + '\n' for l in lines))

# --- inputs made by hand from generated runs -------------------------------------------

def read_lines(path):
    with open(path, 'rb') as f:
        return f.read().split(b'\n')

def write_lines(path, lines):
    with open(path, 'wb') as f:
        f.write(b'\n'.join(lines))

def replace_field(path, line_no, field, text):
    """Replaces tab-separated field `field` of line `line_no` (0-based) of a CR LF log."""
    lines = read_lines(path)
    cols = lines[line_no].rstrip(b'\r').split(b'\t')
    cr = lines[line_no].endswith(b'\r')
    cols[field] = text
    lines[line_no] = b'\t'.join(cols) + (b'\r' if cr else b'')
    write_lines(path, lines)

def copy_run(src, dst):
    if os.path.exists(dst):
        shutil.rmtree(dst)
    shutil.copytree(src, dst)

def cmd_handmade(data):
    gen = os.path.join(data, 'gen')
    hand = os.path.join(data, 'hand')
    os.makedirs(hand, exist_ok=True)
    H = lambda *p: os.path.join(hand, *p)
    G = lambda *p: os.path.join(gen, *p)

    # The pressure of a two-value pump log has no protection: a bad value ends the file.
    copy_run(G('base-a2', 'Run'), H('bad-a2-pressure'))
    replace_field(H('bad-a2-pressure', 'Pump A2.txt'), 500, 2, b'1O5.20')
    # A bad value in the new file set's second log.
    copy_run(G('base-new', 'Run'), H('bad-new-value'))
    replace_field(H('bad-new-value', 'pressureBLog.txt'), 700, 1, b'#####')
    # A bad autosampler value.
    copy_run(G('base-legacy', 'Run'), H('bad-autosampler'))
    replace_field(H('bad-autosampler', 'Autosampler.txt'), 300, 1, b'ERR')
    # A bad lens temperature.
    copy_run(G('base-temperature', 'Run'), H('bad-temperature'))
    lens = [n for n in sorted(os.listdir(H('bad-temperature'))) if n.startswith('corvane-halden-lens')][0]
    replace_field(H('bad-temperature', lens), 400, 2, b'--')
    # A command log line with a broken time stamp on a job line.
    copy_run(G('base-legacy', 'Run'), H('bad-commandlog-stamp'))
    path = H('bad-commandlog-stamp', 'commandLog.txt')
    lines = read_lines(path)
    jobs = [i for i, l in enumerate(lines) if b'Starting job' in l]
    i = jobs[min(3, len(jobs) - 1)]
    lines[i] = lines[i][:11] + b'0x' + lines[i][13:]
    write_lines(path, lines)
    # An empty command log.
    copy_run(G('base-legacy', 'Run'), H('empty-commandlog'))
    open(H('empty-commandlog', 'commandLog.txt'), 'wb').close()
    # A command log whose first line is too short for a start time.
    copy_run(G('base-legacy', 'Run'), H('short-first-line'))
    path = H('short-first-line', 'commandLog.txt')
    write_lines(path, [b'Log start\r'] + read_lines(path))
    # A command log whose first line starts with no date and time.
    copy_run(G('base-legacy', 'Run'), H('bad-start-stamp'))
    path = H('bad-start-stamp', 'commandLog.txt')
    write_lines(path, [b'Instrument log opened by the service tool\r'] + read_lines(path))
    # File names in other letter cases.
    copy_run(G('base-legacy', 'Run'), H('name-case'))
    for old, new in (('Pump A.txt', 'PUMP A.TXT'), ('Pump B.txt', 'pump b.txt'), ('Pump S.txt', 'Pump s.TXT'),
                     ('commandLog.txt', 'COMMANDLOG.TXT'), ('Autosampler.txt', 'autosampler.TXT')):
        os.rename(H('name-case', old), H('name-case', new))
    # The older file set, which the program does not read.
    os.makedirs(H('older-set'), exist_ok=True)
    src = read_lines(G('base-new', 'Run', 'pressureALog.txt'))[:120]
    write_lines(H('older-set', 'pressure_a.txt'), src)
    write_lines(H('older-set', 'pressure_b.txt'), src)
    # A folder with no logs, and an empty one.
    os.makedirs(H('no-logs'), exist_ok=True)
    with open(H('no-logs', 'readme.txt'), 'wb') as f:
        f.write(b'Nothing was logged in this folder.\r\n')
    os.makedirs(H('empty'), exist_ok=True)
    # A run deep below an "admin" folder, for the summary report's instrument name.
    copy_run(G('base-legacy', 'Run'), H('cust9300', 'admin', 'logs', '2026', '12', '2026-12-14_09-00-00_Check'))
    # Many error logs with older copies, for the latest-three page and expert mode.
    logs = H('error-logs-many')
    os.makedirs(logs, exist_ok=True)
    os.makedirs(os.path.join(logs, 'archive.log.d'), exist_ok=True)  # a folder matching *.log*: left out
    def log(name, lines):
        with open(os.path.join(logs, name), 'wb') as f:
            f.write(b''.join(l.encode() + b'\r\n' for l in lines))
    for k, day in enumerate(('2026-12-07', '2026-12-08', '2026-12-09', '2026-12-10', '2026-12-11', '2026-12-12')):
        log('error.log.' + day, ['%s 0%d:00:00 Booting system' % (day, k), '%s 0%d:10:00 ERROR pump A stalled' % (day, k),
                                 '%s 0%d:20:00 recovered, flow <350> & "ok"' % (day, k)])
    log('error.log', ['2026-12-13 08:00:00 booting', '2026-12-13 08:01:00 Errorstream line: done',
                      '2026-12-13 08:02:00 errorstream line: Exception in valve'])
    for n in (1, 2, 3, 10, 11):
        log('protocol.log.%d' % n, ['protocol copy %d' % n, 'Invalid checksum in block %d' % n])
    log('protocol.log', ['protocol current'])
    for n in (1, 2):
        log('message.log.%d' % n, ['message copy %d' % n])
        log('unhandleerrors.log.%d' % n, ['unhandled %d: Exception' % n])
    log('message.log', ['message current'])
    log('unhandleerrors.log', ['unhandled current'])
    log('errorServer.log', ['server ok'])
    log('errorServer.log.1', ['server ERROR once'])
    log('notes.log.txt', ['not a log the program shows'])
    log('Error.LOG.2026-12-06', ['upper-case name'])
    # One long error log: the page shows its last lines only.
    big = H('error-log-long')
    os.makedirs(big, exist_ok=True)
    kinds = ['step %d done', 'ERROR step %d: pressure <high> & "rising"', 'booting after step %d',
             'errorstream line: step %d', 'invalid value in step %d', 'Exception at step %d']
    with open(os.path.join(big, 'error.log'), 'wb') as f:
        for n in range(12345):
            f.write(('2026-12-13 %02d:%02d:%02d ' % (n // 3600 % 24, n // 60 % 60, n % 60)
                     + kinds[(n * 7) % len(kinds)] % n + '\r\n').encode())
    with open(os.path.join(big, 'protocol.log'), 'wb') as f:
        f.write('line with Latin-1 \xb5l and \xe4\r\n'.encode('latin-1'))

def cmd_damage_zip(src, dst):
    """Copies an archive and spoils bytes in the middle of its largest member's data."""
    shutil.copyfile(src, dst)
    with zipfile.ZipFile(src) as z:
        info = max(z.infolist(), key=lambda i: (i.compress_size, i.filename))
    with open(dst, 'r+b') as f:
        f.seek(info.header_offset)
        header = f.read(30)
        name_len, extra_len = struct.unpack('<HH', header[26:30])
        start = info.header_offset + 30 + name_len + extra_len
        f.seek(start + info.compress_size // 2)
        f.write(b'\x00\xff\x00\xff\x55\xaa\x55\xaa' * 8)

def cmd_truncate(src, dst):
    with open(src, 'rb') as f:
        data = f.read()
    with open(dst, 'wb') as f:
        f.write(data[:len(data) * 3 // 5])

# --- the comparison ---------------------------------------------------------------------

MAX_REPORTED = 8

def png_pixels(data):
    """(width, height, rows of bytes, bytes per pixel) of a plain 8-bit PNG, else None."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        return None
    pos, idat, ihdr = 8, b'', None
    while pos + 8 <= len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            ihdr = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    if not ihdr:
        return None
    w, h, depth, ctype, _, _, interlace = ihdr
    bpp = {0: 1, 2: 3, 4: 2, 6: 4}.get(ctype)
    if depth != 8 or interlace or not bpp:
        return (w, h, None, None)
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev, p = [], bytearray(stride), 0
    for _ in range(h):
        f, line = raw[p], bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        rows.append(bytes(line))
        prev = line
    return (w, h, rows, bpp)

def describe_png(a, b):
    try:
        pa, pb = png_pixels(a), png_pixels(b)
    except Exception as e:  # a damaged picture: the byte difference says enough
        return ['    (pictures not readable: %s)' % e]
    if not pa or not pb:
        return []
    if pa[:2] != pb[:2]:
        return ['    picture size %dx%d vs %dx%d' % (pa[0], pa[1], pb[0], pb[1])]
    if pa[2] is None or pb[2] is None or pa[3] != pb[3]:
        return ['    pictures of %dx%d in different pixel formats' % pa[:2]]
    w, bpp = pa[0], pa[3]
    count, box = 0, None
    for y, (ra, rb) in enumerate(zip(pa[2], pb[2])):
        if ra == rb:
            continue
        for x in range(w):
            if ra[x * bpp:(x + 1) * bpp] != rb[x * bpp:(x + 1) * bpp]:
                count += 1
                box = (x, y, x, y) if box is None else (min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y))
    if count == 0:
        return ['    same %dx%d pixels, different encoding' % pa[:2]]
    return ['    %d of %d pixels differ, within x %d..%d, y %d..%d' % (count, w * pa[1], box[0], box[2], box[1], box[3])]

def first_json_differences(a, b, path='$', out=None):
    out = [] if out is None else out
    if len(out) >= MAX_REPORTED:
        return out
    if type(a) != type(b):
        out.append('%s: %s vs %s' % (path, short(json.dumps(a)), short(json.dumps(b))))
    elif isinstance(a, dict):
        if list(a) != list(b):
            out.append('%s: members %s vs %s' % (path, short(str(list(a))), short(str(list(b)))))
        for k in a:
            if k in b:
                first_json_differences(a[k], b[k], '%s.%s' % (path, k), out)
    elif isinstance(a, list):
        if len(a) != len(b):
            out.append('%s: %d vs %d items' % (path, len(a), len(b)))
        for i, (x, y) in enumerate(zip(a, b)):
            first_json_differences(x, y, '%s[%d]' % (path, i), out)
            if len(out) >= MAX_REPORTED:
                break
    elif a != b:
        out.append('%s: %s vs %s' % (path, short(json.dumps(a)), short(json.dumps(b))))
    return out

def short(text, width=160):
    return text if len(text) <= width else text[:width] + '...(%d chars)' % len(text)

def around(data, at, width=60):
    lo = max(0, at - width)
    return repr(data[lo:at + width])

def describe_difference(a, b, name):
    out = ['    %d vs %d bytes' % (len(a), len(b))]
    if name.endswith('.png') or a[:4] == b'\x89PNG':
        return out + describe_png(a, b)
    at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    if a.lstrip()[:1] in (b'{', b'[') and b.lstrip()[:1] in (b'{', b'['):
        try:
            ja, jb = json.loads(a), json.loads(b)
            diffs = first_json_differences(ja, jb)
            if diffs:
                return out + ['    ' + d for d in diffs]
            return out + ['    same JSON values, different text from byte %d:' % at,
                          '    A ' + around(a, at), '    B ' + around(b, at)]
        except ValueError:
            pass
    if b'\0' in a[:8192] or b'\0' in b[:8192]:
        return out + ['    first difference at byte %d' % at, '    A ' + around(a, at), '    B ' + around(b, at)]
    # Lines without their CR, for reading; a difference in line ends alone is shown as bytes.
    la = [l[:-1] if l.endswith('\r') else l for l in a.decode('utf-8', 'replace').split('\n')]
    lb = [l[:-1] if l.endswith('\r') else l for l in b.decode('utf-8', 'replace').split('\n')]
    if la == lb:
        return out + ['    same lines, different line ends or encoding from byte %d:' % at,
                      '    A ' + around(a, at), '    B ' + around(b, at)]
    shown = 0
    for line in difflib.unified_diff(la, lb, 'A', 'B', n=1, lineterm=''):
        if shown >= 24:
            out.append('    ...')
            break
        out.append('    ' + short(line, 200))
        shown += 1
    return out

def files_of(root):
    result = {}
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        for n in filenames:
            p = os.path.join(dirpath, n)
            result[os.path.relpath(p, root)] = p
    return result

def cmd_diff(a_root, b_root):
    for root in (a_root, b_root):
        if not os.path.isfile(os.path.join(root, '_capture', 'inputs.txt')):
            print('compare_cli.sh: %s is not a capture' % root, file=sys.stderr)
            return 2
    report, differing_cases, differing_files = [], 0, 0
    ia = open(os.path.join(a_root, '_capture', 'inputs.txt'), 'rb').read()
    ib = open(os.path.join(b_root, '_capture', 'inputs.txt'), 'rb').read()
    if ia != ib:
        report += ['captures read different inputs (the comparison below means little):'] + \
                  describe_difference(ia, ib, 'inputs.txt')
        differing_cases += 1
    cases_a = {d for d in os.listdir(a_root) if not d.startswith('_') and os.path.isdir(os.path.join(a_root, d))}
    cases_b = {d for d in os.listdir(b_root) if not d.startswith('_') and os.path.isdir(os.path.join(b_root, d))}
    total_files = 0
    for case in sorted(cases_a | cases_b):
        if case not in cases_b:
            report.append('%s: only in A' % case); differing_cases += 1; continue
        if case not in cases_a:
            report.append('%s: only in B' % case); differing_cases += 1; continue
        fa, fb = files_of(os.path.join(a_root, case)), files_of(os.path.join(b_root, case))
        total_files += len(set(fa) | set(fb))
        lines = []
        for rel in sorted(set(fa) | set(fb)):
            if rel not in fb:
                lines.append('  %s: only in A' % rel); continue
            if rel not in fa:
                lines.append('  %s: only in B' % rel); continue
            da, db = open(fa[rel], 'rb').read(), open(fb[rel], 'rb').read()
            if da != db:
                lines.append('  %s differs' % rel)
                lines += describe_difference(da, db, rel)
        if lines:
            differing_cases += 1
            differing_files += sum(1 for l in lines if l.startswith('  ') and not l.startswith('    '))
            report.append('%s:' % case)
            report += lines
    for line in report:
        print(line)
    n = len(cases_a | cases_b)
    if differing_cases == 0:
        print('%d cases, %d files, all identical' % (n, total_files))
        return 0
    print('%d cases, %d files: %d cases differ (%d files)' % (n, total_files, differing_cases, differing_files))
    return 1

# --- running the cases --------------------------------------------------------------------

def read_cases(listfile):
    """Records of NUL-separated fields: name, prep, digest flag, argument count, arguments."""
    with open(listfile, 'rb') as f:
        fields = f.read().split(b'\0')
    cases, i = [], 0
    while i + 4 <= len(fields) and fields[i]:
        name, prep, digest, n = (x.decode() for x in fields[i:i + 4])
        args = [x.decode() for x in fields[i + 4:i + 4 + int(n)]]
        cases.append((name, prep, digest == '1', args))
        i += 4 + int(n)
    return cases

def cmd_runcases(listfile, out, work, cli, build, build_real, timeout, limit, envfile):
    import subprocess, time
    with open(envfile) as f:
        env = dict(line.rstrip('\n').split('=', 1) for line in f if '=' in line)
    timeout_cmd = shutil.which('timeout') or 'timeout'
    builds = (build, build_real)
    timings = open(os.path.join(out, '_capture', 'timings.txt'), 'a')
    count = 0
    for name, prep, digest, args in read_cases(listfile):
        casedir = os.path.join(out, name)
        if os.path.exists(casedir):
            print('compare_cli.sh: case %s is defined twice' % name, file=sys.stderr)
            return 2
        os.makedirs(casedir)
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        if prep and subprocess.run(['bash', '-euc', prep], cwd=work).returncode != 0:
            print('compare_cli.sh: case %s: the preparation failed' % name, file=sys.stderr)
            return 2
        before = walk(work)
        with open(os.path.join(casedir, 'args.txt'), 'w') as f:
            f.write(''.join(a + '\n' for a in args))
        cmd_normalize(os.path.join(casedir, 'args.txt'), *builds)
        start = time.monotonic()
        with open(os.path.join(casedir, 'stderr.txt'), 'wb') as err:
            argv = [timeout_cmd, timeout, cli] + args
            if digest:
                p = subprocess.Popen(argv, cwd=work, env=env, stdout=subprocess.PIPE, stderr=err)
                h, n = hashlib.sha256(), 0
                for block in iter(lambda: p.stdout.read(1 << 20), b''):
                    h.update(block)
                    n += len(block)
                rc = p.wait()
                with open(os.path.join(casedir, 'stdout.digest.txt'), 'w') as f:
                    f.write('%d bytes\tsha256 %s\n' % (n, h.hexdigest()))
            else:
                with open(os.path.join(casedir, 'stdout.txt'), 'wb') as o:
                    rc = subprocess.run(argv, cwd=work, env=env, stdout=o, stderr=err).returncode
        timings.write('%.3f s\t%s\n' % (time.monotonic() - start, name))
        if rc == 124:
            print('  %s: timed out after %s s' % (name, timeout), file=sys.stderr)
        with open(os.path.join(casedir, 'exit.txt'), 'w') as f:
            f.write('%d\n' % rc)
        for stream in ('stdout.txt', 'stderr.txt'):
            if os.path.exists(os.path.join(casedir, stream)):
                cmd_normalize(os.path.join(casedir, stream), *builds)
        collect(work, before, casedir, limit)
        count += 1
    shutil.rmtree(work, ignore_errors=True)
    timings.close()
    print(count)
    return 0

if __name__ == '__main__':
    command, args = sys.argv[1], sys.argv[2:]
    rc = {'manifest': cmd_manifest, 'demo-manifest': cmd_demo_manifest, 'handmade': cmd_handmade,
          'damage-zip': cmd_damage_zip, 'truncate': cmd_truncate, 'diff': cmd_diff,
          'runcases': cmd_runcases}[command](*args)
    sys.exit(rc or 0)
PYEOF
py() { python3 -c "$PY" "$@"; }

# ---------------------------------------------------------------------------------------
# Inputs
# ---------------------------------------------------------------------------------------

# make_inputs BUILD_BIN INPUTS: writes INPUTS/data (through INPUTS/data.partial).
make_inputs() {
  local bin=$1 inputs=$2
  local partial=$inputs/data.partial
  local rungen=$bin/runscope-rungen
  [[ -x $rungen ]] || die "no $rungen to generate the inputs with"
  [[ -d $bin/demo/DemoRun && -f $bin/demo/DemoRuns.zip ]] || die "no demo data in $bin/demo (build the runscope_demo target)"
  command -v zip >/dev/null && command -v unzip >/dev/null || die "zip and unzip are needed to make the inputs"
  echo "making the inputs in $inputs/data with $rungen ..."
  rm -rf "$partial"
  mkdir -p "$partial" || die "cannot create $partial"
  (
    set -e
    cd "$partial"
    cp -a "$bin/demo" demo
    mkdir demo-unzipped && (cd demo-unzipped && unzip -q ../demo/DemoRuns.zip)

    g() { "$rungen" "gen/$1" --quiet "${@:2}"; }
    # The long runs.
    g 24h/2026-12-13_08-00-00_Day --hours 24 --seed 2424 --overlapping-jobs --error-logs --xml \
      --missing-seconds 240 --damaged-values 60
    g 168h/2026-12-07_06-00-00_Week --hours 168 --seed 16816 --start 06:00:00 --date 2026-12-07 \
      --overlapping-jobs --missing-seconds 900 --damaged-values 150 --xml
    # Variants for the readers and the prompts.
    g pump-s/Run --hours 1 --seed 101 --pump-s
    g pump-a2/Run --hours 1 --seed 102 --pump-a2 --damaged-values 30
    g temperature/Run --hours 1 --seed 103 --temperature --autosampler-quantity temp
    g load-kg-no-header-lf/Run --hours 1 --seed 104 --autosampler-quantity load-kg --no-header --lf
    g new-set/Run --hours 1 --seed 105 --set new
    g both-sets/Run --hours 1 --seed 106 --set both --overlapping-jobs
    g gaps/Run --hours 1 --seed 107 --missing-seconds 300 --damaged-values 200
    g year-end/Run --hours 2 --seed 108 --start 23:00:00 --date 2026-12-31 --overlapping-jobs
    g bare/Run --minutes 20 --seed 109 --no-commandlog --no-autosampler
    g cust9200/maintenanceLog/FlushAir_2026-12-14_06-00-00 --minutes 20 --seed 110 --start 06:00:00 --flush-air
    g cust9200/methodLog/2026-12-14_07-00-00_Gradient --hours 1 --seed 111 --start 07:00:00 --overlapping-jobs \
      --method Gradient --xml-dir gen/cust9200/methodLog --error-log-dir gen/cust9200/systemLog --error-logs
    g cust9200/methodLog/2026-12-14_23-50-00_Night --minutes 30 --seed 112 --start 23:50:00 --set new
    # Short runs that the hand-made inputs start from.
    g base-legacy/Run --minutes 20 --seed 201 --overlapping-jobs
    g base-a2/Run --minutes 20 --seed 202 --pump-a2
    g base-new/Run --minutes 20 --seed 203 --set new
    g base-temperature/Run --minutes 20 --seed 204 --temperature
    py handmade "$partial"

    # Archives, made by the zip tool. Their members get one fixed time, so that the archives
    # come out the same each time the inputs are made (the encrypted one excepted: zip salts
    # its encryption at random).
    mkdir zips
    find gen -exec env TZ=UTC touch -h -d '2026-12-14 12:00:00' {} +
    (cd gen && TZ=UTC zip -q -r -X ../zips/cust9200.zip cust9200)
    (cd gen && TZ=UTC zip -q -r -X ../zips/plain.zip both-sets temperature)
    (cd gen && TZ=UTC zip -q -r -X -0 ../zips/stored.zip new-set)
    (cd gen && TZ=UTC zip -q -r -X -P secret ../zips/encrypted.zip pump-s)
    py damage-zip zips/plain.zip zips/damaged.zip
    py truncate zips/plain.zip zips/truncated.zip
    : > zips/not-an-archive.zip
    # Member names the program refuses or rewrites: "\" folders, "..", empty and unwanted members.
    mkdir -p zipsrc/mixed zipsrc/outside
    src=gen/base-legacy/Run
    cp "$src/Pump A.txt" 'zipsrc/mixed/Win\Run\Pump A.txt'
    cp "$src/Pump B.txt" 'zipsrc/mixed/Win\Run\Pump B.txt'
    cp "$src/commandLog.txt" 'zipsrc/mixed/Win\Run\commandLog.txt'
    : > 'zipsrc/mixed/Win\Run\Autosampler.txt'
    printf 'readme\r\n' > 'zipsrc/mixed/Win\Run\readme.txt'
    printf 'message\r\n' > 'zipsrc/mixed/Win\Run\message.log'
    printf 'older message\r\n' > 'zipsrc/mixed/Win\Run\message.log.1'
    printf 'ERROR once\r\n' > 'zipsrc/mixed/Win\Run\error.log.2026-12-12'
    printf '<xsl/>\r\n' > 'zipsrc/mixed/Win\Run\style.XSL'
    printf '<batch></batch>\r\n' > 'zipsrc/mixed/Win\Run\Method.XML'
    cp "$src/Pump A.txt" 'zipsrc/mixed/Pump A.txt'
    cp "$src/Pump A.txt" 'zipsrc/outside/Pump A.txt'
    find zipsrc -exec env TZ=UTC touch -h -d '2026-12-14 12:00:00' {} +
    (cd zipsrc/mixed && TZ=UTC zip -q -X ../../zips/mixed.zip 'Win\Run\Pump A.txt' 'Win\Run\Pump B.txt' \
       'Win\Run\commandLog.txt' 'Win\Run\Autosampler.txt' 'Win\Run\readme.txt' 'Win\Run\message.log' \
       'Win\Run\message.log.1' 'Win\Run\error.log.2026-12-12' 'Win\Run\style.XSL' 'Win\Run\Method.XML' \
       'Pump A.txt' '../outside/Pump A.txt')
  ) || { rm -rf "$partial"; die "making the inputs failed"; }
  rm -rf "$inputs/data"
  mv "$partial" "$inputs/data" || die "cannot move the inputs into place"
  py manifest "$inputs/data" "$inputs/data.sha256"
  {
    echo "inputs made $(date -u '+%Y-%m-%d %H:%M:%S UTC')"
    echo "generator: $rungen (sha256 $(sha256sum "$rungen" | cut -d' ' -f1))"
    echo "source: $(git -C "$bin/../.." rev-parse HEAD 2>/dev/null || echo unknown)"
  } > "$inputs/made-by.txt"
}

check_inputs() { # check_inputs INPUTS WHEN
  local now
  now=$(mktemp)
  py manifest "$1/data" "$now"
  if ! cmp -s "$now" "$1/data.sha256"; then
    diff "$1/data.sha256" "$now" | head -20 >&2
    rm -f "$now"
    die "the inputs in $1/data changed ($2); delete $1 to make them afresh"
  fi
  rm -f "$now"
}

# ---------------------------------------------------------------------------------------
# Cases
# ---------------------------------------------------------------------------------------

# run_case NAME [--prep BASH] [--digest] -- ARGS...
#   Records a case: the scratch folder is emptied, BASH runs in it (the preparation),
#   then runscope-cli ARGS runs in it, and the results go to OUT/NAME.
run_case() {
  local name=$1; shift
  local prep="" digest=0
  while (($#)); do
    case $1 in
      --prep) prep=$2; shift 2 ;;
      --digest) digest=1; shift ;;
      --) shift; break ;;
      *) die "run_case $name: unexpected $1" ;;
    esac
  done
  [[ -n $ONLY && ! $name =~ $ONLY ]] && return 0
  printf '%s\0' "$name" "$prep" "$digest" "$#" "$@" >> "$CASE_LIST"
}

all_cases() {
  local D=$DATA W=$WORK
  local demo=$D/demo/DemoRun
  local du=$D/demo-unzipped/cust9123
  local d24=$D/gen/24h/2026-12-13_08-00-00_Day
  local d168=$D/gen/168h/2026-12-07_06-00-00_Week
  local c92=$D/gen/cust9200
  local gradient=$c92/methodLog/2026-12-14_07-00-00_Gradient
  local night=$c92/methodLog/2026-12-14_23-50-00_Night
  local flush92=$c92/maintenanceLog/FlushAir_2026-12-14_06-00-00
  local peptide=$du/methodLog/2026-12-13_08-00-00_PeptideMap
  local lens=$du/methodLog/2026-12-13_10-30-00_LensHeating
  local newlogs=$du/methodLog/2026-12-13_23-30-00_NewLogs
  local flush91=$du/maintenanceLog/FlushAir_2026-12-13_07-30-00
  local H=$D/hand G=$D/gen

  # --- usage ---
  run_case usage-no-command --
  run_case usage-help -- --help
  run_case usage-unknown-command -- frobnicate "$demo"
  run_case usage-load-no-folder -- load
  run_case usage-load-missing-folder -- load "$D/gen/no-such-run"
  run_case usage-load-file-not-folder -- load "$demo/Pump A.txt"
  run_case usage-load-two-folders -- load "$demo" "$d24"
  run_case usage-load-bad-answer -- load "$demo" --on-error maybe
  run_case usage-load-answer-missing -- load "$demo" --on-error
  run_case usage-load-unknown-option -- load "$demo" --verbose
  run_case usage-open-no-temp -- open "$D/demo/DemoRuns.zip"
  run_case usage-open-no-path -- open --temp "$W/temp"
  run_case usage-open-two-paths -- open "$D/demo/DemoRuns.zip" "$D/zips/plain.zip" --temp "$W/temp"
  run_case usage-page-no-out -- page commandlog "$demo"
  run_case usage-page-unknown-kind -- page chromatogram "$demo" --out "$W/out"
  run_case usage-page-no-folder -- page commandlog --out "$W/out"
  run_case usage-page-unknown-option -- page commandlog "$demo" --out "$W/out" --browser
  run_case usage-report-no-folder -- report summary
  run_case usage-report-unknown-kind -- report weekly "$demo"
  run_case usage-report-value-missing -- report summary "$demo" --program-dir
  run_case usage-render-no-out -- render "$demo"
  run_case usage-render-no-folder -- render --out "$W/x.png"
  run_case usage-render-missing-folder -- render "$D/gen/no-such-run" --out "$W/x.png"
  run_case usage-render-bad-size -- render "$demo" --out "$W/x.png" --size 800by600
  run_case usage-render-zero-size -- render "$demo" --out "$W/x.png" --size 0x600
  run_case usage-render-bad-channel -- render "$demo" --out "$W/x.png" --channels 0,16
  run_case usage-render-bad-view -- render "$demo" --out "$W/x.png" --view 0,-22,0,1
  run_case usage-render-two-views -- render "$demo" --out "$W/x.png" --fit --max-y
  run_case usage-render-extra-folder -- render "$demo" "$d24" --out "$W/x.png"

  # --- load ---
  run_case load-demo -- load "$demo"
  run_case load-demo-expert -- load "$demo" --expert
  run_case load-demo-summary -- load "$demo" --summary
  run_case load-24h -- load "$d24"
  run_case load-24h-expert-summary -- load "$d24" --expert --summary
  run_case load-24h-cancel-summary -- load "$d24" --on-error cancel --summary
  run_case load-168h-summary -- load "$d168" --summary
  run_case load-168h-expert-summary -- load "$d168" --summary --expert
  run_case load-168h-full-digest --digest -- load "$d168"
  local v
  for v in pump-s pump-a2 temperature load-kg-no-header-lf new-set both-sets gaps year-end bare; do
    run_case "load-$v" -- load "$G/$v/Run"
  done
  run_case load-both-sets-expert -- load "$G/both-sets/Run" --expert
  run_case load-year-end-expert-summary -- load "$G/year-end/Run" --expert --summary
  run_case load-gradient-expert -- load "$gradient" --expert
  run_case load-night -- load "$night"
  run_case load-flushair -- load "$flush92" --summary
  run_case load-demo-peptide -- load "$peptide" --summary
  run_case load-demo-lens -- load "$lens"
  run_case load-demo-newlogs -- load "$newlogs" --summary
  for v in bad-a2-pressure bad-new-value bad-autosampler bad-temperature bad-commandlog-stamp; do
    run_case "load-$v-ok" -- load "$H/$v" --on-error ok
    run_case "load-$v-cancel" -- load "$H/$v" --on-error cancel
  done
  run_case load-bad-a2-pressure-cancel-summary -- load "$H/bad-a2-pressure" --on-error cancel --summary --expert
  run_case load-empty-commandlog -- load "$H/empty-commandlog" --summary
  run_case load-name-case -- load "$H/name-case" --expert
  run_case load-older-set -- load "$H/older-set"
  run_case load-older-set-summary -- load "$H/older-set" --summary
  run_case load-no-logs -- load "$H/no-logs"
  run_case load-empty-folder -- load "$H/empty" --summary
  run_case load-relative-path --prep "ln -s '$G/pump-s' here" -- load here/Run/ --summary

  # --- open ---
  run_case open-demo-txt -- open "$demo/Pump A.txt" --temp "$W/temp"
  run_case open-new-set-txt -- open "$G/new-set/Run/pressureALog.txt" --temp "$W/temp"
  run_case open-maintenance-txt -- open "$flush92/commandLog.txt" --temp "$W/temp" --expert
  run_case open-upper-case-txt -- open "$H/name-case/PUMP A.TXT" --temp "$W/temp"
  run_case open-demo-zip -- open "$D/demo/DemoRuns.zip" --temp "$W/temp"
  run_case open-demo-zip-expert -- open "$D/demo/DemoRuns.zip" --temp "$W/temp" --expert
  run_case open-cust-zip -- open "$D/zips/cust9200.zip" --temp "$W/temp"
  run_case open-cust-zip-expert -- open "$D/zips/cust9200.zip" --temp "$W/temp" --expert
  run_case open-plain-zip -- open "$D/zips/plain.zip" --temp "$W/temp"
  run_case open-stored-zip -- open "$D/zips/stored.zip" --temp "$W/temp"
  run_case open-encrypted-zip -- open "$D/zips/encrypted.zip" --temp "$W/temp"
  run_case open-damaged-zip -- open "$D/zips/damaged.zip" --temp "$W/temp"
  run_case open-truncated-zip -- open "$D/zips/truncated.zip" --temp "$W/temp"
  run_case open-empty-file-zip -- open "$D/zips/not-an-archive.zip" --temp "$W/temp"
  run_case open-mixed-zip -- open "$D/zips/mixed.zip" --temp "$W/temp"
  run_case open-mixed-zip-expert -- open "$D/zips/mixed.zip" --temp "$W/temp" --expert
  run_case open-zip-twice-same-temp --prep "mkdir -p temp/cust9200/systemLog && printf 'stale\r\n' > temp/cust9200/systemLog/error.log" \
    -- open "$D/zips/cust9200.zip" --temp "$W/temp" --expert
  run_case open-xml-file -- open "$D/demo/PeptideMap.xml" --temp "$W/temp"
  run_case open-folder -- open "$demo" --temp "$W/temp"
  run_case open-missing-file -- open "$D/zips/no-such.zip" --temp "$W/temp"
  run_case open-relative-temp -- open "$D/zips/plain.zip" --temp temp/./sub/../here

  # --- page ---
  run_case page-commandlog-demo -- page commandlog "$demo" --out "$W/out"
  run_case page-commandlog-24h -- page commandlog "$d24" --out "$W/out"
  run_case page-commandlog-168h -- page commandlog "$d168" --out "$W/out"
  run_case page-commandlog-flushair -- page commandlog "$flush92" --out "$W/out"
  run_case page-commandlog-demo-flushair -- page commandlog "$flush91" --out "$W/out"
  run_case page-commandlog-gradient -- page commandlog "$gradient" --out "$W/out"
  run_case page-commandlog-year-end -- page commandlog "$G/year-end/Run" --out "$W/out"
  run_case page-commandlog-missing -- page commandlog "$G/bare/Run" --out "$W/out"
  run_case page-commandlog-empty -- page commandlog "$H/empty-commandlog" --out "$W/out"
  run_case page-commandlog-name-case -- page commandlog "$H/name-case" --out "$W/out"
  run_case page-commandlog-no-folder -- page commandlog "$D/gen/no-such-run" --out "$W/out"
  run_case page-errorlogs-demo -- page errorlogs "$demo" --out "$W/out"
  run_case page-errorlogs-demo-expert -- page errorlogs "$demo" --out "$W/out" --expert
  run_case page-errorlogs-demo-latest3 -- page errorlogs "$demo" --out "$W/out" --latest3
  run_case page-errorlogs-demo-latest3-expert -- page errorlogs "$demo" --out "$W/out" --latest3 --expert
  run_case page-errorlogs-24h-expert -- page errorlogs "$d24" --out "$W/out" --expert
  run_case page-errorlogs-system-log -- page errorlogs "$gradient" --out "$W/out"
  run_case page-errorlogs-system-log-latest3-expert -- page errorlogs "$gradient" --out "$W/out" --latest3 --expert
  run_case page-errorlogs-demo-zip-run -- page errorlogs "$peptide" --out "$W/out" --expert
  run_case page-errorlogs-demo-zip-latest3 -- page errorlogs "$lens" --out "$W/out" --latest3
  run_case page-errorlogs-none -- page errorlogs "$G/bare/Run" --out "$W/out"
  run_case page-errorlogs-none-latest3 -- page errorlogs "$G/bare/Run" --out "$W/out" --latest3
  run_case page-errorlogs-many -- page errorlogs "$H/error-logs-many" --out "$W/out"
  run_case page-errorlogs-many-expert -- page errorlogs "$H/error-logs-many" --out "$W/out" --expert
  run_case page-errorlogs-many-latest3 -- page errorlogs "$H/error-logs-many" --out "$W/out" --latest3
  run_case page-errorlogs-many-latest3-expert -- page errorlogs "$H/error-logs-many" --out "$W/out" --latest3 --expert
  run_case page-errorlogs-long -- page errorlogs "$H/error-log-long" --out "$W/out" --expert
  local sheets=$BUILD/bin
  for v in method config; do
    run_case "page-$v-demo" -- page "$v" "$demo" --out "$W/out" --stylesheets "$sheets"
    run_case "page-$v-demo-program-sheets" -- page "$v" "$demo" --out "$W/out"
    run_case "page-$v-24h" -- page "$v" "$d24" --out "$W/out" --stylesheets "$sheets"
    run_case "page-$v-gradient" -- page "$v" "$gradient" --out "$W/out" --stylesheets "$sheets"
    run_case "page-$v-demo-zip-run" -- page "$v" "$peptide" --out "$W/out" --stylesheets "$sheets"
    run_case "page-$v-none" -- page "$v" "$G/bare/Run" --out "$W/out" --stylesheets "$sheets"
    run_case "page-$v-no-sheets" --prep "mkdir -p nosheets" -- page "$v" "$demo" --out "$W/out" --stylesheets "$W/nosheets"
  done
  run_case page-method-out-is-xml-folder --prep "cp -a '$D/demo' demo" -- page method "$W/demo/DemoRun" --out "$W/demo" --stylesheets "$sheets"

  # --- report ---
  run_case report-summary-demo-zip -- report summary "$flush91" "$peptide" "$lens" "$newlogs" --program-dir "$W/program"
  run_case report-summary-method-runs -- report summary "$newlogs" "$lens" "$peptide" --program-dir "$W/program"
  run_case report-summary-cust9200 -- report summary "$flush92" "$gradient" "$night" --program-dir "$W/program"
  run_case report-summary-long-runs -- report summary "$d24" "$d168" "$demo" "$G/year-end/Run" --program-dir "$W/program"
  run_case report-summary-admin -- report summary "$H/cust9300/admin/logs/2026/12/2026-12-14_09-00-00_Check" "$demo" --program-dir "$W/program"
  run_case report-summary-no-commandlog -- report summary "$G/bare/Run" --program-dir "$W/program"
  run_case report-summary-system-log-folder -- report summary "$c92/systemLog" "$flush92" --program-dir "$W/program"
  run_case report-summary-short-first-line -- report summary "$flush92" "$H/short-first-line" --program-dir "$W/program"
  run_case report-summary-bad-start -- report summary "$flush92" "$H/bad-start-stamp" --program-dir "$W/program"
  run_case report-summary-empty-commandlog -- report summary "$flush92" "$H/empty-commandlog" --program-dir "$W/program"
  run_case report-summary-missing-folder -- report summary "$flush92" "$D/gen/no-such-run" --program-dir "$W/program"
  run_case report-summary-existing-report \
    --prep "mkdir -p program && printf 'old report\r\n' > program/SummaryReport_cust9200.txt" \
    -- report summary "$flush92" "$gradient" --program-dir "$W/program"
  run_case report-flushair-runs \
    --prep "mkdir -p runs/cust9123/maintenanceLog runs/cust9200/maintenanceLog && cp -a '$flush91' runs/cust9123/maintenanceLog/ && cp -a '$flush92' runs/cust9200/maintenanceLog/ && cp -a '$demo' runs/" \
    -- report flushair "$W/runs/cust9123/maintenanceLog/FlushAir_2026-12-13_07-30-00" "$W/runs/DemoRun" \
       "$W/runs/cust9200/maintenanceLog/FlushAir_2026-12-14_06-00-00"
  run_case report-flushair-not-flush --prep "mkdir -p runs && cp -a '$demo' runs/" -- report flushair "$W/runs/DemoRun"
  run_case report-flushair-no-commandlog --prep "mkdir -p runs/FlushAir_Empty" -- report flushair "$W/runs/FlushAir_Empty"
  run_case report-flushair-target-is-folder \
    --prep "mkdir -p runs/cust9200/maintenanceLog && cp -a '$flush92' runs/cust9200/maintenanceLog/ && mkdir -p 'runs/cust9200/maintenanceLog/FlushAir_2026-12-14_06-00-00/Flushair report.txt'" \
    -- report flushair "$W/runs/cust9200/maintenanceLog/FlushAir_2026-12-14_06-00-00"

  # --- render ---
  run_case render-demo -- render "$demo" --out "$W/demo.png"
  run_case render-demo-small-fit -- render "$demo" --out "$W/demo.png" --size 640x400 --fit
  run_case render-demo-max-y-expert -- render "$demo" --out "$W/demo.png" --max-y --expert
  run_case render-demo-view-channels -- render "$demo" --out "$W/demo.png" --view 1800,-22,4,2.5 --channels 0,1,3,4,14
  run_case render-demo-no-channels -- render "$demo" --out "$W/demo.png" --channels "" --size 300x200
  run_case render-demo-all-channels -- render "$demo" --out "$W/demo.png" --channels 15,14,13,12,11,10,9,8,7,6,5,4,3,2,1,0 --size 1920x1080
  run_case render-24h -- render "$d24" --out "$W/day.png"
  run_case render-24h-large-fit -- render "$d24" --out "$W/day.png" --size 1600x900 --fit
  run_case render-24h-zoomed -- render "$d24" --out "$W/day.png" --view 43200,0,0.05,1.5
  run_case render-168h -- render "$d168" --out "$W/week.png"
  run_case render-168h-small-max-y -- render "$d168" --out "$W/week.png" --size 640x360 --max-y
  run_case render-168h-fit-expert -- render "$d168" --out "$W/week.png" --fit --expert
  run_case render-new-set -- render "$G/new-set/Run" --out "$W/run.png"
  run_case render-both-sets-fit -- render "$G/both-sets/Run" --out "$W/run.png" --fit
  run_case render-temperature -- render "$G/temperature/Run" --out "$W/run.png" --channels 10,11,12,14 --max-y
  run_case render-gaps -- render "$G/gaps/Run" --out "$W/run.png" --fit
  run_case render-year-end -- render "$G/year-end/Run" --out "$W/run.png" --size 1000x500
  run_case render-bare -- render "$G/bare/Run" --out "$W/run.png"
  run_case render-bad-a2-pressure -- render "$H/bad-a2-pressure" --out "$W/run.png"
  run_case render-bad-new-value -- render "$H/bad-new-value" --out "$W/run.png" --fit
  run_case render-older-set -- render "$H/older-set" --out "$W/run.png"
  run_case render-empty-folder -- render "$H/empty" --out "$W/run.png"
  run_case render-out-folder-missing -- render "$G/pump-s/Run" --out "$W/out/run.png"
  run_case render-out-is-folder --prep "mkdir -p run.png" -- render "$G/pump-s/Run" --out "$W/run.png"
  run_case render-relative-out -- render "$G/pump-s/Run" --out ./run.png --size 500x300
}

capture() {
  local build=$1 out=$2
  shift 2
  local inputs=${RUNSCOPE_COMPARE_INPUTS:-}
  ONLY=""
  while (($#)); do
    case $1 in
      --inputs) inputs=${2:?--inputs needs a folder}; shift 2 ;;
      --only) ONLY=${2:?--only needs a pattern}; shift 2 ;;
      *) die "capture: unexpected argument $1" ;;
    esac
  done
  [[ -d $build ]] || die "no build folder $build"
  BUILD=$(abspath "$build")
  BUILD_REAL=$(realpath "$build")
  CLI=$BUILD/bin/runscope-cli
  [[ -x $CLI ]] || die "no $CLI (build the runscope-cli target)"
  OUT=$(abspath "$out")
  [[ -n $inputs ]] || inputs=$(dirname "$OUT")/cli-compare-inputs
  inputs=$(abspath "$inputs")
  case $OUT/ in "$inputs"/*) die "the capture folder must not lie in the inputs folder" ;; esac
  mkdir -p "$inputs" || die "cannot create $inputs"

  exec 9>"$inputs/.lock"
  flock -n 9 || { echo "waiting for another capture using $inputs ..." >&2; flock 9; }

  [[ -d $inputs/data && -f $inputs/data.sha256 ]] || make_inputs "$BUILD/bin" "$inputs"
  check_inputs "$inputs" "before the capture"

  DATA=$inputs/data
  WORK=$inputs/work
  local envdir=$inputs/env
  rm -rf "$envdir"
  mkdir -p "$envdir/home" "$envdir/runtime"
  chmod 700 "$envdir/runtime"
  RUN_ENV=(PATH=/usr/local/bin:/usr/bin:/bin HOME="$envdir/home" XDG_RUNTIME_DIR="$envdir/runtime"
           LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC)

  rm -rf "$OUT"
  mkdir -p "$OUT/_capture" || die "cannot create $OUT"
  {
    echo "inputs: $inputs"
    echo "inputs digest: $(sha256sum "$inputs/data.sha256" | cut -d' ' -f1)"
    [[ -n $ONLY ]] && echo "only the cases matching: $ONLY"
  } > "$OUT/_capture/inputs.txt"
  {
    echo "build: $BUILD"
    echo "source: $(git -C "$BUILD/.." rev-parse HEAD 2>/dev/null || echo unknown)"
    echo "runscope-cli sha256: $(sha256sum "$CLI" | cut -d' ' -f1)"
    echo "started: $(date -u '+%Y-%m-%d %H:%M:%S UTC')"
  } > "$OUT/_capture/about.txt"

  local t0=$SECONDS
  echo "capturing $CLI into $OUT ..."
  CASE_LIST=$OUT/_capture/cases.list
  : > "$CASE_LIST"
  all_cases
  printf '%s\n' "${RUN_ENV[@]}" > "$OUT/_capture/environment.txt"
  CASES=$(py runcases "$CASE_LIST" "$OUT" "$WORK" "$CLI" "$BUILD" "$BUILD_REAL" "$CASE_TIMEOUT" "$COPY_LIMIT" \
          "$OUT/_capture/environment.txt") || die "running the cases failed"

  # The build's own demo data.
  if [[ -z $ONLY || build-demo-data =~ $ONLY ]]; then
    mkdir -p "$OUT/build-demo-data"
    py demo-manifest "$BUILD/bin/demo" "$OUT/build-demo-data/manifest.txt" || die "cannot list $BUILD/bin/demo"
    CASES=$((CASES + 1))
  fi
  rm -rf "$WORK"
  check_inputs "$inputs" "a command wrote into them"
  echo "finished: $(date -u '+%Y-%m-%d %H:%M:%S UTC') ($((SECONDS - t0)) s)" >> "$OUT/_capture/about.txt"
  echo "captured $CASES cases in $((SECONDS - t0)) s into $OUT"
}

# ---------------------------------------------------------------------------------------

(($#)) || { usage; exit 2; }
command=$1; shift
case $command in
  capture)
    (($# >= 2)) || die "usage: compare_cli.sh capture BUILD_DIR OUT_DIR [--inputs DIR] [--only REGEX]"
    capture "$@"
    ;;
  diff)
    (($# == 2)) || die "usage: compare_cli.sh diff OUT_A OUT_B"
    py diff "$1" "$2"
    ;;
  run)
    (($# == 2 || $# == 3)) || die "usage: compare_cli.sh run BASELINE_BUILD NEW_BUILD [OUT_ROOT]"
    root=$(abspath "${3:-cli-compare}")
    inputs=${RUNSCOPE_COMPARE_INPUTS:-$root/cli-compare-inputs}
    # The baseline first: when the inputs are still to be made, its generator makes them.
    ("$0" capture "$1" "$root/baseline" --inputs "$inputs") || exit 2
    ("$0" capture "$2" "$root/new" --inputs "$inputs") || exit 2
    py diff "$root/baseline" "$root/new"
    ;;
  -h|--help|help) usage ;;
  *) die "unknown command $command (capture, diff, run)" ;;
esac
