"""A private desktop for the end-to-end tests of the fcitx5 module.

Starts, each as a child process stopped by its own id: Xvfb (-noreset, a free display), a session
bus of its own (no service directories, so nothing is activated behind our back), openbox, and
fcitx5 headless with the module loaded from the build tree. HOME, the XDG folders and the runtime
folder are private temporary folders. Every wait polls with a time-out.
"""

import json
import os
import shutil
import signal
import subprocess
import tempfile
import time

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

# One input-method group: the English keyboard first, chewing second.
PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=keyboard-us

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=chewing
Layout=

[GroupOrder]
0=Default
"""

# fcitx5 add-ons that a headless test does not need (user interface, extra front ends).
DISABLED_ADDONS = ("classicui,kimpanel,notificationitem,notifications,clipboard,emoji,quickphrase,"
                   "spell,unicode,imselector,fcitx4frontend,ibusfrontend,wayland,waylandim")

FCITX5_SYSTEM_ADDONS = "/usr/lib/x86_64-linux-gnu/fcitx5"


class Failure(Exception):
    pass


def wait_for(what, predicate, timeout=15.0, interval=0.02):
    """Polls predicate until it returns something true; raises Failure after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return None


class DesktopSession:
    def __init__(self, build_dir, settings=None):
        self.build_dir = build_dir
        self.root = tempfile.mkdtemp(prefix="tolva-fcitx5-e2e-")
        self.processes = []  # (name, Popen), stopped in reverse order
        self.bus_pid = None
        self.home = os.path.join(self.root, "home")
        self.runtime = os.path.join(self.root, "runtime")
        self.tmp = os.path.join(self.root, "tmp")
        for folder in (self.home, self.runtime, self.tmp):
            os.makedirs(folder, mode=0o700)
        os.makedirs(os.path.join(self.home, ".config", "fcitx5"))
        with open(os.path.join(self.home, ".config", "fcitx5", "profile"), "w") as f:
            f.write(PROFILE)
        self.write_settings(settings or {})
        self.env = None

    # --- Settings and the files the module writes

    def write_settings(self, settings):
        folder = os.path.join(self.home, ".config", "tolva")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "settings.json"), "w") as f:
            json.dump(settings, f)

    @property
    def field_file(self):
        return os.path.join(self.runtime, "tolva-fcitx5-field")

    def handled_field(self):
        """The module's published focus: a dict of its lines, or None."""
        text = read_text(self.field_file)
        if text is None:
            return None
        return dict(line.split("=", 1) for line in text.splitlines() if "=" in line)

    @property
    def events_log(self):
        return os.path.join(self.tmp, "tolva-events.log")

    def log_lines(self):
        return (read_text(self.events_log) or "").splitlines()

    # --- Start and stop

    def start(self):
        try:
            self._start_x()
            self._start_bus()
            self._start("openbox", ["openbox", "--sm-disable"])
            self._start_fcitx5()
        except BaseException:
            self.stop()
            raise
        return self

    def _start(self, name, argv, **kwargs):
        log = open(os.path.join(self.root, name + ".log"), "ab")
        process = subprocess.Popen(argv, env=self.env, stdout=log, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, **kwargs)
        log.close()
        self.processes.append((name, process))
        return process

    def _start_x(self):
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.root, "xvfb.log"), "ab")
        process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-noreset",
             "-nolisten", "tcp"], stdout=log, stderr=subprocess.STDOUT, pass_fds=(write_end,))
        log.close()
        os.close(write_end)
        self.processes.append(("xvfb", process))
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or process.poll() is not None:
                raise Failure("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise Failure("Xvfb did not report its display")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": self.display,
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_DIRS": "/etc/xdg",
            "XDG_DATA_DIRS": os.path.join(self.build_dir, "fcitx5", "share") + ":/usr/share",
            "FCITX_ADDON_DIRS": os.path.join(self.build_dir, "fcitx5", "lib") + ":" + FCITX5_SYSTEM_ADDONS,
            "TMPDIR": self.tmp,
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "GTK_IM_MODULE": "fcitx",
            "QT_IM_MODULE": "fcitx",
            "XMODIFIERS": "@im=fcitx",
            "NO_AT_BRIDGE": "1",
        }
        # A sanitized module inside fcitx5 needs the sanitizer runtime loaded first.
        for name in ("LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]

    def _start_bus(self):
        config = os.path.join(self.root, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG.format(folder=self.runtime))
        out = subprocess.run(["dbus-daemon", "--config-file=" + config, "--fork", "--print-address=1",
                              "--print-pid=1"], env=self.env, capture_output=True, text=True,
                             timeout=30, check=True).stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = out[0]
        self.bus_pid = int(out[1])

    def _start_fcitx5(self):
        self.fcitx5 = self._start("fcitx5", ["fcitx5", "--disable=" + DISABLED_ADDONS,
                                             "--verbose=tolva=5"])
        fcitx5_log = os.path.join(self.root, "fcitx5.log")

        def ready():
            if self.fcitx5.poll() is not None:
                raise Failure("fcitx5 exited: " + (read_text(fcitx5_log) or "")[-2000:])
            text = read_text(fcitx5_log) or ""
            return "Loaded addon tolva" in text and "Loaded addon xim" in text and self.fcitx5_answers()
        wait_for("fcitx5 with the module", ready, timeout=60, interval=0.1)

    def fcitx5_answers(self):
        return self.fcitx5_call("CurrentInputMethod") is not None

    def fcitx5_call(self, method, *args):
        """Calls org.fcitx.Fcitx.Controller1.METHOD; the reply's text, or None on failure."""
        result = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.fcitx.Fcitx5", "/controller",
             "org.fcitx.Fcitx.Controller1." + method, *args],
            env=self.env, capture_output=True, text=True, timeout=10)
        return result.stdout if result.returncode == 0 else None

    def current_input_method(self):
        reply = self.fcitx5_call("CurrentInputMethod") or ""
        for line in reply.splitlines():
            line = line.strip()
            if line.startswith("string "):
                return line[len("string "):].strip('"')
        return None

    def stop(self):
        for name, process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes = []
        if self.bus_pid:
            try:
                os.kill(self.bus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            self.bus_pid = None

    def cleanup(self, keep=False):
        self.stop()
        if not keep:
            shutil.rmtree(self.root, ignore_errors=True)

    # --- Clients and typing

    def start_client(self, name, argv):
        return self._start(name, argv)

    def window_of(self, process):
        def find():
            result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)],
                                    env=self.env, capture_output=True, text=True, timeout=10)
            ids = result.stdout.split()
            return ids[-1] if ids else None
        return wait_for("a window of pid %d" % process.pid, find, timeout=30, interval=0.1)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=120)

    def focus(self, window, program):
        """Activates the window and waits until the module reports the client's field focused."""
        attempts = [0]

        def focused():
            field = self.handled_field()
            if field and field.get("focused") == "true" and field.get("program") == program:
                return True
            # A client that connected to fcitx5 after its window got the focus reports the focus
            # only at the next focus change: minimize and activate it again now and then.
            attempts[0] += 1
            if attempts[0] % 10 == 0:
                self.xdotool("windowminimize", "--sync", window)
            self.xdotool("windowactivate", "--sync", window)
            return False
        wait_for("the module to watch %s" % program, focused, timeout=60, interval=0.2)

    def type(self, text, delay_ms):
        self.xdotool("type", "--delay", str(delay_ms), text)

    def key(self, *keys, delay_ms=40):
        self.xdotool("key", "--delay", str(delay_ms), *keys)

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, timeout=30)
