#!/usr/bin/env python3
"""The soak's driver: a user's day, seeded, against the running Zentaric.exe.

  soak_driver.py plan --seed S --events N
  soak_driver.py run  --seed S --events N --bin DIR --wine-run SH --wine-root DIR --work DIR
                      --keylog LOG --keylog-wid WID --program-pid PID --profiles DIR
                      [--sample-every K] [--result FILE] [--script FILE [--no-warm-up]]
  soak_driver.py summary RESULT MARKDOWN [--note TEXT]...

`plan` prints the events a seed makes, one a line, without running anything:
the same seed and count always give the same lines, and `run` carries out
exactly these (its log, events.log in the work folder, repeats each line as it
starts it). The answers to the program's question boxes are drawn with the
plan, so a replay answers them alike.

`run` expects soak_e2e.sh's set-up: kbsim serving, the program started with
"/Start" on the soak's profiles, keylog.exe focused. It drives physical keys
through one long-lived `xdotool -` and everything inside Wine through one
long-lived soakprobe.exe, paced by the plan's random gaps; between events it
waits on conditions only (a command's end, the focus back in keylog). Every
--sample-every events, once nothing is open and the session is not locked,
it samples the program's private memory (Linux /proc of its Wine process),
its threads, and its GDI objects, USER objects and handles (soakprobe's
stats). At the end it settles and checks:

  - keylog saw a break for every make, per virtual key, in order (auto-repeat
    makes allowed); a key held when keylog lost the focus to a box or the
    editor counts as handed over, and one let go in keylog after it got the
    focus back as handed back;
  - no key is down (GetAsyncKeyState of every key) once all has settled;
  - the program answers (SendMessageTimeout) and shows no box;
  - the samples are flat: the last quarter's mean within 2 % of the first
    quarter's, for each figure (see measure_figures for what Wine gives).

On a failure it prints the seed, the last events and what failed, and exits 1.
The figures go to --result (JSON); `summary` makes scripts/soak.sh's table
of them. --script runs the events of a file instead of the seed's (a few
lines cut from events.log, to find the smallest sequence that still fails).
"""

import argparse
import collections
import json
import os
import queue
import random
import re
import statistics
import subprocess
import sys
import threading
import time

# X keycodes (evdev + 8; tests/e2e/README.md has a table). Keys that pass,
# but for A and S in the second profile (a replacement and Paste), and the
# four every profile of the soak gives other meanings (soak_e2e.sh).
PASS_KEYS = [38, 39, 40, 41, 10, 11, 30, 31, 32, 33]  # A S D F 1 2 U I O P
MAPPED_KEYS = [24, 25, 26, 27]  # Q W E R
G_KEYS = ["G1", "G2", "G3", "G4"]
PROFILE_MENU = [9000, 9001, 9002, 9003]  # the built-in default, $Profile1..3
PROFILE_BUTTONS = [1135, 1136, 1137]
APPLY, RESTORE = 1006, 1138
IMPORT = 32776  # the button menu's Import (ID_MENU_IMPORT)
EDITOR_BUTTONS = [1058, 1044, 1000]  # the key editor on A, on Q, on G1
SESSION_CHANGE = 0x2B1
# The kinds that are a command of the main window, and their ids.
COMMANDS = {"menu": PROFILE_MENU, "button": PROFILE_BUTTONS, "apply": [APPLY], "restore": [RESTORE],
            "editor": EDITOR_BUTTONS}

# How often each kind comes, out of their sum. Boxes and the key editor cost
# seconds each under Wine on a display without a window manager (hiding and
# showing a window wait for an answer no manager gives, unless tools/wm_state
# gives it), so they come seldom enough for 2,000 events in a few minutes and
# often enough to come dozens of times.
WEIGHTS = {
    "tap": 300, "double": 70, "overlap": 70, "long": 6,
    "gkey": 150, "light": 25,
    "menu": 30, "button": 30, "apply": 25, "restore": 4, "import": 3,
    "editor": 4, "session": 30, "across": 25,
}

MAX_FLAT_DRIFT = 0.02
INJECTED_TAG = 0x5A54494E


