"""The file calls per file, per stage of dupscan, for bench/peers --calls.

Each program runs under a tracer that stamps every file call with its time
and thread: strace on Linux, wine's relay trace for a Windows build. The
search runs on threads of its own; its calls are split by stage with the
times of the stages its summary line gives, laid end to end from its first
call (a stage's calls are those made while it was the current one, give or
take a millisecond at each border; calls later than the stages' times add
up to are shown apart, as work outside every stage). The calls of the main
thread (start-up, the check of the folders, the output) are left out. A
peer's calls are those of a run on the tree less those of a run on an empty
folder.
"""

import os
import re
import subprocess
import tempfile

import peerwine

KINDS = ['opens', 'status', 'listings', 'reads']
KIND_TITLES = {'opens': 'opens', 'status': 'status reads', 'listings': 'listing reads',
               'reads': 'reads'}
LINUX_KINDS = {
    'open': 'opens', 'openat': 'opens', 'openat2': 'opens',
    'stat': 'status', 'lstat': 'status', 'fstat': 'status', 'newfstatat': 'status',
    'statx': 'status', 'statfs': 'status', 'fstatfs': 'status',
    'getdents64': 'listings', 'getdents': 'listings',
    'read': 'reads', 'pread64': 'reads', 'readv': 'reads', 'preadv': 'reads', 'preadv2': 'reads',
}
STAGES = re.compile(r'stages:(.*)$')
STAGE = re.compile(r'(\w+) (\d+) ms')
BYTES = re.compile(r'bytes read: (\d+)')


STRACE_LINE = re.compile(r'^(\d+)\s+([\d.]+)\s+(\w+)\(')


def strace_runner(scratch):
    """Runs a Linux program under strace: its calls as (seconds, thread,
    kind), its main thread, and its stderr."""
    def run(cmd):
        with tempfile.TemporaryDirectory(dir=scratch) as run_dir:
            trace = os.path.join(run_dir, 'strace')
            done = subprocess.run(['strace', '-f', '-ttt', '-o', trace, '-e',
                                   'trace=' + ','.join(LINUX_KINDS)] + cmd, cwd=run_dir,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, text=True, errors='replace')
            calls, main = [], None
            with open(trace, encoding='utf-8', errors='replace') as f:
                for line in f:
                    m = STRACE_LINE.match(line)
                    if m and m.group(3) in LINUX_KINDS:
                        main = main or m.group(1)
                        calls.append((float(m.group(2)), m.group(1), LINUX_KINDS[m.group(3)]))
            return calls, main, done.stderr
    return run


def wine_runner(wine, dll_dirs, scratch):
    """Runs a Windows program under wine's relay trace: its calls as
    (seconds, thread, kind), its main thread, and its stderr (which holds
    the trace)."""
    env = wine.env(dll_dirs, debug='+relay,+pid,+timestamp')

    def run(cmd):
        with tempfile.TemporaryDirectory(dir=scratch) as run_dir:
            trace = os.path.join(run_dir, 'trace')
            with open(trace, 'w') as err:
                subprocess.run(['wine'] + cmd, cwd=run_dir, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=err, start_new_session=True)
            calls, main = peerwine.trace_calls(trace)
            with open(trace, encoding='utf-8', errors='replace') as f:
                summary = ''.join(l for l in f if 'files collected:' in l or 'dupscan:' in l)
            return calls, main, summary
    return run


def tally(calls):
    counts = {k: 0 for k in KINDS}
    for _, _, kind in calls:
        counts[kind] += 1
    return counts


def dupscan_stages(run, cmd):
    """[(stage, calls by kind)] of one search, the whole search's calls and
    the bytes its summary says it read."""
    calls, main, summary = run(cmd)
    found = STAGES.search(summary)
    stages = [(name, int(ms)) for name, ms in STAGE.findall(found.group(1))] if found else []
    bytes_read = BYTES.search(summary)
    search = [c for c in calls if c[1] != main]
    names = [name for name, _ in stages] + ['after the stages']
    parts = [[] for _ in names]
    if search:
        border, borders = min(c[0] for c in search), []
        for _, ms in stages:
            # The summary gives whole milliseconds, cut short.
            border += (ms + 0.5) / 1000
            borders.append(border)
        # A call later than the stages' times add up to lies outside them:
        # work between stages that no stage times shifts the borders.
        for call in search:
            at = next((i for i, b in enumerate(borders) if call[0] < b), len(borders))
            parts[at].append(call)
    rows = [(name, tally(part)) for name, part in zip(names, parts) if part or name != names[-1]]
    return rows, tally(search), int(bytes_read.group(1)) if bytes_read else None


def whole_calls(run, cmd, folder, empty):
    start = tally(run(cmd + [empty])[0])
    whole = tally(run(cmd + [folder])[0])
    return {k: whole[k] - start[k] for k in KINDS}


def print_calls(rows, files, log):
    """rows: (tool, stage, calls, bytes or None); printed per file."""
    table = [['tool', 'stage'] + [KIND_TITLES[k] + ' / file' for k in KINDS] + ['bytes read / file']]
    for tool, stage, calls, bytes_read in rows:
        table.append([tool, stage] + ['%.2f' % (calls.get(k, 0) / files) for k in KINDS]
                     + ['-' if bytes_read is None else '%.0f' % (bytes_read / files)])
    widths = [max(len(str(r[i])) for r in table) for i in range(len(table[0]))]
    for n, row in enumerate(table):
        log('| ' + ' | '.join(str(c).ljust(w) for c, w in zip(row, widths)) + ' |')
        if n == 0:
            log('|' + '|'.join('-' * (w + 2) for w in widths) + '|')
