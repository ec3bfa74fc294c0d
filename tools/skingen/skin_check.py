#!/usr/bin/python3
"""Checks a made skin from its files: the layout files hold every key the
windows read, the key buttons are exactly the program's physical keys, the
rectangles sit inside their windows without colliding, the face pictures
cover their windows and change only inside buttons, the masks cut exactly the
rounded corners, the arrow frames are where the layout says, and the icons
are three distinct sets of the sizes the shell asks for. Every scale's folder
(Skins/125 ... Skins/200) gets every check the 100 % skin gets, and is checked
against the 100 % skin: the same files, the window sizes and every rectangle
scaled by their edges, the pictures drawn at that resolution.

    skin_check.py --skins DIR --keys physical_keys.tsv --icons DIR [--generator skingen.py]
                  [unittest arguments, e.g. a test class name]

Without class names every check but the reproducibility one runs; that one
(class Reproducible) makes the skin again and compares bytes.
"""

import argparse
import itertools
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

from PIL import Image, ImageChops, ImageFilter, ImageStat

sys.dont_write_bytecode = True

ARGS = None

# ---------------------------------------------------------------------------
# What the windows read: the program's side of the contract, written here on
# its own so a generator that drops or renames a key is caught.

MAIN_IMAGE_KEYS = (
    ["FUNC_G%d" % g for g in range(1, 10)]
    + ["VANTOR_LINK", "FUNC_PROFILES", "FUNC_MACRO", "CONTROL_OK", "CONTROL_CANCEL", "CONTROL_HELP",
       "CONTROL_CLOSE", "CONTROL_MINIMIZE", "CONTROL_MENU", "CONTROL2_APPLY", "LOCK_CAPS", "LOCK_NUM",
       "LOCK_SCROLL", "LOCK_AB", "FLIP_0", "FLIP_1", "FLIP_2", "VANTOR_VER", "FUNC_PROFILE1", "FUNC_PROFILE2",
       "FUNC_PROFILE3", "FUNC_DEFAULT", "LEFT_ARROW", "RIGHT_ARROW"])
MAIN_FACE_ORIGINS = ["%s_ARROW_%s%d" % (d, s, n) for d in ("UP", "DOWN") for s in ("LEFT", "RIGHT") for n in (1, 2)]
PROFILE_IMAGE_KEYS = ["CONTROL_OK", "CONTROL_CANCEL", "FUNC_ADD", "FUNC_LOAD", "FUNC_DELETE", "CONTROL2_APPLY",
                      "FUNC_LINK_FILE", "FUNC_LINK_WINDOW", "FUNC_UNLINK"]
PROFILE_PLAIN_KEYS = ["PROGRAM_LIST", "LINK_LIST"]
COMPOSITE_IMAGE_KEYS = [
    "CONTROL_MASK", "CONTROL_TITLE", "CONTROL_OSK", "CONTROL_CLEAR", "CONTROL_MEDIA", "CONTROL_MACRO", "CONTROL_KEY",
    "CONTROL_FUNCTION", "CONTROL_OK", "CONTROL_CANCEL", "FUNC_MACRO_DELETE", "FUNC_MACRO_ADD", "FUNC_MACRO_UP_TOP",
    "FUNC_MACRO_UP", "FUNC_MACRO_DOWN", "FUNC_MACRO_DOWN_BOTTOM", "FUNC_MACRO_DELETE2", "FUNC_MACRO_CLEAR",
    "FUNC_MACRO_RECORD"]
COMPOSITE_PLAIN_KEYS = [
    "FUNC_MACRO_RECORD_DELAY", "FUNC_MACRO_LIST2", "FUNC_MACRO_CYCLES", "FUNC_MACRO_CYCLES_PROMPT",
    "FUNC_MACRO_RECORD_DELAY2", "FUNC_KEY_INPUT", "FUNC_MEDIA_SELECT", "FUNC_MACRO_LIST", "FUNC_FUNCTION_SELECT"]
# Controls the editor shows on its pages, in front of the mask.
COMPOSITE_PAGE_KEYS = [k for k in COMPOSITE_IMAGE_KEYS + COMPOSITE_PLAIN_KEYS if k.startswith("FUNC_")]

