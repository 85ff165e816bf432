#!/usr/bin/env python3
"""Proves that two builds of Runscope behave the same on the command line.

Every runscope-cli command (load, open, page, report, render, interact, compare, index and
the usage errors) runs over a fixed, deterministic set of inputs: the demo data, generated
runs of 24 h and 168 h, and short generated or hand-made variants that reach the readers'
error paths, the load error prompt (answered OK and Cancel), the archive reader's refusals,
the page and report failures and the drawing at several sizes and views. For each case the
capture keeps stdout, stderr, the exit code and every file the command wrote (pages,
reports, PNGs, extracted archive members). Two captures that diff clean show that the
builds print the same bytes and write the same files for all of these cases: a reshaping
that keeps them identical has not changed what the program does there.

Usage:
  compare_cli.py run BASELINE_BUILD NEW_BUILD [OUT_ROOT] [--only REGEX]
      capture BASELINE_BUILD into OUT_ROOT/baseline and NEW_BUILD into OUT_ROOT/new
      (OUT_ROOT defaults to ./cli-compare), then diff. Exits 0 when all is identical.
  compare_cli.py capture BUILD_DIR OUT_DIR [--inputs DIR] [--only REGEX]
      Runs every case with BUILD_DIR/bin/runscope-cli and stores the results in OUT_DIR
      (replaced), one folder per case, plus OUT_DIR/_capture (which inputs were read,
      timings; only the inputs line is compared).
  compare_cli.py diff OUT_A OUT_B
      Compares two captures case by case and file by file. Prints every difference (the
      first differing lines, JSON members, bytes or pixels) and a one-line summary; exits
      0 when everything is identical, 1 otherwise.
  compare_cli.py list
      Prints the names of the cases.

Inputs. The runs are generated once, by the runscope-rungen of the first build captured
(the baseline), into the inputs folder, and reused by every later capture, so both builds
read the very same files even when the generator itself changes. The inputs folder is
--inputs DIR, else $RUNSCOPE_COMPARE_INPUTS, else cli-compare-inputs beside OUT_DIR. It holds
  data/   demo/ (a copy of the first build's bin/demo), demo-unzipped/, gen/ (generated
          runs), hand/ (copies of generated runs damaged by hand), zips/ (archives made by
          the zip tool); data.sha256 lists them all and every capture checks before and
          after that none changed;
  work/   the scratch folder each case runs in (--out, --temp, --program-dir), emptied
          before every case;
  env/    HOME and XDG_RUNTIME_DIR of the commands.
Delete the inputs folder to have the inputs made afresh (then capture the baseline again).

Paths. The inputs and the scratch folder have the same paths in every capture that uses the
same inputs folder, so the paths the program prints and writes (JSON, pages, the title drawn
into each picture) are compared as they are. Only the build folder differs between
captures: stdout, stderr and args.txt have it replaced by "@BUILD@". Leave the inputs where
they were made: the program lists some folders in the order the file system returns their
entries, which a copy may change. The commands run with a fixed, minimal environment
(LC_ALL=C.UTF-8, TZ=UTC, HOME and XDG_RUNTIME_DIR in the inputs folder), each bounded by
$RUNSCOPE_COMPARE_TIMEOUT seconds (default 180).

A case folder holds args.txt (the arguments, one a line), stdout.txt (or, for the full load
of the 168 h run, stdout.digest.txt: its size and SHA-256, as the JSON is some 140 MB),
stderr.txt, exit.txt, written.txt (every file or folder the command created, changed or
removed in the scratch folder, with size and SHA-256) and files/ (copies of the files
written, up to 8 MB each). Index databases are listed by name only: SQLite files differ
from one writing to the next; what they hold is compared through `index find`.
Also compared: the build's own demo data (bin/demo: file digests, the archive's members
sorted by name with sizes and CRCs), so a changed run generator shows up.

Needs python3 (standard library only), zip and unzip (to make the archives).
"""

import calendar
import difflib
import fcntl
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import zipfile
import zlib
from dataclasses import dataclass, field
from typing import Callable, Optional

CASE_TIMEOUT = int(os.environ.get('RUNSCOPE_COMPARE_TIMEOUT', '180'))
COPY_LIMIT = 8 * 1024 * 1024  # written files larger than this are kept as digests only
MAX_REPORTED = 8  # JSON differences reported per file
ZIP_TIME = '2026-12-14 12:00:00'  # every archive member gets this time, so archives come out the same


class Failure(Exception):
    """A capture that cannot go on (exit code 2)."""


# ------------------------------------------------------------------------------------------
# File listings and digests
# ------------------------------------------------------------------------------------------

def sha256(path):
    h = hashlib.sha256()
    with open(path, 'rb') as f:
        for block in iter(lambda: f.read(1 << 20), b''):
            h.update(block)
    return h.hexdigest()


def walk(root):
    """Relative path -> ('d',) or ('f', size, sha256) or ('l', target), in path order."""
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
            out[rel] = ('l', os.readlink(p)) if os.path.islink(p) else ('f', os.path.getsize(p), sha256(p))
    return out


def manifest_text(root):
    lines = []
    for rel, v in walk(root).items():
        if v[0] == 'f':
            lines.append('%s  %d  %s' % (v[2], v[1], rel))
        elif v[0] == 'l':
            lines.append('link  %s -> %s' % (rel, v[1]))
        else:
            lines.append('dir  %s/' % rel)
    return ''.join(l + '\n' for l in lines)


def demo_manifest_text(demo):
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
    return ''.join(l + '\n' for l in lines)


def record_written(root, before, casedir, volatile):
    """Lists in casedir/written.txt what changed under root and copies the files written."""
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
        elif any(re.fullmatch(pattern, rel) for pattern in volatile):
            if a is None:
                lines.append('new\t%s\t(contents not compared)' % rel)
        elif b[1] <= COPY_LIMIT:
            lines.append('%s\t%s\t%d bytes\tsha256 %s' % (state, rel, b[1], b[2]))
            dest = os.path.join(casedir, 'files', rel)
            os.makedirs(os.path.dirname(dest), exist_ok=True)
            shutil.copyfile(os.path.join(root, rel), dest)
        else:
            lines.append('%s\t%s\t%d bytes\tsha256 %s\t(digest only)' % (state, rel, b[1], b[2]))
    write_text(os.path.join(casedir, 'written.txt'), ''.join(l + '\n' for l in lines))


def replace_build(path, builds):
    """Writes @BUILD@ for the build folder in a captured file."""
    with open(path, 'rb') as f:
        data = f.read()
    new = data
    for b in sorted({x for x in builds if x}, key=len, reverse=True):
        new = new.replace(b.encode(), b'@BUILD@')
    if new != data:
        with open(path, 'wb') as f:
            f.write(new)


