"""How every kind of control looks in each role, and the windows' bodies.

A look is drawn into a picture of the control's own size, cut from the window
under it, and pasted back: nothing a button's look does can spill outside its
rectangle, which is what lets the program cut faces by rectangle.

Looks measure in the 100 % skin's pixels (skin_paint draws them at the scale
being made). A choice that depends on a control's size (a smaller label on a
low button) is made from its 100 % size, so every scale makes the same choice.
"""

from PIL import Image

import skin_layout as layout
import skin_paint as p
from skin_layout import ACCENT, ACCENT_DEEP, DANGER

# Palette: graphite body, one accent for interaction.
BODY_TOP = (27, 30, 35)
BODY_BOTTOM = (17, 19, 22)
BAR_TOP = (31, 34, 40)
BAR_BOTTOM = (24, 26, 31)
EDGE = (52, 57, 65)
CASE_TOP = (44, 48, 56)
CASE_BOTTOM = (31, 34, 39)
PLATE = (19, 21, 24)
PANEL = (24, 26, 30)
FIELD = (14, 15, 18)
PRIMARY = (233, 237, 242)
SECONDARY = (150, 158, 168)
TERTIARY = (104, 112, 121)
DIM = (78, 83, 90)
WHITE = (255, 255, 255)


# ---------------------------------------------------------------------------
# Key caps

CAP_FACE = {
    "normal": [(0, (62, 67, 76)), (1, (50, 54, 62))],
    "hover": [(0, (76, 82, 93)), (1, (62, 67, 77))],
    "pressed": [(0, (40, 44, 50)), (1, (46, 50, 57))],
    "checked": [(0, (62, 67, 76)), (1, (48, 56, 64))],
    "disabled": [(0, (40, 42, 46)), (1, (36, 38, 42))],
}
CAP_SKIRT = {
    "normal": [(0, (40, 43, 50)), (1, (22, 24, 28))],
    "hover": [(0, (48, 52, 60)), (1, (26, 28, 33))],
    "pressed": [(0, (28, 30, 35)), (1, (20, 22, 25))],
    "checked": [(0, (40, 43, 50)), (1, (22, 24, 28))],
    "disabled": [(0, (32, 34, 38)), (1, (24, 26, 29))],
}


def _legend_colours(role):
    if role == "hover":
        return WHITE, (190, 198, 208)
    if role == "pressed":
        return ACCENT, p.mix(ACCENT, SECONDARY, 0.4)
    if role == "disabled":
        return DIM, DIM
    return PRIMARY, SECONDARY


def keycap(img, role, legend, radius=6, width100=None):
    """A sculpted cap: dark skirt, lighter dished top face, legend on the face.

    Pressed sinks the face; hover lifts its tone and rings it in the accent;
    checked ("this key has an assignment") lights an LED bar under the legend.
    """
    w, h = p.size(img)
    pressed = role == "pressed"
    p.fill_rrect(img, (0, 0, w, h), radius, [(0, (10, 11, 13)), (1, (8, 9, 10))])
    p.fill_rrect(img, (1, 1, w - 1, h - 1), radius - 1, CAP_SKIRT[role])
    top = 4 if pressed else 2
    bottom = h - (4 if pressed else 6)
    side = 3
    face = (side, top, w - side, bottom)
    p.fill_rrect(img, face, radius - 1.5, CAP_FACE[role])
    # a hair of light on the face's upper edge
    p.stroke_rrect(img, face, radius - 1.5, WHITE, 1, 0.07 if role != "disabled" else 0.03)
    if role == "hover":
        p.stroke_rrect(img, (0, 0, w, h), radius, ACCENT, 1.2, 0.85)
    elif role == "pressed":
        p.stroke_rrect(img, (0, 0, w, h), radius, ACCENT, 1.5, 1.0)
        p.stroke_rrect(img, (1, 1, w - 1, h - 1), radius - 1, ACCENT, 2.0, 0.25)
    if role == "checked":
        led_w = max(10, round((face[2] - face[0]) * 0.42))
        cx = w / 2
        y = bottom - 4
        x = round(cx - led_w / 2)
        led = p.rrect_layer(img, (x, y, x + led_w, y + 2), 1)
        p.glow(img, led, ACCENT, 2.2, 0.9)
        p.paint(img, led, ACCENT)
    face_w100 = (w if width100 is None else width100) - 2 * side
    _legend(img, face, legend, role, face_w100)


