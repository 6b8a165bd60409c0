"""Windows programs under wine for bench/peers --windows.

A wine prefix of the benchmarks' own (made fresh once, under the work
folder), one persistent wine server for a whole run, the environment a
program of the Windows build needs (the folders of its DLLs; none of the
host's QT_ variables, which wine would hand on to a Windows program), and
the count of file calls in a relay trace.
"""

import fcntl
import os
import re
import shutil
import subprocess

# The calls the relay trace records, by kind. Opens of files and folders,
# the reads of a file's status or of its volume, the reads of a folder's
# entries and the reads of content.
CALL_KINDS = {
    'NtCreateFile': 'opens', 'NtOpenFile': 'opens',
    'NtQueryAttributesFile': 'status', 'NtQueryFullAttributesFile': 'status',
    'NtQueryInformationFile': 'status', 'NtQueryVolumeInformationFile': 'status',
    'NtQueryEaFile': 'status', 'NtQueryObject': 'status', 'NtQuerySecurityObject': 'status',
    'NtQueryInformationByName': 'status',
    'NtQueryDirectoryFile': 'listings', 'NtQueryDirectoryFileEx': 'listings',
    'NtReadFile': 'reads', 'NtReadFileScatter': 'reads',
}
CALL_LINE = re.compile(r'^([\d.]+):([0-9a-f]+):([0-9a-f]+):Call ntdll\.(\w+)\(')


def windows_path(path, separator='/'):
    """A Linux path as wine's Z: drive shows it."""
    return 'Z:' + os.path.abspath(path).replace('/', separator)


def mingw_runtime_dir():
    """The folder of the cross compiler's C++ runtime DLLs, or None."""
    try:
        out = subprocess.run(['x86_64-w64-mingw32-g++-posix', '-print-file-name=libstdc++-6.dll'],
                             capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return None
    return os.path.dirname(os.path.realpath(out)) if os.path.isabs(out) else None


def qt_bin_dir(exe):
    """The bin folder of the Qt a program of a CMake build was built with:
    from the CMakeCache.txt of the build folder that holds it."""
    folder = os.path.dirname(os.path.abspath(exe))
    while folder != os.path.dirname(folder):
        cache = os.path.join(folder, 'CMakeCache.txt')
        if os.path.exists(cache):
            with open(cache, encoding='utf-8', errors='replace') as f:
                for line in f:
                    if line.startswith('Qt6_DIR:'):
                        qt_cmake = line.split('=', 1)[1].strip()
                        return os.path.normpath(os.path.join(qt_cmake, '..', '..', '..', 'bin'))
            return None
        folder = os.path.dirname(folder)
    return None


class Wine:
    """One wine prefix and its server, for the programs of one run."""

    def __init__(self, work):
        self.prefix = os.path.join(work, 'windows', 'wineprefix')

    def env(self, dll_dirs=(), debug='-all'):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(('QT_', 'WINEQT_', 'WINEPATH', 'WINEDEBUG'))}
        env.update(WINEPREFIX=self.prefix, WINEDEBUG=debug,
                   # No offer to install wine's Mono or Gecko.
                   WINEDLLOVERRIDES='mscoree,mshtml=')
        if dll_dirs:
            env['WINEPATH'] = ';'.join('Z:' + d for d in dll_dirs if d)
        return env

    def ensure_prefix(self):
        """Makes the prefix once; a half-made one is made again. The relay
        trace is told which calls to record."""
        ready = self.prefix + '.ready'
        os.makedirs(os.path.dirname(self.prefix), exist_ok=True)
        with open(self.prefix + '.lock', 'w') as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if os.path.exists(ready):
                return
            shutil.rmtree(self.prefix, ignore_errors=True)
            # Without a WINEPATH: one set while the prefix is made leaves it
            # without kernel32.
            env = self.env()
            subprocess.run(['wineboot', '-i'], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
            relay = ';'.join('ntdll.' + name for name in CALL_KINDS)
            subprocess.run(['wine', 'reg', 'add', r'HKCU\Software\Wine\Debug', '/v', 'RelayInclude',
                            '/t', 'REG_SZ', '/d', relay, '/f'], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            subprocess.run(['wineserver', '-w'], env=env, check=True)
            open(ready, 'w').close()

    def start(self):
        """A persistent server, and wine's own services started untraced, so
        that no run pays for them and a trace holds the program alone."""
        env = self.env()
        subprocess.run(['wineserver', '-p'], env=env, check=True)
        subprocess.run(['wine', 'cmd', '/c', 'exit'], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)

    def stop(self):
        subprocess.run(['wineserver', '-k'], env=self.env(), stderr=subprocess.DEVNULL, check=False)


def trace_calls(path):
    """The file calls of the busiest process in a relay trace (the program;
    wine's services write to the same stream when they start), as (seconds,
    thread, kind), and its first thread."""
    by_pid = {}
    with open(path, encoding='utf-8', errors='replace') as f:
        for line in f:
            m = CALL_LINE.match(line)
            if m and m.group(4) in CALL_KINDS:
                by_pid.setdefault(m.group(2), []).append(
                    (float(m.group(1)), m.group(3), CALL_KINDS[m.group(4)]))
    if not by_pid:
        return [], None
    calls = max(by_pid.values(), key=len)
    return calls, calls[0][1]
