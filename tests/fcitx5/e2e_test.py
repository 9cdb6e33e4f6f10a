#!/usr/bin/env python3
"""End-to-end tests of the fcitx5 module: a user types through XTest into real GTK3, Qt6 and xterm
clients whose keys go through fcitx5 with the module loaded from the build tree.

Usage: e2e_test.py BUILD_DIR SUITE [--keep] [--screenshots FOLDER]
SUITE: gtk3, qt6 or xterm (the scenarios below at 25 keys/s and in 1 ms bursts), or chewing.
"""

import argparse
import os
import shutil
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import DesktopSession, Failure, read_text, wait_for  # noqa: E402

SPEEDS = {"25 keys/s": 40, "1 ms bursts": 1}
NO_SWITCH = {"tolva.switchToChineseIME": False}


class Field:
    """A text field of a client, with what the test reads back from it."""

    def __init__(self, session, kind, name, password=False):
        self.session = session
        self.kind = kind
        self.output = os.path.join(session.root, name + ".out")
        clients = os.path.join(session.build_dir, "tests", "fcitx5")
        if kind == "gtk3":
            argv, self.program = [os.path.join(clients, "gtk_text"), self.output], "gtk_text"
        elif kind == "qt6":
            argv, self.program = [os.path.join(clients, "qt_text"), self.output], "qt_text"
        else:
            argv = ["xterm", "-fa", "Noto Sans Mono CJK TC", "-fs", "12", "-e", "sh", "-c",
                    'stty iutf8; exec cat > "$0"', self.output]
            self.program = "xterm"
        if password:
            argv.append("--password")
        self.process = session.start_client(name, argv)
        self.window = session.window_of(self.process)

    def focus(self):
        self.session.focus(self.window, self.program)

    def text(self):
        return read_text(self.output) or ""

    def activations(self):
        return read_text(self.output + ".activated") or ""

    def clear(self):
        """Empties a GTK/Qt field (select all, delete); an xterm line is ended by the scenario."""
        if self.kind == "xterm":
            return
        self.session.key("ctrl+a", "BackSpace")
        wait_for("the field to empty", lambda: self.text() == "", timeout=10)

    def expect(self, expected, what):
        """Waits until the field (GTK/Qt) or the terminal's last complete line (xterm) reads expected."""
        def matches():
            return self.current() == expected
        try:
            wait_for(what, matches, timeout=15)
        except Failure:
            raise Failure("%s: expected %r, the field holds %r" % (what, expected, self.current()))

    def current(self):
        text = self.text()
        if self.kind == "xterm":
            lines = text.split("\n")
            return lines[-2] if len(lines) >= 2 else None
        return text


def scenarios(session, field, delay, label):
    """The scenarios of one client at one typing speed. Each ends with the field emptied or the
    terminal's line ended, so that they do not depend on each other."""
    xterm = field.kind == "xterm"
    end_line = (lambda: session.key("Return")) if xterm else (lambda: None)

    # Double space: the run and the first space become the Chinese, the second space is kept.
    session.type("su3cl3  ", delay)
    end_line()
    field.expect("你好", label + ": double space")
    field.clear()

    # Return: converts, and the Return reaches the client after the Chinese.
    session.type("su3cl3", delay)
    session.key("Return")
    field.expect("你好", label + ": Return")
    if not xterm:
        wait_for(label + ": Return activates after the conversion",
                 lambda: field.activations().endswith("你好\n"), timeout=10)
    field.clear()

    # Undo right after a conversion gives the typed letters back.
    session.type("su3cl3  ", delay)
    wait_for(label + ": conversion before undo", lambda: xterm or field.text() == "你好", timeout=15)
    if xterm:  # the terminal shows its line only at Return; the event log tells the conversion
        wait_for(label + ": conversion logged", lambda: any("ok -> 你好" in l for l in session.log_lines()[-3:]))
    session.key("ctrl+alt+z")
    end_line()
    field.expect("su3cl3 ", label + ": undo")
    field.clear()

    # A boundary (the caret moved by the arrow keys) ends the run: only what follows converts. The
    # terminal receives the arrows as escape sequences in its line.
    session.type("su3", delay)
    session.key("Left", "Right")
    session.type("su3cl3  ", delay)
    end_line()
    field.expect("su3\x1b[D\x1b[C你好" if xterm else "su3你好", label + ": boundary")
    field.clear()

    # English is left alone.
    session.type("hello  ", delay)
    end_line()
    field.expect("hello  ", label + ": English")
    field.clear()