def _legend(img, face, legend, role, face_w100):
    fx0, fy0, fx1, fy1 = face
    cx = (fx0 + fx1) / 2
    cy = (fy0 + fy1) / 2
    main, sub = _legend_colours(role)
    style = legend.style
    # checked keys keep room for their LED bar
    lift = 2 if role == "checked" else 0
    if style == "char":
        size = 16 if legend.main in "↑↓←→" else 15
        p.text(img, (cx, cy - lift), legend.main, p.font("semibold", size), main)
    elif style == "dual":
        p.text(img, (cx, fy0 + 9), legend.sub, p.font("medium", 10), sub)
        p.text(img, (cx, fy1 - 11 - lift), legend.main, p.font("semibold", 14), main)
    elif style == "word":
        f = p.font("medium", 11)
        if legend.align == "left":
            p.text(img, (fx0 + 6, cy - lift), legend.main, f, main, "lm")
        elif legend.align == "right":
            p.text(img, (fx1 - 6, cy - lift), legend.main, f, main, "rm")
        else:
            # one size for all one-unit caps, so the navigation block reads even
            size = 11 if face_w100 >= 48 else 10
            p.text(img, (cx, cy - lift), legend.main, p.font("medium", size), main)
    elif style == "fkey":
        p.text(img, (cx, cy - lift), legend.main, p.font("semibold", 12), main)
    elif style == "pad":
        p.text(img, (cx, fy0 + 12), legend.main, p.font("semibold", 14), main)
        if legend.sub:
            f = p.font("medium", 9) if len(legend.sub) > 1 else p.font("medium", 11)
            p.text(img, (cx, fy1 - 8 - lift), legend.sub, f, sub)
    elif style == "intl":
        p.text(img, (cx, cy - lift), legend.main, p.font("medium", 10), sub if role != "pressed" else main)
    elif style == "icon":
        colour = main if role in ("hover", "pressed") else p.mix(SECONDARY, PRIMARY, 0.5)
        if role == "disabled":
            colour = DIM
        p.icon(img, legend.main, (cx, cy - lift * 0.5), 15, colour, 1.5)
    elif style == "gkey":
        p.text(img, (cx + 2, cy - lift), legend.main, p.font("bold", 13), main)
    else:
        raise ValueError(style)


def gkey(img, role, legend, width100=None):
    """Macro keys: caps like the others with an accent spine on the left, so
    the column reads as its own group at a glance."""
    keycap(img, role, legend, 6, width100)
    w, h = p.size(img)
    colour = DIM if role == "disabled" else (ACCENT if role != "normal" else ACCENT_DEEP)
    top = 6 if role == "pressed" else 5
    p.fill_rrect(img, (6, top + 3, 8, h - 12), 1, colour)


def mediakey(img, role, legend, width100=None):
    keycap(img, role, legend, 9, width100)


# ---------------------------------------------------------------------------
# Buttons

def _button_fill(role, variant):
    if variant == "primary":
        return {
            "normal": [(0, (40, 214, 255)), (1, (14, 160, 208))],
            "hover": [(0, (104, 228, 255)), (1, (34, 186, 232))],
            "pressed": [(0, (10, 128, 168)), (1, (14, 148, 192))],
            "checked": [(0, (40, 214, 255)), (1, (14, 160, 208))],
            "disabled": [(0, (40, 43, 48)), (1, (34, 37, 41))],
        }[role]
    return {
        "normal": [(0, (46, 50, 58)), (1, (36, 39, 45))],
        "hover": [(0, (56, 61, 70)), (1, (44, 48, 55))],
        "pressed": [(0, (28, 31, 35)), (1, (33, 36, 41))],
        "checked": [(0, p.mix((46, 50, 58), ACCENT, 0.16)), (1, p.mix((36, 39, 45), ACCENT, 0.12))],
        "disabled": [(0, (33, 35, 39)), (1, (29, 31, 34))],
    }[role]