def write_text(path, text):
    with open(path, 'w') as f:
        f.write(text)


# ------------------------------------------------------------------------------------------
# Inputs: generated runs, runs damaged by hand, archives
# ------------------------------------------------------------------------------------------

# Generated runs: folder under gen/, runscope-rungen options.
GENERATED = [
    # The long runs.
    ('24h/2026-12-13_08-00-00_Day', '--hours 24 --seed 2424 --overlapping-jobs --error-logs --xml '
     '--missing-seconds 240 --damaged-values 60'),
    ('168h/2026-12-07_06-00-00_Week', '--hours 168 --seed 16816 --start 06:00:00 --date 2026-12-07 '
     '--overlapping-jobs --missing-seconds 900 --damaged-values 150 --xml'),
    # Variants for the readers and the prompts.
    ('pump-s/Run', '--hours 1 --seed 101 --pump-s'),
    ('pump-a2/Run', '--hours 1 --seed 102 --pump-a2 --damaged-values 30'),
    ('temperature/Run', '--hours 1 --seed 103 --temperature --autosampler-quantity temp'),
    ('load-kg-no-header-lf/Run', '--hours 1 --seed 104 --autosampler-quantity load-kg --no-header --lf'),
    ('new-set/Run', '--hours 1 --seed 105 --set new'),
    ('both-sets/Run', '--hours 1 --seed 106 --set both --overlapping-jobs'),
    ('gaps/Run', '--hours 1 --seed 107 --missing-seconds 300 --damaged-values 200'),
    ('year-end/Run', '--hours 2 --seed 108 --start 23:00:00 --date 2026-12-31 --overlapping-jobs'),
    ('bare/Run', '--minutes 20 --seed 109 --no-commandlog --no-autosampler'),
    ('cust9200/maintenanceLog/FlushAir_2026-12-14_06-00-00', '--minutes 20 --seed 110 --start 06:00:00 --flush-air'),
    ('cust9200/methodLog/2026-12-14_07-00-00_Gradient', '--hours 1 --seed 111 --start 07:00:00 --overlapping-jobs '
     '--method Gradient --xml-dir gen/cust9200/methodLog --error-log-dir gen/cust9200/systemLog --error-logs'),
    ('cust9200/methodLog/2026-12-14_23-50-00_Night', '--minutes 30 --seed 112 --start 23:50:00 --set new'),
    # Short runs that the hand-made inputs start from.
    ('base-legacy/Run', '--minutes 20 --seed 201 --overlapping-jobs'),
    ('base-a2/Run', '--minutes 20 --seed 202 --pump-a2'),
    ('base-new/Run', '--minutes 20 --seed 203 --set new'),
    ('base-temperature/Run', '--minutes 20 --seed 204 --temperature'),
]


def read_lines(path):
    with open(path, 'rb') as f:
        return f.read().split(b'\n')


def write_lines(path, lines):
    with open(path, 'wb') as f:
        f.write(b'\n'.join(lines))


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path) or '.', exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def replace_field(path, line_no, field_no, text):
    """Replaces tab-separated field field_no of line line_no (both 0-based) of a CR LF log."""
    lines = read_lines(path)
    cr = lines[line_no].endswith(b'\r')
    cols = lines[line_no].rstrip(b'\r').split(b'\t')
    cols[field_no] = text
    lines[line_no] = b'\t'.join(cols) + (b'\r' if cr else b'')
    write_lines(path, lines)


def copy_run(src, dst):
    if os.path.exists(dst):
        shutil.rmtree(dst)
    shutil.copytree(src, dst)


def make_handmade(data):
    """Copies of generated runs with damage done by hand, and folders made from nothing."""
    def G(*p):
        return os.path.join(data, 'gen', *p)

    def H(*p):
        return os.path.join(data, 'hand', *p)
    os.makedirs(H(), exist_ok=True)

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
    write_bytes(H('empty-commandlog', 'commandLog.txt'), b'')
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
    older = read_lines(G('base-new', 'Run', 'pressureALog.txt'))[:120]
    os.makedirs(H('older-set'), exist_ok=True)
    write_lines(H('older-set', 'pressure_a.txt'), older)
    write_lines(H('older-set', 'pressure_b.txt'), older)
    # A folder with no logs, and an empty one.
    write_bytes(H('no-logs', 'readme.txt'), b'Nothing was logged in this folder.\r\n')
    os.makedirs(H('empty'), exist_ok=True)
    # A run deep below an "admin" folder, for the summary report's instrument name.
    copy_run(G('base-legacy', 'Run'), H('cust9300', 'admin', 'logs', '2026', '12', '2026-12-14_09-00-00_Check'))
    make_error_logs(H('error-logs-many'), H('error-log-long'))


