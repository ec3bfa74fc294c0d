#!/usr/bin/python3
"""Makes Zentaric's skin: the layout files, face pictures, backgrounds and
masks of the three skinned windows, the program's icons, and preview pictures
for people.

    skingen.py --keys physical_keys.tsv --skins DIR --icons DIR [--previews DIR]

physical_keys.tsv is what print_physical_keys writes from the program's key
table. The 100 % skin goes into DIR, each further scale into DIR/<percent>
(its previews likewise into the previews folder). The same inputs always give
the same bytes.
"""

import argparse
import os
import sys
from dataclasses import dataclass

from PIL import Image, ImageChops, ImageDraw

sys.dont_write_bytecode = True

import skin_icons  # noqa: E402
import skin_layout as layout  # noqa: E402
import skin_looks as looks  # noqa: E402
import skin_paint as paint  # noqa: E402

STATE_ORDER = ("normal", "over", "down", "disable")


@dataclass(frozen=True)
class PhysicalKey:
    row: int
    code: int
    index: int
    button: int
    name: str


def read_physical_keys(path):
    keys = []
    with open(path, encoding="utf-8") as f:
        header = f.readline().rstrip("\n").split("\t")
        if header != ["row", "code", "index", "button", "name"]:
            raise ValueError("%s: unexpected header %r" % (path, header))
        for line in f:
            row, code, index, button, name = line.rstrip("\n").split("\t")
            keys.append(PhysicalKey(int(row), int(code, 16), int(index, 16), int(button), name))
    return keys


# ---------------------------------------------------------------------------
# Shape

def inside_shape(size, corner, x, y):
    """Whether pixel (x, y) belongs to a window of `size` with rounded corners
    of radius `corner`: its centre must lie inside the rounded rectangle."""
    w, h = size
    px, py = x + 0.5, y + 0.5
    cx = min(max(px, corner), w - corner)
    cy = min(max(py, corner), h - corner)
    return (px - cx) ** 2 + (py - cy) ** 2 <= corner * corner


def shape_mask(win):
    """The window's shape as the program wants it: white is cut away, and
    nothing inside is white (black is as far from white as it gets)."""
    w, h = win.size
    img = Image.new("L", (w, h), 0)
    px = img.load()
    r = win.corner
    for y in range(h):
        if r <= y < h - r:
            continue
        for x in list(range(0, r)) + list(range(w - r, w)):
            if not inside_shape(win.size, r, x, y):
                px[x, y] = 255
    return img


# ---------------------------------------------------------------------------
# Pictures

def render_family(win, base, family, files, state, skip_kinds=()):
    img = base.copy()
    for c in win.controls:
        if c.family == family and c.kind not in skip_kinds:
            looks.draw(img, c, c.look_for(state, files), win)
    return img


def render_window(win):
    """Every picture of one window: {file name: RGB image}."""
    base = looks.body(win)
    pictures = {}
    for family, files in win.families.items():
        for state in STATE_ORDER:
            name = files[state]
            if name not in pictures:
                pictures[name] = render_family(win, base, family, files, state)
        for state, extra in layout.EXTRA_PICTURES.get(family, {}).items():
            pictures[extra] = render_family(win, base, family, dict(files, **{state: extra}), state)
    # The background is what shows between the buttons: the resting picture.
    # The editor's pages are buttons of their own, so its background keeps
    # the page panel empty.
    if win.name == "composite":
        pictures[win.background] = render_family(win, base, "key", win.families["key"], "normal",
                                                 skip_kinds=("page",))
    else:
        first_family = next(iter(win.families))
        pictures[win.background] = pictures[win.families[first_family]["normal"]].copy()
    if win.name == "main":
        pictures["Arrow.jpg"] = render_arrow_sheet(win, pictures[win.background])
    return pictures


def render_arrow_sheet(win, background):
    """The arrow sheet: each frame at its origin, on the background that lies
    under its arrow button so a frame never shows a seam."""
    sheet = Image.new("RGB", win.size, looks.BODY_BOTTOM)
    for key, (ox, oy) in win.face_origins.items():
        direction = key.split("_")[0]
        side = "LEFT" if "_LEFT" in key else "RIGHT"
        frame = int(key[-1])
        x, y, w, h = win.control("%s_ARROW" % side).rect
        under = background.crop((x, y, x + w, y + h))
        sheet.paste(looks.arrow_frame(under, direction, frame), (ox, oy))
    return sheet