def _button_ink(role, variant):
    """Label and icon colours."""
    if variant == "primary":
        if role == "disabled":
            return (92, 98, 106), (92, 98, 106)
        return (4, 30, 40), (4, 30, 40)
    if role == "hover":
        return WHITE, ACCENT
    if role in ("pressed", "checked"):
        return ACCENT, ACCENT
    if role == "disabled":
        return DIM, DIM
    return (214, 220, 227), SECONDARY


def small_button(variant, height100):
    return variant in ("small", "record") or height100 < 30


def button(img, role, label, icon_name="", variant="", radius=7, box=None, height100=None):
    """A rounded push button with an optional icon before its label."""
    w, h = p.size(img)
    x0, y0, x1, y1 = box or (0, 0, w, h)
    fill = _button_fill(role, variant)
    p.fill_rrect(img, (x0, y0, x1, y1), radius, fill)
    if variant == "primary":
        if role == "disabled":
            p.stroke_rrect(img, (x0, y0, x1, y1), radius, (48, 52, 58), 1)
        else:
            p.stroke_rrect(img, (x0, y0, x1, y1), radius, WHITE, 1, 0.22 if role != "pressed" else 0.1)
    else:
        edge = {"hover": ACCENT, "pressed": ACCENT, "checked": ACCENT}.get(role, (62, 67, 76))
        if role == "disabled":
            edge = (44, 47, 52)
        p.stroke_rrect(img, (x0, y0, x1, y1), radius, edge, 1, 0.8 if role == "hover" else 1.0)
        if role in ("normal", "hover"):
            p.stroke_rrect(img, (x0 + 1, y0 + 1, x1 - 1, y1 - 1), radius - 1, WHITE, 1, 0.05)
    ink, icon_ink = _button_ink(role, variant)
    if variant == "record" and role != "disabled":
        icon_ink = DANGER if role != "pressed" else p.mix(DANGER, WHITE, 0.2)
    small = small_button(variant, h if height100 is None else height100)
    f = p.font("semibold" if variant == "primary" else "medium", 11 if small else 12)
    shift = 1 if role == "pressed" else 0
    cy = (y0 + y1) / 2 + shift
    tw = p.text_width(label, f)
    isz = 12 if small else 13
    gap = 6 if label else 0
    total = tw + (isz + gap if icon_name else 0)
    x = (x0 + x1) / 2 - total / 2
    if icon_name:
        p.icon(img, icon_name, (x + isz / 2, cy), isz, icon_ink, 1.4 if small else 1.5)
        x += isz + gap
    p.text(img, (x, cy), label, f, ink, "lm")
    if role == "checked":
        ly = round((y0 + y1) / 2) - 2
        led = p.ellipse_layer(img, (x0 + 8, ly, x0 + 13, ly + 5))
        p.glow(img, led, ACCENT, 2, 0.9)
        p.paint(img, led, ACCENT)


def segment(img, role, label, variant, height100=None):
    """One part of the profile selector: buttons that touch, rounded only at
    the selector's two ends."""
    w, h = p.size(img)
    box = {"first": (0, 0, w + 12, h), "last": (-12, 0, w, h)}.get(variant, (-12, 0, w + 12, h))
    button(img, role, label, "", "", 7, box, height100)
    if role == "checked":
        p.fill_rrect(img, (10, h - 3, w - 10, h - 1), 1, ACCENT)


def titlebutton(img, role, icon_name, variant):
    w, h = p.size(img)
    colour = SECONDARY
    if role == "hover":
        p.fill_rrect(img, (0, 0, w, h), 6, DANGER if variant == "close" else (48, 52, 60))
        colour = WHITE
    elif role == "pressed":
        p.fill_rrect(img, (0, 0, w, h), 6, p.mix(DANGER, (0, 0, 0), 0.3) if variant == "close" else (22, 24, 28))
        colour = WHITE if variant == "close" else ACCENT
    elif role == "disabled":
        colour = DIM
    p.icon(img, icon_name, (w / 2, h / 2), 14, colour, 1.5)