# Face families: the pictures each window loads, by state.
FAMILIES = {
    "Main.ini": {"main": ("main_normal.jpg", "main_over.jpg", "main_down.jpg", "main_disable.jpg")},
    "Profile.ini": {"profile": ("Profile_normal.jpg", "Profile_over.jpg", "Profile_down.jpg")},
    "Composite.ini": {f: tuple("%s_%s.jpg" % (f, s) for s in ("normal", "over", "down", "disable"))
                      for f in ("key", "macro", "macro2", "media", "function")},
}
# Which buttons each family dresses (the rest of the picture is never shown).
FAMILY_BUTTONS = {
    "key": ["CONTROL_TITLE", "CONTROL_OSK", "CONTROL_CLEAR", "CONTROL_MEDIA", "CONTROL_MACRO", "CONTROL_KEY",
            "CONTROL_FUNCTION", "CONTROL_OK", "CONTROL_CANCEL", "CONTROL_MASK"],
    "macro": [k for k in COMPOSITE_IMAGE_KEYS if k.startswith("FUNC_MACRO_")] + ["CONTROL_MASK"],
    "macro2": ["CONTROL_KEY", "CONTROL_MEDIA", "CONTROL_FUNCTION", "CONTROL_TITLE", "CONTROL_CLEAR"],
    "media": ["CONTROL_MASK"],
    "function": ["CONTROL_MASK"],
    "profile": PROFILE_IMAGE_KEYS,
}
ICONS = ("zentaric_idle.ico", "zentaric_served.ico", "zentaric_playing.ico")
# the small icon's and the large icon's sizes at 100, 125, 150, 175 and 200 %
ICON_SIZES = (16, 20, 24, 28, 32, 40, 48, 56, 64)
# The further scales, each in Skins/<percent>.
PERCENTS = (125, 150, 175, 200)


def scaled_length(v, percent):
    """The program's rule, written here on its own: half up."""
    return (v * percent + 50) // 100


def scaled_rect(rect, percent):
    """A rectangle at `percent`, placed by its rounded edges."""
    x, y, w, h = rect
    x0, y0 = scaled_length(x, percent), scaled_length(y, percent)
    return (x0, y0, scaled_length(x + w, percent) - x0, scaled_length(y + h, percent) - y0)

RECT_RE = re.compile(r"^(-?\d+),(-?\d+),(-?\d+),(-?\d+)$")


# ---------------------------------------------------------------------------
# Reading

def read_ini(path):
    """Sections as the Windows profile reader sees them: names and keys
    compare without case. A key written twice is reported, since the reader
    would silently take the first."""
    sections = {}
    current = None
    with open(path, "rb") as f:
        data = f.read()
    text = data.decode("ascii")
    for number, raw in enumerate(text.split("\r\n"), 1):
        line = raw.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1].upper(), {})
            continue
        if current is None or "=" not in line:
            raise ValueError("%s:%d: not a key line: %r" % (path, number, raw))
        key, value = line.split("=", 1)
        key = key.strip().upper()
        if key in current:
            raise ValueError("%s:%d: %s written twice" % (path, number, key))
        current[key] = value.strip()
    return sections


def parse_rect(value):
    m = RECT_RE.match(value)
    if not m:
        raise ValueError("not a rectangle: %r" % value)
    return tuple(int(v) for v in m.groups())