def save_picture(img, path, percent=100):
    if path.lower().endswith(".jpg"):
        img.save(path, "JPEG", quality=layout.JPEG_QUALITY[percent], subsampling=layout.JPEG_SUBSAMPLING,
                 optimize=False, progressive=False)
    elif path.lower().endswith(".bmp"):
        img.convert("RGB").save(path, "BMP")
    else:
        img.save(path)


# ---------------------------------------------------------------------------
# Layout files

def rect_value(rect):
    return "%d,%d,%d,%d" % tuple(rect)


def ini_text(win):
    lines = ["; Zentaric skin: %s. Made by tools/skingen; edit the layout there, not here." % win.name,
             "; Rectangles are x,y,w,h in client pixels.", "", "[SCREEN]",
             "Main=" + win.background, "Mask=" + win.mask]
    if win.link:
        lines.append("Link=" + win.link)
    lines += ["", "[BUTTONINFO]"]
    seen = {}
    for c in win.controls:
        if c.key in seen:
            if seen[c.key] != c.rect:
                raise ValueError("%s: %s placed at two rectangles" % (win.ini, c.key))
            continue
        seen[c.key] = c.rect
        lines.append("%s=%s" % (c.key, rect_value(c.rect)))
    if win.face_origins:
        lines += ["", "[BUTTONINFO2]"]
        arrow = win.control("LEFT_ARROW").rect
        for key, (x, y) in win.face_origins.items():
            lines.append("%s=%s" % (key, rect_value((x, y, arrow[2], arrow[3]))))
    return "\r\n".join(lines) + "\r\n"


# ---------------------------------------------------------------------------
# Previews (for people; not shipped)

def with_shape(win, img):
    """The picture as the screen shows it: cut to the window's shape."""
    out = img.convert("RGBA")
    alpha = shape_mask(win).point(lambda v: 0 if v == 255 else 255)
    out.putalpha(alpha)
    return out


def face(decoded, win, control, role):
    """The face the program shows for `control` in `role`: its slot's canvas,
    cut at the control's place."""
    slot = control.slots[layout.ROLES.index(role)]
    name = win.families[control.family][layout.STATES[slot]]
    x, y, w, h = control.rect
    return decoded[name].crop((x, y, x + w, y + h))


def compose(win, decoded, states, arrows=None):
    """The window as the program would draw it: background, then each image
    button's face for its state (default normal) from its family's pictures.
    states: {(key, family) or key: role}."""
    img = decoded[win.background].copy()
    for c in win.image_buttons():
        if c.kind == "arrow":
            continue
        role = states.get((c.key, c.family), states.get(c.key))
        if role is None:
            continue
        img.paste(face(decoded, win, c, role), c.rect[:2])
    if arrows:
        for side, key in arrows.items():
            x, y, w, h = win.control(side).rect
            ox, oy = win.face_origins[key]
            img.paste(decoded["Arrow.jpg"].crop((ox, oy, ox + w, oy + h)), (x, y))
    return img


def program_labels(img, win, keys):
    """The texts the editor draws itself, so a preview shows them in place."""
    f = paint.font("regular", 11)
    for key in keys:
        c = win.control(key)
        x, y, w, h = (paint.unscaled(v) for v in c.rect)
        if c.variant == "check":
            paint.stroke_rrect(img, (x + 2, y + 2, x + 15, y + 15), 2, (228, 228, 228), 1)
        elif c.variant == "label":
            paint.text(img, (x, y + h / 2), {"FUNC_MACRO_RECORD_DELAY2": "Record Delay",
                                            "FUNC_MACRO_CYCLES_PROMPT": "Cycles"}[key], f,
                       (228, 228, 228), "lm")