def link(img, role, label):
    """The maker's mark: a chevron and the name; the name is the link."""
    w, h = p.size(img)
    mark = ACCENT if role != "disabled" else DIM
    cx, cy = 13, h / 2
    p.icon(img, "chevron_down", (cx, cy + 1), 22, mark, 2.4)
    p.icon(img, "chevron_down", (cx, cy - 5), 22, mark, 1.4)
    colour = {"hover": WHITE, "pressed": ACCENT, "disabled": DIM}.get(role, PRIMARY)
    f = p.font("bold", 14)
    p.text(img, (30, cy), label, f, colour, "lm", tracking=2.2)
    if role == "hover":
        width = p.text_width(label, f, 2.2)
        p.fill_rrect(img, (30, h - 5, 30 + round(width), h - 3), 1, ACCENT)


def indicator(img, role, label):
    """A lock light: a small LED over its name; checked lights it."""
    w, h = p.size(img)
    lit = role == "checked"
    led_w, led_h = 20, 5
    led_x = round(w / 2 - led_w / 2)
    led = p.rrect_layer(img, (led_x, 9, led_x + led_w, 9 + led_h), 2.5)
    if lit:
        p.glow(img, led, ACCENT, 3.5, 0.95)
        p.paint(img, led, p.mix(ACCENT, WHITE, 0.25))
    else:
        p.paint(img, led, (44, 48, 54))
        p.stroke_rrect(img, (round(w / 2 - led_w / 2), 9, round(w / 2 + led_w / 2), 9 + led_h), 2.5,
                       (0, 0, 0), 1, 0.5)
    f = p.font("semibold", 9)
    if label == "AB":
        # the bank light: A is the resting bank, the light means bank B
        a_col = TERTIARY if lit else PRIMARY
        b_col = ACCENT if lit else TERTIARY
        p.text(img, (w / 2 - 7, 27), "A", p.font("bold", 10), a_col)
        p.text(img, (w / 2, 27), "·", f, TERTIARY)
        p.text(img, (w / 2 + 7, 27), "B", p.font("bold", 10), b_col)
    else:
        p.text(img, (w / 2, 27), label, f, PRIMARY if lit else SECONDARY, tracking=0.8)


def plate(img, role, label):
    """A quiet name plate (not a button): the Flip feature's title."""
    w, h = p.size(img)
    p.fill_rrect(img, (0, 0, w, h), 6, (25, 27, 31))
    p.stroke_rrect(img, (0, 0, w, h), 6, (42, 46, 52), 1)
    colour = ACCENT if role == "checked" else SECONDARY
    p.icon(img, "swap", (20, h / 2), 14, colour, 1.4)
    p.text(img, (33, h / 2), label, p.font("semibold", 10), colour, "lm", tracking=1.4)


def captionpanel(img, role):
    """The profile dialog button: the program writes the active profile's name
    across it at an angle, so the panel stays plain and dark."""
    w, h = p.size(img)
    fill = {"pressed": (13, 14, 16), "hover": (24, 27, 31)}.get(role, (19, 21, 24))
    p.fill_rrect(img, (0, 0, w, h), 8, fill)
    edge = {"hover": ACCENT, "pressed": ACCENT}.get(role, (44, 48, 55))
    p.stroke_rrect(img, (0, 0, w, h), 8, edge, 1, 0.75 if role == "hover" else 1.0)


def tab(img, role, label, icon_name):
    """Mode tabs of the key editor; pressed is also how the current mode shows."""
    w, h = p.size(img)
    selected = role in ("pressed", "checked")
    fill = {"hover": [(0, (50, 55, 63)), (1, (40, 44, 51))],
            "disabled": (27, 29, 32)}.get(role, [(0, (40, 44, 51)), (1, (32, 35, 40))])
    if selected:
        fill = [(0, (46, 52, 60)), (1, (36, 42, 49))]
    p.fill_rrect(img, (0, 0, w, h), 8, fill)
    edge = ACCENT if role == "hover" else (56, 61, 69)
    if role == "disabled":
        edge = (38, 41, 46)
    p.stroke_rrect(img, (0, 0, w, h), 8, edge, 1, 0.7 if role == "hover" else 1.0)
    colour = {"hover": WHITE, "disabled": DIM}.get(role, (206, 212, 220))
    icolour = {"hover": ACCENT, "disabled": DIM}.get(role, SECONDARY)
    if selected:
        colour = icolour = ACCENT
        bar = p.rrect_layer(img, (14, h - 4, w - 14, h - 1), 1.5)
        p.glow(img, bar, ACCENT, 2.5, 0.8)
        p.paint(img, bar, ACCENT)
    f = p.font("semibold", 12)
    tw = p.text_width(label, f)
    x = w / 2 - (tw + 20) / 2
    p.icon(img, icon_name, (x + 7, h / 2 - 1), 14, icolour, 1.5)
    p.text(img, (x + 20, h / 2 - 1), label, f, colour, "lm")


