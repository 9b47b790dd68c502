#!/usr/bin/env python3
"""Runs one end-to-end scenario: a table of steps played on the real program.

The program runs on a fresh library in a database of its own on the server
that scripts/with-postgres.sh started (PGHOST etc.), on an X display of its
own (Xvfb, or the display given by --display to watch it). It is driven only
by X input events (xdotool); the observer preloaded into it (the probe) only
tells where things are and what they show. See e2e/README.md for the steps.
"""
import argparse
import ctypes
import datetime
import glob
import inspect
import json
import os
import re
import shlex
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time

ADMIN_PASSWORD = "e2e-Admin-1"
TESTDATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testdata")
WAIT = 15.0  # seconds a step waits for what it expects


class StepFailed(Exception):
    pass


def plain(text):
    return " ".join(str(text).split())


class Probe:
    """The line-based JSON channel to the observer inside the program."""

    def __init__(self, path):
        self.path = path
        self.sock = None
        self.buffer = b""

    def connect(self, deadline, alive):
        while time.monotonic() < deadline:
            if not alive():
                raise StepFailed("the program ended before its window appeared")
            try:
                s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                s.connect(self.path)
                self.sock = s
                return
            except OSError:
                time.sleep(0.2)
        raise StepFailed("the program's probe did not answer")

    def ask(self, **request):
        if self.sock is None:
            raise StepFailed("the program is not running")
        # The program answers between events: while it makes its window behind
        # the splash it may not, for long on a loaded machine; a user waits too.
        self.sock.settimeout(60)
        try:
            self.sock.sendall(json.dumps(request).encode() + b"\n")
            while b"\n" not in self.buffer:
                chunk = self.sock.recv(65536)
                if not chunk:
                    raise StepFailed("the program ended (probe closed)")
                self.buffer += chunk
        except (OSError, socket.timeout) as e:
            raise StepFailed(f"the program did not answer ({e})")
        line, self.buffer = self.buffer.split(b"\n", 1)
        return json.loads(line)

    def close(self):
        if self.sock:
            self.sock.close()
        self.sock = None
        self.buffer = b""


SELECTOR = re.compile(
    r'^(?:@(?P<window>[^/]+)/)?\s*(?:\{(?P<inside>[^}]+)\})?\s*(?P<cls>[A-Za-z_][A-Za-z0-9_:]*)?\s*(?:#(?P<name>[^\s\["]+))?'
    r'\s*(?:"(?P<text>[^"]*)")?\s*(?:\[(?P<index>\d+)\])?$')


def parse_selector(text):
    """'@Window title/{Ancestor name} Class#name "text"[n]', every part optional."""
    m = SELECTOR.match(text.strip())
    if not m:
        raise StepFailed(f"bad selector {text!r}")
    sel = {}
    if m["cls"]:
        sel["class"] = m["cls"]
    if m["name"]:
        sel["name"] = m["name"]
    if m["text"] is not None:
        sel["text"] = m["text"]
    if m["inside"]:
        sel["inside"] = m["inside"]
    return m["window"] or "", sel, int(m["index"] or 0)


class KeyboardMap:
    """Binds the characters a scenario types that the display's keyboard lacks to spare keys,
    for the rest of the run. xdotool would bind each such character to a spare key for one
    press and unbind it at once: a busy program reads the keyboard map only after that and
    gets a key press without its character."""

    def __init__(self, display):
        self.display = display
        x11 = self.x11 = ctypes.CDLL("libX11.so.6")
        pointer, integer = ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)
        x11.XOpenDisplay.restype = pointer
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDisplayKeycodes.argtypes = [pointer, integer, integer]
        x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        x11.XGetKeyboardMapping.argtypes = [pointer, ctypes.c_ubyte, ctypes.c_int, integer]
        x11.XChangeKeyboardMapping.argtypes = [pointer, ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_ulong),
                                               ctypes.c_int]
        x11.XSync.argtypes = [pointer, ctypes.c_int]
        x11.XFree.argtypes = [pointer]
        x11.XCloseDisplay.argtypes = [pointer]

    @staticmethod
    def keysym(char):
        """Latin-1 characters are keysyms of their own; any other is its Unicode keysym."""
        code = ord(char)
        return code if 0x20 <= code <= 0x7E or 0xA0 <= code <= 0xFF else 0x01000000 + code

    def bind(self, text):
        x11 = self.x11
        dpy = x11.XOpenDisplay(self.display.encode())
        if not dpy:
            raise StepFailed(f"cannot open the display {self.display} to bind keys")
        try:
            low, high, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
            x11.XDisplayKeycodes(dpy, ctypes.byref(low), ctypes.byref(high))
            count = high.value - low.value + 1
            table = x11.XGetKeyboardMapping(dpy, low.value, count, ctypes.byref(per))
            keys = [[table[k * per.value + i] for i in range(per.value)] for k in range(count)]
            x11.XFree(table)
            bound = {sym for key in keys for sym in key}
            missing = sorted({self.keysym(c) for c in text if c not in "\n\t"} - bound)
            # The first spare key stays free: xdotool binds its own characters there.
            spare = [low.value + k for k, key in enumerate(keys) if not any(key)][1:]
            if len(missing) > len(spare):
                raise StepFailed(f"no spare keys left for {len(missing)} characters")
            for sym, code in zip(missing, spare):
                x11.XChangeKeyboardMapping(dpy, code, 2, (ctypes.c_ulong * 2)(sym, sym), 1)
            x11.XSync(dpy, 0)
        finally:
            x11.XCloseDisplay(dpy)