def run_client_suite(build_dir, kind, screenshots):
    session = DesktopSession(build_dir, settings=NO_SWITCH).start()
    ok = False
    try:
        field = Field(session, kind, kind)
        field.focus()
        for label, delay in SPEEDS.items():
            scenarios(session, field, delay, "%s at %s" % (kind, label))
            print("ok: %s at %s" % (kind, label), flush=True)
        if kind != "xterm":
            # A password field is never watched: nothing converts and nothing is logged.
            password = Field(session, kind, kind + "-password", password=True)
            password.focus()
            logged = len(session.log_lines())
            for label, delay in SPEEDS.items():
                session.type("su3cl3  ", delay)
                session.key("Return")
                password.expect("su3cl3  ", "%s password field at %s: nothing converted" % (kind, label))
                password.clear()
            if len(session.log_lines()) != logged:
                raise Failure("typing in a password field was logged: %r" % session.log_lines()[logged:])
            print("ok: %s password field" % kind, flush=True)
        ok = True
    finally:
        finish(session, ok, screenshots, kind)


def run_chewing_suite(build_dir, screenshots):
    """Switch to chewing after a conversion, stand aside while it is active, switch back."""
    session = DesktopSession(build_dir, settings={"tolva.switchToChineseIME": True}).start()
    ok = False
    try:
        field = Field(session, "gtk3", "chewing")
        field.focus()
        session.type("su3cl3  ", 40)
        field.expect("你好", "conversion before the switch")
        wait_for("the switch to chewing", lambda: session.current_input_method() == "chewing", timeout=10)

        # chewing composes; the module stands aside: chewing commits 你好 itself on Return and the
        # module converts nothing.
        session.type("su3cl3", 40)
        session.key("Return")
        field.expect("你好你好", "chewing's own text")
        wait_for("the blocked Return logged", lambda: any(
            "return" in line and "skip=ime-block" in line for line in session.log_lines()), timeout=10)

        # Back to the English keyboard (fcitx5's own toggle, Control+Space): conversion works again.
        session.key("ctrl+space")
        wait_for("the switch back", lambda: session.current_input_method() == "keyboard-us", timeout=10)
        session.type("su3cl3  ", 40)
        field.expect("你好你好你好", "conversion after switching back")
        print("ok: chewing", flush=True)
        ok = True
    finally:
        finish(session, ok, screenshots, "chewing")


def finish(session, ok, screenshots, name):
    if screenshots or not ok:
        folder = screenshots or session.root
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "fcitx5-%s.png" % name)
        session.screenshot(path)
        print("screenshot: " + path, flush=True)
    if not ok:
        print("session folder kept: " + session.root, flush=True)
        print("event log:\n" + "\n".join(session.log_lines()[-20:]), flush=True)
    session.cleanup(keep=not ok)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("suite", choices=["gtk3", "qt6", "xterm", "chewing"])
    parser.add_argument("--screenshots")
    args = parser.parse_args()
    needed = ["Xvfb", "openbox", "fcitx5", "xdotool", "dbus-daemon", "dbus-send"]
    if args.suite == "xterm":
        needed.append("xterm")
    missing = [program for program in needed if not shutil.which(program)]
    if args.suite == "chewing" and not os.path.exists("/usr/share/fcitx5/addon/chewing.conf"):
        missing.append("fcitx5-chewing")
    if missing:
        print("skipped: missing " + ", ".join(missing))
        return 77
    try:
        if args.suite == "chewing":
            run_chewing_suite(args.build_dir, args.screenshots)
        else:
            run_client_suite(args.build_dir, args.suite, args.screenshots)
    except Failure as failure:
        print("FAILED: %s" % failure, flush=True)
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