def title(img, role, label, icon_name):
    """The editor's heading: it is a disabled button, so one look for all."""
    w, h = p.size(img)
    p.fill_rrect(img, (0, 2, 32, 34), 8, [(0, ACCENT), (1, ACCENT_DEEP)])
    p.icon(img, icon_name, (16, 18), 20, (4, 30, 40), 1.8)
    p.text(img, (44, 11), label, p.font("bold", 15), PRIMARY, "lm")
    sub = "Choose what this key does" if icon_name == "key" else "Record and edit macros"
    p.text(img, (44, 28), sub, p.font("regular", 11), SECONDARY, "lm")


# ---------------------------------------------------------------------------
# Panels and pages

def page_panel(img, box):
    """The calm recessed panel the editor's pages sit on."""
    p.fill_rrect(img, box, 10, [(0, (23, 25, 29)), (1, (20, 22, 25))])
    p.stroke_rrect(img, box, 10, (40, 44, 50), 1)


def field(img, box, kind="edit"):
    """A dark field under a list, edit or drop-down: what shows while the
    control itself is being drawn, and around it."""
    p.fill_rrect(img, box, 6, FIELD)
    p.stroke_rrect(img, box, 6, (46, 50, 57), 1)
    x0, y0, x1, y1 = box
    if kind == "list":
        p.fill_rrect(img, (x0 + 1, y0 + 1, x1 - 1, y0 + 22), 5, (30, 33, 38))
    elif kind == "combo":
        p.icon(img, "chevron_down", (x1 - 14, (y0 + y1) / 2), 12, SECONDARY, 1.5)


def small_caps(img, xy, s, colour=TERTIARY, anchor="lm", size=10):
    p.text(img, xy, s, p.font("semibold", size), colour, anchor, tracking=1.4)


def page(img, role, variant, win, origin):
    """One page of the key editor, drawn into the mask's own rectangle.

    The labels the program draws itself (Record Delay, Cycles) are transparent,
    so the panel stays one flat tone where they sit."""
    w, h = p.size(img)
    ox, oy = origin
    page_panel(img, (0, 0, w, h))

    def local(rect):
        x, y, rw, rh = rect
        return tuple(p.unscaled(v) for v in (x - ox, y - oy, x - ox + rw, y - oy + rh))

    controls = {c.key: c for c in win.controls if c.kind == "plain"}
    for key in layout.PAGE_CONTROLS[variant]:
        c = controls[key]
        x0, y0, x1, y1 = local(c.rect)
        field(img, (x0 - 1, y0 - 1, x1 + 1, y0 + p.unscaled(c.field) + 1), c.variant)
    if variant == "macro":
        small_caps(img, (18, 28), "MACRO")
        small_caps(img, (396, 66), "OPTIONS", anchor="ls")
        hint = p.font("regular", 11)
        for i, line in enumerate(("Record captures keys", "with their timing;", "edit a cell to change it.")):
            p.text(img, (396, 176 + i * 16), line, hint, TERTIARY, "lm")
        return
    heading, line1, ic = {
        "key": ("SINGLE KEY", "Press the key this key should send.", "key"),
        "media": ("MULTIMEDIA", "Choose the media key this key should send.", "media"),
        "function": ("FUNCTION", "Choose the editing or window function.", "function"),
    }[variant]
    ix0, iy0, ix1, _ = local(win.page_input)
    cx = (ix0 + ix1) / 2
    p.fill_rrect(img, (round(cx - 22), 14, round(cx + 22), 58), 12, [(0, (38, 42, 49)), (1, (30, 33, 38))])
    p.stroke_rrect(img, (round(cx - 22), 14, round(cx + 22), 58), 12, (56, 61, 69), 1)
    p.icon(img, ic, (cx, 36), 24, ACCENT, 1.8)
    small_caps(img, (cx, 74), heading, SECONDARY, "mm", 10)
    p.text(img, (cx, iy0 - 12), line1, p.font("regular", 12), SECONDARY, "ms")
    note = {"key": "Keys you cannot press here: use Keyboard above.",
            "media": "Volume, playback, browser and mail keys.",
            "function": "Copy, paste, save, minimize and more."}[variant]
    p.text(img, (cx, iy0 + 80), note, p.font("regular", 11), TERTIARY, "mm")


