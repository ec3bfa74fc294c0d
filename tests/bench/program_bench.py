#!/usr/bin/env python3
"""The key-latency half of scripts/bench_program.sh, and its result table.

  program_bench.py keys --wine-run SH --wine-root DIR --bin DIR --work DIR --results TSV
                        [--presses N] [--gap-ms MS]
  program_bench.py table TSV MARKDOWN [--note TEXT]... [--title TEXT]

`keys` starts latprobe.exe (its window gets the X focus) while Zentaric.exe
runs with the bench profile and kbsim serves, and times four kinds of press,
interleaved one of each in turn, N of each:

  sendinput   latprobe SendInput()s Z to itself            (floor of the G-key)
  gkey        latprobe writes "press G1" into kbsim's pipe; until the macro's
              first key (A, injected) reaches the window
  xfloor      xdotool presses W, which no profile entry has (floor of the next)
  xfunction   xdotool presses Q, a key of type 8 (Copy); until the first
              injected key (left Ctrl) reaches the window

and then plays G2's macro, B down and up 100 times 15 ms apart, --plays
times (5): how far its last key lands from the recorded timeline (99 × 15 ms
after its first key) and the worst of any key, as latprobe stamps them.

The first two are timed by latprobe alone. For the last two the time is taken
here right before the line goes to one long-lived `xdotool -`, on the Linux
clock that Wine's QueryPerformanceCounter follows (checked at the start, not
assumed). Every press either matches its key or counts as a miss; keys that
match no press are counted as strays. Rows are appended to the results TSV
(measure, Zentaric, floor, runs); the raw samples go to the work folder.
"""

import argparse
import json
import os
import queue
import re
import statistics
import subprocess
import sys
import threading
import time

PROBE_TAG = 0x4C415450  # latprobe's own SendInput keys
INJECTED_TAG = 0x5A54494E  # what the program's input libraries inject
VK_Z, VK_A, VK_B, VK_W, VK_Q, VK_CONTROL = 0x5A, 0x41, 0x42, 0x57, 0x51, 0x11
TIMELINE_ACTIONS, TIMELINE_STEP_US = 100, 15000
KEYCODE_Q, KEYCODE_W = 24, 25  # X keycodes

KEY_LINE = re.compile(r"^key us=(\d+) (\w+) vk=0x([0-9a-f]+) scan=0x([0-9a-f]+) extra=0x([0-9a-f]+)$")


def log(message):
    print(f"[program_bench] {message}", file=sys.stderr, flush=True)


class Key:
    def __init__(self, line):
        m = KEY_LINE.match(line)
        self.us = int(m.group(1))
        self.message = m.group(2)
        self.vk = int(m.group(3), 16)
        self.extra = int(m.group(5), 16)
        self.down = self.message in ("WM_KEYDOWN", "WM_SYSKEYDOWN")

    def __repr__(self):
        return f"{self.message} vk=0x{self.vk:02x} extra=0x{self.extra:x} at {self.us}"


