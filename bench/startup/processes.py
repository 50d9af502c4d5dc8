"""The processes a start left under the benchmark: who they are and how much memory they hold."""

import ctypes
import os
import signal
import time

PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    """Processes that leave their parent (Chromium's crash handlers do) come to this one, so
    that they are counted and stopped with the start that made them."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def parents():
    """Every process's parent, by process id."""
    found = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        found[int(name)] = int(fields[1])
    return found


def children(pid):
    return [child for child, parent in parents().items() if parent == pid]


def descendants(pid):
    """The processes below pid, parents before their children."""
    by_parent = {}
    for child, parent in parents().items():
        by_parent.setdefault(parent, []).append(child)
    found = []
    pending = list(by_parent.get(pid, []))
    while pending:
        child = pending.pop(0)
        found.append(child)
        pending.extend(by_parent.get(child, []))
    return found


def command_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return ""


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            return cmdline.read().split(b"\0")
    except OSError:
        return []


def memory(pid):
    """Rss and Pss of one process, in KiB."""
    figures = {"Rss": 0, "Pss": 0}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                key, _, rest = line.partition(":")
                if key in figures:
                    figures[key] = int(rest.split()[0])
    except OSError:
        pass
    return figures


WINDOW_PROCESSES = {"quendrix", "startup_floor", "surf"}
WEB_PROCESSES = {"WebKitWebProces", "WebKitNetworkPr"}
ROLES = ["window", "web", "helpers", "engine"]
ROLE_LABELS = {
    "window": "window process (shell, browser, floor)",
    "web": "web content, network, GPU",
    "helpers": "sandbox and other helpers",
    "engine": "engine (node)",
}


def role(pid):
    name = command_name(pid)
    if name == "node":
        return "engine"
    if name in WINDOW_PROCESSES:
        return "window"
    if name in WEB_PROCESSES:
        return "web"
    if name == "chromium":
        # Chromium's children are the same program with a --type= of their own.
        # Their command lines are rewritten into one string, so look inside it.
        typed = any(b"--type=" in argument for argument in command_line(pid))
        return "web" if typed else "window"
    return "helpers"  # bwrap, xdg-dbus-proxy, crash handlers


def tree_memory(excluded):
    """RSS and PSS in MiB of every process below this one but the excluded ones, in total and
    by role."""
    sums = {}
    for pid in descendants(os.getpid()):
        if pid in excluded or command_name(pid) == "xdotool":
            continue
        part = role(pid)
        figures = memory(pid)
        for key in ("Rss", "Pss"):
            for group in (part, "total"):
                sums[f"{key} {group}"] = sums.get(f"{key} {group}", 0) + figures[key] / 1024
    return sums


def stop_leftovers(grace=3.0):
    """Ends whatever is still below this process: SIGTERM, then SIGKILL after the grace time,
    and reaps the ones that came here as orphans."""
    leftovers = descendants(os.getpid())
    for number in (signal.SIGTERM, signal.SIGKILL):
        for pid in leftovers:
            if alive(pid):
                try:
                    os.kill(pid, number)
                except ProcessLookupError:
                    pass
        deadline = time.time() + grace
        while time.time() < deadline and any(alive(pid) for pid in leftovers):
            reap(leftovers)
            time.sleep(0.02)


def alive(pid):
    """Running, or a zombie of some other parent."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except OSError:
        return False
    return not (fields[0] == "Z" and int(fields[1]) == os.getpid())


def reap(pids):
    for pid in pids:
        try:
            os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            pass