# ---------------------------------------------------------------------------
# Window bodies

def window_body(img, corner):
    """Body of every window: a graphite slab with a fine edge (corner in the
    100 % skin's measure)."""
    w, h = p.size(img)
    p.fill_rrect(img, (0, 0, w, h), corner, [(0, BODY_TOP), (1, BODY_BOTTOM)])
    p.stroke_rrect(img, (0, 0, w, h), corner, EDGE, 1)
    p.stroke_rrect(img, (1, 1, w - 1, h - 1), corner - 1, WHITE, 1, 0.04)


def _unscaled_rect(rect):
    return tuple(p.unscaled(v) for v in rect)


def main_body(win):
    img = Image.new("RGB", win.size, BODY_BOTTOM)
    w, h = p.size(img)
    corner = p.unscaled(win.corner)
    window_body(img, corner)
    # top bar
    bar = Image.new("RGB", (win.size[0], p.px(54)))
    p.fill_rrect(bar, (1, 1, w - 1, 60), corner - 1, [(0, BAR_TOP), (1, BAR_BOTTOM)])
    img.paste(bar.crop(p.box_px((1, 1, w - 1, 53))), p.box_px((1, 1)))
    p.fill_rrect(img, (1, 53, w - 1, 54), 0, (36, 39, 45))
    # title
    p.fill_rrect(img, (150, 17, 151, 37), 0, (48, 52, 59))
    p.text(img, (166, 27), "ZENTARIC", p.font("bold", 14), PRIMARY, "lm", tracking=2.6)
    p.text(img, (166 + 112, 28), "Gaming keyboard setting", p.font("regular", 12), SECONDARY, "lm")
    help_x = p.unscaled(min(c.rect[0] for c in win.controls if c.kind == "titlebutton"))
    small_caps(img, (help_x - 14, 27), "BRISKO7 RV60", TERTIARY, "rm", 10)

    # the keyboard: a soft shadow and a faint accent underglow, then the case
    cx, cy, cw, ch = layout.CASE
    case_box = (cx, cy, cx + cw, cy + ch)
    p.shadow_rrect(img, case_box, 16, 10, (0, 6), (0, 0, 0), 0.75)
    p.shadow_rrect(img, (cx + 60, cy + ch - 10, cx + cw - 60, cy + ch + 2), 8, 12, (0, 6), ACCENT, 0.16)
    p.fill_rrect(img, case_box, 16, [(0, CASE_TOP), (0.08, (38, 42, 49)), (1, CASE_BOTTOM)])
    p.stroke_rrect(img, case_box, 16, (58, 63, 72), 1)
    p.stroke_rrect(img, (cx + 1, cy + 1, cx + cw - 1, cy + ch - 1), 15, WHITE, 1, 0.05)
    # the plate the caps sit on
    plate_box = (cx + 8, cy + 8, cx + cw - 8, cy + ch - 8)
    p.fill_rrect(img, plate_box, 10, [(0, (15, 16, 19)), (1, PLATE)])
    p.stroke_rrect(img, plate_box, 10, (0, 0, 0), 1, 0.6)
    p.stroke_rrect(img, (plate_box[0], plate_box[1] + 1, plate_box[2], plate_box[3] + 1), 10, WHITE, 1, 0.04)
    # a seam between the G-key column and the keys
    seam_x = layout.G_COL_X + layout.G_COL_W + 10
    p.fill_rrect(img, (seam_x, cy + 20, seam_x + 1, cy + ch - 20), 0, (34, 37, 43))
    # the media row's name, before its keys
    media_left = p.unscaled(min(c.rect[0] for c in win.controls if c.kind == "mediakey"))
    small_caps(img, (media_left - 12, layout.MEDIA_ROW_Y + layout.MEDIA_ROW_H / 2), "MEDIA", TERTIARY, "rm", 9)
    # footer caption of the profile panel
    panel = _unscaled_rect(win.control("FUNC_PROFILES").rect)
    small_caps(img, (panel[0] - 12, panel[1] + panel[3] / 2 - 7), "ACTIVE", TERTIARY, "rm", 9)
    small_caps(img, (panel[0] - 12, panel[1] + panel[3] / 2 + 7), "PROFILE", TERTIARY, "rm", 9)
    return img