def log(message):
    print(f"[soak] {message}", file=sys.stderr, flush=True)


class SoakFailure(Exception):
    pass


# ---------------------------------------------------------------- the plan

def answers(rng):
    return "".join(rng.choice("yn") for _ in range(4))


def make_event(rng):
    kind = rng.choices(list(WEIGHTS), weights=list(WEIGHTS.values()))[0]
    keys = PASS_KEYS + MAPPED_KEYS
    if kind == "tap":
        return f"tap {rng.choice(keys)} {rng.randint(10, 60)}"
    if kind == "double":
        return f"double {rng.choice(keys)} {rng.randint(10, 50)} {rng.randint(15, 60)} {rng.randint(10, 50)}"
    if kind == "overlap":
        first, second = rng.sample(keys, 2)
        order = rng.choice(["first", "second"])
        return f"overlap {first} {second} {rng.randint(5, 50)} {rng.randint(5, 50)} {rng.randint(5, 50)} {order}"
    if kind == "long":
        return f"long {rng.choice(keys)} {rng.randint(600, 1100)}"
    if kind == "gkey":
        return f"gkey {rng.choice(G_KEYS)} {rng.randint(15, 150)}"
    if kind == "light":
        return "light"
    if kind in COMMANDS:
        ids = COMMANDS[kind]
        command = ids[0] if len(ids) == 1 else rng.choice(ids)
        return f"command {command} {answers(rng)}"
    if kind == "import":
        return f"import {rng.choice(['one', 'two'])} {answers(rng)}"
    if kind == "session":
        return f"session {rng.choice([7, 8])}"
    if kind == "across":
        # A key or a G-key held while the program's state changes under it
        # (the user clicks with the other hand): its break must follow its
        # make whatever the switch, the lock or the bank did meanwhile.
        source = f"key {rng.choice(keys)}" if rng.random() < 0.5 else f"gkey {rng.choice(G_KEYS)}"
        inner = rng.choice(["menu", "button", "apply", "session", "light"])
        if inner in COMMANDS:
            inner = f"command {rng.choice(COMMANDS[inner])} {answers(rng)}"
        elif inner == "session":
            inner = f"session {rng.choice([7, 8])}"
        return f"across {source} {rng.randint(20, 80)} {rng.randint(20, 80)} {inner}"
    raise AssertionError(kind)


# Before the random part every kind comes once, so that what a program loads
# at its first use (the editor's faces, the file dialog's library, fonts) is
# in before the first sample: the samples look for growth, not for warm-up.
WARM_UP = [
    "tap 38 40", "tap 24 40", "tap 25 40", "tap 26 40", "tap 27 40",
    "gkey G1 50", "gkey G2 50", "gkey G3 50", "gkey G4 50", "light", "gkey G1 50", "gkey G2 50", "light",
    "command 1058 nnnn", "command 1000 nnnn", "command 1044 nnnn",
    # Each file once: Wine's file dialog keeps two GDI objects the first
    # time it shows the second file.
    "command 1138 nnnn", "command 1006 nnnn", "import one nnnn", "import two nnnn",
    "command 9001 nnnn", "command 9002 nnnn", "command 9003 nnnn", "command 9000 nnnn",
    "command 1136 nnnn", "command 1137 nnnn", "command 1135 nnnn",
    # The boxes a playing macro brings (profile one's G2 plays for most of a
    # second): the switch's notice, Apply's question answered both ways.
    # Wine loads a box's icon at its first showing.
    "across gkey G2 20 20 command 9001 nnnn", "command 1135 nnnn",
    "across gkey G2 20 20 command 1006 nnnn", "across gkey G2 20 20 command 1006 yyyy",
    "session 7", "tap 24 40", "session 8", "tap 24 40",
    # The key editor once more on each of its buttons, after the boxes, the
    # file dialogs and the switches: Wine's own heap takes its high-water
    # mark at the first open after those (about 0.7 MB, once), and the
    # samples look for growth, not for that.
    "command 1058 nnnn", "command 1000 nnnn", "command 1044 nnnn",
]


def plan(seed, count):
    rng = random.Random(seed)
    return [make_event(rng) for _ in range(count)]


