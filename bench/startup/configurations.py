"""The ways to show the demo engine that the benchmark starts side by side.

shell       the built shell (GTK 3 and WebKitGTK 4.1), which starts the engine itself
shell-gtk4  the shell's GTK 4 build (GTK 4 and WebKitGTK 6.0), started the same way
shell-*     the GTK 3 shell with one of its start-up levers turned off by the benchmark's
            switch, to measure that lever's share (LEVERS)
chromium    the engine, then Chromium's app mode on the address it printed
surf        the engine, then surf (a minimal WebKitGTK browser) on the address
floor       startup_floor: the engine first, a sandboxed web view at once, the address loaded
            when it appears; the least a window around the engine has to do

The first process of each goes through the same wrapper, which mounts the run's fresh home
over the user's, HOME naming it, so that every peer starts in the same fresh home.
"""

import os
import re
import select
import shutil
import signal
import subprocess
import threading
import time

import processes

NAMES = ["shell", "shell-gtk4", "chromium", "surf", "floor", "shell-font", "shell-gl"]
PEERS = ["shell", "shell-gtk4", "chromium", "surf", "floor"]
LABELS = {
    "shell": "shell (GTK 3)",
    "shell-gtk4": "shell (GTK 4)",
    "shell-font": "shell, font alias off",
    "shell-gl": "shell, GL set up",
    "chromium": "engine + Chromium --app",
    "surf": "engine + surf",
    "floor": "floor (C, same engine)",
}

# The shell's benchmark switch and the lever each configuration turns off with it. It is for
# measuring only: the product documents no such variable.
LEVERS_OFF = "QUENDRIX_BENCHMARK_LEVERS_OFF"
LEVERS = {"shell-font": "interface-font", "shell-gl": "gl"}

# The build each configuration of the shell comes from: the GTK 3 one, but for the GTK 4 row.
# Each build lies in a prefix of its own in the lay-out (bin/quendrix beside share/quendrix).
BUILDS = {"shell": "gtk3", "shell-gtk4": "gtk4", "shell-font": "gtk3", "shell-gl": "gtk3"}
PREFIXES = {"gtk3": "", "gtk4": "gtk4"}

# What the shell gives the engine in app mode, besides HOME.
ENGINE_SEARCH_PATH = "/usr/bin:/bin:/usr/sbin:/sbin"
ADDRESS = re.compile(rb"http://127\.0\.0\.1:[0-9]+/#[0-9a-f]+")


class Layout:
    """The built programs beside share/quendrix with the system's node and the demo engine:
    in the folder itself the GTK 3 shell and the floor, under gtk4 the GTK 4 shell beside a
    link to the same share/quendrix."""

    def __init__(self, folder):
        self.folder = folder
        self.shells = {build: self.executable(build, "quendrix") for build in PREFIXES}
        self.floor = self.executable("gtk3", "startup_floor")
        self.resources = os.path.join(folder, "share", "quendrix")
        self.node = os.path.join(self.resources, "node", "bin", "node")
        self.script = os.path.join(self.resources, "engine", "bin", "quendrix.js")

    def executable(self, build, name):
        return os.path.join(self.folder, PREFIXES[build], "bin", name)

    def shell(self, name):
        """The shell that configuration starts."""
        return self.shells[BUILDS[name]]


def peer_programs(names):
    """The peers' executables on PATH; exits with a hint when one is missing."""
    found = {}
    for name, package in (("chromium", "chromium"), ("surf", "surf")):
        if name in names:
            found[name] = shutil.which(name)
            if not found[name]:
                raise SystemExit(f"measure: {name} is missing (Debian package {package}; "
                                 "tools/install-deps bench installs it)")
    return found