def read_keys(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        next(f)
        for line in f:
            row, code, index, button, name = line.rstrip("\n").split("\t")
            rows.append((int(code, 16), int(index, 16), name))
    return rows


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def contains(outer, inner):
    ox, oy, ow, oh = outer
    x, y, w, h = inner
    return ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh


def box(rect):
    x, y, w, h = rect
    return (x, y, x + w, y + h)


def jpeg_frames(path):
    """The start-of-frame markers of a JPEG file (0xC0 baseline, 0xC2 progressive...)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"\xff\xd8":
        return None
    found = []
    i = 2
    while i + 4 <= len(data):
        if data[i] != 0xFF:
            break
        marker = data[i + 1]
        if marker == 0xDA:      # start of scan: the headers are over
            break
        length = struct.unpack(">H", data[i + 2:i + 4])[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            found.append(marker)
        i += 2 + length
    return found


def difference(a, b, rect=None):
    """Per-pixel largest channel difference of two pictures, as an "L" image."""
    if rect is not None:
        a = a.crop(box(rect))
        b = b.crop(box(rect))
    d = ImageChops.difference(a, b).split()
    return ImageChops.lighter(ImageChops.lighter(d[0], d[1]), d[2])


def count_above(diff, level):
    return sum(diff.point(lambda v: 255 if v > level else 0).histogram()[255:])


def grown_to_blocks(rect, size):
    """The rectangle widened to the 8x8 blocks it touches: JPEG codes each
    block on its own, so a change inside a button may move the pixels of its
    blocks but of no other block."""
    x, y, w, h = rect
    x0, y0 = (x // 8) * 8, (y // 8) * 8
    x1, y1 = -(-(x + w) // 8) * 8, -(-(y + h) // 8) * 8
    return (x0, y0, min(x1, size[0]) - x0, min(y1, size[1]) - y0)


class Skin:
    """The made skin, read once."""

    def __init__(self, folder, keys_path, icon_folder, percent=100):
        self.folder = folder
        self.percent = percent
        self.icon_folder = icon_folder
        self.keys = read_keys(keys_path)
        self.ini = {name: read_ini(os.path.join(folder, name)) for name in FAMILIES}
        self._pictures = {}

    def picture(self, name):
        if name not in self._pictures:
            self._pictures[name] = Image.open(os.path.join(self.folder, name)).convert("RGB")
        return self._pictures[name]

    def rects(self, ini, section="BUTTONINFO"):
        return {k: parse_rect(v) for k, v in self.ini[ini].get(section, {}).items()}

    def background(self, ini):
        return self.picture(self.ini[ini]["SCREEN"]["MAIN"])

    def mask(self, ini):
        return os.path.join(self.folder, self.ini[ini]["SCREEN"]["MASK"])

    def key_buttons(self):
        return ["KEY_%03X" % index for _, index, _ in self.keys]

    def image_keys(self, ini):
        return {"Main.ini": MAIN_IMAGE_KEYS + self.key_buttons(), "Profile.ini": PROFILE_IMAGE_KEYS,
                "Composite.ini": COMPOSITE_IMAGE_KEYS}[ini]

    def plain_keys(self, ini):
        return {"Main.ini": [], "Profile.ini": PROFILE_PLAIN_KEYS, "Composite.ini": COMPOSITE_PLAIN_KEYS}[ini]


SKINS = {}


def skin(percent=100):
    if percent not in SKINS:
        folder = ARGS.skins if percent == 100 else os.path.join(ARGS.skins, str(percent))
        SKINS[percent] = Skin(folder, ARGS.keys, ARGS.icons, percent)
    return SKINS[percent]


def layout_windows():
    """The generator's own 100 % windows, for what the files do not say (the
    corner radius, the places kept free for unskinned controls)."""
    import skin_layout
    return {w.ini: w for w in skin_layout.build_windows(_KeyRows(skin().keys))}


class SkinCase(unittest.TestCase):
    """A check of one scale's folder; the classes for the further scales are
    made from it below (LayoutFiles150 and so on)."""
    PERCENT = 100

    def setUp(self):
        self.skin = skin(self.PERCENT)


# ---------------------------------------------------------------------------

class LayoutFiles(SkinCase):

    def test_every_key_the_windows_read_is_there(self):
        s = self.skin
        for ini in FAMILIES:
            with self.subTest(ini=ini):
                screen = s.ini[ini].get("SCREEN", {})
                self.assertTrue(screen.get("MAIN"), "no background")
                self.assertTrue(screen.get("MASK"), "no mask")
                info = s.ini[ini].get("BUTTONINFO", {})
                missing = [k for k in s.image_keys(ini) + s.plain_keys(ini) if k not in info]
                self.assertEqual(missing, [])
        self.assertRegex(s.ini["Main.ini"]["SCREEN"].get("LINK", ""), r"^https?://[^\s/]+\.[^\s/]+")
        origins = s.ini["Main.ini"].get("BUTTONINFO2", {})
        self.assertEqual(sorted(k for k in MAIN_FACE_ORIGINS if k not in origins), [])

    def test_key_buttons_are_exactly_the_physical_keys(self):
        s = self.skin
        self.assertEqual(len(s.keys), 115)
        indexes = [index for _, index, _ in s.keys]
        self.assertEqual(len(set(indexes)), 115, "two physical keys share a key index")
        written = sorted(k for k in s.ini["Main.ini"]["BUTTONINFO"] if k.startswith("KEY_"))
        self.assertEqual(written, sorted(s.key_buttons()))
        # the cases where the index is not the plain code
        by_name = {name: index for _, index, name in s.keys}
        for name, index in (("Right Ctrl", 0x9D), ("Num Lock", 0xC5), ("Pause", 0x45), ("Print Screen", 0xB7)):
            self.assertEqual(by_name[name], index, name)

    def test_rectangles_are_four_numbers_and_not_the_hiding_place(self):
        # (1,1) is where the program puts controls a skin leaves out, and it
        # disables image buttons found there.
        s = self.skin
        for ini in FAMILIES:
            for section in ("BUTTONINFO", "BUTTONINFO2"):
                for key, value in s.ini[ini].get(section, {}).items():
                    with self.subTest(ini=ini, key=key):
                        x, y, w, h = parse_rect(value)
                        self.assertGreater(w, 0)
                        self.assertGreater(h, 0)
                        if section == "BUTTONINFO":
                            self.assertNotEqual((x, y), (1, 1))

    def test_the_editors_apply_keeps_its_place_free(self):
        # Apply is no skinned button: the editor puts it in the place kept
        # for it, taken to the scale, where no button of the skin may lie.
        rect = layout_windows()["Composite.ini"].reserved["Apply (1015)"]
        if self.PERCENT != 100:
            rect = scaled_rect(rect, self.PERCENT)
        w, h = self.skin.background("Composite.ini").size
        self.assertTrue(contains((0, 0, w, h), rect), "%s outside %dx%d" % (rect, w, h))
        rects = self.skin.rects("Composite.ini")
        self.assertEqual([k for k, r in rects.items() if overlap(r, rect)], [])

    def test_rectangles_lie_inside_their_window(self):
        s = self.skin
        for ini in FAMILIES:
            w, h = s.background(ini).size
            for key, rect in s.rects(ini).items():
                with self.subTest(ini=ini, key=key):
                    self.assertTrue(contains((0, 0, w, h), rect), "%s outside %dx%d" % (rect, w, h))

    def test_main_window_buttons_do_not_collide(self):
        rects = self.skin.rects("Main.ini")
        clashes = [(a, b) for a, b in itertools.combinations(sorted(rects), 2) if overlap(rects[a], rects[b])]
        self.assertEqual(clashes, [])

    def test_profile_dialog_controls_do_not_collide(self):
        rects = self.skin.rects("Profile.ini")
        clashes = [(a, b) for a, b in itertools.combinations(sorted(rects), 2) if overlap(rects[a], rects[b])]
        self.assertEqual(clashes, [])

    def test_editor_pages_sit_on_the_mask_and_buttons_do_not_collide(self):
        rects = self.skin.rects("Composite.ini")
        mask = rects["CONTROL_MASK"]
        for key in COMPOSITE_PAGE_KEYS:
            with self.subTest(key=key):
                self.assertTrue(contains(mask, rects[key]), "%s %s not on the mask %s" % (key, rects[key], mask))
        buttons = [k for k in COMPOSITE_IMAGE_KEYS if k != "CONTROL_MASK"]
        clashes = [(a, b) for a, b in itertools.combinations(buttons, 2) if overlap(rects[a], rects[b])]
        self.assertEqual(clashes, [])
        for key in buttons:
            if not key.startswith("FUNC_"):
                self.assertFalse(overlap(rects[key], mask), "%s covers the page" % key)


class Pictures(SkinCase):

    def test_face_pictures_are_baseline_jpegs_covering_the_window(self):
        s = self.skin
        for ini, families in FAMILIES.items():
            bw, bh = s.background(ini).size
            names = [n for files in families.values() for n in files]
            if ini == "Main.ini":
                names.append("Arrow.jpg")
            for name in names:
                with self.subTest(picture=name):
                    # the program's picture loader reads baseline JPEG everywhere
                    self.assertEqual(jpeg_frames(os.path.join(s.folder, name)), [0xC0])
                    w, h = s.picture(name).size
                    self.assertTrue(w >= bw and h >= bh, "%s is %dx%d, window %dx%d" % (name, w, h, bw, bh))

    def test_pictures_change_only_inside_buttons(self):
        # A look painted beside its button's rectangle would show the wrong
        # face: outside every button all pictures of a family agree with the
        # background. Outside the 8x8 blocks a button touches they agree to
        # the bit; inside those blocks JPEG's ringing may move pixels a little,
        # but a look's own colours would move them far more.
        s = self.skin
        for ini, families in FAMILIES.items():
            rects = s.rects(ini)
            bg = s.background(ini)
            far = Image.new("L", bg.size, 255)
            near = Image.new("L", bg.size, 255)
            for rect in rects.values():
                far.paste(0, box(grown_to_blocks(rect, bg.size)))
                near.paste(0, box(rect))
            for family, files in families.items():
                for name in files:
                    with self.subTest(ini=ini, picture=name):
                        diff = difference(bg, s.picture(name).crop((0, 0) + bg.size))
                        self.assertEqual(ImageChops.multiply(diff, far).getextrema()[1], 0)
                        self.assertLessEqual(ImageChops.multiply(diff, near).getextrema()[1], 48)

    def assertLooksApart(self, a, b, rect, what):
        # Apart at a glance: a visible patch of clearly different pixels.
        diff = difference(self.skin.picture(a), self.skin.picture(b), rect)
        changed = count_above(diff, 48)
        self.assertGreaterEqual(changed, 12, "%s: %s and %s look alike (%d pixels differ)" % (what, a, b, changed))

    def test_every_key_tells_its_four_looks_apart(self):
        # normal, hover, pressed, and "has an assignment" (the disable picture
        # is the key buttons' checked face)
        rects = self.skin.rects("Main.ini")
        looks = FAMILIES["Main.ini"]["main"]
        for key in ["FUNC_G%d" % g for g in range(1, 10)] + self.skin.key_buttons():
            for a, b in itertools.combinations(looks, 2):
                with self.subTest(key=key, looks=(a, b)):
                    self.assertLooksApart(a, b, rects[key], key)

    def test_other_states_show(self):
        cases = [
            # Apply disabled, profile checked, lights lit, tabs selected, actions disabled
            ("Main.ini", "CONTROL2_APPLY", "main_normal.jpg", "main_disable.jpg"),
            ("Main.ini", "CONTROL2_APPLY", "main_normal.jpg", "main_over.jpg"),
            ("Main.ini", "FUNC_PROFILE1", "main_normal.jpg", "main_disable.jpg"),
            ("Main.ini", "FUNC_DEFAULT", "main_normal.jpg", "main_over.jpg"),
            ("Main.ini", "FLIP_1", "main_normal.jpg", "main_over.jpg"),
            ("Main.ini", "CONTROL_CLOSE", "main_normal.jpg", "main_over.jpg"),
            ("Main.ini", "VANTOR_LINK", "main_normal.jpg", "main_disable.jpg"),
            ("Main.ini", "FUNC_PROFILES", "main_normal.jpg", "main_over.jpg"),
            ("Profile.ini", "CONTROL2_APPLY", "Profile_normal.jpg", "Profile_down.jpg"),
            ("Profile.ini", "FUNC_ADD", "Profile_normal.jpg", "Profile_over.jpg"),
            ("Composite.ini", "CONTROL_KEY", "key_normal.jpg", "key_down.jpg"),
            ("Composite.ini", "CONTROL_KEY", "macro2_normal.jpg", "macro2_disable.jpg"),
            ("Composite.ini", "FUNC_MACRO_RECORD", "macro_normal.jpg", "macro_disable.jpg"),
            ("Composite.ini", "FUNC_MACRO_UP", "macro_normal.jpg", "macro_over.jpg"),
        ] + [("Main.ini", k, "main_normal.jpg", "main_over.jpg")
             for k in ("LOCK_CAPS", "LOCK_NUM", "LOCK_SCROLL", "LOCK_AB")]
        for ini, key, a, b in cases:
            with self.subTest(key=key, looks=(a, b)):
                self.assertLooksApart(a, b, self.skin.rects(ini)[key], key)

    def test_editor_pages_differ(self):
        # the mask is one rectangle dressed by four families: four pages
        mask = self.skin.rects("Composite.ini")["CONTROL_MASK"]
        pages = ["key_normal.jpg", "macro_disable.jpg", "media_normal.jpg", "function_normal.jpg"]
        for a, b in itertools.combinations(pages, 2):
            with self.subTest(pages=(a, b)):
                self.assertLooksApart(a, b, mask, "CONTROL_MASK")


class Masks(SkinCase):

    def test_masks_are_lossless_24_bit_bitmaps_of_the_window(self):
        s = self.skin
        for ini in FAMILIES:
            with self.subTest(ini=ini):
                path = s.mask(ini)
                with open(path, "rb") as f:
                    head = f.read(54)
                self.assertEqual(head[:2], b"BM")
                width, height, planes, bits, compression = struct.unpack("<iiHHI", head[18:34])
                self.assertEqual((bits, compression), (24, 0))
                self.assertEqual((width, abs(height)), s.background(ini).size)

    def test_white_exactly_outside_the_rounded_outline(self):
        windows = layout_windows()
        s = self.skin
        for ini in FAMILIES:
            with self.subTest(ini=ini):
                img = Image.open(s.mask(ini)).convert("RGB")
                w, h = img.size
                # the corner's radius scales like everything else
                r = scaled_length(windows[ini].corner, self.PERCENT)
                self.assertGreater(r, 0)
                lowest = ImageChops.darker(ImageChops.darker(*img.split()[:2]), img.split()[2])
                white = lowest.point(lambda v: 255 if v == 255 else 0)
                expected = Image.new("L", (w, h), 0)
                px = expected.load()
                # only the corners' squares can lie outside
                near = [v for v in range(min(r + 1, w))] + [v for v in range(max(0, w - r - 1), w)]
                for y in [v for v in range(min(r + 1, h))] + [v for v in range(max(0, h - r - 1), h)]:
                    for x in near:
                        # a pixel belongs to the window when its centre lies
                        # inside the rounded rectangle
                        cx = min(max(x + 0.5, r), w - r)
                        cy = min(max(y + 0.5, r), h - r)
                        if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 > r * r:
                            px[x, y] = 255
                self.assertIsNone(ImageChops.difference(white, expected).getbbox())
                self.assertEqual(white.getpixel((0, 0)), 255, "corners are not cut")

    def test_no_control_is_cut_away(self):
        s = self.skin
        for ini in FAMILIES:
            img = Image.open(s.mask(ini)).convert("RGB")
            lowest = ImageChops.darker(ImageChops.darker(*img.split()[:2]), img.split()[2])
            for key, rect in s.rects(ini).items():
                with self.subTest(ini=ini, key=key):
                    self.assertNotIn(255, lowest.crop(box(rect)).getdata())


class _KeyRows(list):
    """The physical key table in the shape the layout wants."""

    class Row:
        def __init__(self, code, index):
            self.code, self.index = code, index

    def __init__(self, rows):
        super().__init__(self.Row(code, index) for code, index, _ in rows)


class ArrowSheet(SkinCase):

    def test_frames_are_on_the_sheet_and_show_the_direction(self):
        s = self.skin
        sheet = s.picture("Arrow.jpg")
        rects = s.rects("Main.ini")
        origins = s.rects("Main.ini", "BUTTONINFO2")
        for side in ("LEFT", "RIGHT"):
            _, _, w, h = rects["%s_ARROW" % side]
            frames = {}
            for key in [k for k in MAIN_FACE_ORIGINS if "_%s" % side in k]:
                x, y = origins[key][:2]
                with self.subTest(frame=key):
                    # the program cuts a frame of the arrow's size at its origin
                    self.assertEqual(origins[key][2:], (w, h))
                    self.assertTrue(contains((0, 0) + sheet.size, (x, y, w, h)))
                    frames[key] = sheet.crop((x, y, x + w, y + h))
                    # something is drawn there, not a flat patch
                    self.assertGreater(max(ImageStat.Stat(frames[key].convert("L")).stddev), 8)
            up, down = frames["UP_ARROW_%s1" % side], frames["DOWN_ARROW_%s1" % side]
            self.assertGreaterEqual(count_above(difference(up, down), 48), 12, "%s: up and down alike" % side)

    def test_frames_keep_their_own_jpeg_blocks(self):
        # a frame sharing an 8x8 block with another would carry its ringing
        s = self.skin
        size = s.picture("Arrow.jpg").size
        frames = {k: grown_to_blocks(r, size) for k, r in s.rects("Main.ini", "BUTTONINFO2").items()}
        self.assertTrue(all(r[0] % 8 == 0 and r[1] % 8 == 0 for r in frames.values()), frames)
        clashes = [(a, b) for a, b in itertools.combinations(sorted(frames), 2) if overlap(frames[a], frames[b])]
        self.assertEqual(clashes, [])


class Scaled(SkinCase):
    """A further scale against the 100 % skin (made for each of PERCENTS)."""
    PERCENT = None

    def setUp(self):
        super().setUp()
        self.base = skin(100)

    def test_the_same_files_as_at_100(self):
        def files(folder):
            return sorted(n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n)))
        self.assertEqual(files(self.skin.folder), files(self.base.folder))
        self.assertEqual(sorted(os.listdir(self.skin.folder)), files(self.skin.folder), "a folder inside a scale's")

    def test_window_sizes_are_the_100_sizes_scaled(self):
        for ini in FAMILIES:
            with self.subTest(ini=ini):
                w, h = self.base.background(ini).size
                expected = (scaled_length(w, self.PERCENT), scaled_length(h, self.PERCENT))
                self.assertEqual(self.skin.background(ini).size, expected)
                for name in [n for files in FAMILIES[ini].values() for n in files]:
                    self.assertEqual(self.skin.picture(name).size, expected, name)
                with Image.open(self.skin.mask(ini)) as mask:
                    self.assertEqual(mask.size, expected)

    def test_every_rectangle_is_its_100_rectangle_scaled_by_its_edges(self):
        for ini in FAMILIES:
            base, made = self.base.rects(ini), self.skin.rects(ini)
            self.assertEqual(sorted(made), sorted(base), ini)
            wrong = {k: (made[k], scaled_rect(r, self.PERCENT)) for k, r in base.items()
                     if made[k] != scaled_rect(r, self.PERCENT)}
            self.assertEqual(wrong, {}, "%s: rectangle, expected" % ini)
        self.assertEqual(sorted(self.skin.rects("Main.ini", "BUTTONINFO2")),
                         sorted(self.base.rects("Main.ini", "BUTTONINFO2")))
        for ini in FAMILIES:
            base, made = self.base.ini[ini], self.skin.ini[ini]
            self.assertEqual(made["SCREEN"], base["SCREEN"], "%s names other pictures or another link" % ini)

    def test_drawn_at_its_resolution_not_enlarged(self):
        # An enlarged 100 % picture is softer: its edges are weaker than the
        # same window drawn at the scale. (The pictures full of legends: the
        # profile dialog's few large ones tell too little apart at 125 %.)
        def edges(img):
            return ImageStat.Stat(img.convert("L").filter(ImageFilter.FIND_EDGES)).mean[0]
        for name in ("main_normal.jpg", "key_normal.jpg", "macro_normal.jpg"):
            with self.subTest(picture=name):
                made = self.skin.picture(name)
                enlarged = self.base.picture(name).resize(made.size, Image.BICUBIC)
                self.assertGreater(edges(made), 1.15 * edges(enlarged))


class Icons(unittest.TestCase):

    def test_three_icons_of_every_size_and_distinct(self):
        smallest = {}
        for name in ICONS:
            path = os.path.join(ARGS.icons, name)
            with self.subTest(icon=name):
                with open(path, "rb") as f:
                    reserved, kind, count = struct.unpack("<HHH", f.read(6))
                    entries = [struct.unpack("<BBBBHHII", f.read(16)) for _ in range(count)]
                self.assertEqual((reserved, kind), (0, 1))
                self.assertEqual(sorted(e[0] for e in entries), list(ICON_SIZES))
                self.assertTrue(all(e[5] == 32 for e in entries), "not 32-bit")
                with Image.open(path) as ico:
                    for n in ICON_SIZES:
                        img = ico.ico.getimage((n, n)).convert("RGBA")
                        self.assertEqual(img.size, (n, n))
                        alpha = img.getchannel("A")
                        # a solid mark, transparent at the corners
                        self.assertGreater(count_above(alpha, 200), n * n // 2)
                        self.assertEqual(alpha.getpixel((0, 0)), 0)
                    smallest[name] = ico.ico.getimage((16, 16)).convert("RGB")
        for a, b in itertools.combinations(ICONS, 2):
            with self.subTest(icons=(a, b)):
                self.assertGreaterEqual(count_above(difference(smallest[a], smallest[b]), 48), 12)

    def test_each_size_drawn_on_its_own(self):
        # A size enlarged from a smaller one is that one's picture again: each
        # size must differ from every smaller one enlarged to it, by any of
        # the usual filters, by more than a few pixels (19 at the least today).
        filters = (Image.NEAREST, Image.BILINEAR, Image.BICUBIC, Image.LANCZOS)
        for name in ICONS:
            with Image.open(os.path.join(ARGS.icons, name)) as ico:
                images = {n: ico.ico.getimage((n, n)).convert("RGBA") for n in ICON_SIZES}
            for large in ICON_SIZES[1:]:
                for small in [n for n in ICON_SIZES if n < large]:
                    with self.subTest(icon=name, size=large, against=small):
                        apart = min(count_above(difference(images[large].convert("RGB"),
                                                           images[small].resize((large, large), f).convert("RGB")), 48)
                                    for f in filters)
                        self.assertGreaterEqual(apart, 8)


class KeyTableChanges(unittest.TestCase):
    """A key added to or dropped from the program's table must stop the skin
    from being made, not leave a button without a place in the picture or a
    drawn key without a button."""

    def make(self, rows):
        with tempfile.TemporaryDirectory() as tmp:
            table = os.path.join(tmp, "keys.tsv")
            with open(table, "w", encoding="utf-8") as f:
                f.write("row\tcode\tindex\tbutton\tname\n")
                for i, (code, index, name) in enumerate(rows):
                    f.write("%d\t0x%03X\t0x%03X\t%d\t%s\n" % (i, code, index, 1200 + i, name))
            return subprocess.run([sys.executable, "-B", ARGS.generator, "--keys", table,
                                   "--skins", os.path.join(tmp, "Skins"), "--icons", os.path.join(tmp, "icons")],
                                  capture_output=True, text=True)

    def test_generator_refuses_a_table_the_picture_does_not_match(self):
        self.assertTrue(ARGS.generator, "--generator is needed for this check")
        rows = skin().keys
        cases = [
            ("a key the picture lacks", rows + [(0x70, 0x70, "Kana")], "0x70"),
            ("a drawn key the table lacks", [r for r in rows if r[0] != 0x7E], "0x7e"),
        ]
        for what, table, named in cases:
            with self.subTest(case=what):
                result = self.make(table)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(named, result.stderr)
        self.assertEqual(self.make(rows).returncode, 0, "the real table is refused")


class Reproducible(unittest.TestCase):

    def test_same_inputs_give_the_same_bytes(self):
        self.assertTrue(ARGS.generator, "--generator is needed for this check")
        def files(folder):
            return sorted(os.path.relpath(os.path.join(d, n), folder) for d, _, names in os.walk(folder)
                          for n in names)
        with tempfile.TemporaryDirectory() as tmp:
            skins, icons = os.path.join(tmp, "Skins"), os.path.join(tmp, "icons")
            subprocess.run([sys.executable, "-B", ARGS.generator, "--keys", ARGS.keys, "--skins", skins,
                            "--icons", icons], check=True)
            for made, built in ((skins, ARGS.skins), (icons, ARGS.icons)):
                self.assertEqual(files(made), files(built))
                for name in files(made):
                    with self.subTest(file=name):
                        with open(os.path.join(made, name), "rb") as a, open(os.path.join(built, name), "rb") as b:
                            self.assertTrue(a.read() == b.read(), "%s differs" % name)


# The per-scale checks for every further scale: LayoutFiles125, Scaled125, ...
PER_SCALE = ("LayoutFiles", "Pictures", "Masks", "ArrowSheet")
for _percent in PERCENTS:
    for _name in PER_SCALE + ("Scaled",):
        globals()["%s%d" % (_name, _percent)] = type("%s%d" % (_name, _percent), (globals()[_name],),
                                                      {"PERCENT": _percent})
del Scaled  # only its scaled forms run


def main():
    global ARGS
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--skins", required=True)
    ap.add_argument("--keys", required=True)
    ap.add_argument("--icons", required=True)
    ap.add_argument("--generator")
    ARGS, rest = ap.parse_known_args()
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    names = [a for a in rest if not a.startswith("-")]
    options = [a for a in rest if a.startswith("-")]
    if not names:
        names = (list(PER_SCALE) + ["%s%d" % (n, p) for p in PERCENTS for n in PER_SCALE + ("Scaled",)]
                 + ["Icons", "KeyTableChanges"])
    unittest.main(argv=[sys.argv[0]] + options + names, verbosity=2)


if __name__ == "__main__":
    main()