# ---------------------------------------------------------------- the hands

def start_time(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(") ", 1)[1].split()[19]


class Probe:
    """soakprobe.exe under Wine: a line to it, its answer lines back."""

    def __init__(self, args):
        self.proc = subprocess.Popen(
            ["bash", args.wine_run, "--root", args.wine_root, "--", os.path.join(args.bin, "soakprobe.exe")],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=open(os.path.join(args.work, "soakprobe.err"), "w"), text=True, bufsize=1)
        # Known to lib.sh's clean-up, should this script be killed first.
        with open(os.path.join(args.work, ".started-pids"), "a") as pids:
            pids.write(f"{self.proc.pid} {start_time(self.proc.pid)}\n")
        self.lines = queue.Queue()
        self.transcript = open(os.path.join(args.work, "soakprobe.log"), "w")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\r\n"))
        self.lines.put(None)

    def ask(self, command, ends=None, seconds=60):
        """Sends command; returns (its last line, the lines before it)."""
        self.transcript.write(f"> {command}\n")
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        verb = command.split()[0]
        ends = ends or (verb,)
        before = []
        deadline = time.monotonic() + seconds
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise SoakFailure(f"soakprobe did not answer '{command}' within {seconds} s")
            if line is None:
                raise SoakFailure(f"soakprobe ended while answering '{command}'")
            self.transcript.write(line + "\n")
            if line.startswith("error"):
                raise SoakFailure(f"soakprobe: {line} (for '{command}')")
            if line.startswith(ends + ("hung",)):
                return line, before
            before.append(line)

    def stop(self):
        try:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.flush()
            self.proc.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()


class Keys:
    """One long-lived `xdotool -`: raw X keycodes to the X focus."""

    def __init__(self, args):
        self.proc = subprocess.Popen(["xdotool", "-"], stdin=subprocess.PIPE, text=True, bufsize=1,
                                     stderr=open(os.path.join(args.work, "xdotool.err"), "a"))
        with open(os.path.join(args.work, ".started-pids"), "a") as pids:
            pids.write(f"{self.proc.pid} {start_time(self.proc.pid)}\n")

    def send(self, *lines):
        if self.proc.poll() is not None:
            raise SoakFailure(f"xdotool ended ({self.proc.returncode})")
        for line in lines:
            self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def stop(self):
        try:
            self.proc.stdin.close()
            self.proc.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()


def field(line, name):
    m = re.search(rf"\b{name}=(\S*)", line)
    return m.group(1) if m else None


def private_kb(pid):
    """(Private_Clean + Private_Dirty, Private_Dirty) of the process, KiB."""
    clean = dirty = 0
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith("Private_Clean:"):
                clean = int(line.split()[1])
            elif line.startswith("Private_Dirty:"):
                dirty = int(line.split()[1])
    return clean + dirty, dirty


def write_largest_mappings(pid, path, count=25):
    """The process's mappings that hold the most private memory, for the
    work folder: where a step in the memory figure went."""
    mappings, current = [], None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            fields = line.split()
            if fields and re.match(r"^[0-9a-f]+-[0-9a-f]+$", fields[0]):
                current = {"range": fields[0], "name": " ".join(fields[5:]), "dirty": 0, "clean": 0}
                mappings.append(current)
            elif current and fields[0] == "Private_Dirty:":
                current["dirty"] = int(fields[1])
            elif current and fields[0] == "Private_Clean:":
                current["clean"] = int(fields[1])
    mappings.sort(key=lambda m: -m["dirty"])
    with open(path, "w") as out:
        for m in mappings[:count]:
            out.write(f"{m['dirty']:8} KiB dirty {m['clean']:8} KiB clean  {m['range']}  {m['name']}\n")


class Soak:
    def __init__(self, args):
        self.args = args
        self.keylog_hwnd = None
        self.probe = None
        self.keys = None
        self.recent = collections.deque(maxlen=25)
        self.samples = []
        self.counts = collections.Counter()
        self.boxes = collections.Counter()
        self.focus_returns = 0
        # For a box that comes outside the plan's commands.
        self.unasked_answers = random.Random(f"unasked {args.seed}")
        self.locked = False
        self.imports = 0
        self.dialog_cost = 0
        # The lowest private memory read since the last sample (see sample()).
        self.floor_kb = None
        self.last_dirty_kb = None
        self.events_log = open(os.path.join(args.work, "events.log"), "w")
        self.t0 = time.monotonic()

    # -- focus

    def foreground(self):
        line, _ = self.probe.ask("state")
        return int(field(line, "fg"), 16), field(line, "box") == "1", field(line, "editor") == "1"

    def ensure_focus(self):
        """keylog is the foreground window again (after a box or the editor)."""
        fg, box, editor = self.foreground()
        if box or editor:
            # Shown outside any command of ours: answered, and counted.
            line, before = self.probe.ask(f"answer {answers(self.unasked_answers)}", ends=("answered",))
            self.note_boxes(before, unasked=True)
            fg, box, editor = self.foreground()
            if box or editor:
                raise SoakFailure("a box or the key editor stays open outside a command")
        if fg == self.keylog_hwnd:
            return
        self.focus_returns += 1
        # As a user does it: a click into the window. A focus request alone is
        # no news to Wine while the X focus is still on keylog's window, which
        # it often is when a box of the program has gone. The pointer goes
        # without --sync: it may be there already, and then no motion comes.
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            subprocess.run(["xdotool", "mousemove", "--window", self.args.keylog_wid, "450", "350", "click", "1"],
                           timeout=20, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=open(os.path.join(self.args.work, "xdotool.err"), "a"))
            if self.wait_foreground(3.0):
                return
        raise SoakFailure("keylog did not get the focus back")

    def wait_foreground(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.foreground()[0] == self.keylog_hwnd:
                return True
            time.sleep(0.01)
        return False

    def note_boxes(self, lines, unasked=False):
        for line in lines:
            if line.startswith("box "):
                text = line.split(" text=", 1)[1] if " text=" in line else ""
                key = f"{'unasked: ' if unasked else ''}{text.strip()} -> {field(line, 'answer')}"
                self.boxes[key] += 1

    # -- one event

    def pace(self, rng):
        time.sleep(rng.uniform(0.003, 0.03))

    def hold(self, ms):
        time.sleep(ms / 1000)

    def run_event(self, event, rng):
        words = event.split()
        kind = words[0]
        self.counts[kind if kind != "command" else f"command {words[1]}"] += 1
        if kind in ("tap", "double", "overlap", "long"):
            self.ensure_focus()
        if kind in ("tap", "long"):
            code, ms = words[1], int(words[2])
            self.keys.send(f"keydown {code}")
            self.hold(ms)
            self.keys.send(f"keyup {code}")
        elif kind == "double":
            code, first, gap, second = words[1], int(words[2]), int(words[3]), int(words[4])
            self.keys.send(f"keydown {code}")
            self.hold(first)
            self.keys.send(f"keyup {code}")
            self.hold(gap)
            self.keys.send(f"keydown {code}")
            self.hold(second)
            self.keys.send(f"keyup {code}")
        elif kind == "overlap":
            a, b = words[1], words[2]
            t1, t2, t3 = int(words[3]), int(words[4]), int(words[5])
            self.keys.send(f"keydown {a}")
            self.hold(t1)
            self.keys.send(f"keydown {b}")
            self.hold(t2)
            first_up, second_up = (a, b) if words[6] == "first" else (b, a)
            self.keys.send(f"keyup {first_up}")
            self.hold(t3)
            self.keys.send(f"keyup {second_up}")
        elif kind == "gkey":
            self.kbsim(f"press {words[1]}")
            self.hold(int(words[2]))
            self.kbsim("release")
        elif kind == "light":
            self.kbsim("light-key")
        elif kind == "across":
            source, code, before, after = words[1], words[2], int(words[3]), int(words[4])
            if source == "key":
                self.ensure_focus()
                self.keys.send(f"keydown {code}")
            else:
                self.kbsim(f"press {code}")
            self.hold(before)
            self.run_event(" ".join(words[5:]), rng)
            self.hold(after)
            if source == "key":
                self.keys.send(f"keyup {code}")
            else:
                self.kbsim("release")
        elif kind == "session":
            self.probe.ask(f"post {SESSION_CHANGE} {words[1]} 0", ends=("posted",))
            self.locked = words[1] == "7"
        elif kind == "command":
            self.command(int(words[1]), words[2])
        elif kind == "import":
            self.probe.ask(f"file {self.import_path(words[1])}", ends=("file",))
            self.imports += 1
            self.command(IMPORT, words[2])
        else:
            raise AssertionError(event)

    def kbsim(self, command):
        line, _ = self.probe.ask(f"kbsim {command}")
        if field(line, "exit") != "0":
            raise SoakFailure(f"kbsim refused '{command}': {line}")

    def import_path(self, which):
        source = os.path.join(os.path.abspath(self.args.profiles), f"import-{which}.zpf")
        return "Z:" + source.replace("/", "\\")

    def command(self, command_id, letters):
        line, before = self.probe.ask(f"command {command_id} {letters}", ends=("done",))
        self.note_boxes(before)
        if line.startswith("hung"):
            raise SoakFailure(f"the program did not finish command {command_id}: {line}")
        if field(line, "boxes") != "0" or field(line, "editor") != "0":
            self.ensure_focus()

    # -- samples

    def read_floor(self):
        kb = private_kb(self.args.program_pid)
        self.floor_kb = kb if self.floor_kb is None else tuple(map(min, self.floor_kb, kb))
        # A step of MiBs is worth finding the event of.
        if self.last_dirty_kb is not None and abs(kb[1] - self.last_dirty_kb) > 4096:
            self.events_log.write(f"{'':9} Private_Dirty {self.last_dirty_kb} -> {kb[1]} KiB\n")
        self.last_dirty_kb = kb[1]

    def quiet(self):
        """No key down for a moment (a macro may still be playing)."""
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            line, _ = self.probe.ask("keys")
            if field(line, "down") == "":
                return
            time.sleep(0.02)

    def stats(self):
        line, _ = self.probe.ask("stats")
        return {k: int(field(line, k)) for k in ("gdi", "user", "handles", "gdi_table", "handle_list", "windows")}

    def sample(self, index):
        """One sample of what the program holds at rest.

        Like is compared with like: never while the session is locked (the
        cleared key table closes a few hundred handles of the filter's), and
        each figure the lower of two reads 100 ms apart, since an Apply
        opens a hundred handles for a moment. Private memory is the lowest
        of the reads taken after each event since the last sample: the floor
        that a leak lifts and a passing allocation does not."""
        self.quiet()
        first = self.stats()
        time.sleep(0.1)
        second = self.stats()
        figures = {k: min(first[k], second[k]) for k in first}
        self.read_floor()
        figures["private_kb"], figures["private_dirty_kb"] = self.floor_kb
        figures["threads"] = len(os.listdir(f"/proc/{self.args.program_pid}/task"))
        # Wine's file dialog keeps a handle of every use in the process that
        # showed it (dialog_cost, measured at the start in soakprobe's own
        # process): counted out, so that what is left is the program's.
        figures["handles_less_dialogs"] = figures["handle_list"] - self.dialog_cost * self.imports
        figures["imports"] = self.imports
        figures["event"] = index
        figures["at_s"] = round(time.monotonic() - self.t0, 1)
        self.samples.append(figures)
        self.floor_kb = None

    # -- the whole run

    def run(self, events):
        self.keylog_hwnd = self.read_keylog_hwnd()
        self.probe = Probe(self.args)
        self.keys = Keys(self.args)
        try:
            line, _ = self.probe.ask("main", seconds=90)
            log(f"main window {field(line, 'hwnd')}, Windows pid {field(line, 'pid')}, "
                f"keylog {hex(self.keylog_hwnd)}")
            line, _ = self.probe.ask(f"dialog-cost {self.import_path('one')}", seconds=120)
            self.dialog_cost = int(field(line, "second"))
            log(f"a file dialog leaves {field(line, 'first')} handle(s) at its first use and "
                f"{self.dialog_cost} at the next in a process of its own")
            pace = random.Random(f"pace {self.args.seed}")
            if not self.args.no_warm_up:
                self.warm_up(pace)
            write_largest_mappings(self.args.program_pid, os.path.join(self.args.work, "mappings-after-warm-up.txt"))
            due = False
            for i, event in enumerate(events):
                self.recent.append(f"#{i} {event}")
                self.events_log.write(f"{time.monotonic() - self.t0:9.3f} #{i} {event}\n")
                self.run_event(event, pace)
                self.pace(pace)
                self.read_floor()
                # One due while the session is locked waits for the unlock.
                due = due or (i + 1) % self.args.sample_every == 0
                if due and not self.locked:
                    due = False
                    self.sample(i + 1)
                    if len(self.samples) % 20 == 0:
                        s = self.samples[-1]
                        log(f"{i + 1} events, {s['at_s']} s: Private_Dirty {s['private_dirty_kb']} KiB "
                            f"(with Private_Clean {s['private_kb']}), GDI table {s['gdi_table']}, "
                            f"windows {s['windows']}, handles {s['handle_list']}")
            self.events_log.flush()
            return self.finish(len(events))
        finally:
            self.keys.stop()
            self.probe.stop()

    def warm_up(self, pace):
        for event in WARM_UP:
            self.recent.append(f"warm-up {event}")
            self.events_log.write(f"{time.monotonic() - self.t0:9.3f} warm-up {event}\n")
            self.run_event(event, pace)
            self.pace(pace)
            # What each first use costs, in the log.
            self.events_log.write(f"{'':9} Private_Dirty {private_kb(self.args.program_pid)[1]} KiB\n")
        self.counts.clear()
        self.boxes.clear()

    def read_keylog_hwnd(self):
        with open(self.args.keylog, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = re.match(r"^ready hwnd=0x([0-9a-f]+)", line)
                if m:
                    return int(m.group(1), 16)
        raise SoakFailure("keylog's log has no ready line")

    def finish(self, count):
        duration = time.monotonic() - self.t0
        # Settle: every macro has played out and every key is up.
        deadline = time.monotonic() + 30
        down = None
        while time.monotonic() < deadline:
            line, _ = self.probe.ask("keys")
            down = field(line, "down")
            if down == "":
                break
            time.sleep(0.05)
        failures = []
        write_largest_mappings(self.args.program_pid, os.path.join(self.args.work, "mappings-at-the-end.txt"))
        if down:
            failures.append(f"keys still down after 30 s of quiet: {down}")
        fg, box, editor = self.foreground()
        if box or editor:
            failures.append("a box or the key editor is open at the end")
        line, _ = self.probe.ask("ping")
        if not line.startswith("ping ok"):
            failures.append(f"the main window does not answer: {line}")
        balance = check_keylog(self.args.keylog)
        failures += balance["failures"]
        flat = measure_figures(self.samples)
        if self.args.script and len(self.samples) < 8:
            # A few events to pin a failure down have no trend to look at.
            flat["failures"] = []
        failures += flat["failures"]
        result = {
            "seed": self.args.seed, "events": count, "warm_up_events": len(WARM_UP),
            "duration_s": round(duration, 1), "kinds": dict(sorted(self.counts.items())),
            "boxes": dict(sorted(self.boxes.items())), "focus_returns": self.focus_returns,
            "keylog": {k: v for k, v in balance.items() if k != "failures"},
            "figures": flat["figures"], "samples": len(self.samples), "sample_every": self.args.sample_every,
            "dialog_cost": self.dialog_cost, "imports": self.imports, "failures": failures,
        }
        if self.args.result:
            with open(self.args.result, "w") as f:
                json.dump(result, f, indent=1)
        with open(os.path.join(self.args.work, "samples.json"), "w") as f:
            json.dump(self.samples, f)
        log(f"{count} events in {duration:.0f} s; boxes answered: {sum(self.boxes.values())}; "
            f"key messages in keylog: {balance['key_messages']}; samples: {len(self.samples)}")
        for name, figure in flat["figures"].items():
            log(f"  {name}: first quarter {figure['first']}, last quarter {figure['last']} "
                f"({figure['drift_percent']:+.2f} %)")
        if failures:
            raise SoakFailure("; ".join(failures))
        return result


# ---------------------------------------------------------------- the checks

KEY_LINE = re.compile(r"^(\d+) (WM_KEYDOWN|WM_KEYUP|WM_SYSKEYDOWN|WM_SYSKEYUP) vk=0x([0-9a-f]+) .*"
                      r"extra=0x([0-9a-f]+) prev=(\d)")
FOCUS_LINE = re.compile(r"^(\d+) WM_(SET|KILL)FOCUS(?: down=([0-9a-fx,]+))?$")


def check_keylog(path):
    """Every make keylog saw has its break, per virtual key and in order."""
    down = {}          # vk -> the line of its make, while keylog has the focus
    handed_back = set()  # vks that may be let go without a make in this focus period
    failures = []
    repeats = handovers = returns = messages = 0
    with open(path, encoding="utf-8", errors="replace") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            m = FOCUS_LINE.match(line)
            if m:
                if m.group(2) == "KILL":
                    # Keys held now are let go where the focus went: the key
                    # state check at the end sees that they were.
                    handovers += len(down)
                    handed_back |= set(down)
                    down.clear()
                elif m.group(3):
                    # Made while another window had the focus (a macro that
                    # played on while a box closed): their breaks come here.
                    handed_back |= {int(vk, 16) for vk in m.group(3).split(",")} - set(down)
                continue
            m = KEY_LINE.match(line)
            if not m:
                continue
            messages += 1
            vk = int(m.group(3), 16)
            is_down = m.group(2).endswith("DOWN")
            if is_down:
                if vk in down:
                    if m.group(5) == "1":
                        repeats += 1
                    else:
                        failures.append(f"keylog line {n}: a make of vk 0x{vk:02x} while it was down "
                                        f"(made at line {down[vk]})")
                else:
                    down[vk] = n
                    handed_back.discard(vk)
            else:
                if vk in down:
                    del down[vk]
                elif vk in handed_back:
                    handed_back.discard(vk)
                    returns += 1
                else:
                    failures.append(f"keylog line {n}: a break of vk 0x{vk:02x} without its make")
    for vk, n in sorted(down.items()):
        failures.append(f"keylog: vk 0x{vk:02x} made at line {n} never broken")
    if len(failures) > 20:
        failures = failures[:20] + [f"... {len(failures) - 20} more"]
    return {"failures": failures, "key_messages": messages, "auto_repeats": repeats,
            "handed_over_at_focus_loss": handovers, "let_go_after_focus_return": returns}


def measure_figures(samples):
    """Which figures Wine gives, and whether each is flat.

    Wine 8's GetGuiResources and GetProcessHandleCount answer 0 for every
    process; where they do, the live entries of the program's GDI handle
    table, its windows and its entries in the system's handle list (less
    what Wine's file dialog keeps) stand in for them. The threads are
    counted from /proc. Memory is the program's own: Private_Dirty."""
    figures, failures = {}, []
    if len(samples) < 8:
        return {"figures": figures, "failures": [f"only {len(samples)} samples: too few to see a trend"]}

    def pick(real, stand_in):
        return real if any(s[real] > 0 for s in samples) else stand_in

    checked = {
        "private memory, Private_Dirty (KiB)": "private_dirty_kb",
        "GDI objects": pick("gdi", "gdi_table"),
        "USER objects": pick("user", "windows"),
        "handles": pick("handles", "handles_less_dialogs"),
        "threads": "threads",
    }
    # Private_Clean counts pages of files only this process maps at the
    # moment: it moves by MiBs while the program sleeps, whenever another
    # process (another Wine program on the machine) maps the same libraries
    # or lets them go. Shown, with the raw handle list, but not checked.
    shown = {"private memory, Private_Clean + Private_Dirty (KiB)": "private_kb",
             "handles as listed, the file dialogs' included": "handle_list"}
    quarter = len(samples) // 4
    for name, key in list(checked.items()) + list(shown.items()):
        values = [s[key] for s in samples]
        if any(v < 0 for v in values):
            failures.append(f"{name}: {key} could not be read")
            continue
        first = statistics.mean(values[:quarter])
        last = statistics.mean(values[-quarter:])
        drift = (last - first) / first if first else 0.0
        figures[name] = {"from": key, "first": round(first, 1), "last": round(last, 1),
                         "drift_percent": round(drift * 100, 2), "min": min(values), "max": max(values),
                         "checked": name in checked}
        if name in checked and abs(drift) > MAX_FLAT_DRIFT:
            failures.append(f"{name} ({key}) not flat: first quarter {first:.1f}, last quarter {last:.1f} "
                            f"({drift * 100:+.2f} %)")
    return {"figures": figures, "failures": failures}


# ---------------------------------------------------------------- entry

def summary(result_path, markdown_path, notes):
    with open(result_path) as f:
        r = json.load(f)
    rows = [("seed", r["seed"]), ("events (after a warm-up of %d)" % r["warm_up_events"], r["events"]),
            ("duration", f"{r['duration_s']:.0f} s ({r['duration_s'] / 60:.1f} min)"),
            ("samples (one every %s events; none while the session is locked)" % r.get("sample_every", "?"),
             r["samples"]),
            ("key messages in keylog (auto-repeats)", f"{r['keylog']['key_messages']} ({r['keylog']['auto_repeats']})"),
            ("boxes and file dialogs answered", sum(r["boxes"].values())),
            ("keylog given the focus back (a click)", r["focus_returns"])]
    lines = ["| measure | value |", "|---|---|"] + [f"| {k} | {v} |" for k, v in rows]
    lines += ["", "| figure | first quarter | last quarter | drift | checked |", "|---|---|---|---|---|"]
    for name, f in r["figures"].items():
        lines.append(f"| {name} | {f['first']:g} | {f['last']:g} | {f['drift_percent']:+.2f} % | "
                     f"{'yes' if f['checked'] else 'shown'} |")
    lines += ["", "| box | answered |", "|---|---|"] + [f"| {k} | {v} |" for k, v in r["boxes"].items()]
    lines += [""] + [f"- {n}" for n in notes]
    lines.append(f"- result: {'passed' if not r['failures'] else 'FAILED: ' + '; '.join(r['failures'])}")
    with open(markdown_path, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(lines))
    return 0 if not r["failures"] else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="verb", required=True)
    for verb in ("plan", "run"):
        p = sub.add_parser(verb)
        p.add_argument("--seed", type=int, required=True)
        p.add_argument("--events", type=int, required=True)
        if verb == "run":
            for name in ("bin", "wine-run", "wine-root", "work", "keylog", "keylog-wid", "profiles"):
                p.add_argument(f"--{name}", required=True)
            p.add_argument("--program-pid", type=int, required=True)
            p.add_argument("--sample-every", type=int, default=25)
            p.add_argument("--result")
            # To pin a failure down: these events, one a line, instead of the
            # seed's, with or without the warm-up before them.
            p.add_argument("--script")
            p.add_argument("--no-warm-up", action="store_true")
    p = sub.add_parser("summary")
    p.add_argument("result")
    p.add_argument("markdown")
    p.add_argument("--note", action="append", default=[])
    args = parser.parse_args()
    if args.verb == "summary":
        return summary(args.result, args.markdown, args.note)
    events = plan(args.seed, args.events)
    if args.verb == "run" and args.script:
        with open(args.script) as f:
            events = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    if args.verb == "plan":
        for event in events:
            print(event)
        return 0
    soak = Soak(args)
    log(f"seed {args.seed}, {args.events} events (replay: SOAK_SEED={args.seed} SOAK_EVENTS={args.events})")
    try:
        soak.run(events)
    except (SoakFailure, OSError, subprocess.SubprocessError) as failure:
        print(f"[soak] FAILED with seed {args.seed} (SOAK_SEED={args.seed} SOAK_EVENTS={args.events})",
              file=sys.stderr)
        print("[soak] the last events:", file=sys.stderr)
        for event in soak.recent:
            print(f"[soak]   {event}", file=sys.stderr)
        print(f"[soak] what failed: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