class Start:
    """One start of one configuration, with the folders it was given and what it started."""

    def __init__(self, name, layout, programs, user_home, folder, cache):
        self.name = name
        self.layout = layout
        self.programs = programs
        self.user_home = user_home
        self.home = os.path.join(folder, "home")
        os.makedirs(self.home)
        self.environment = dict(os.environ)
        self.environment["HOME"] = self.home
        for kind in ("CONFIG", "DATA", "STATE"):
            path = os.path.join(folder, kind.lower())
            os.makedirs(path)
            self.environment[f"XDG_{kind}_HOME"] = path
        os.makedirs(cache, exist_ok=True)
        self.environment["XDG_CACHE_HOME"] = cache
        self.folder = folder
        self.journal = os.path.join(self.home, ".local", "state", "quendrix-demo",
                                    "activity.jsonl")
        self.errors = open(os.path.join(folder, "errors.txt"), "w+b")
        self.processes = []  # every Popen, first started first
        self.wrappers = set()  # the wrappers' ids, which are not counted
        self.started = None

    def wrapped(self, command, **options):
        """Starts command with the run's home mounted over the user's."""
        process = subprocess.Popen(
            ["bwrap", "--dev-bind", "/", "/", "--bind", self.home, self.user_home,
             "--die-with-parent"] + command, stderr=self.errors, **options)
        self.processes.append(process)
        self.wrappers.add(process.pid)
        return process

    def direct(self, command):
        process = subprocess.Popen(command, env=self.environment, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=self.errors)
        self.processes.append(process)
        return process

    def begin(self, deadline):
        """Starts the configuration; time zero is just before its first process starts."""
        self.started = time.time()
        if self.name in BUILDS:
            self.wrapped([self.layout.shell(self.name)], env=self.shell_environment(),
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        elif self.name == "floor":
            self.wrapped([self.layout.floor, self.layout.resources],
                         env=self.shell_environment(), stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL)
        else:
            address = self.start_engine(deadline)
            if self.name == "chromium":
                self.direct(self.chromium_command(address))
            else:
                self.direct([self.programs["surf"], address])

    def shell_environment(self):
        environment = dict(self.environment)
        environment["HOME"] = self.user_home  # inside the wrapper, the run's home is there
        environment.pop(LEVERS_OFF, None)
        if self.name in LEVERS:
            environment[LEVERS_OFF] = LEVERS[self.name]
        return environment

    def start_engine(self, deadline):
        """The engine as the shell starts it in app mode; returns the address it printed."""
        environment = {"HOME": self.user_home, "PATH": ENGINE_SEARCH_PATH,
                       "QUENDRIX_KEYCHAIN": "app"}
        # Standard input stays open, as the shell's keychain channel does.
        engine = self.wrapped([self.layout.node, self.layout.script, "app", "--no-open"],
                              env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        output = b""
        while True:
            match = ADDRESS.search(output)
            # The token is complete once something follows it.
            if match and match.end() < len(output):
                break
            left = deadline - time.time()
            if left <= 0 or engine.poll() is not None:
                raise RuntimeError("the engine printed no address: " + self.error_text())
            ready, _, _ = select.select([engine.stdout], [], [], left)
            if ready:
                chunk = os.read(engine.stdout.fileno(), 4096)
                if not chunk:
                    raise RuntimeError("the engine closed its output: " + self.error_text())
                output += chunk
        threading.Thread(target=drain, args=(engine.stdout,), daemon=True).start()
        return match.group(0).decode()

    def chromium_command(self, address):
        command = [self.programs["chromium"], "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync",
                   f"--user-data-dir={os.path.join(self.folder, 'chromium')}",
                   # The viewport of the shell's window.
                   "--window-size=1100,720"]
        if os.geteuid() == 0:
            command.append("--no-sandbox")  # Chromium's own sandbox refuses to run as root
        return command + [f"--app={address}"]

    def running(self):
        return all(process.poll() is None for process in self.processes)

    def excluded(self):
        return self.wrappers

    def stop(self):
        """Asks every program to end, the way a window manager's close or a logout would, then
        ends what is left."""
        for process in self.processes:
            target = process.pid
            if process.pid in self.wrappers:
                inner = processes.children(process.pid)
                if not inner:
                    continue
                target = inner[0]
            try:
                os.kill(target, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for process in self.processes:
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            if process.stdin:
                process.stdin.close()
        self.errors.close()

    def error_text(self):
        self.errors.flush()
        self.errors.seek(0)
        return self.errors.read().decode(errors="replace")[-2000:]


def drain(stream):
    try:
        while stream.read(4096):
            pass
    except (OSError, ValueError):
        pass
