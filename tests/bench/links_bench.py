#!/usr/bin/env python3
"""The switching half of scripts/bench_links.sh: how soon a profile acts in the
filter after the program in front changed, beside a switch from the menu.

  links_bench.py switches --wine-run SH --wine-root DIR --bin DIR --work DIR --results TSV
                          --main HWND --game EXE [--switches N] [--menu-switches N] [--cadence-ms MS]

Two latprobe windows of two programs while Zentaric.exe runs: latprobe.exe,
which no link names, and EXE, a copy of it named game.exe, linked to profile
2, in which Q is N; in profile 1, the user's, Q is Q.

A sample begins right before SetForegroundWindow (latprobe's `foreground`,
called in the window that comes to the front; under Wine the probe then
sends the foreground event the system does not) or right before the menu
command 9001 + n is posted to the main window (HWND; latprobe's `post`),
and ends when a Q typed after it arrives in the window in front as the new
profile maps it: Q is pressed through X again and again, each press once
the last one has arrived (down and up), until one arrives so. "Active in the
filter" is thus seen where it matters, in the key a user types; a sample
holds the switch itself (the hook's call, the profile loaded, the table
handed to the filter) and at most one key's way through X and the filter's
hook, which the floor measures in the same run: W, which no profile
assigns, through X into the window in front after each switch.

Automatic switches alternate between the two windows (--switches, 200),
then, with latprobe.exe in front, menu switches alternate between profile 2
and profile 1 (--menu-switches, 200). Every switch either gives a sample or
counts as a miss; keys that arrive in the window that is not in front count
as strays. Rows are appended to the results TSV (measure, Zentaric, floor,
runs); the samples go to links_switch.json in the work folder.
"""

import argparse
import json
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_bench import KEYCODE_Q, KEYCODE_W, VK_Q, VK_W, Probe, XKeys, check_clock, field, focus_probe, log, \
    percentile, xdotool  # noqa: E402

VK_N = 0x4E
WM_COMMAND = 0x111
FIRST_PROFILE_COMMAND = 9001  # 9001 + n: profile n, counted from 0
# Q is tapped every 3 ms while a switch is awaited, each tap's make and break
# 1 ms apart (xdotool's delay is split around the break): a sample is late
# by at most one period and one key's way (the floor). Wine sees both edges
# of such a tap here; every make's break is checked all the same.
CADENCE_MS = 3
TAP_DELAY_MS = 2
SWITCH_TIMEOUT_S = 2


def hwnd_of(probe):
    line = probe.expect("ready ", 60)
    return line.split("hwnd=", 1)[1].split()[0]