class Session:
    def __init__(self, args, scenario):
        self.args = args
        self.scenario = scenario
        self.artifacts = args.artifacts
        self.home = tempfile.mkdtemp(prefix=f"e2e-{scenario}-")
        self.database = f"e2e_{re.sub(r'[^a-z0-9_]', '_', scenario.lower())}_{os.getpid()}"
        self.display = args.display
        self.xvfb = None
        self.program = None
        self.log = None
        self.probe = None
        self.starts = 0
        self.login_file = None
        self.extra_env = {}
        self.extra_databases = []
        self.files = os.path.join(self.home, "files")
        self.remembered = {}
        os.makedirs(self.files)
        # The server the library lives on: the shared one, or one of the scenario's own.
        self.server = {"PGHOST": os.environ.get("PGHOST", ""), "PGPORT": os.environ.get("PGPORT", "5432")}
        self.own_server = None

    # ----- set-up and tear-down -----
    def psql(self, sql, database=None):
        r = subprocess.run(["psql", "-X", "-q", "-t", "-A", "-F", ", ", "-d", database or self.database, "-c", sql],
                           capture_output=True, text=True, env=dict(os.environ, **self.server))
        if r.returncode != 0:
            raise StepFailed(f"SQL failed: {sql}\n{r.stderr.strip()}")
        return r.stdout.strip()

    def make_library(self):
        """A fresh database holding a new library on the current server."""
        self.psql(f"DROP DATABASE IF EXISTS {self.database} WITH (FORCE)", "postgres")
        self.psql(f"CREATE DATABASE {self.database}", "postgres")
        self.connection = (f"host='{self.server['PGHOST']}' port='{self.server['PGPORT']}' "
                           f"dbname='{self.database}' user='{os.environ.get('PGUSER', 'postgres')}'")
        r = subprocess.run([os.path.join(self.args.bin, "kestrune-newlib"), self.connection],
                           input=ADMIN_PASSWORD + "\n", capture_output=True, text=True)
        if r.returncode != 0:
            raise StepFailed(f"kestrune-newlib failed: {r.stderr.strip()}")

    def setup(self):
        env = os.environ
        env["HOME"] = self.home
        env["XDG_CONFIG_HOME"] = os.path.join(self.home, "config")
        env["XDG_DATA_HOME"] = os.path.join(self.home, "data")
        env["XDG_RUNTIME_DIR"] = os.path.join(self.home, "run")
        for d in ("config", "data"):
            os.makedirs(os.path.join(self.home, d), exist_ok=True)
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        self.make_library()
        if not self.display:
            read, write = os.pipe()
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                pass_fds=(write,), stderr=subprocess.DEVNULL)
            os.close(write)
            with os.fdopen(read) as f:
                number = f.readline().strip()
            if not number:
                raise StepFailed("Xvfb did not start")
            self.display = ":" + number
        env["DISPLAY"] = self.display

    def teardown(self):
        self.stop_program()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
        if self.own_server:
            self.pg_ctl("stop", "-m", "immediate", check=False)
            shutil.rmtree(self.own_server["root"], ignore_errors=True)
        else:
            for database in [self.database] + self.extra_databases:
                try:
                    self.psql(f"DROP DATABASE IF EXISTS {database} WITH (FORCE)", "postgres")
                except StepFailed:
                    pass
        shutil.rmtree(self.home, ignore_errors=True)

    def pg_ctl(self, *args, check=True):
        """pg_ctl on the scenario's own server, as its owner."""
        server = self.own_server
        r = subprocess.run(server["as_owner"] + [os.path.join(server["bin"], "pg_ctl"), "-D", server["data"], "-w",
                                                 *args], capture_output=True, text=True, timeout=120)
        if check and r.returncode != 0:
            raise StepFailed(f"pg_ctl {args[0]} failed: {(r.stderr or r.stdout).strip()}")

    def program_env(self, with_probe=True):
        env = dict(os.environ)
        env["KESTRUNE_CONNECT"] = self.connection
        env.update(self.extra_env)
        env["LC_ALL"] = "C.UTF-8"  # dates and numbers shown as the steps expect them
        if self.login_file:
            env["KESTRUNE_LOGIN_FILE"] = self.login_file
        if with_probe:
            # The sanitizer runtime must come first among the loaded libraries.
            asan = subprocess.run(["sh", "-c", f"ldd {shlex.quote(os.path.join(self.args.bin, 'Kestrune'))} "
                                   "| awk '/libasan/ {print $3}'"], capture_output=True, text=True).stdout.strip()
            env["LD_PRELOAD"] = ":".join(p for p in (asan, self.args.probe) if p)
            env["KESTRUNE_E2E_PROBE"] = os.path.join(self.home, "probe.sock")
        return env

    def start_program(self, arguments):
        self.starts += 1
        self.log_path = os.path.join(self.home, f"program-{self.starts}.log")
        self.log = open(self.log_path, "w")
        self.program = subprocess.Popen([os.path.join(self.args.bin, "Kestrune")] + arguments,
                                        env=self.program_env(), stdout=self.log, stderr=subprocess.STDOUT,
                                        cwd=self.files)
        self.probe = Probe(os.path.join(self.home, "probe.sock"))
        self.probe.connect(time.monotonic() + 60, lambda: self.program.poll() is None)

    def stop_program(self):
        if self.probe:
            self.probe.close()
        if self.program and self.program.poll() is None:
            self.program.send_signal(signal.SIGTERM)
            try:
                self.program.wait(20)
            except subprocess.TimeoutExpired:
                self.program.kill()
                self.program.wait()
        if self.log:
            self.log.close()
            self.keep_log()
        self.log = None

    def keep_log(self):
        os.makedirs(self.artifacts, exist_ok=True)
        shutil.copy(self.log_path, os.path.join(self.artifacts, os.path.basename(self.log_path)))

    def keep_failure(self):
        os.makedirs(self.artifacts, exist_ok=True)
        shot = os.path.join(self.artifacts, "failure.png")
        subprocess.run(["import", "-display", self.display, "-window", "root", shot],
                       capture_output=True, timeout=30)
        if self.probe and self.probe.sock:
            try:
                with open(os.path.join(self.artifacts, "windows.json"), "w") as f:
                    json.dump(self.probe.ask(cmd="windows"), f, indent=1)
            except StepFailed:
                pass
        return shot

    # ----- looking -----
    def until(self, what, look, timeout=WAIT):
        """Calls look() until it returns (True, seen); fails naming the last seen."""
        deadline = time.monotonic() + timeout
        seen = None
        while True:
            if self.program is not None and self.program.poll() is not None:
                raise StepFailed(f"expected {what}; the program ended with {self.program.returncode}")
            ok, seen = look()
            if ok:
                return seen
            if time.monotonic() > deadline:
                raise StepFailed(f"expected {what}\n  seen: {seen}")
            time.sleep(0.15)

    def windows(self):
        return self.probe.ask(cmd="windows")["windows"]

    def find(self, selector):
        window, sel, index = parse_selector(selector)
        r = self.probe.ask(cmd="find", window=window, sel=sel)
        if "error" in r:
            return None, r["error"]
        widgets = r["widgets"]
        if index < len(widgets):
            return widgets[index], widgets[index]
        return None, f"{len(widgets)} widget(s) match {selector!r}"

    def widget(self, selector):
        """A widget to act on: a user waits until it takes input (a pane greys its fields while it loads)
        and stands still (a toolbar moves while the bottom pane slides open under it)."""
        def look():
            w, seen = self.find(selector)
            if w is None:
                return False, seen
            time.sleep(0.04)  # longer than a step of the bottom pane's slide
            again, _ = self.find(selector)
            steady = again is not None and all(again.get(k) == w.get(k) for k in ("x", "y", "w", "h"))
            return w.get("enabled", True) and steady, w
        return self.until(f"an enabled widget {selector} in one place", look)

    def part_rect(self, view, cmd, what, matches, name):
        """The rectangle of a part of a view that the probe lists under cmd (rows of an item view, links of a text view)."""
        window, sel, index = parse_selector(view)

        def look():
            r = self.probe.ask(cmd=cmd, window=window, sel=sel, index=index)
            if "error" in r:
                return False, r["error"]
            for part in r[cmd]:
                if matches(part):
                    return True, part
            return False, f"visible {cmd}: " + ", ".join(name(p) for p in r[cmd])
        return self.until(f"{what} in {view}", look)

    def item_rect(self, view, path):
        return self.part_rect(view, "items", f"a row {path!r}", lambda i: i["path"] == path, lambda i: i["path"])

    def field(self, window_label):
        """The input beside (right of, else below) a label with that text."""
        window, label = window_label.split("/", 1) if window_label.startswith("@") else ("", window_label)
        window = window.lstrip("@")

        def look():
            r = self.probe.ask(cmd="find", window=window, sel={})
            if "error" in r:
                return False, r["error"]
            widgets = r["widgets"]
            labels = [w for w in widgets if w["class"] == "QLabel" and plain(w["text"]).rstrip(":") == label.rstrip(":")]
            if not labels:
                return False, f"no label {label!r}"
            lab = labels[0]
            inputs = [w for w in widgets if w["class"] in ("QLineEdit", "QComboBox", "QSpinBox", "QPlainTextEdit",
                                                          "QTextEdit", "QDateEdit", "QDoubleSpinBox")]
            cy = lab["y"] + lab["h"] / 2
            right = [w for w in inputs if w["x"] >= lab["x"] + lab["w"] - 2 and w["y"] <= cy <= w["y"] + w["h"]]
            below = [w for w in inputs if w["y"] >= lab["y"] + lab["h"] - 2 and abs(w["x"] - lab["x"]) < 40]
            for group, key in ((right, lambda w: w["x"]), (below, lambda w: w["y"])):
                if group:
                    return True, min(group, key=key)
            return False, f"no input beside label {label!r}"
        return self.until(f"an input beside {label!r}", look)

    def link_rect(self, view, text):
        """A link of a text view (a QTextBrowser page) by its text or its href."""
        return self.part_rect(view, "links", f"a link {text!r}",
                              lambda k: plain(k["text"]) == plain(text) or k["href"] == text,
                              lambda k: f"{plain(k['text'])!r} ({k['href']})")

    def target(self, text):
        """A click target: a selector, 'field LABEL', 'row VIEW > PATH', 'link VIEW > TEXT' or 'painted SELECTOR > TEXT'."""
        if text.startswith("field "):
            return self.field(text[6:].strip())
        if text.startswith("row "):
            view, path = (p.strip() for p in text[4:].split(">", 1))
            return self.item_rect(view, path)
        if text.startswith("link "):
            view, link = (p.strip() for p in text[5:].split(">", 1))
            return self.link_rect(view, link)
        if text.startswith("painted "):
            selector, want = (p.strip() for p in text[8:].split(">", 1))
            last = [None]

            def look():
                # Where two looks in a row agree: a pane that slides in paints on the move.
                texts, err = self.painted(selector)
                run = painted_run(texts, plain(want)) if texts else None
                steady = run is not None and run == last[0]
                last[0] = run
                return steady, run or err or [t["text"] for t in texts]
            return self.until(f"{selector} painting {want!r} in one place", look)
        return self.widget(text)

    # ----- acting (X input only) -----
    def xdotool(self, *args):
        r = subprocess.run(["xdotool", *args], capture_output=True, text=True,
                           env=dict(os.environ, DISPLAY=self.display))
        if r.returncode != 0:
            raise StepFailed(f"xdotool {' '.join(args)} failed: {r.stderr.strip()}")

    @staticmethod
    def point(rect):
        """Where a target is clicked: the middle, near the top of tall ones."""
        x, y = int(rect["x"] + rect["w"] / 2), int(rect["y"] + min(rect["h"] / 2, 10))
        if rect.get("class") in ("QCheckBox", "QRadioButton"):
            x = int(rect["x"] + min(rect["w"] / 2, 8))  # on the box: its text may end before the middle
        return x, y

    def move_to(self, x, y):
        # --sync waits for the pointer to move: not when it is there already.
        where = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True, text=True,
                               env=dict(os.environ, DISPLAY=self.display)).stdout
        if f"X={x}\nY={y}\n" not in where:
            self.xdotool("mousemove", "--sync", str(x), str(y))

    def click_at(self, rect, button="1", repeat=1):
        x, y = self.point(rect)
        self.move_to(x, y)
        time.sleep(0.05)
        self.xdotool("click", "--repeat", str(repeat), "--delay", "80", button)
        time.sleep(0.1)

    def wait_focus(self, rect):
        def look():
            f = self.probe.ask(cmd="focus")
            if "error" in f:
                return False, f["error"]
            inside = rect["x"] <= f["x"] + 1 and f["x"] < rect["x"] + rect["w"] and \
                rect["y"] <= f["y"] + 1 and f["y"] < rect["y"] + rect["h"]
            return inside, f"focus on {f['class']}#{f['name']} at {f['x']},{f['y']}"
        self.until(f"the keyboard focus at {rect['x']},{rect['y']}", look, 5)

    def menu_path(self, path, from_bar):
        entries = [p.strip() for p in path.split(">")]
        escaped = 0.0
        for n, entry in enumerate(entries):
            def look(entry=entry, first=(n == 0 and from_bar)):
                nonlocal escaped
                r = self.probe.ask(cmd="menu")
                if "error" in r:
                    return False, r["error"]
                if first and r["popup"]:
                    # A menu opened by the key that showed the menu row: close it, keep the row.
                    # Again only when the menu outlives the last Escape by two seconds: a second
                    # Escape that a busy program handles after the first would leave the row.
                    if time.monotonic() - escaped > 2:
                        self.xdotool("key", "Escape")
                        escaped = time.monotonic()
                    return False, "an open menu: " + ", ".join(e["text"] for e in r["entries"])
                if first and not all(e.get("visible", True) for e in r["entries"]):
                    return False, "the menu row is hidden"
                if not first and not r["popup"]:
                    return False, "no open menu"
                for e in r["entries"]:
                    if plain(e["text"]) == entry:
                        return e["enabled"], e
                return False, "menu entries: " + ", ".join(e["text"] for e in r["entries"])
            e = self.until(f"an enabled menu entry {entry!r}", look)
            self.click_at(e)

    # ----- the steps -----
    def step(self, words):
        verb, args = words[0], [days_from_today(w.replace("$FILES", self.files).replace("$DB", self.database))
                                for w in words[1:]]
        fn = getattr(self, "do_" + verb.replace(" ", "_"), None)
        if fn is None:
            raise StepFailed(f"unknown step {verb!r}")
        try:
            inspect.signature(fn).bind(*args)
        except TypeError as e:
            raise StepFailed(f"the step {verb!r} does not take {len(args)} field(s): {e}")
        fn(*args)

    def do_start(self, *arguments):
        self.start_program(list(arguments))
        self.do_window("Kestrune")

    def do_login_file(self, name, password):
        """Starts from now on log in from a private login file, as scripts/run.sh hands one over."""
        folder = os.path.join(self.home, "config", "Kestrune")
        os.makedirs(folder, mode=0o700, exist_ok=True)
        self.login_file = os.path.join(folder, "admin-login")
        descriptor = os.open(self.login_file, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(descriptor, "w") as f:
            f.write(f"{name}\n{password}\n")

    def do_env(self, name, value):
        """Later starts of the program get this environment variable (a proxy, say)."""
        self.extra_env[name] = value

    def do_expect_quiet(self):
        """Every start so far wrote nothing on standard output or standard error."""
        for start in range(1, self.starts + 1):
            with open(os.path.join(self.home, f"program-{start}.log"), errors="replace") as f:
                said = f.read()
            if said:
                raise StepFailed(f"expected start {start} to write nothing\n  seen: {said[:2000]}")

    def do_second_start(self, *arguments):
        """Starts the program again while it runs; the second start must hand over and end."""
        r = subprocess.run([os.path.join(self.args.bin, "Kestrune"), *arguments], env=self.program_env(False),
                           capture_output=True, text=True, timeout=60, cwd=self.files)
        if r.returncode != 0:
            raise StepFailed(f"expected the second start to end with 0\n  seen: {r.returncode} {r.stderr[-2000:]}")

    def do_window(self, title):
        def look():
            ws = self.windows()
            titles = [w["text"] for w in ws]
            return any(title in t for t in titles), f"windows: {titles}"
        self.until(f"a window titled {title!r}", look, 60 if self.starts else WAIT)

    def do_no_window(self, title):
        def look():
            titles = [w["text"] for w in self.windows()]
            return not any(title in t for t in titles), f"windows: {titles}"
        self.until(f"no window titled {title!r}", look)

    def do_active_window(self, title):
        def look():
            ws = [w for w in self.windows() if not w["popup"]]
            top = ws[0]["text"] if ws else None
            return top is not None and title in top, f"topmost window: {top!r}"
        self.until(f"the topmost window titled {title!r}", look)

    def do_click(self, target):
        self.click_at(self.target(target))

    def do_double_click(self, target):
        self.click_at(self.target(target), repeat=2)

    def do_right_click(self, target):
        self.click_at(self.target(target), button="3")

    def do_menu(self, path):
        def look():
            r = self.probe.ask(cmd="menu")
            if "error" in r or r["popup"]:
                top = [w["text"] for w in self.windows()]
                return False, f"{r.get('error', 'an open menu')}; windows, topmost first: {top}"
            return True, r
        bar = self.until("the menu bar", look)
        if not any(e.get("visible", True) for e in bar["entries"]):
            # The menu bar shows while Alt is held, as on the desktop it copies.
            self.xdotool("key", "alt")
        self.menu_path(path, True)

    def look_in_menu(self, path, what, test):
        """Opens the menu bar's menu down to the last entry's menu, waits until test(entry, entries) holds, closes it."""
        *menus, entry = [p.strip() for p in path.split(">")]
        self.do_menu(" > ".join(menus))

        def look():
            r = self.probe.ask(cmd="menu")
            if "error" in r or not r["popup"]:
                return False, r.get("error", "no open menu")
            return test(entry, r["entries"])
        try:
            self.until(f"the menu entry {entry!r} {what}", look)
        finally:
            for _ in menus:
                self.xdotool("key", "Escape")

    def do_expect_menu_row(self, state):
        """The menu bar's row is 'shown' or 'hidden' (it shows from Alt and goes after a choice)."""
        def look():
            r = self.probe.ask(cmd="menu")
            if "error" in r:
                return False, r["error"]
            if r["popup"]:
                return False, "an open menu"
            shown = any(e.get("visible", True) for e in r["entries"])
            return shown == (state == "shown"), "shown" if shown else "hidden"
        self.until(f"the menu row {state}", look)

    def do_expect_menu_checked(self, path):
        def test(entry, entries):
            marked = [plain(e["text"]) for e in entries if e["checked"]]
            return entry in marked, f"marked: {marked}"
        self.look_in_menu(path, "marked", test)

    def do_expect_no_menu_entry(self, path):
        def test(entry, entries):
            texts = [plain(e["text"]) for e in entries]
            return entry not in texts, f"entries: {texts}"
        self.look_in_menu(path, "absent", test)

    def do_popup(self, path):
        self.menu_path(path, False)

    def type_text(self, text):
        KeyboardMap(self.display).bind(text)
        self.xdotool("type", "--delay", "20", text)

    def do_fill(self, target, text):
        rect = self.target(target)
        self.click_at(rect)
        self.wait_focus(rect)
        self.xdotool("key", "ctrl+a")
        self.type_text(text)

    def do_drag(self, source, target):
        """Presses the left button on the source, moves in small steps to the target and releases it there."""
        x0, y0 = self.point(self.target(source))
        x1, y1 = self.point(self.target(target))
        self.move_to(x0, y0)
        time.sleep(0.1)
        self.xdotool("mousedown", "1")
        time.sleep(0.2)
        # Past the start distance first, then a pause: Qt starts its drag on a later move.
        for step in range(1, 4):
            self.xdotool("mousemove", "--sync", str(x0 + 8 * step), str(y0))
            time.sleep(0.05)
        time.sleep(0.4)
        x, y = x0 + 24, y0
        steps = max(1, int(max(abs(x1 - x), abs(y1 - y)) / 15))
        for step in range(1, steps + 1):
            self.xdotool("mousemove", str(x + (x1 - x) * step // steps), str(y + (y1 - y) * step // steps))
            time.sleep(0.03)
        time.sleep(0.4)
        self.xdotool("mousemove", str(x1 + 1), str(y1))
        time.sleep(0.2)
        self.xdotool("mouseup", "1")
        time.sleep(0.2)

    def do_type(self, text):
        self.type_text(text)

    def do_key(self, *keys):
        for k in keys:
            self.xdotool("key", "--delay", "60", k)
            time.sleep(0.1)

    def do_key_down(self, *keys):
        """Holds keys down (xdotool names) until 'key up'."""
        self.xdotool("keydown", "--delay", "60", *keys)
        time.sleep(0.2)

    def do_key_up(self, *keys):
        self.xdotool("keyup", "--delay", "60", *keys)
        time.sleep(0.2)

    def expect_widget(self, target, want, kind):
        def look():
            w, seen = self.find(target)
            if w is None:
                return False, seen
            value = plain(w.get("text", "")) if kind in ("text", "part") else w.get(kind)
            if kind == "text":
                return (value == want), repr(value)
            if kind == "part":
                return (want in value), repr(value)
            return (str(value).lower() == want.lower()), repr(value)
        self.until(f"{target} {kind} {want!r}", look)

    def do_expect(self, target, text):
        self.expect_widget(target, plain(text), "text")

    def do_expect_part(self, target, text):
        """The widget's text holds the text (spaces folded)."""
        self.expect_widget(target, plain(text), "part")

    def do_expect_hidden(self, selector):
        """No shown widget matches the selector (a bar or a line that went away)."""
        self.until(f"no shown widget {selector}", lambda: (lambda w, seen: (w is None, seen))(*self.find(selector)))

    def do_expect_focus(self, selector, held="0"):
        """The keyboard focus is on a widget the selector (without window and index) matches,
        and stays there for `held` seconds (for what would take it away after a delay)."""
        _, sel, _ = parse_selector(selector)

        def look():
            f = self.probe.ask(cmd="focus", sel=sel)
            if "error" in f:
                return False, f["error"]
            return f["matches"], f"focus on {f['class']}#{f['name']} {f['text']!r}"
        self.until(f"the keyboard focus on {selector}", look)
        deadline = time.monotonic() + float(held)
        while time.monotonic() < deadline:
            time.sleep(0.1)
            ok, seen = look()
            if not ok:
                raise StepFailed(f"expected the keyboard focus to stay on {selector} for {held} s\n  seen: {seen}")

    def do_expect_checked(self, target, value="true"):
        self.expect_widget(target, value, "checked")

    def do_expect_enabled(self, target, value="true"):
        self.expect_widget(target, value, "enabled")

    def rows(self, view):
        w, seen = self.find(view)
        if w is None:
            return None, seen
        return [r["path"] for r in w.get("rows", [])], None

    def do_expect_row(self, view, path):
        self.until(f"a row {path!r} in {view}", lambda: (lambda rows, err: (
            rows is not None and path in rows, err or rows))(*self.rows(view)))

    def do_expect_no_row(self, view, path):
        self.until(f"no row {path!r} in {view}", lambda: (lambda rows, err: (
            rows is not None and path not in rows, err or rows))(*self.rows(view)))

    def do_expect_cells(self, view, path, listing):
        """The row at the path shows these texts in its columns."""
        want = [plain(c) for c in listing.split(";")]

        def look():
            w, seen = self.find(view)
            if w is None:
                return False, seen
            rows = {r["path"]: [plain(c) for c in r["cells"]] for r in w.get("rows", [])}
            if path not in rows:
                return False, f"rows: {list(rows)}"
            return rows[path] == want, rows[path]
        self.until(f"the row {path!r} in {view} showing {want}", look)

    def do_expect_rows(self, view, listing):
        want = [p.strip() for p in listing.split(";") if p.strip()]
        self.until(f"rows {want} in {view}", lambda: (lambda rows, err: (
            rows == want, err or rows))(*self.rows(view)))

    def do_expect_selected(self, view, listing):
        """The selected rows of an item view, in order (the highlight the user sees)."""
        want = [p.strip() for p in listing.split(";") if p.strip()]

        def look():
            w, seen = self.find(view)
            if w is None:
                return False, seen
            rows = [r["path"] for r in w.get("rows", []) if r.get("selected")]
            return rows == want, rows
        self.until(f"selected rows {want} in {view}", look)

    def do_expect_active_element(self, view, element_id, held="0"):
        """The web page's focused element has this id, `none` for the page itself (no
        field with a caret), and keeps it for `held` seconds."""
        window, sel, index = parse_selector(view)
        js = ("(function(){var e=document.activeElement;"
              "return e&&e!==document.body&&e!==document.documentElement?(e.id||e.tagName):'none';})()")

        def look():
            r = self.probe.ask(cmd="js", window=window, sel=sel, index=index, js=js)
            if r.get("error"):
                return False, r["error"]
            return r.get("result") == element_id, r.get("result")
        self.until(f"the focused page element {element_id!r} in {view}", look)
        deadline = time.monotonic() + float(held)
        while time.monotonic() < deadline:
            time.sleep(0.1)
            ok, seen = look()
            if not ok:
                raise StepFailed(f"expected the focused page element to stay {element_id!r} for {held} s\n  seen: {seen}")

    def page_text(self, view):
        window, sel, index = parse_selector(view)
        r = self.probe.ask(cmd="js", window=window, sel=sel, index=index,
                           js="document.body ? document.body.innerText : ''")
        return r.get("error") or plain(r.get("result") or "")

    def do_expect_page(self, view, text):
        want = plain(text)
        self.until(f"the page in {view} showing {want!r}", lambda: (lambda t: (want in t, t[:800]))(
            self.page_text(view)))

    def do_expect_no_page(self, view, text):
        want = plain(text)
        self.until(f"the page in {view} not showing {want!r}", lambda: (lambda t: (want not in t, t[:800]))(
            self.page_text(view)))

    def element_rect(self, view, element_id, scroll=True):
        """Where a page element is on the screen (scrolled into the view first, as a user would)."""
        window, sel, index = parse_selector(view)
        js = (f"(function(){{var e=document.getElementById({json.dumps(element_id)});if(!e)return null;"
              + ("e.scrollIntoViewIfNeeded&&e.scrollIntoViewIfNeeded();" if scroll else "")
              + "var r=e.getBoundingClientRect();return [r.left,r.top,r.width,r.height];})()")

        def look():
            r = self.probe.ask(cmd="js", window=window, sel=sel, index=index, js=js)
            if r.get("error") or not r.get("result"):
                return False, r.get("error") or f"no element #{element_id}"
            left, top, width, height = (v * r["zoom"] for v in r["result"])
            return True, {"x": r["x"] + left, "y": r["y"] + top, "w": width, "h": height}
        return self.until(f"a page element #{element_id}", look)

    def do_click_element(self, view, element_id):
        self.click_at(self.element_rect(view, element_id))

    def do_remember_element(self, view, element_id):
        """Keeps where a page element is now, for 'expect element unmoved'."""
        self.remembered[(view, element_id)] = self.element_rect(view, element_id, scroll=False)

    def do_expect_element_unmoved(self, view, element_id):
        """The page element is where 'remember element' saw it: a click aimed at it still lands on it."""
        before = self.remembered.get((view, element_id))
        if before is None:
            raise StepFailed(f"no 'remember element' step for #{element_id} before")

        def look():
            now = self.element_rect(view, element_id, scroll=False)
            return all(abs(now[k] - before[k]) < 1 for k in "xywh"), f"at {now}, was at {before}"
        self.until(f"#{element_id} where it was", look)

    def painted(self, selector):
        """The texts a widget (or 'row VIEW > PATH', a row of an item view) drew itself at its last
        paint, in drawing order."""
        row = None
        if selector.startswith("row "):
            selector, path = (p.strip() for p in selector[4:].split(">", 1))
            row = self.item_rect(selector, path)
        window, sel, index = parse_selector(selector)
        r = self.probe.ask(cmd="painted", window=window, sel=sel, index=index)
        texts = r.get("texts")
        if row and texts is not None:
            texts = [t for t in texts if row["y"] <= t["y"] + t["h"] / 2 < row["y"] + row["h"]]
        return texts, r.get("error")

    def do_expect_picture(self, text):
        """A picture the program made off screen (an item's shelf picture) was drawn with the text."""
        want = plain(text)

        def look():
            r = self.probe.ask(cmd="pictures")
            if "error" in r:
                return False, r["error"]
            return any(want in plain(t) for t in r["texts"]), r["texts"][-20:]
        self.until(f"a picture drawn with {want!r}", look)

    def do_expect_painted(self, selector, text):
        want = plain(text)
        self.until(f"{selector} painting {want!r}", lambda: (lambda texts, err: (
            texts is not None and want in plain(" ".join(t["text"] for t in texts)),
            err or [t["text"] for t in texts]))(*self.painted(selector)))

    def do_expect_no_painted(self, selector, text):
        want = plain(text)
        self.until(f"{selector} not painting {want!r}", lambda: (lambda texts, err: (
            texts is not None and want not in plain(" ".join(t["text"] for t in texts)),
            err or [t["text"] for t in texts]))(*self.painted(selector)))

    def do_expect_readable(self, selector, text):
        """A painted text stands out from what is behind it on the screen."""
        want = plain(text)

        def look():
            texts, err = self.painted(selector)
            if texts is None:
                return False, err
            t = painted_run(texts, want)
            if t is None:
                return False, [t["text"] for t in texts]
            contrast = self.text_contrast(t)
            return contrast >= 48, f"{t['text']!r} in {t['colour']} at {t['x']},{t['y']}: contrast {contrast}"
        self.until(f"{selector} painting {want!r} readably", look)

    def do_expect_row_picture(self, target):
        """A row of a picture view ('row VIEW > PATH') shows a picture, not an empty cell: down its
        middle a good part of the lines differ clearly from the background just left of the row."""
        def look():
            rect = self.target(target)
            margin = 4
            x0 = max(0, int(rect["x"]) - margin)
            w, h = max(3, int(rect["w"])) + int(rect["x"]) - x0, max(4, int(rect["h"]))
            r = subprocess.run(["import", "-display", self.display, "-window", "root", "-crop",
                                f"{w}x{h}+{x0}+{int(rect['y'])}", "+repage", "-depth", "8", "rgb:-"],
                               capture_output=True, timeout=30)
            pixels = r.stdout
            if r.returncode != 0 or len(pixels) < w * h * 3:
                raise StepFailed(f"no screenshot: {r.stderr.decode(errors='replace').strip()}")

            def at(x, y):
                i = 3 * (y * w + x)
                return pixels[i:i + 3]
            middle = int(rect["x"]) - x0 + int(rect["w"]) // 2
            # The empty cell is a frame over a see-through face: inside it only the background shows,
            # a shade lighter. A cover stands out from the background on a good part of the lines.
            rows = range(h // 5, 2 * h // 3)
            differing = sum(1 for y in rows if sum(abs(a - b) for a, b in zip(at(middle, y), at(0, y))) > 60)
            return differing * 4 > len(rows), f"{differing} of {len(rows)} middle lines differ from the background"
        self.until(f"{target} showing a picture", look)

    def text_contrast(self, rect):
        """How far the text's pixels stand from the commonest (background) grey, 0 to 255."""
        w, h = max(1, int(rect["w"])), max(1, int(rect["h"]))
        r = subprocess.run(["import", "-display", self.display, "-window", "root", "-crop",
                            f"{w}x{h}+{int(rect['x'])}+{int(rect['y'])}", "+repage", "-depth", "8", "gray:-"],
                           capture_output=True, timeout=30)
        greys = r.stdout
        if r.returncode != 0 or not greys:
            raise StepFailed(f"no screenshot: {r.stderr.decode(errors='replace').strip()}")
        background = max(set(greys), key=greys.count)
        return max(abs(g - background) for g in greys)

    def do_sql(self, query, expected, database=None):
        want = "; ".join(plain(x) for x in expected.split(";")) if expected else ""

        def look():
            seen = "; ".join(plain(x) for x in self.psql(query, database).splitlines())
            return seen == want, repr(seen)
        self.until(f"{query!r} giving {want!r}", look)

    def do_seed(self, query):
        """Puts test data straight into the library (before the program starts, or to stand for another user)."""
        self.psql(query)

    def do_own_server(self):
        """The library moves to a server of the scenario's own (before `start`), so that `server stop`
        and `server start` disturb no other scenario."""
        if self.starts:
            raise StepFailed("own server comes before the program starts")
        binaries = glob.glob("/usr/lib/postgresql/*/bin")
        if not binaries:
            raise StepFailed("no PostgreSQL server installed")
        root = tempfile.mkdtemp(prefix=f"e2e-{self.scenario}-pg-")
        os.chmod(root, 0o755)
        as_owner = []
        if os.geteuid() == 0:  # the server refuses to run as root
            shutil.chown(root, "postgres", "postgres")
            as_owner = ["runuser", "-u", "postgres", "--"]
        old = self.server
        self.own_server = {"root": root, "bin": max(binaries, key=lambda b: [int(x) for x in re.findall(r"\d+", b)]),
                           "data": os.path.join(root, "data"), "as_owner": as_owner}
        r = subprocess.run(as_owner + [os.path.join(self.own_server["bin"], "initdb"), "-D", self.own_server["data"],
                                       "-U", os.environ.get("PGUSER", "postgres"), "--auth=trust", "-E", "UTF8", "--no-sync",
                                       "--locale=C.UTF-8"], capture_output=True, text=True, timeout=120)
        if r.returncode != 0:
            raise StepFailed(f"initdb failed: {r.stderr.strip()}")
        self.do_server("start")
        self.psql(f"DROP DATABASE IF EXISTS {self.database} WITH (FORCE)", "postgres")  # on the shared server
        self.server = {"PGHOST": root, "PGPORT": old["PGPORT"]}
        self.make_library()

    def do_server(self, action):
        """`stop` shuts the scenario's own server down as an administrator does (pg_ctl stop -m fast);
        `start` starts it again."""
        if not self.own_server:
            raise StepFailed("server needs own server first")
        if action == "stop":
            self.pg_ctl("stop", "-m", "fast")
        elif action == "start":
            root = self.own_server["root"]
            self.pg_ctl("start", "-l", os.path.join(root, "server.log"), "-o",
                        f"-c listen_addresses='' -c unix_socket_directories='{root}' -p {self.server['PGPORT']} "
                        "-c fsync=off")
        else:
            raise StepFailed(f"server {action!r}: stop or start")

    def do_database(self, name):
        """An empty database of the scenario's own on the server ($DB_name), dropped at the end."""
        database = f"{self.database}_{name}"
        self.extra_databases.append(database)
        self.psql(f"DROP DATABASE IF EXISTS {database} WITH (FORCE)", "postgres")
        self.psql(f"CREATE DATABASE {database}", "postgres")

    def do_sqlite_library(self, name, sql=""):
        """An SQLite library file in the working folder: the earlier format that the store
        upgrades when it opens one (the SQLite store's test fixture), with the SQL run on it."""
        path = os.path.join(self.files, name)
        with open(os.path.join(TESTDATA, "sqlite", "version0.sql")) as f:
            script = f.read()
        with sqlite3.connect(path) as db:
            db.executescript(script + "\n" + sql)
        db.close()

    def do_pdf(self, name, text):
        """A PDF file in the program's working folder holds the text (read with pdftotext)."""
        path = os.path.join(self.files, name)

        def look():
            if not os.path.exists(path):
                return False, "no such file"
            r = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True)
            if r.returncode != 0:
                return False, f"pdftotext failed: {r.stderr.strip()[:400]}"
            return plain(text) in plain(r.stdout), plain(r.stdout)[:800]
        # Printing lays the page out and writes it: slow on a loaded machine.
        self.until(f"PDF file {name} holding {text!r}", look, 60)

    def do_file(self, name, text):
        path = os.path.join(self.files, name)

        def look():
            if not os.path.exists(path):
                return False, "no such file"
            content = read_text(path)
            return plain(text) in plain(content), content[:800]
        self.until(f"file {name} holding {text!r}", look)

    def do_file_lines(self, name, listing):
        path = os.path.join(self.files, name)
        want = [plain(x) for x in listing.split(";") if plain(x)]

        def look():
            if not os.path.exists(path):
                return False, "no such file"
            lines = [plain(x) for x in read_text(path).splitlines() if plain(x)]
            return lines == want, lines
        self.until(f"file {name} with the lines {want}", look)

    def do_wait_exit(self, code="0"):
        try:
            self.program.wait(30)
        except subprocess.TimeoutExpired:
            raise StepFailed("expected the program to end\n  seen: still running after 30 s")
        if self.program.returncode != int(code):
            raise StepFailed(f"expected the program to end with {code}\n  seen: {self.program.returncode}")
        self.stop_program()

    def do_stop(self):
        """Ends the program as the desktop does at log-off (SIGTERM): it must close cleanly."""
        self.program.send_signal(signal.SIGTERM)
        self.do_wait_exit("0")

    def do_dump(self, window=""):
        """Prints the windows and the visible widgets of one (to write a scenario; not for keeping)."""
        for w in self.windows():
            print(f"    window {w['text']!r} {w['class']} modal={w['modal']} popup={w['popup']}")
        for w in self.probe.ask(cmd="find", window=window, sel={}).get("widgets", []):
            rows = [r["path"] for r in w.get("rows", [])][:20]
            print(f"    {w['class']}#{w['name']} {w['text'][:60]!r} at {w['x']},{w['y']} {w['w']}x{w['h']}"
                  + (f" rows {rows}" if rows else ""))

    def do_screenshot(self, name):
        """Keeps a picture of the display in the artefact folder (to write a scenario)."""
        os.makedirs(self.artifacts, exist_ok=True)
        subprocess.run(["import", "-display", self.display, "-window", "root",
                        os.path.join(self.artifacts, name + ".png")], capture_output=True, timeout=30)

    def do_pause(self, seconds):
        time.sleep(float(seconds))


def painted_run(texts, want):
    """The shortest run of painted pieces (a text drawn word by word) that shows `want`, the first
    of that length, as one text with the rectangle around them all; None when none does. The
    shortest, so that a piece that shows the text alone (a column header among others) is not
    taken together with the pieces before it."""
    best = None
    for i in range(len(texts)):
        for j in range(i, len(texts)):
            run = texts[i:j + 1]
            joined = plain(" ".join(t["text"] for t in run))
            if want in joined:
                if best is None or len(run) < len(best):
                    best = run
                break
            if len(joined) > len(want) + 200:
                break
    if best is None:
        return None
    joined = plain(" ".join(t["text"] for t in best))
    left, top = min(t["x"] for t in best), min(t["y"] for t in best)
    right, bottom = max(t["x"] + t["w"] for t in best), max(t["y"] + t["h"] for t in best)
    return {"text": joined, "colour": best[0]["colour"], "x": left, "y": top, "w": right - left, "h": bottom - top}


def days_from_today(text):
    """$DATE+N: the date N days from today, as the program shows a short date in its C locale."""
    def date(m):
        day = datetime.date.today() + datetime.timedelta(days=int(m[1]))
        return f"{day.day} {day.strftime('%b')} {day.year}"
    return re.sub(r"\$DATE\+(\d+)", date, text)


def read_text(path):
    """A text file as the program writes it: UTF-16 with its byte-order mark, else UTF-8."""
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith((b"\xff\xfe", b"\xfe\xff")):
        return data.decode("utf-16", errors="replace")
    return data.decode("utf-8-sig", errors="replace")


def read_steps(path):
    """The steps of a file; 'include | NAME' takes in the steps of NAME.inc beside it."""
    steps = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            stripped = line.strip()
            if not stripped or stripped.startswith("#"):
                continue
            words = [c.strip() for c in stripped.split("|")]
            if words[0] == "include":
                inner = os.path.join(os.path.dirname(path), words[1] + ".inc")
                steps += [(f"{number}/{n}", f"{words[1]}: {t}", w) for n, t, w in read_steps(inner)]
            else:
                steps.append((number, stripped, words))
    return steps


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("scenario")
    parser.add_argument("--bin", required=True, help="the program folder (build-test/bin)")
    parser.add_argument("--probe", required=True, help="the probe library")
    parser.add_argument("--artifacts", required=True, help="folder for the screenshot and logs of a failure")
    parser.add_argument("--display", help="run on this X display (e.g. :0) instead of a fresh Xvfb")
    parser.add_argument("--slow", type=float, default=0, help="seconds to pause after each step, to watch")
    parser.add_argument("--shots", action="store_true",
                        help="keep a screenshot after each step in the artefact folder, to look through a run")
    args = parser.parse_args()
    if not os.environ.get("PGHOST"):
        print("no PostgreSQL server (run through scripts/with-postgres.sh)")
        return 77
    name = os.path.splitext(os.path.basename(args.scenario))[0]
    shutil.rmtree(args.artifacts, ignore_errors=True)
    session = Session(args, name)
    current = None
    try:
        session.setup()
        for number, text, words in read_steps(args.scenario):
            current = (number, text)
            started = time.monotonic()
            session.step(words)
            print(f"  ok {number:>5}: {text}  ({time.monotonic() - started:.1f} s)", flush=True)
            if args.slow:
                time.sleep(args.slow)
            if args.shots:
                session.do_screenshot("step-" + str(number).replace("/", "-"))
        session.stop_program()
        print(f"e2e {name}: passed")
        return 0
    except (StepFailed, subprocess.TimeoutExpired) as e:
        where = f"step {current[0]} ({current[1]})" if current else "set-up"
        shot = session.keep_failure()
        session.stop_program()
        print(f"e2e {name}: FAILED at {where}:\n  {e}\n  screenshot: {shot}\n  program log: {args.artifacts}/",
              file=sys.stderr)
        for log in sorted(os.listdir(args.artifacts)) if os.path.isdir(args.artifacts) else []:
            if log.endswith(".log"):
                with open(os.path.join(args.artifacts, log), errors="replace") as f:
                    tail = f.read()[-3000:]
                print(f"--- {log} (end) ---\n{tail}", file=sys.stderr)
        return 1
    finally:
        session.teardown()


if __name__ == "__main__":
    sys.exit(main())