def slanted_caption(img, rect, caption):
    """Roughly how the program writes the active profile's name on its panel:
    10-point light grey text rising at 26.8 degrees, centred."""
    f = paint.font("cjk", 13)
    w = round(paint.scaled(paint.text_width(caption, f))) + paint.px(4)
    strip = Image.new("L", (w, paint.px(20)), 0)
    ImageDraw.Draw(strip).text(paint.box_px((2, 10)), caption, font=f, fill=255, anchor="lm")
    turned = strip.rotate(26.8, resample=Image.BICUBIC, expand=True)
    x, y, rw, rh = rect
    at = (x + (rw - turned.size[0]) // 2, y + (rh - turned.size[1]) // 2)
    layer = Image.new("L", img.size, 0)
    layer.paste(turned, at)
    clip = Image.new("L", img.size, 0)
    clip.paste(255, (x, y, x + rw, y + rh))
    paint.paint(img, ImageChops.multiply(layer, clip), (0xE4, 0xE4, 0xE4))


def write_previews(windows, decoded, out):
    main, profile, composite = windows
    for win in windows:
        first = next(iter(win.families))
        save_picture(with_shape(win, decoded[win.families[first]["normal"]]),
                     os.path.join(out, "%s_normal.png" % win.name))

    # The main window in use: some keys assigned, one under the mouse,
    # profile 1 active, bank A, Flip off.
    every = {c.key: "normal" for c in main.image_buttons()}
    for key in ("LOCK_CAPS", "LOCK_NUM", "LOCK_SCROLL", "LOCK_AB", "FLIP_0", "VANTOR_VER"):
        every[key] = "disabled"
    for key in ("KEY_011", "KEY_01E", "KEY_01F", "KEY_020", "KEY_03F", "KEY_0A2", "KEY_039",
                "FUNC_G1", "FUNC_G2", "FUNC_G4", "FUNC_PROFILE1"):
        every[key] = "checked"
    every["KEY_013"] = "hover"
    every["KEY_01C"] = "pressed"
    img = compose(main, decoded, every, {"LEFT_ARROW": "DOWN_ARROW_LEFT1", "RIGHT_ARROW": "DOWN_ARROW_RIGHT1"})
    slanted_caption(img, main.control("FUNC_PROFILES").rect, "<默认情景模式>")
    save_picture(with_shape(main, img), os.path.join(out, "main_in_use.png"))

    states = {c.key: "normal" for c in profile.image_buttons()}
    states["CONTROL2_APPLY"] = "disabled"
    save_picture(with_shape(profile, compose(profile, decoded, states)), os.path.join(out, "profile_in_use.png"))

    pages = {"key": "CONTROL_KEY", "macro": "CONTROL_MACRO", "media": "CONTROL_MEDIA",
             "function": "CONTROL_FUNCTION"}
    key_family = [c for c in composite.image_buttons() if c.family == "key" and c.kind != "page"]
    for page, tab in pages.items():
        states = {(c.key, "key"): "normal" for c in key_family}
        states[("CONTROL_TITLE", "key")] = "disabled"
        states[(tab, "key")] = "checked"
        states[("CONTROL_MASK", page)] = "disabled"
        if page == "macro":
            for c in composite.image_buttons():
                if c.family == "macro" and c.kind != "page":
                    states[(c.key, "macro")] = "normal"
        img = compose(composite, decoded, states)
        if page == "macro":
            program_labels(img, composite, ("FUNC_MACRO_RECORD_DELAY", "FUNC_MACRO_RECORD_DELAY2",
                                            "FUNC_MACRO_CYCLES_PROMPT"))
        save_picture(with_shape(composite, img), os.path.join(out, "composite_%s_page.png" % page))

    # The macro-only form (macro button, G9): other modes dimmed, no macro
    # chosen yet so the action buttons rest disabled.
    states = {(c.key, "key"): "normal" for c in key_family}
    states[("CONTROL_MACRO", "key")] = "checked"
    for key in ("CONTROL_KEY", "CONTROL_MEDIA", "CONTROL_FUNCTION", "CONTROL_TITLE", "CONTROL_CLEAR"):
        states.pop((key, "key"), None)
        states[(key, "macro2")] = "disabled"
    states[("CONTROL_MASK", "macro")] = "disabled"
    for c in composite.image_buttons():
        if c.family == "macro" and c.kind != "page":
            states[(c.key, "macro")] = "disabled" if c.key.startswith("FUNC_MACRO_") and c.key not in (
                "FUNC_MACRO_ADD", "FUNC_MACRO_DELETE") else "normal"
    img = compose(composite, decoded, states)
    program_labels(img, composite, ("FUNC_MACRO_RECORD_DELAY", "FUNC_MACRO_RECORD_DELAY2"))
    save_picture(with_shape(composite, img), os.path.join(out, "composite_macro_only.png"))

    save_picture(looks_sheet(windows, decoded), os.path.join(out, "looks.png"))


def looks_sheet(windows, decoded):
    """A few controls side by side in every role, as the program shows them."""
    main, profile, composite = windows
    samples = [
        (main, "KEY_01E", "main", "Key A"), (main, "KEY_01C", "main", "Enter"),
        (main, "KEY_03F", "main", "F5"), (main, "KEY_047", "main", "Num 7"),
        (main, "KEY_0A2", "main", "Play/Pause"), (main, "FUNC_G1", "main", "G1"),
        (main, "CONTROL2_APPLY", "main", "Apply"), (main, "FUNC_PROFILE1", "main", "Profile 1"),
        (main, "FUNC_DEFAULT", "main", "Default"), (main, "LOCK_CAPS", "main", "Caps light"),
        (main, "LOCK_AB", "main", "Bank light"), (main, "FLIP_1", "main", "Flip"),
        (main, "CONTROL_CLOSE", "main", "Close"), (main, "VANTOR_LINK", "main", "Maker link"),
        (composite, "CONTROL_MEDIA", "key", "Editor tab"), (composite, "CONTROL_MEDIA", "macro2", "Tab, macro form"),
        (composite, "FUNC_MACRO_RECORD", "macro", "Record"), (profile, "CONTROL2_APPLY", "profile", "Profile Apply"),
    ]
    roles = layout.ROLES
    # laid out in the sheet's own pixels; the texts are placed in the 100 %
    # skin's measure, as everything paint draws
    un = paint.unscaled
    cell_w = max(win.control(key, fam).rect[2] for win, key, fam, _ in samples) + paint.px(28)
    row_h = max(win.control(key, fam).rect[3] for win, key, fam, _ in samples) + paint.px(18)
    label_w = paint.px(130)
    head = paint.px(34)
    sheet = Image.new("RGB", (label_w + cell_w * len(roles) + paint.px(12), head + row_h * len(samples) + paint.px(10)),
                      looks.BODY_BOTTOM)
    f = paint.font("semibold", 11)
    for i, role in enumerate(roles):
        paint.text(sheet, (un(label_w + cell_w * i + cell_w / 2), un(head / 2)), role.upper(), f, looks.SECONDARY,
                   tracking=1.2)
    for r, (win, key, fam, label) in enumerate(samples):
        c = win.control(key, fam)
        y = head + r * row_h
        paint.text(sheet, (12, un(y + row_h / 2)), label, paint.font("medium", 12), looks.PRIMARY, "lm")
        for i, role in enumerate(roles):
            cell = face(decoded, win, c, role)
            x = label_w + cell_w * i + (cell_w - c.rect[2]) // 2
            sheet.paste(cell, (x, y + (row_h - c.rect[3]) // 2))
    if main.percent != 100:
        return sheet
    # 100 % pixels doubled, to see them one by one
    return sheet.resize((sheet.size[0] * 2, sheet.size[1] * 2), Image.NEAREST)


# ---------------------------------------------------------------------------

def scale_folder(base, percent):
    return base if percent == 100 else os.path.join(base, str(percent))


def write_skin(windows, folder, previews):
    """One scale's files, and its previews when a folder is given."""
    os.makedirs(folder, exist_ok=True)
    decoded = {}
    for win in windows:
        for name, img in render_window(win).items():
            path = os.path.join(folder, name)
            save_picture(img, path, win.percent)
            decoded[name] = Image.open(path).convert("RGB")
        save_picture(shape_mask(win).convert("RGB"), os.path.join(folder, win.mask))
        with open(os.path.join(folder, win.ini), "w", encoding="ascii", newline="") as f:
            f.write(ini_text(win))
    if previews:
        os.makedirs(previews, exist_ok=True)
        write_previews(windows, decoded, previews)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--keys", required=True, help="physical key table (print_physical_keys output)")
    ap.add_argument("--skins", required=True, help="folder for the skin files")
    ap.add_argument("--icons", required=True, help="folder for the .ico files")
    ap.add_argument("--previews", help="folder for preview pictures")
    args = ap.parse_args(argv)

    try:
        windows = layout.build_windows(read_physical_keys(args.keys))
    except ValueError as e:
        print("skingen: %s" % e, file=sys.stderr)
        return 1
    for percent in layout.PERCENTS:
        try:
            scaled = [layout.scaled_window(win, percent) for win in windows]
        except ValueError as e:
            print("skingen: %s" % e, file=sys.stderr)
            return 1
        folder = scale_folder(args.skins, percent)
        previews = scale_folder(args.previews, percent) if args.previews else None
        with paint.drawing_scale(percent / 100):
            write_skin(scaled, folder, previews)

    os.makedirs(args.icons, exist_ok=True)
    for variant in skin_icons.VARIANTS:
        with open(os.path.join(args.icons, "zentaric_%s.ico" % variant), "wb") as f:
            f.write(skin_icons.ico_bytes(skin_icons.icon_set(variant)))

    if args.previews:
        sizes = skin_icons.SIZES
        strip = Image.new("RGBA", (len(skin_icons.VARIANTS) * (sum(sizes) + 12 * len(sizes) + 16),
                                   max(sizes) + 16), (0, 0, 0, 0))
        x = 8
        for variant in skin_icons.VARIANTS:
            for n in skin_icons.SIZES:
                strip.paste(skin_icons.draw(variant, n), (x, 8))
                x += n + 12
            x += 16
        strip.save(os.path.join(args.previews, "icons.png"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