def dialog_body(win, heading, sub, icon_name, sub_font="regular"):
    img = Image.new("RGB", win.size, BODY_BOTTOM)
    window_body(img, p.unscaled(win.corner))
    if heading:
        p.fill_rrect(img, (20, 14, 52, 46), 8, [(0, ACCENT), (1, ACCENT_DEEP)])
        p.icon(img, icon_name, (36, 30), 20, (4, 30, 40), 1.8)
        p.text(img, (64, 22), heading, p.font("bold", 15), PRIMARY, "lm")
        p.text(img, (64, 39), sub, p.font(sub_font, 11 if sub_font == "regular" else 12), SECONDARY, "lm")
    return img


def profile_body(win):
    img = dialog_body(win, "Profiles", "情景模式 · choose, add and switch profiles", "profile", "cjk")
    for rect, kind in win.panels:
        x, y, w, h = _unscaled_rect(rect)
        field(img, (x - 1, y - 1, x + w + 1, y + h + 1), kind)
    w, h = p.size(img)
    # the linked programs' part, set off from the profiles above
    links_y = layout.LINK_HEADING_Y
    p.fill_rrect(img, (20, links_y - 14, w - 20, links_y - 13), 0, (38, 41, 47))
    small_caps(img, (20, links_y), "LINKED PROGRAMS", SECONDARY)
    p.text(img, (150, links_y), "The selected profile turns active when one of these comes to the front.",
           p.font("regular", 11), TERTIARY, "lm")
    p.fill_rrect(img, (20, h - 66, w - 20, h - 65), 0, (38, 41, 47))
    return img


def composite_body(win):
    img = dialog_body(win, "", "", "")
    x, y, w, h = layout.MASK_RECT
    page_panel(img, (x, y, x + w, y + h))
    ww, hh = p.size(img)
    p.fill_rrect(img, (16, hh - 64, ww - 16, hh - 63), 0, (38, 41, 47))
    return img


def body(win):
    return {"main": main_body, "profile": profile_body, "composite": composite_body}[win.name](win)


# ---------------------------------------------------------------------------
# Dispatch

def draw(img, control, role, win):
    """Draw `control` in `role` onto img (the window picture), inside its rect."""
    x, y, w, h = control.rect
    sub = img.crop((x, y, x + w, y + h))
    k = control.kind
    w100, h100 = control.size100
    if k == "key":
        keycap(sub, role, control.legend, width100=w100)
    elif k == "gkey":
        gkey(sub, role, control.legend, w100)
    elif k == "mediakey":
        mediakey(sub, role, control.legend, w100)
    elif k == "button":
        button(sub, role, control.label, control.icon, control.variant, height100=h100)
    elif k == "segment":
        segment(sub, role, control.label, control.variant, h100)
    elif k == "titlebutton":
        titlebutton(sub, role, control.icon, control.variant)
    elif k == "link":
        link(sub, role, control.label)
    elif k == "indicator":
        indicator(sub, role, control.label)
    elif k == "plate":
        plate(sub, role, control.label)
    elif k == "captionpanel":
        captionpanel(sub, role)
    elif k == "blank":
        pass
    elif k == "tab":
        tab(sub, role, control.label, control.icon)
    elif k == "title":
        title(sub, role, control.label, "key" if control.family == "key" else "macro")
    elif k == "page":
        page(sub, role, control.variant, win, (x, y))
    else:
        raise ValueError("no look for kind " + k)
    img.paste(sub, (x, y))


def arrow_frame(background, direction, frame):
    """One frame of the Flip arrows, on the window's own background."""
    img = background.copy()
    w, h = p.size(img)
    if frame == 1:
        colour = ACCENT if direction == "UP" else SECONDARY
        weight = 1.9
    else:
        colour = TERTIARY
        weight = 1.5
    p.icon(img, "chevron_up" if direction == "UP" else "chevron_down", (w / 2, h / 2), 16, colour, weight)
    return img