class Probe:
    """latprobe.exe under Wine, its standard output read line by line."""

    def __init__(self, args, exe=None, name="latprobe"):
        """exe: a copy of latprobe.exe under another name (default: the tree's own); name: its files' names."""
        exe = exe or os.path.join(args.bin, "latprobe.exe")
        self.proc = subprocess.Popen(
            ["bash", args.wine_run, "--root", args.wine_root, "--", exe],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=open(os.path.join(args.work, f"{name}.err"), "w"),
            text=True, bufsize=1)
        # Recorded like lib.sh's own programs, so its clean-up stops this one
        # too if we are killed before we stop it.
        with open(os.path.join(args.work, ".started-pids"), "a") as pids:
            pids.write(f"{self.proc.pid} {start_time(self.proc.pid)}\n")
        self.lines = queue.Queue()
        self.transcript = open(os.path.join(args.work, f"{name}.log"), "w")
        threading.Thread(target=self._read, daemon=True).start()
        self.keys = []  # keys seen, not yet claimed by a press

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\r\n"))
        self.lines.put(None)

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    def next_line(self, deadline):
        """The next line that is not a key (keys are kept), or None at the deadline."""
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return None
            if line is None:
                raise RuntimeError("latprobe ended")
            self.transcript.write(line + "\n")
            if line.startswith("key "):
                self.keys.append(Key(line))
            else:
                return line

    def expect(self, prefix, seconds=10):
        deadline = time.monotonic() + seconds
        while True:
            line = self.next_line(deadline)
            if line is None:
                raise RuntimeError(f"latprobe: no '{prefix}' line")
            if line.startswith(prefix):
                return line

    def wait_key(self, match, seconds):
        """The first kept key for which match(key) holds, removed; None on time-out."""
        deadline = time.monotonic() + seconds
        while True:
            for i, key in enumerate(self.keys):
                if match(key):
                    return self.keys.pop(i)
            if time.monotonic() >= deadline:
                return None
            line = self.next_line(min(deadline, time.monotonic() + 0.01))
            if line is not None:
                log(f"latprobe said: {line}")

    def stop(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def start_time(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(") ", 1)[1].split()[19]


def field(line, name):
    return int(re.search(rf"\b{name}=(-?\d+)", line).group(1))


def check_clock(probe):
    """Which Linux clock latprobe's QueryPerformanceCounter follows.

    Reads each candidate right before and right after asking latprobe for
    its time; the clock it follows brackets the answer. Returns the clock id
    and the offsets seen (probe minus the midpoint, microseconds)."""
    candidates = {"CLOCK_MONOTONIC_RAW": time.CLOCK_MONOTONIC_RAW, "CLOCK_MONOTONIC": time.CLOCK_MONOTONIC,
                  "CLOCK_BOOTTIME": time.CLOCK_BOOTTIME}
    report = {}
    for name, clock in candidates.items():
        inside, offsets = 0, []
        for _ in range(20):
            before = time.clock_gettime_ns(clock) // 1000
            probe.send("clock")
            us = field(probe.expect("clock "), "us")
            after = time.clock_gettime_ns(clock) // 1000
            inside += before <= us <= after
            offsets.append(us - (before + after) // 2)
        report[name] = {"bracketed": inside, "of": 20, "median_offset_us": statistics.median(offsets),
                        "clock": clock}
    for name, r in report.items():
        log(f"clock check: {name}: {r['bracketed']}/20 answers between the readings, "
            f"median offset {r['median_offset_us']:.0f} us")
    best = max(report, key=lambda n: (report[n]["bracketed"], -abs(report[n]["median_offset_us"])))
    if report[best]["bracketed"] < 18:
        raise RuntimeError("latprobe's QueryPerformanceCounter follows none of the Linux clocks tried")
    return best, report[best]["clock"], {n: {k: v for k, v in r.items() if k != "clock"} for n, r in report.items()}


def percentile(values, p):
    """Nearest rank: the smallest value with at least p % of them at or below it."""
    ordered = sorted(values)
    rank = max(1, -(-len(ordered) * p // 100))
    return ordered[int(rank) - 1]


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=30,
                          stdin=subprocess.DEVNULL)


class XKeys:
    """One long-lived `xdotool -` for presses timed right before each line goes to it, on the Linux
    clock latprobe's QueryPerformanceCounter follows (check_clock's); recorded like lib.sh's
    programs, so its clean-up stops it too."""

    def __init__(self, work, clock):
        self.clock = clock
        self.proc = subprocess.Popen(["xdotool", "-"], stdin=subprocess.PIPE, text=True, bufsize=1,
                                     stderr=open(os.path.join(work, "xdotool.err"), "a"))
        with open(os.path.join(work, ".started-pids"), "a") as pids:
            pids.write(f"{self.proc.pid} {start_time(self.proc.pid)}\n")

    def now_us(self):
        return time.clock_gettime_ns(self.clock) // 1000

    def key(self, code, delay_ms=None):
        """Press and release X keycode code (xdotool's delay split around the release); the time sent."""
        sent = self.now_us()
        self.proc.stdin.write(f"key --delay {delay_ms} {code}\n" if delay_ms is not None else f"key {code}\n")
        self.proc.stdin.flush()
        return sent

    def close(self):
        self.proc.stdin.close()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def focus_probe(probe):
    """Gives latprobe's X window the focus, until a key typed through X arrives there."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        found = xdotool("search", "--all", "--onlyvisible", "--pid", str(probe.proc.pid), "--name", "^Zentaric latprobe$")
        wids = found.stdout.split()
        if not wids:
            time.sleep(0.1)
            continue
        xdotool("windowfocus", "--sync", wids[-1])
        # The window may have had Windows' focus all along (no new
        # WM_SETFOCUS): a key of the floor's shows it has the keyboard.
        xdotool("key", str(KEYCODE_W))
        if probe.wait_key(lambda k: k.vk == VK_W and not k.down, 2) is not None:
            probe.keys.clear()
            return
    raise RuntimeError("latprobe's window never got the keyboard")


def keys(args):
    os.makedirs(args.work, exist_ok=True)
    probe = Probe(args)
    xdo = None
    try:
        probe.expect("ready ", 60)
        focus_probe(probe)
        clock_name, clock, clock_report = check_clock(probe)
        log(f"xdotool presses are timed on {clock_name}")

        xdo = XKeys(args.work, clock)
        now_us, xkey = xdo.now_us, xdo.key

        def injected(vk):
            return lambda k: k.down and k.vk == vk and k.extra == INJECTED_TAG

        def gap(since_us):
            left = args.gap_ms / 1000 - (now_us() - since_us) / 1e6
            if left > 0:
                time.sleep(left)

        # The filter gets the key table with the first key event: until then Q
        # is Q. Pressed until it is Copy; these presses are warm-up, counted.
        warmup = 0
        deadline = time.monotonic() + 30
        while True:
            warmup += 1
            sent = xkey(KEYCODE_Q)
            first = probe.wait_key(lambda k: k.down and k.us >= sent, 2)
            probe.wait_key(lambda k: False, 0.3)
            probe.keys.clear()
            if first is not None and first.vk == VK_CONTROL and first.extra == INJECTED_TAG:
                break
            if time.monotonic() > deadline:
                raise RuntimeError(f"Q never became Copy (last first key: {first})")
        log(f"Q is Copy after {warmup} warm-up press(es)")

        samples = {"sendinput": [], "gkey": [], "xfloor": [], "xfunction": []}
        misses = {k: 0 for k in samples}
        strays = []

        def claim(kind, sent, match, then_up):
            key = probe.wait_key(lambda k: match(k) and k.us >= sent - 1000, 2)
            if key is None:
                misses[kind] += 1
                log(f"{kind}: press at {sent} missed")
            else:
                samples[kind].append(key.us - sent)
            # The whole press has ended (its key up is in) before the next.
            if then_up is not None and probe.wait_key(then_up, 2) is None:
                log(f"{kind}: no key up after the press at {sent}")
            return key

        for i in range(args.presses):
            probe.send("sendinput")
            sent = field(probe.expect("sent sendinput"), "us")
            claim("sendinput", sent, lambda k: k.down and k.vk == VK_Z and k.extra == PROBE_TAG,
                  lambda k: not k.down and k.vk == VK_Z and k.extra == PROBE_TAG)
            gap(sent)

            probe.send("gkey-press G1")
            line = probe.expect("sent gkey")
            sent = field(line, "us")
            if field(line, "exit") != 0:
                raise RuntimeError(f"kbsim refused the G-key press: {line}")
            claim("gkey", sent, injected(VK_A), None)
            probe.send("gkey-release")
            probe.expect("sent release")
            probe.wait_key(lambda k: not k.down and k.vk == VK_A and k.extra == INJECTED_TAG, 2)
            gap(sent)

            sent = xkey(KEYCODE_W)
            claim("xfloor", sent, lambda k: k.down and k.vk == VK_W and k.extra == 0,
                  lambda k: not k.down and k.vk == VK_W)
            gap(sent)

            sent = xkey(KEYCODE_Q)
            claim("xfunction", sent, injected(VK_CONTROL),
                  lambda k: not k.down and k.vk == VK_CONTROL and k.extra == INJECTED_TAG)
            gap(sent)
            # Whatever is left over belongs to no press: C of Copy is expected
            # (down and up); anything else is a stray.
            probe.wait_key(lambda k: False, 0.02)
            for k in probe.keys:
                if not (k.vk == ord("C") and k.extra == INJECTED_TAG):
                    strays.append(repr(k))
            probe.keys.clear()

        # The macro against its timeline: every key of a play, counted from
        # its first.
        timeline = {"last_error_us": [], "worst_key_us": [], "incomplete": 0}
        for play in range(args.plays):
            probe.keys.clear()
            probe.send("gkey-press G2")
            line = probe.expect("sent gkey")
            if field(line, "exit") != 0:
                raise RuntimeError(f"kbsim refused the G-key press: {line}")
            probe.send("gkey-release")
            probe.expect("sent release")
            stamps = []
            deadline = time.monotonic() + 10
            while len(stamps) < TIMELINE_ACTIONS and time.monotonic() < deadline:
                key = probe.wait_key(lambda k: k.vk == VK_B and k.extra == INJECTED_TAG, 2)
                if key is None:
                    break
                stamps.append(key.us)
            if len(stamps) < TIMELINE_ACTIONS:
                timeline["incomplete"] += 1
                log(f"timeline: play {play} gave {len(stamps)} of {TIMELINE_ACTIONS} keys")
                continue
            errors = [stamps[i] - stamps[0] - i * TIMELINE_STEP_US for i in range(TIMELINE_ACTIONS)]
            timeline["last_error_us"].append(errors[-1])
            timeline["worst_key_us"].append(max(abs(e) for e in errors))
            time.sleep(0.1)
        if timeline["last_error_us"]:
            log(f"timeline: last key {statistics.median(timeline['last_error_us']) / 1000:.2f} ms late (median), "
                f"worst {max(timeline['last_error_us']) / 1000:.2f} ms; worst single key "
                f"{max(timeline['worst_key_us']) / 1000:.2f} ms off")

        summary = {"clock": clock_name, "clock_check": clock_report, "warmup_presses": warmup,
                   "misses": misses, "strays": strays, "samples_us": samples, "timeline": timeline}
        with open(os.path.join(args.work, "key_latency.json"), "w") as f:
            json.dump(summary, f, indent=1)
        for kind, values in samples.items():
            if values:
                log(f"{kind}: {len(values)} presses, {misses[kind]} missed, median {statistics.median(values) / 1000:.2f} ms, "
                    f"p99 {percentile(values, 99) / 1000:.2f} ms")
            else:
                log(f"{kind}: every press missed")
        if strays:
            log(f"{len(strays)} stray key(s), e.g. {strays[:3]}")

        def cell(kind):
            values = samples[kind]
            if not values:
                return "no sample"
            return f"{statistics.median(values) / 1000:.2f} ms (p99 {percentile(values, 99) / 1000:.2f} ms)"

        def runs(*kinds):
            return ", ".join(f"{len(samples[k])} of {len(samples[k]) + misses[k]}" for k in kinds)

        with open(args.results, "a") as f:
            f.write(f"G1 press (kbsim pipe) → macro's first key in a window\t{cell('gkey')}\t"
                    f"{cell('sendinput')} (SendInput → own window)\t{runs('gkey', 'sendinput')}\n")
            f.write(f"type-8 key Q=Copy (X) → first injected key (Ctrl)\t{cell('xfunction')}\t"
                    f"{cell('xfloor')} (unassigned W, X → window)\t{runs('xfunction', 'xfloor')}\n")
            done = len(timeline["last_error_us"])
            if done:
                errors = timeline["last_error_us"]
                plays = " ".join(f"{e / 1000:.2f}" for e in errors)
                f.write(f"G2 macro, 100 actions 15 ms apart: last key vs 99 × 15 ms after the first, median (each play)\t"
                        f"{statistics.median(errors) / 1000:.2f} ms ({plays} ms); worst single key "
                        f"{max(timeline['worst_key_us']) / 1000:.2f} ms off\t0\t{done} of {args.plays} plays\n")
            else:
                f.write(f"G2 macro, 100 actions 15 ms apart\tno complete play\t0\t0 of {args.plays} plays\n")
        return 0
    finally:
        if xdo is not None:
            xdo.close()
        probe.stop()


def gecho(args):
    """G1 pressed through the same pipes with hidprobe answering instead of the
    program (hidprobe echo runs): the G-key's road without Zentaric.exe."""
    os.makedirs(args.work, exist_ok=True)
    probe = Probe(args)
    try:
        probe.expect("ready ", 60)
        focus_probe(probe)
        samples, missed = [], 0
        for i in range(args.presses):
            probe.send("gkey-press G1")
            line = probe.expect("sent gkey")
            sent = field(line, "us")
            if field(line, "exit") != 0:
                raise RuntimeError(f"kbsim refused the G-key press: {line}")
            key = probe.wait_key(lambda k: k.down and k.vk == VK_A and k.extra == INJECTED_TAG and k.us >= sent - 1000, 2)
            if key is None:
                missed += 1
            else:
                samples.append(key.us - sent)
            probe.send("gkey-release")
            probe.expect("sent release")
            probe.wait_key(lambda k: not k.down and k.vk == VK_A and k.extra == INJECTED_TAG, 2)
            time.sleep(args.gap_ms / 1000)
            probe.keys.clear()
        with open(os.path.join(args.work, "gkey_echo.json"), "w") as f:
            json.dump({"missed": missed, "samples_us": samples}, f, indent=1)
        if samples:
            cell = f"{statistics.median(samples) / 1000:.2f} ms (p99 {percentile(samples, 99) / 1000:.2f} ms)"
            log(f"gecho: {len(samples)} presses, {missed} missed, {cell}")
        else:
            cell = "no sample"
        with open(args.results, "a") as f:
            f.write(f"G1 press → hidprobe's answer through the same pipes (no program)\t—\t{cell}\t"
                    f"{len(samples)} of {len(samples) + missed}\n")
        return 0
    finally:
        probe.stop()


def table(args):
    rows = []
    with open(args.tsv) as f:
        for line in f:
            if line.strip():
                rows.append(line.rstrip("\n").split("\t"))
    header = ["measure", "Zentaric median (p99)", "floor median (p99)", "runs"]
    text = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    text += ["| " + " | ".join(r) + " |" for r in rows]
    body = "\n".join(text)
    print(body)
    with open(args.markdown, "w") as f:
        f.write(f"# {args.title}\n\n")
        for note in args.note:
            f.write(note + "\n\n")
        f.write(body + "\n")
    return 0


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    k = sub.add_parser("keys")
    k.add_argument("--wine-run", required=True)
    k.add_argument("--wine-root", required=True)
    k.add_argument("--bin", required=True)
    k.add_argument("--work", required=True)
    k.add_argument("--results", required=True)
    k.add_argument("--presses", type=int, default=120)
    k.add_argument("--gap-ms", type=int, default=60)
    k.add_argument("--plays", type=int, default=5)
    g = sub.add_parser("gecho")
    for name in ("--wine-run", "--wine-root", "--bin", "--work", "--results"):
        g.add_argument(name, required=True)
    g.add_argument("--presses", type=int, default=120)
    g.add_argument("--gap-ms", type=int, default=60)
    t = sub.add_parser("table")
    t.add_argument("tsv")
    t.add_argument("markdown")
    t.add_argument("--note", action="append", default=[])
    t.add_argument("--title", default="Main program baseline")
    args = parser.parse_args()
    return {"keys": keys, "gecho": gecho, "table": table}[args.command](args)


if __name__ == "__main__":
    sys.exit(main())