def make_error_logs(many, long_logs):
    """Many error logs with older copies (latest-three page, expert mode), and one long log."""
    os.makedirs(os.path.join(many, 'archive.log.d'), exist_ok=True)  # a folder matching *.log*: left out

    def log(name, lines):
        write_bytes(os.path.join(many, name), b''.join(l.encode() + b'\r\n' for l in lines))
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
    # The page shows the last lines of a long log only.
    kinds = ['step %d done', 'ERROR step %d: pressure <high> & "rising"', 'booting after step %d',
             'errorstream line: step %d', 'invalid value in step %d', 'Exception at step %d']
    text = ''.join('2026-12-13 %02d:%02d:%02d ' % (n // 3600 % 24, n // 60 % 60, n % 60)
                   + kinds[(n * 7) % len(kinds)] % n + '\r\n' for n in range(12345))
    write_bytes(os.path.join(long_logs, 'error.log'), text.encode())
    write_bytes(os.path.join(long_logs, 'protocol.log'), 'line with Latin-1 \xb5l and \xe4\r\n'.encode('latin-1'))


def touch_all(root):
    """Gives every file and folder under root the fixed archive time."""
    stamp = calendar.timegm(time.strptime(ZIP_TIME, '%Y-%m-%d %H:%M:%S'))
    for dirpath, dirnames, filenames in os.walk(root):
        for name in dirnames + filenames:
            os.utime(os.path.join(dirpath, name), (stamp, stamp), follow_symlinks=False)
    os.utime(root, (stamp, stamp))


def zip_tool(cwd, archive, *args):
    subprocess.run(['zip', '-q', '-X', *args[:-1], archive, *args[-1]], cwd=cwd, check=True,
                   env=dict(os.environ, TZ='UTC'))


def damage_zip(src, dst):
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


def make_archives(data):
    """Archives made by the zip tool, then damaged, cut short or with odd member names."""
    gen, zips = os.path.join(data, 'gen'), os.path.join(data, 'zips')
    os.makedirs(zips)
    touch_all(gen)
    zip_tool(gen, '../zips/cust9200.zip', '-r', ['cust9200'])
    zip_tool(gen, '../zips/plain.zip', '-r', ['both-sets', 'temperature'])
    zip_tool(gen, '../zips/stored.zip', '-r', '-0', ['new-set'])
    # zip salts its encryption at random: the one archive that differs each time it is made.
    zip_tool(gen, '../zips/encrypted.zip', '-r', '-P', 'secret', ['pump-s'])
    damage_zip(os.path.join(zips, 'plain.zip'), os.path.join(zips, 'damaged.zip'))
    with open(os.path.join(zips, 'plain.zip'), 'rb') as f:
        whole = f.read()
    write_bytes(os.path.join(zips, 'truncated.zip'), whole[:len(whole) * 3 // 5])
    write_bytes(os.path.join(zips, 'not-an-archive.zip'), b'')
    # Member names the program refuses or rewrites: "\" folders, "..", empty and unwanted members.
    src = os.path.join(gen, 'base-legacy', 'Run')
    mixed = os.path.join(data, 'zipsrc', 'mixed')
    members = [
        ('Win\\Run\\Pump A.txt', os.path.join(src, 'Pump A.txt')),
        ('Win\\Run\\Pump B.txt', os.path.join(src, 'Pump B.txt')),
        ('Win\\Run\\commandLog.txt', os.path.join(src, 'commandLog.txt')),
        ('Win\\Run\\Autosampler.txt', b''),
        ('Win\\Run\\readme.txt', b'readme\r\n'),
        ('Win\\Run\\message.log', b'message\r\n'),
        ('Win\\Run\\message.log.1', b'older message\r\n'),
        ('Win\\Run\\error.log.2026-12-12', b'ERROR once\r\n'),
        ('Win\\Run\\style.XSL', b'<xsl/>\r\n'),
        ('Win\\Run\\Method.XML', b'<batch></batch>\r\n'),
        ('Pump A.txt', os.path.join(src, 'Pump A.txt')),
        ('../outside/Pump A.txt', os.path.join(src, 'Pump A.txt')),
    ]
    for name, content in members:
        target = os.path.normpath(os.path.join(mixed, name))
        if isinstance(content, bytes):
            write_bytes(target, content)
        else:
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(content, target)
    touch_all(os.path.join(data, 'zipsrc'))
    zip_tool(mixed, '../../zips/mixed.zip', [name for name, _ in members])


def make_inputs(bin_dir, inputs):
    """Writes inputs/data (through inputs/data.partial) and its manifest."""
    rungen = os.path.join(bin_dir, 'runscope-rungen')
    demo = os.path.join(bin_dir, 'demo')
    if not os.access(rungen, os.X_OK):
        raise Failure('no %s to generate the inputs with' % rungen)
    if not (os.path.isdir(os.path.join(demo, 'DemoRun')) and os.path.isfile(os.path.join(demo, 'DemoRuns.zip'))):
        raise Failure('no demo data in %s (build the runscope_demo target)' % demo)
    if not (shutil.which('zip') and shutil.which('unzip')):
        raise Failure('zip and unzip are needed to make the inputs')
    print('making the inputs in %s/data with %s ...' % (inputs, rungen), flush=True)
    partial = os.path.join(inputs, 'data.partial')
    shutil.rmtree(partial, ignore_errors=True)
    try:
        os.makedirs(partial)
        shutil.copytree(demo, os.path.join(partial, 'demo'), symlinks=True)
        os.makedirs(os.path.join(partial, 'demo-unzipped'))
        subprocess.run(['unzip', '-q', '../demo/DemoRuns.zip'], cwd=os.path.join(partial, 'demo-unzipped'), check=True)
        for folder, options in GENERATED:
            subprocess.run([rungen, 'gen/' + folder, '--quiet'] + options.split(), cwd=partial, check=True)
        make_handmade(partial)
        make_archives(partial)
    except (OSError, subprocess.CalledProcessError) as e:
        shutil.rmtree(partial, ignore_errors=True)
        raise Failure('making the inputs failed: %s' % e)
    data = os.path.join(inputs, 'data')
    shutil.rmtree(data, ignore_errors=True)
    os.rename(partial, data)
    write_text(os.path.join(inputs, 'data.sha256'), manifest_text(data))
    write_text(os.path.join(inputs, 'made-by.txt'),
               'inputs made %s\ngenerator: %s (sha256 %s)\nsource: %s\n'
               % (utc_now(), rungen, sha256(rungen), git_head(os.path.join(bin_dir, '..', '..'))))


def check_inputs(inputs, when):
    now = manifest_text(os.path.join(inputs, 'data'))
    with open(os.path.join(inputs, 'data.sha256')) as f:
        then = f.read()
    if now != then:
        diff = list(difflib.unified_diff(then.splitlines(), now.splitlines(), 'made', 'now', n=0, lineterm=''))
        print('\n'.join(diff[:20]), file=sys.stderr)
        raise Failure('the inputs in %s/data changed (%s); delete %s to make them afresh' % (inputs, when, inputs))


def utc_now():
    return time.strftime('%Y-%m-%d %H:%M:%S UTC', time.gmtime())


def git_head(folder):
    r = subprocess.run(['git', '-C', folder, 'rev-parse', 'HEAD'], capture_output=True, text=True)
    return r.stdout.strip() if r.returncode == 0 else 'unknown'


# ------------------------------------------------------------------------------------------
# The cases
# ------------------------------------------------------------------------------------------

@dataclass
class Case:
    name: str
    args: list
    prep: Optional[Callable] = None   # prep(ctx) runs in the emptied scratch folder first
    digest: bool = False              # stdout kept as size and SHA-256 only
    volatile: tuple = ()              # written files (regular expressions) listed by name only


@dataclass
class Paths:
    """The inputs the cases read, and the scratch folder W."""
    D: str
    W: str
    sheets: str  # the build's style sheets
    demo: str = field(init=False)

    def __post_init__(self):
        D = self.D
        self.demo = D + '/demo/DemoRun'
        du = D + '/demo-unzipped/cust9123'
        self.d24 = D + '/gen/24h/2026-12-13_08-00-00_Day'
        self.d168 = D + '/gen/168h/2026-12-07_06-00-00_Week'
        self.c92 = D + '/gen/cust9200'
        self.gradient = self.c92 + '/methodLog/2026-12-14_07-00-00_Gradient'
        self.night = self.c92 + '/methodLog/2026-12-14_23-50-00_Night'
        self.flush92 = self.c92 + '/maintenanceLog/FlushAir_2026-12-14_06-00-00'
        self.peptide = du + '/methodLog/2026-12-13_08-00-00_PeptideMap'
        self.lens = du + '/methodLog/2026-12-13_10-30-00_LensHeating'
        self.newlogs = du + '/methodLog/2026-12-13_23-30-00_NewLogs'
        self.flush91 = du + '/maintenanceLog/FlushAir_2026-12-13_07-30-00'
        self.G = D + '/gen'
        self.H = D + '/hand'
        self.Z = D + '/zips'


# Preparations: each returns a function of the case context, run in the scratch folder.

def mkdirs(*folders):
    return lambda ctx: [os.makedirs(f, exist_ok=True) for f in folders]


def write_file(name, data):
    return lambda ctx: write_bytes(name, data)


def copy_into(*pairs):
    """copy_into((source, target folder), ...): copies each source (a folder) into the target."""
    def prep(ctx):
        for src, target in pairs:
            os.makedirs(target, exist_ok=True)
            shutil.copytree(src, os.path.join(target, os.path.basename(src)), symlinks=True)
    return prep


def steps(*preps):
    return lambda ctx: [p(ctx) for p in preps]


def fill_index(*sources):
    """Fills index.sqlite in the scratch folder with the build under test."""
    def prep(ctx):
        r = subprocess.run([ctx.cli, 'index', 'add', *sources, '--db', os.path.abspath('index.sqlite'), '--jobs', '2'],
                           env=ctx.env, capture_output=True, timeout=CASE_TIMEOUT)
        if r.returncode != 0:
            raise Failure('index add for the preparation failed: %s' % r.stdout.decode(errors='replace'))
    return prep


# A pointer script through the interact command: a zoom drag, a wheel notch with Alt, a pan,
# a label with its dialog, a colour pick, the zoom-level dialog and the scale commands.
INTERACT_SCRIPT = b'''# zoom into a rectangle, then a wheel notch about the pointer
press left 200 150
move 400 300
release left 400 300
wheel 120 alt
press right 500 300
move 450 320
release right 450 320
mode label
answer Peak one
press left 300 200 shift
mode color
press left 600 350
release left 600 350
mode color
answer 50
zoomdialog time
answer cancel
zoomdialog value
scale maxy
leave
'''


def all_cases(p):
    D, W, G, H, Z = p.D, p.W, p.G, p.H, p.Z
    demo, d24, d168 = p.demo, p.d24, p.d168
    cases = []

    def case(name, *args, **options):
        cases.append(Case(name, list(args), **options))

    # --- usage ---
    case('usage-no-command')
    case('usage-help', '--help')
    case('usage-unknown-command', 'frobnicate', demo)
    case('usage-load-no-folder', 'load')
    case('usage-load-missing-folder', 'load', D + '/gen/no-such-run')
    case('usage-load-file-not-folder', 'load', demo + '/Pump A.txt')
    case('usage-load-two-folders', 'load', demo, d24)
    case('usage-load-bad-answer', 'load', demo, '--on-error', 'maybe')
    case('usage-load-answer-missing', 'load', demo, '--on-error')
    case('usage-load-unknown-option', 'load', demo, '--verbose')
    case('usage-open-no-temp', 'open', D + '/demo/DemoRuns.zip')
    case('usage-open-no-path', 'open', '--temp', W + '/temp')
    case('usage-open-two-paths', 'open', D + '/demo/DemoRuns.zip', Z + '/plain.zip', '--temp', W + '/temp')
    case('usage-page-no-out', 'page', 'commandlog', demo)
    case('usage-page-unknown-kind', 'page', 'chromatogram', demo, '--out', W + '/out')
    case('usage-page-no-folder', 'page', 'commandlog', '--out', W + '/out')
    case('usage-page-unknown-option', 'page', 'commandlog', demo, '--out', W + '/out', '--browser')
    case('usage-report-no-folder', 'report', 'summary')
    case('usage-report-unknown-kind', 'report', 'weekly', demo)
    case('usage-report-value-missing', 'report', 'summary', demo, '--program-dir')
    case('usage-render-no-out', 'render', demo)
    case('usage-render-no-folder', 'render', '--out', W + '/x.png')
    case('usage-render-missing-folder', 'render', D + '/gen/no-such-run', '--out', W + '/x.png')
    case('usage-render-bad-size', 'render', demo, '--out', W + '/x.png', '--size', '800by600')
    case('usage-render-zero-size', 'render', demo, '--out', W + '/x.png', '--size', '0x600')
    case('usage-render-bad-channel', 'render', demo, '--out', W + '/x.png', '--channels', '0,16')
    case('usage-render-bad-view', 'render', demo, '--out', W + '/x.png', '--view', '0,-22,0,1')
    case('usage-render-two-views', 'render', demo, '--out', W + '/x.png', '--fit', '--max-y')
    case('usage-render-extra-folder', 'render', demo, d24, '--out', W + '/x.png')
    case('usage-interact-no-script', 'interact', demo)
    case('usage-interact-missing-script', 'interact', demo, '--script', W + '/no-such-script.txt')
    case('usage-compare-no-folder', 'compare')
    case('usage-compare-bad-size', 'compare', demo, d24, '--size', 'big')
    case('usage-index-no-subcommand', 'index')
    case('usage-index-unknown-subcommand', 'index', 'rebuild', '--db', W + '/index.sqlite')
    for command in ('load', 'open', 'page', 'report', 'render', 'interact', 'compare', 'remote', 'index'):
        case('usage-help-' + command, 'help', command)

    # --- load ---
    case('load-demo', 'load', demo)
    case('load-demo-expert', 'load', demo, '--expert')
    case('load-demo-summary', 'load', demo, '--summary')
    case('load-24h', 'load', d24)
    case('load-24h-expert-summary', 'load', d24, '--expert', '--summary')
    case('load-24h-cancel-summary', 'load', d24, '--on-error', 'cancel', '--summary')
    case('load-168h-summary', 'load', d168, '--summary')
    case('load-168h-expert-summary', 'load', d168, '--summary', '--expert')
    case('load-168h-full-digest', 'load', d168, digest=True)
    for v in ('pump-s', 'pump-a2', 'temperature', 'load-kg-no-header-lf', 'new-set', 'both-sets', 'gaps',
              'year-end', 'bare'):
        case('load-' + v, 'load', G + '/%s/Run' % v)
    case('load-both-sets-expert', 'load', G + '/both-sets/Run', '--expert')
    case('load-year-end-expert-summary', 'load', G + '/year-end/Run', '--expert', '--summary')
    case('load-gradient-expert', 'load', p.gradient, '--expert')
    case('load-night', 'load', p.night)
    case('load-flushair', 'load', p.flush92, '--summary')
    case('load-demo-peptide', 'load', p.peptide, '--summary')
    case('load-demo-lens', 'load', p.lens)
    case('load-demo-newlogs', 'load', p.newlogs, '--summary')
    for v in ('bad-a2-pressure', 'bad-new-value', 'bad-autosampler', 'bad-temperature', 'bad-commandlog-stamp'):
        case('load-%s-ok' % v, 'load', H + '/' + v, '--on-error', 'ok')
        case('load-%s-cancel' % v, 'load', H + '/' + v, '--on-error', 'cancel')
    case('load-bad-a2-pressure-cancel-summary', 'load', H + '/bad-a2-pressure', '--on-error', 'cancel', '--summary',
         '--expert')
    case('load-empty-commandlog', 'load', H + '/empty-commandlog', '--summary')
    case('load-name-case', 'load', H + '/name-case', '--expert')
    case('load-older-set', 'load', H + '/older-set')
    case('load-older-set-summary', 'load', H + '/older-set', '--summary')
    case('load-no-logs', 'load', H + '/no-logs')
    case('load-empty-folder', 'load', H + '/empty', '--summary')
    case('load-relative-path', 'load', 'here/Run/', '--summary',
         prep=lambda ctx: os.symlink(G + '/pump-s', 'here'))

    # --- open ---
    temp = W + '/temp'
    case('open-demo-txt', 'open', demo + '/Pump A.txt', '--temp', temp)
    case('open-new-set-txt', 'open', G + '/new-set/Run/pressureALog.txt', '--temp', temp)
    case('open-maintenance-txt', 'open', p.flush92 + '/commandLog.txt', '--temp', temp, '--expert')
    case('open-upper-case-txt', 'open', H + '/name-case/PUMP A.TXT', '--temp', temp)
    case('open-demo-zip', 'open', D + '/demo/DemoRuns.zip', '--temp', temp)
    case('open-demo-zip-expert', 'open', D + '/demo/DemoRuns.zip', '--temp', temp, '--expert')
    for z in ('cust', 'mixed'):
        archive = Z + ('/cust9200.zip' if z == 'cust' else '/mixed.zip')
        case('open-%s-zip' % z, 'open', archive, '--temp', temp)
        case('open-%s-zip-expert' % z, 'open', archive, '--temp', temp, '--expert')
    for z in ('plain', 'stored', 'encrypted', 'damaged', 'truncated'):
        case('open-%s-zip' % z, 'open', Z + '/%s.zip' % z, '--temp', temp)
    case('open-empty-file-zip', 'open', Z + '/not-an-archive.zip', '--temp', temp)
    case('open-zip-twice-same-temp', 'open', Z + '/cust9200.zip', '--temp', temp, '--expert',
         prep=write_file('temp/cust9200/systemLog/error.log', b'stale\r\n'))
    case('open-xml-file', 'open', D + '/demo/PeptideMap.xml', '--temp', temp)
    case('open-folder', 'open', demo, '--temp', temp)
    case('open-missing-file', 'open', Z + '/no-such.zip', '--temp', temp)
    case('open-relative-temp', 'open', Z + '/plain.zip', '--temp', 'temp/./sub/../here')

    # --- page ---
    out = W + '/out'
    for name, run in (('demo', demo), ('24h', d24), ('168h', d168), ('flushair', p.flush92),
                      ('demo-flushair', p.flush91), ('gradient', p.gradient), ('year-end', G + '/year-end/Run'),
                      ('missing', G + '/bare/Run'), ('empty', H + '/empty-commandlog'),
                      ('name-case', H + '/name-case'), ('no-folder', D + '/gen/no-such-run')):
        case('page-commandlog-' + name, 'page', 'commandlog', run, '--out', out)
    for name, run, options in (
            ('demo', demo, ()), ('demo-expert', demo, ('--expert',)), ('demo-latest3', demo, ('--latest3',)),
            ('demo-latest3-expert', demo, ('--latest3', '--expert')), ('24h-expert', d24, ('--expert',)),
            ('system-log', p.gradient, ()), ('system-log-latest3-expert', p.gradient, ('--latest3', '--expert')),
            ('demo-zip-run', p.peptide, ('--expert',)), ('demo-zip-latest3', p.lens, ('--latest3',)),
            ('none', G + '/bare/Run', ()), ('none-latest3', G + '/bare/Run', ('--latest3',)),
            ('many', H + '/error-logs-many', ()), ('many-expert', H + '/error-logs-many', ('--expert',)),
            ('many-latest3', H + '/error-logs-many', ('--latest3',)),
            ('many-latest3-expert', H + '/error-logs-many', ('--latest3', '--expert')),
            ('long', H + '/error-log-long', ('--expert',))):
        case('page-errorlogs-' + name, 'page', 'errorlogs', run, '--out', out, *options)
    for v in ('method', 'config'):
        sheets = ('--stylesheets', p.sheets)
        case('page-%s-demo' % v, 'page', v, demo, '--out', out, *sheets)
        case('page-%s-demo-program-sheets' % v, 'page', v, demo, '--out', out)
        case('page-%s-24h' % v, 'page', v, d24, '--out', out, *sheets)
        case('page-%s-gradient' % v, 'page', v, p.gradient, '--out', out, *sheets)
        case('page-%s-demo-zip-run' % v, 'page', v, p.peptide, '--out', out, *sheets)
        case('page-%s-none' % v, 'page', v, G + '/bare/Run', '--out', out, *sheets)
        case('page-%s-no-sheets' % v, 'page', v, demo, '--out', out, '--stylesheets', W + '/nosheets',
             prep=mkdirs('nosheets'))
    case('page-method-out-is-xml-folder', 'page', 'method', W + '/demo/DemoRun', '--out', W + '/demo',
         '--stylesheets', p.sheets, prep=copy_into((D + '/demo', '.')))

    # --- report ---
    program = ('--program-dir', W + '/program')
    case('report-summary-demo-zip', 'report', 'summary', p.flush91, p.peptide, p.lens, p.newlogs, *program)
    case('report-summary-method-runs', 'report', 'summary', p.newlogs, p.lens, p.peptide, *program)
    case('report-summary-cust9200', 'report', 'summary', p.flush92, p.gradient, p.night, *program)
    case('report-summary-long-runs', 'report', 'summary', d24, d168, demo, G + '/year-end/Run', *program)
    case('report-summary-admin', 'report', 'summary', H + '/cust9300/admin/logs/2026/12/2026-12-14_09-00-00_Check',
         demo, *program)
    case('report-summary-no-commandlog', 'report', 'summary', G + '/bare/Run', *program)
    case('report-summary-system-log-folder', 'report', 'summary', p.c92 + '/systemLog', p.flush92, *program)
    case('report-summary-short-first-line', 'report', 'summary', p.flush92, H + '/short-first-line', *program)
    case('report-summary-bad-start', 'report', 'summary', p.flush92, H + '/bad-start-stamp', *program)
    case('report-summary-empty-commandlog', 'report', 'summary', p.flush92, H + '/empty-commandlog', *program)
    case('report-summary-missing-folder', 'report', 'summary', p.flush92, D + '/gen/no-such-run', *program)
    case('report-summary-existing-report', 'report', 'summary', p.flush92, p.gradient, *program,
         prep=write_file('program/SummaryReport_cust9200.txt', b'old report\r\n'))
    case('report-flushair-runs', 'report', 'flushair', W + '/runs/cust9123/maintenanceLog/FlushAir_2026-12-13_07-30-00',
         W + '/runs/DemoRun', W + '/runs/cust9200/maintenanceLog/FlushAir_2026-12-14_06-00-00',
         prep=copy_into((p.flush91, 'runs/cust9123/maintenanceLog'), (p.flush92, 'runs/cust9200/maintenanceLog'),
                        (demo, 'runs')))
    case('report-flushair-not-flush', 'report', 'flushair', W + '/runs/DemoRun', prep=copy_into((demo, 'runs')))
    case('report-flushair-no-commandlog', 'report', 'flushair', W + '/runs/FlushAir_Empty',
         prep=mkdirs('runs/FlushAir_Empty'))
    case('report-flushair-target-is-folder', 'report', 'flushair',
         W + '/runs/cust9200/maintenanceLog/FlushAir_2026-12-14_06-00-00',
         prep=steps(copy_into((p.flush92, 'runs/cust9200/maintenanceLog')),
                    mkdirs('runs/cust9200/maintenanceLog/FlushAir_2026-12-14_06-00-00/Flushair report.txt')))

    # --- render ---
    case('render-demo', 'render', demo, '--out', W + '/demo.png')
    case('render-demo-small-fit', 'render', demo, '--out', W + '/demo.png', '--size', '640x400', '--fit')
    case('render-demo-max-y-expert', 'render', demo, '--out', W + '/demo.png', '--max-y', '--expert')
    case('render-demo-view-channels', 'render', demo, '--out', W + '/demo.png', '--view', '1800,-22,4,2.5',
         '--channels', '0,1,3,4,14')
    case('render-demo-no-channels', 'render', demo, '--out', W + '/demo.png', '--channels', '', '--size', '300x200')
    case('render-demo-all-channels', 'render', demo, '--out', W + '/demo.png', '--channels',
         '15,14,13,12,11,10,9,8,7,6,5,4,3,2,1,0', '--size', '1920x1080')
    case('render-24h', 'render', d24, '--out', W + '/day.png')
    case('render-24h-large-fit', 'render', d24, '--out', W + '/day.png', '--size', '1600x900', '--fit')
    case('render-24h-zoomed', 'render', d24, '--out', W + '/day.png', '--view', '43200,0,0.05,1.5')
    case('render-168h', 'render', d168, '--out', W + '/week.png')
    case('render-168h-small-max-y', 'render', d168, '--out', W + '/week.png', '--size', '640x360', '--max-y')
    case('render-168h-fit-expert', 'render', d168, '--out', W + '/week.png', '--fit', '--expert')
    case('render-new-set', 'render', G + '/new-set/Run', '--out', W + '/run.png')
    case('render-both-sets-fit', 'render', G + '/both-sets/Run', '--out', W + '/run.png', '--fit')
    case('render-temperature', 'render', G + '/temperature/Run', '--out', W + '/run.png', '--channels', '10,11,12,14',
         '--max-y')
    case('render-gaps', 'render', G + '/gaps/Run', '--out', W + '/run.png', '--fit')
    case('render-year-end', 'render', G + '/year-end/Run', '--out', W + '/run.png', '--size', '1000x500')
    case('render-bare', 'render', G + '/bare/Run', '--out', W + '/run.png')
    case('render-bad-a2-pressure', 'render', H + '/bad-a2-pressure', '--out', W + '/run.png')
    case('render-bad-new-value', 'render', H + '/bad-new-value', '--out', W + '/run.png', '--fit')
    case('render-older-set', 'render', H + '/older-set', '--out', W + '/run.png')
    case('render-empty-folder', 'render', H + '/empty', '--out', W + '/run.png')
    case('render-out-folder-missing', 'render', G + '/pump-s/Run', '--out', W + '/out/run.png')
    case('render-out-is-folder', 'render', G + '/pump-s/Run', '--out', W + '/run.png', prep=mkdirs('run.png'))
    case('render-relative-out', 'render', G + '/pump-s/Run', '--out', './run.png', '--size', '500x300')

    # --- interact ---
    script = ('--script', W + '/script.txt')
    with_script = write_file('script.txt', INTERACT_SCRIPT)
    for name, run, options in (
            ('demo', demo, ('--out', W + '/after.png')),
            ('24h-fit', d24, ('--fit', '--size', '1000x600', '--out', W + '/after.png')),
            ('168h-expert', d168, ('--expert', '--channels', '0,1,3,4,8')),
            ('empty-folder', H + '/empty', ())):
        case('interact-' + name, 'interact', run, *script, *options, prep=with_script)
    case('interact-empty-script', 'interact', demo, *script, prep=write_file('script.txt', b'# nothing\n'))
    case('interact-bad-line', 'interact', demo, *script, prep=write_file('script.txt', b'press middle 1 2\n'))

    # --- compare ---
    case('compare-demo-24h', 'compare', demo, d24, '--size', '900x500', '--out', W + '/compare.png')
    case('compare-three-168h', 'compare', d168, G + '/new-set/Run', G + '/temperature/Run', '--out',
         W + '/compare.png')
    case('compare-same-run-twice', 'compare', demo, demo)
    case('compare-missing-folder', 'compare', demo, D + '/gen/no-such-run')

    # --- index (SQLite; the PostgreSQL side and remote sources need servers) ---
    db = ('--db', W + '/index.sqlite')
    indexed = fill_index(D + '/demo/DemoRuns.zip', demo, d24, G + '/new-set/Run', Z + '/cust9200.zip',
                         Z + '/damaged.zip')
    case('index-add', 'index', 'add', D + '/demo/DemoRuns.zip', demo, G, Z + '/damaged.zip', Z + '/truncated.zip',
         *db, '--jobs', '2', volatile=(r'index\.sqlite.*',))
    case('index-add-again', 'index', 'add', D + '/demo/DemoRuns.zip', demo, *db, prep=indexed,
         volatile=(r'index\.sqlite.*',))
    for name, filters in (('all', ()), ('long', ('seconds>3600',)), ('text', ('text~flush',)),
                          ('channel', ('ch0.max>100', 'fileSet=legacy')), ('caption', ('"Pump A pressure".mean>1',))):
        for form in ('', '--json', '--csv'):
            case('index-find-%s%s' % (name, form.replace('--', '-')), 'index', 'find', *filters, *db,
                 *([form] if form else []), prep=indexed, volatile=(r'index\.sqlite.*',))
    case('index-find-bad-filter', 'index', 'find', 'seconds<<3', *db, prep=indexed, volatile=(r'index\.sqlite.*',))
    case('index-trend', 'index', 'trend', 'ch0', 'max', *db, prep=indexed, volatile=(r'index\.sqlite.*',))
    case('index-trend-caption', 'index', 'trend', 'Pump B pressure', 'mean', 'seconds>1000', *db, prep=indexed,
         volatile=(r'index\.sqlite.*',))
    case('index-stats', 'index', 'stats', *db, prep=indexed, volatile=(r'index\.sqlite.*',))
    case('index-bad-db', 'index', 'stats', '--db', W + '/no-such-folder/x/index.sqlite')
    return cases


# ------------------------------------------------------------------------------------------
# Capturing
# ------------------------------------------------------------------------------------------

@dataclass
class Context:
    cli: str
    env: dict


def run_case(c, ctx, out, work, builds, timings):
    casedir = os.path.join(out, c.name)
    os.makedirs(casedir)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    os.chdir(work)
    if c.prep:
        c.prep(ctx)
    before = walk(work)
    write_text(os.path.join(casedir, 'args.txt'), ''.join(a + '\n' for a in c.args))
    replace_build(os.path.join(casedir, 'args.txt'), builds)
    start = time.monotonic()
    argv = [ctx.cli] + c.args
    with open(os.path.join(casedir, 'stderr.txt'), 'wb') as err:
        try:
            if c.digest:
                proc = subprocess.Popen(argv, cwd=work, env=ctx.env, stdout=subprocess.PIPE, stderr=err)
                h, n = hashlib.sha256(), 0
                for block in iter(lambda: proc.stdout.read(1 << 20), b''):
                    h.update(block)
                    n += len(block)
                rc = proc.wait(timeout=CASE_TIMEOUT)
                write_text(os.path.join(casedir, 'stdout.digest.txt'), '%d bytes\tsha256 %s\n' % (n, h.hexdigest()))
            else:
                with open(os.path.join(casedir, 'stdout.txt'), 'wb') as o:
                    rc = subprocess.run(argv, cwd=work, env=ctx.env, stdout=o, stderr=err,
                                        timeout=CASE_TIMEOUT).returncode
        except subprocess.TimeoutExpired:
            print('  %s: timed out after %d s' % (c.name, CASE_TIMEOUT), file=sys.stderr)
            rc = 124
    timings.write('%.3f s\t%s\n' % (time.monotonic() - start, c.name))
    write_text(os.path.join(casedir, 'exit.txt'), '%d\n' % rc)
    for stream in ('stdout.txt', 'stderr.txt'):
        if os.path.exists(os.path.join(casedir, stream)):
            replace_build(os.path.join(casedir, stream), builds)
    record_written(work, before, casedir, c.volatile)


def capture(build, out, inputs=None, only=None):
    if not os.path.isdir(build):
        raise Failure('no build folder %s' % build)
    build_abs, build_real = os.path.abspath(build), os.path.realpath(build)
    cli = os.path.join(build_abs, 'bin', 'runscope-cli')
    if not os.access(cli, os.X_OK):
        raise Failure('no %s (build the runscope-cli target)' % cli)
    out = os.path.abspath(out)
    inputs = os.path.abspath(inputs or os.environ.get('RUNSCOPE_COMPARE_INPUTS')
                             or os.path.join(os.path.dirname(out), 'cli-compare-inputs'))
    if (out + '/').startswith(inputs + '/'):
        raise Failure('the capture folder must not lie in the inputs folder')
    os.makedirs(inputs, exist_ok=True)

    # One capture at a time per inputs folder: they share the scratch folder.
    lock = open(os.path.join(inputs, '.lock'), 'w')
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        print('waiting for another capture using %s ...' % inputs, file=sys.stderr)
        fcntl.flock(lock, fcntl.LOCK_EX)

    if not (os.path.isdir(os.path.join(inputs, 'data')) and os.path.isfile(os.path.join(inputs, 'data.sha256'))):
        make_inputs(os.path.join(build_abs, 'bin'), inputs)
    check_inputs(inputs, 'before the capture')

    work = os.path.join(inputs, 'work')
    envdir = os.path.join(inputs, 'env')
    shutil.rmtree(envdir, ignore_errors=True)
    os.makedirs(os.path.join(envdir, 'home'))
    os.makedirs(os.path.join(envdir, 'runtime'), mode=0o700)
    env = {'PATH': '/usr/local/bin:/usr/bin:/bin', 'HOME': os.path.join(envdir, 'home'),
           'XDG_RUNTIME_DIR': os.path.join(envdir, 'runtime'), 'LANG': 'C.UTF-8', 'LC_ALL': 'C.UTF-8', 'TZ': 'UTC'}

    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(os.path.join(out, '_capture'))
    with open(os.path.join(inputs, 'data.sha256'), 'rb') as f:
        inputs_digest = hashlib.sha256(f.read()).hexdigest()
    write_text(os.path.join(out, '_capture', 'inputs.txt'), 'inputs: %s\ninputs digest: %s\n%s'
               % (inputs, inputs_digest, 'only the cases matching: %s\n' % only if only else ''))
    write_text(os.path.join(out, '_capture', 'environment.txt'), ''.join('%s=%s\n' % kv for kv in env.items()))
    about = os.path.join(out, '_capture', 'about.txt')
    write_text(about, 'build: %s\nsource: %s\nrunscope-cli sha256: %s\nstarted: %s\n'
               % (build_abs, git_head(os.path.join(build_abs, '..')), sha256(cli), utc_now()))

    t0 = time.monotonic()
    print('capturing %s into %s ...' % (cli, out), flush=True)
    paths = Paths(os.path.join(inputs, 'data'), work, os.path.join(build_abs, 'bin'))
    cases = [c for c in all_cases(paths) if not only or re.search(only, c.name)]
    names = [c.name for c in cases]
    if len(set(names)) != len(names):
        raise Failure('a case is defined twice: %s' % sorted({n for n in names if names.count(n) > 1}))
    ctx = Context(cli, env)
    here = os.getcwd()
    try:
        with open(os.path.join(out, '_capture', 'timings.txt'), 'w') as timings:
            for c in cases:
                run_case(c, ctx, out, work, (build_abs, build_real), timings)
    finally:
        os.chdir(here)
        shutil.rmtree(work, ignore_errors=True)
    count = len(cases)
    if not only or re.search(only, 'build-demo-data'):
        os.makedirs(os.path.join(out, 'build-demo-data'))
        write_text(os.path.join(out, 'build-demo-data', 'manifest.txt'),
                   demo_manifest_text(os.path.join(build_abs, 'bin', 'demo')))
        count += 1
    check_inputs(inputs, 'a command wrote into them')
    seconds = time.monotonic() - t0
    with open(about, 'a') as f:
        f.write('finished: %s (%d s)\n' % (utc_now(), seconds))
    print('captured %d cases in %d s into %s' % (count, seconds, out))


# ------------------------------------------------------------------------------------------
# Comparing
# ------------------------------------------------------------------------------------------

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
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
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


def short(text, width=160):
    return text if len(text) <= width else text[:width] + '...(%d chars)' % len(text)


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


def around(data, at, width=60):
    return repr(data[max(0, at - width):at + width])


def describe_difference(a, b, name):
    out = ['    %d vs %d bytes' % (len(a), len(b))]
    if name.endswith('.png') or a[:4] == b'\x89PNG':
        return out + describe_png(a, b)
    at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    bytes_at = ['    A ' + around(a, at), '    B ' + around(b, at)]
    if a.lstrip()[:1] in (b'{', b'[') and b.lstrip()[:1] in (b'{', b'['):
        try:
            diffs = first_json_differences(json.loads(a), json.loads(b))
            if diffs:
                return out + ['    ' + d for d in diffs]
            return out + ['    same JSON values, different text from byte %d:' % at] + bytes_at
        except ValueError:
            pass
    if b'\0' in a[:8192] or b'\0' in b[:8192]:
        return out + ['    first difference at byte %d' % at] + bytes_at
    # Lines without their CR, for reading; a difference in line ends alone is shown as bytes.
    la = [l[:-1] if l.endswith('\r') else l for l in a.decode('utf-8', 'replace').split('\n')]
    lb = [l[:-1] if l.endswith('\r') else l for l in b.decode('utf-8', 'replace').split('\n')]
    if la == lb:
        return out + ['    same lines, different line ends or encoding from byte %d:' % at] + bytes_at
    for shown, line in enumerate(difflib.unified_diff(la, lb, 'A', 'B', n=1, lineterm='')):
        if shown >= 24:
            out.append('    ...')
            break
        out.append('    ' + short(line, 200))
    return out


def files_of(root):
    result = {}
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        for n in filenames:
            p = os.path.join(dirpath, n)
            result[os.path.relpath(p, root)] = p
    return result


def read_bytes(path):
    with open(path, 'rb') as f:
        return f.read()


def case_folders(root):
    return {d for d in os.listdir(root) if not d.startswith('_') and os.path.isdir(os.path.join(root, d))}


def diff(a_root, b_root):
    for root in (a_root, b_root):
        if not os.path.isfile(os.path.join(root, '_capture', 'inputs.txt')):
            raise Failure('%s is not a capture' % root)
    report, differing_cases, differing_files = [], 0, 0
    ia = read_bytes(os.path.join(a_root, '_capture', 'inputs.txt'))
    ib = read_bytes(os.path.join(b_root, '_capture', 'inputs.txt'))
    if ia != ib:
        report += ['captures read different inputs (the comparison below means little):']
        report += describe_difference(ia, ib, 'inputs.txt')
        differing_cases += 1
    cases_a, cases_b = case_folders(a_root), case_folders(b_root)
    total_files = 0
    for case in sorted(cases_a | cases_b):
        if case not in cases_b or case not in cases_a:
            report.append('%s: only in %s' % (case, 'A' if case in cases_a else 'B'))
            differing_cases += 1
            continue
        fa, fb = files_of(os.path.join(a_root, case)), files_of(os.path.join(b_root, case))
        total_files += len(set(fa) | set(fb))
        lines = []
        for rel in sorted(set(fa) | set(fb)):
            if rel not in fb or rel not in fa:
                lines.append('  %s: only in %s' % (rel, 'A' if rel in fa else 'B'))
                differing_files += 1
                continue
            da, db = read_bytes(fa[rel]), read_bytes(fb[rel])
            if da != db:
                lines.append('  %s differs' % rel)
                lines += describe_difference(da, db, rel)
                differing_files += 1
        if lines:
            differing_cases += 1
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


# ------------------------------------------------------------------------------------------

def main(argv):
    usage = __doc__[__doc__.index('Usage:'):__doc__.index('Inputs.')].rstrip()

    def options(args, allowed):
        """Splits --name VALUE pairs from the positional arguments."""
        positional, named = [], {}
        while args:
            a = args.pop(0)
            if a in allowed:
                if not args:
                    raise Failure('%s needs a value' % a)
                named[a] = args.pop(0)
            elif a.startswith('--'):
                raise Failure('unexpected option %s' % a)
            else:
                positional.append(a)
        return positional, named

    if not argv or argv[0] in ('-h', '--help', 'help'):
        print(__doc__)
        return 0 if argv else 2
    command, args = argv[0], argv[1:]
    if command == 'capture':
        pos, named = options(args, ('--inputs', '--only'))
        if len(pos) != 2:
            raise Failure('usage: compare_cli.py capture BUILD_DIR OUT_DIR [--inputs DIR] [--only REGEX]')
        capture(pos[0], pos[1], named.get('--inputs'), named.get('--only'))
        return 0
    if command == 'diff':
        if len(args) != 2:
            raise Failure('usage: compare_cli.py diff OUT_A OUT_B')
        return diff(args[0], args[1])
    if command == 'run':
        pos, named = options(args, ('--only',))
        if len(pos) not in (2, 3):
            raise Failure('usage: compare_cli.py run BASELINE_BUILD NEW_BUILD [OUT_ROOT] [--only REGEX]')
        root = os.path.abspath(pos[2] if len(pos) == 3 else 'cli-compare')
        inputs = os.environ.get('RUNSCOPE_COMPARE_INPUTS') or os.path.join(root, 'cli-compare-inputs')
        # The baseline first: when the inputs are still to be made, its generator makes them.
        capture(pos[0], os.path.join(root, 'baseline'), inputs, named.get('--only'))
        capture(pos[1], os.path.join(root, 'new'), inputs, named.get('--only'))
        return diff(os.path.join(root, 'baseline'), os.path.join(root, 'new'))
    if command == 'list':
        for c in all_cases(Paths('DATA', 'WORK', 'BUILD/bin')):
            print(c.name)
        return 0
    print(usage, file=sys.stderr)
    raise Failure('unknown command %s (run, capture, diff, list)' % command)


if __name__ == '__main__':
    try:
        sys.exit(main(sys.argv[1:]))
    except Failure as e:
        print('compare_cli.py: %s' % e, file=sys.stderr)
        sys.exit(2)