def switches(args):
    os.makedirs(args.work, exist_ok=True)
    free = Probe(args)
    game = None
    xdo = None
    try:
        free_hwnd = hwnd_of(free)
        game = Probe(args, exe=args.game, name="game")
        game_hwnd = hwnd_of(game)
        # X hands the keys to Wine through the window that has its focus;
        # Wine gives them to its own foreground window.
        focus_probe(game)
        clock_name, clock, clock_report = check_clock(game)
        log(f"xdotool presses are timed on {clock_name}")

        xdo = XKeys(args.work, clock)
        xkey = xdo.key

        strays = []

        def drain_strays(probe):
            probe.wait_key(lambda k: False, 0.02)
            strays.extend(repr(k) for k in probe.keys)
            probe.keys.clear()

        def until_mapped(receiver, began_us, want_vk):
            """Q tapped every --cadence-ms until one arrives in receiver as want_vk; then every tap's make
            and break waited for. (first mapped key down or None, the last key down before it, taps,
            problems: makes without their break, or taps that never came)."""
            taps, mapped = 0, None
            start = time.monotonic()
            while mapped is None and time.monotonic() - start < SWITCH_TIMEOUT_S:
                xkey(KEYCODE_Q, TAP_DELAY_MS)
                taps += 1
                receiver.wait_key(lambda k: False, args.cadence_ms / 1000)  # reads what came meanwhile, keeps it
                mapped = next((k for k in receiver.keys if k.down and k.vk == want_vk and k.us >= began_us - 1000),
                              None)
            edges = lambda: [k for k in receiver.keys if k.vk in (VK_Q, VK_N)]  # noqa: E731
            deadline = time.monotonic() + 2
            while len(edges()) < 2 * taps and time.monotonic() < deadline:
                receiver.wait_key(lambda k: False, 0.02)
            problems, held = [], set()
            for k in edges():
                if k.down and k.vk in held:
                    problems.append(f"a second make of 0x{k.vk:02x} before its break")
                elif not k.down and k.vk not in held:
                    problems.append(f"a break of 0x{k.vk:02x} without its make")
                (held.add if k.down else held.discard)(k.vk)
            problems += [f"0x{vk:02x} left down" for vk in held]
            if len(edges()) < 2 * taps:
                problems.append(f"{2 * taps - len(edges())} of {2 * taps} edges of {taps} taps never came")
            before = [k.us for k in edges() if k.down and mapped is not None and k.us < mapped.us]
            strays.extend(repr(k) for k in receiver.keys if k.vk not in (VK_Q, VK_N))
            receiver.keys.clear()
            return mapped, (max(before) if before else None), taps, problems

        samples = {"to_linked": [], "to_unlinked": [], "event_to_linked": [], "event_to_unlinked": [],
                   "menu_to_2": [], "menu_to_1": [], "floor": []}
        presses = {"automatic": [], "menu": []}
        # How early a switch could have been at the soonest: the last key that still arrived
        # unmapped, after the sample's start.
        lower_bounds = {"automatic": [], "menu": []}
        misses = {"automatic": 0, "menu": 0, "floor": 0}
        key_problems = []

        def floor(receiver):
            sent = xkey(KEYCODE_W)
            down = receiver.wait_key(lambda k: k.down and k.vk == VK_W and k.us >= sent - 1000, 2)
            if down is None:
                misses["floor"] += 1
            else:
                samples["floor"].append(down.us - sent)
            receiver.wait_key(lambda k: not k.down and k.vk == VK_W, 2)

        def x_window(probe):
            found = xdotool("search", "--all", "--onlyvisible", "--pid", str(probe.proc.pid), "--name", "^Zentaric latprobe$")
            return found.stdout.split()[-1]

        x_windows = {id(free): x_window(free), id(game): x_window(game)}

        refused = []

        def to_front(probe, hwnd):
            # A click gives the window X's keyboard focus too; that is not
            # timed, and by itself leaves Wine's foreground where it was.
            xdotool("windowfocus", "--sync", x_windows[id(probe)])
            # Seen once in about a thousand: SetForegroundWindow answered 1
            # and another window (0x10020) stayed in front for the 5 s the probe
            # waits. That change is asked for again, and counted.
            for _ in range(3):
                probe.send(f"foreground {hwnd}")
                line = probe.expect("sent foreground", 20)
                if f"foreground={hwnd}" in line:
                    return field(line, "us"), field(line, "event_us")
                refused.append(line)
                log(f"the window did not come to the front: {line}")
            raise RuntimeError(f"the window did not come to the front, three times: {line}")

        def settle(probe, hwnd, want_vk, what):
            began, _ = to_front(probe, hwnd)
            mapped, _, _, problems = until_mapped(probe, began, want_vk)
            key_problems.extend(f"{what}: {p}" for p in problems)
            if mapped is None:
                raise RuntimeError(f"Q never arrived as 0x{want_vk:02x} {what}")
            drain_strays(free)
            drain_strays(game)

        def timed(kind, name, receiver, began, want):
            """One switch begun at began: its first mapped key down, or None (a miss)."""
            down, last_unmapped, n, problems = until_mapped(receiver, began, want)
            key_problems.extend(f"{name}: {p}" for p in problems)
            if last_unmapped is not None and last_unmapped >= began:
                lower_bounds[kind].append(last_unmapped - began)
            if down is None:
                misses[kind] += 1
                log(f"{name}: Q never arrived as 0x{want:02x}")
            else:
                presses[kind].append(n)
            return down

        # The program heard nothing of the probes' own start: a first change
        # puts the user's profile in front, untimed.
        settle(free, free_hwnd, VK_Q, "with latprobe.exe in front at first")
        for i in range(args.switches):
            linked = i % 2 == 0
            receiver, other, hwnd = (game, free, game_hwnd) if linked else (free, game, free_hwnd)
            began, event = to_front(receiver, hwnd)
            down = timed("automatic", f"switch {i}", receiver, began, VK_N if linked else VK_Q)
            if down is not None:
                samples["to_linked" if linked else "to_unlinked"].append(down.us - began)
                samples["event_to_linked" if linked else "event_to_unlinked"].append(down.us - event)
            floor(receiver)
            drain_strays(other)

        # Menu switches with the unlinked program in front: the user's choice.
        settle(free, free_hwnd, VK_Q, "with latprobe.exe in front for the menu switches")
        for i in range(args.menu_switches):
            profile = 1 if i % 2 == 0 else 0
            free.send(f"post {args.main} 0x{WM_COMMAND:x} {FIRST_PROFILE_COMMAND + profile} 0")
            line = free.expect("sent post")
            if field(line, "ok") != 1:
                raise RuntimeError(f"the menu command could not be posted: {line}")
            began = field(line, "us")
            down = timed("menu", f"menu switch {i}", free, began, VK_N if profile == 1 else VK_Q)
            if down is not None:
                samples["menu_to_2" if profile == 1 else "menu_to_1"].append(down.us - began)
            drain_strays(game)

        automatic = samples["to_linked"] + samples["to_unlinked"]
        menu = samples["menu_to_2"] + samples["menu_to_1"]
        summary = {"clock": clock_name, "clock_check": clock_report, "misses": misses, "strays": strays,
                   "key_problems": key_problems, "taps_per_switch": presses, "foreground_asked_again": refused,
                   "last_unmapped_key_us": lower_bounds, "samples_us": samples}
        with open(os.path.join(args.work, "links_switch.json"), "w") as f:
            json.dump(summary, f, indent=1)

        def cell(values):
            if not values:
                return "no sample"
            return f"{statistics.median(values) / 1000:.2f} ms (p99 {percentile(values, 99) / 1000:.2f} ms)"

        for name, values in samples.items():
            log(f"{name}: {len(values)} samples, {cell(values)}")
        for name, values in presses.items():
            if values:
                log(f"{name}: Q tapped {statistics.median(values)} times per switch (median), at most {max(values)}; "
                    f"the last unmapped key {cell(lower_bounds[name])} after the start")
        for problem in key_problems[:10]:
            log(f"key problem: {problem}")
        if strays:
            log(f"{len(strays)} stray key(s), e.g. {strays[:3]}")
        floor_cell = f"{cell(samples['floor'])} (W through X into the window in front)"
        auto_runs = f"{len(automatic)} of {args.switches}"
        with open(args.results, "a") as f:
            f.write(f"automatic switch: SetForegroundWindow → Q arrives as the program's profile maps it\t"
                    f"{cell(automatic)}\t{floor_cell}\t{auto_runs}, {len(strays)} strays, "
                    f"{len(refused)} foreground changes asked for again\n")
            f.write(f"… to game.exe, linked (profile 2, Q is N)\t{cell(samples['to_linked'])}\t\t"
                    f"{len(samples['to_linked'])}\n")
            f.write(f"… to latprobe.exe, not linked (the user's profile 1, Q is Q)\t{cell(samples['to_unlinked'])}\t\t"
                    f"{len(samples['to_unlinked'])}\n")
            f.write(f"automatic switch, from the foreground event (Wine has activated the window) → Q mapped\t"
                    f"{cell(samples['event_to_linked'] + samples['event_to_unlinked'])}\t\t{auto_runs}\n")
            f.write(f"menu switch: command 9001 + n posted to the main window → Q mapped\t{cell(menu)}\t"
                    f"{floor_cell}\t{len(menu)} of {args.menu_switches}\n")
            f.write(f"keys around the switches: Q taps every {args.cadence_ms} ms, makes without their break "
                    f"or taps lost\t{len(key_problems)}\t\t"
                    f"{sum(presses['automatic']) + sum(presses['menu'])} taps\n")
        return 0 if not misses["automatic"] and not misses["menu"] and not key_problems else 1
    finally:
        if xdo is not None:
            xdo.close()
        if game is not None:
            game.stop()
        free.stop()


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    s = sub.add_parser("switches")
    for name in ("--wine-run", "--wine-root", "--bin", "--work", "--results", "--main", "--game"):
        s.add_argument(name, required=True)
    s.add_argument("--switches", type=int, default=200)
    s.add_argument("--menu-switches", type=int, default=200)
    s.add_argument("--cadence-ms", type=int, default=CADENCE_MS)
    args = parser.parse_args()
    return {"switches": switches}[args.command](args)


if __name__ == "__main__":
    sys.exit(main())
