"""Drawing helpers for the skin: anti-aliased shapes, gradients, glows, text
and a small set of line icons. Pillow draws hard edges, so shapes are drawn
four times larger and reduced; text uses FreeType's own smoothing.

Everything here is deterministic: no randomness, the basic text layout (the
same with or without a shaping library installed) and fonts by absolute path.

The looks are written in the pixels of the 100 % skin. Drawn inside
drawing_scale(s), every coordinate, length, radius, line width, blur and font
size they give is taken times s, so each scale is drawn at its own resolution
rather than enlarged from the 100 % picture; at 100 % nothing is converted at
all, which keeps that skin's bytes as they were.
"""

import math
from contextlib import contextmanager
from functools import lru_cache

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

import skin_layout as layout

SS = 4  # supersampling factor for shapes

_scale = 1


@contextmanager
def drawing_scale(s):
    """Draw at s times the 100 % size while inside."""
    global _scale
    before = _scale
    _scale = s
    try:
        yield
    finally:
        _scale = before


def scaled(v):
    """A length of the 100 % skin at the scale being drawn, unrounded."""
    return v if _scale == 1 else v * _scale


def px(v):
    """A coordinate of the 100 % skin on the pixel grid of the scale being
    drawn, rounded half up like the layout's edges, so a shape drawn on a
    control's edge lands on the edge the layout file gives."""
    return v if _scale == 1 else math.floor(v * _scale + 0.5)


def box_px(box):
    return tuple(px(v) for v in box)


def unscaled(v):
    """Pixels of the scale being drawn in the 100 % skin's measure."""
    return v if _scale == 1 else v / _scale


def size(img):
    """An image's size in the 100 % skin's measure."""
    return img.size if _scale == 1 else (img.size[0] / _scale, img.size[1] / _scale)


def mix(a, b, t):
    """Blend colour a towards b by t (0..1)."""
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def grey(colour):
    """The colour without its hue, same brightness: the disabled look's base."""
    r, g, b = colour[:3]
    v = round(0.299 * r + 0.587 * g + 0.114 * b)
    return (v, v, v)


def font(weight, size):
    """The font at `size` 100 % pixels, on whole pixels at the scale drawn."""
    return _font(weight, px(size))


@lru_cache(maxsize=None)
def _font(weight, size):
    return ImageFont.truetype(layout.FONTS[weight], size, layout_engine=ImageFont.Layout.BASIC)


# ---------------------------------------------------------------------------
# Shapes

def rrect_mask(size, radius, box=None):
    """Coverage of a rounded rectangle, anti-aliased, as an "L" image of `size`.

    box (x0, y0, x1, y1) in pixels, may be fractional; default the whole size.
    """
    w, h = size
    if box is None:
        box = (0, 0, w, h)
    big = Image.new("L", (w * SS, h * SS), 0)
    x0, y0, x1, y1 = (round(v * SS) for v in box)
    if x1 > x0 and y1 > y0:
        ImageDraw.Draw(big).rounded_rectangle((x0, y0, x1 - 1, y1 - 1), max(0, round(radius * SS)), fill=255)
    return big.resize((w, h), Image.BOX)


def ellipse_mask(size, box):
    w, h = size
    big = Image.new("L", (w * SS, h * SS), 0)
    ImageDraw.Draw(big).ellipse(tuple(round(v * SS) for v in box), fill=255)
    return big.resize((w, h), Image.BOX)


def ring_mask(size, radius, box, width=1.0):
    """A rounded rectangle's outline of the given width, inside box."""
    outer = rrect_mask(size, radius, box)
    x0, y0, x1, y1 = box
    inner = rrect_mask(size, max(0.0, radius - width), (x0 + width, y0 + width, x1 - width, y1 - width))
    return ImageChops.subtract(outer, inner)


def scale_mask(mask, opacity):
    if opacity >= 1:
        return mask
    return mask.point(lambda v: round(v * opacity))


def paint(img, mask, fill, opacity=1.0, at=(0, 0)):
    """Lay `fill` (a colour or an image of the mask's size) through mask."""
    if isinstance(fill, tuple):
        fill = Image.new("RGB", mask.size, fill[:3])
    img.paste(fill, at, scale_mask(mask, opacity))


def vgradient(size, stops):
    """Vertical gradient; stops: [(t, colour), ...] with t from 0 (top) to 1."""
    w, h = size
    column = Image.new("RGB", (1, h))
    px = []
    for y in range(h):
        t = y / max(1, h - 1)
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t0 <= t <= t1:
                px.append(mix(c0, c1, 0 if t1 == t0 else (t - t0) / (t1 - t0)))
                break
        else:
            px.append(stops[-1][1])
    column.putdata(px)
    return column.resize((w, h), Image.NEAREST)


def fill_rrect(img, box, radius, fill, opacity=1.0):
    """Fill a rounded rectangle (box x0, y0, x1, y1) with a colour or a
    gradient given as stops."""
    x0, y0, x1, y1 = box_px(box)
    size = (x1 - x0, y1 - y0)
    if size[0] <= 0 or size[1] <= 0:
        return
    mask = rrect_mask(size, scaled(radius))
    source = vgradient(size, fill) if isinstance(fill, list) else fill
    paint(img, mask, source, opacity, (x0, y0))


def stroke_rrect(img, box, radius, colour, width=1.0, opacity=1.0):
    x0, y0, x1, y1 = box_px(box)
    size = (x1 - x0, y1 - y0)
    mask = ring_mask(size, scaled(radius), (0, 0, size[0], size[1]), scaled(width))
    paint(img, mask, colour, opacity, (x0, y0))


def rrect_layer(img, box, radius):
    """Coverage of a rounded rectangle at box, as an "L" image of img's size
    (for glows and lights laid through it)."""
    x0, y0, x1, y1 = box_px(box)
    layer = Image.new("L", img.size, 0)
    layer.paste(rrect_mask((x1 - x0, y1 - y0), scaled(radius)), (x0, y0))
    return layer


def ellipse_layer(img, box):
    """Coverage of the ellipse filling box, as an "L" image of img's size."""
    x0, y0, x1, y1 = box_px(box)
    layer = Image.new("L", img.size, 0)
    layer.paste(ellipse_mask((x1 - x0, y1 - y0), (0, 0, x1 - x0, y1 - y0)), (x0, y0))
    return layer


def glow(img, mask_at, colour, blur, opacity):
    """A soft light or shadow from a mask the size of img."""
    soft = mask_at.filter(ImageFilter.GaussianBlur(scaled(blur)))
    paint(img, soft, colour, opacity)


def shadow_rrect(img, box, radius, blur, offset=(0, 0), colour=(0, 0, 0), opacity=0.6):
    m = Image.new("L", img.size, 0)
    x0, y0, x1, y1 = box_px(box)
    dx, dy = box_px(offset)
    m.paste(rrect_mask((x1 - x0, y1 - y0), scaled(radius)), (x0 + dx, y0 + dy))
    glow(img, m, colour, blur, opacity)


# ---------------------------------------------------------------------------
# Text

def text_width(s, fnt, tracking=0.0):
    """In the 100 % skin's measure, as the looks place things."""
    if not s:
        return 0
    if tracking == 0:
        return unscaled(fnt.getlength(s))
    return sum(unscaled(fnt.getlength(c)) for c in s) + tracking * (len(s) - 1)


def text(img, xy, s, fnt, colour, anchor="mm", tracking=0.0):
    """Draw text; anchor as Pillow's (horizontal l/m/r, vertical a/m/s/d).
    tracking adds space between letters (small capitals read better so)."""
    if not s:
        return
    d = ImageDraw.Draw(img)
    if tracking == 0:
        d.text(tuple(scaled(v) for v in xy), s, font=fnt, fill=colour[:3], anchor=anchor)
        return
    width = text_width(s, fnt, tracking)
    x, y = xy
    if anchor[0] == "m":
        x -= width / 2
    elif anchor[0] == "r":
        x -= width
    for c in s:
        d.text((scaled(x), scaled(y)), c, font=fnt, fill=colour[:3], anchor="l" + anchor[1])
        x += unscaled(fnt.getlength(c)) + tracking


def glow_text(img, xy, s, fnt, colour, anchor="mm", blur=3, opacity=0.55):
    """Text with a soft light of its own colour behind it (lit legends)."""
    m = Image.new("L", img.size, 0)
    ImageDraw.Draw(m).text(tuple(scaled(v) for v in xy), s, font=fnt, fill=255, anchor=anchor)
    glow(img, m, colour, blur, opacity)
    text(img, xy, s, fnt, colour, anchor)


# ---------------------------------------------------------------------------
# Line icons, drawn in a unit square and scaled

def icon(img, name, centre, size, colour, weight=1.6):
    """Draw icon `name` centred at `centre`, `size` pixels square."""
    n = max(1, round(scaled(size)))
    big = Image.new("L", (n * SS, n * SS), 0)
    d = ImageDraw.Draw(big)
    s = n * SS
    lw = max(1, round(scaled(weight) * SS))

    def P(x, y):
        return (x * s, y * s)

    def line(*pts, width=lw):
        d.line([P(*p) for p in pts], fill=255, width=width, joint="curve")
        for p in (pts[0], pts[-1]):
            r = width / 2
            cx, cy = P(*p)
            d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=255)

    def box(x0, y0, x1, y1, fill=False, r=0.0, width=lw):
        rect = (*P(x0, y0), *P(x1, y1))
        if fill:
            d.rounded_rectangle(rect, r * s, fill=255)
        else:
            d.rounded_rectangle(rect, r * s, outline=255, width=width)

    def disc(cx, cy, r):
        d.ellipse((*P(cx - r, cy - r), *P(cx + r, cy + r)), fill=255)

    def poly(*pts):
        d.polygon([P(*p) for p in pts], fill=255)

    def arc(cx, cy, r, a0, a1, width=lw):
        d.arc((*P(cx - r, cy - r), *P(cx + r, cy + r)), a0, a1, fill=255, width=width)

    if name == "media":              # a note
        line((0.42, 0.74), (0.42, 0.18), (0.80, 0.10), (0.80, 0.62))
        disc(0.32, 0.76, 0.12)
        disc(0.70, 0.64, 0.12)
    elif name == "playpause":
        poly((0.10, 0.22), (0.10, 0.78), (0.50, 0.50))
        box(0.60, 0.24, 0.70, 0.76, fill=True, r=0.02)
        box(0.78, 0.24, 0.88, 0.76, fill=True, r=0.02)
    elif name in ("voldown", "volup"):
        poly((0.10, 0.38), (0.26, 0.38), (0.46, 0.20), (0.46, 0.80), (0.26, 0.62), (0.10, 0.62))
        line((0.60, 0.50), (0.90, 0.50))
        if name == "volup":
            line((0.75, 0.35), (0.75, 0.65))
    elif name == "home":
        line((0.12, 0.50), (0.50, 0.16), (0.88, 0.50))
        line((0.24, 0.42), (0.24, 0.84), (0.76, 0.84), (0.76, 0.42))
        box(0.42, 0.58, 0.58, 0.84, fill=True)
    elif name == "mail":
        box(0.10, 0.24, 0.90, 0.76, r=0.06)
        line((0.12, 0.28), (0.50, 0.56), (0.88, 0.28))
    elif name == "computer":
        box(0.10, 0.16, 0.90, 0.66, r=0.05)
        line((0.50, 0.68), (0.50, 0.82))
        line((0.30, 0.84), (0.70, 0.84))
    elif name == "calculator":
        box(0.20, 0.08, 0.80, 0.92, r=0.08)
        box(0.31, 0.19, 0.69, 0.36, fill=True, r=0.02)
        for row in (0.52, 0.70):
            for col in (0.36, 0.50, 0.64):
                disc(col, row, 0.045)
    elif name == "help":
        arc(0.50, 0.36, 0.18, 180, 360 + 45)
        line((0.62, 0.48), (0.50, 0.58), (0.50, 0.64))
        disc(0.50, 0.80, 0.06)
    elif name == "menu":
        for y in (0.28, 0.50, 0.72):
            line((0.18, y), (0.82, y))
    elif name == "minimize":
        line((0.22, 0.56), (0.78, 0.56))
    elif name == "close":
        line((0.24, 0.24), (0.76, 0.76))
        line((0.76, 0.24), (0.24, 0.76))
    elif name == "record":
        disc(0.50, 0.50, 0.30)
    elif name == "reset":
        arc(0.50, 0.52, 0.30, 200, 500)
        poly((0.06, 0.34), (0.34, 0.30), (0.20, 0.58))
    elif name == "plus":
        line((0.50, 0.18), (0.50, 0.82))
        line((0.18, 0.50), (0.82, 0.50))
    elif name == "folder":
        line((0.10, 0.78), (0.10, 0.22), (0.40, 0.22), (0.48, 0.32), (0.90, 0.32), (0.90, 0.78), (0.10, 0.78))
    elif name == "trash":
        line((0.16, 0.26), (0.84, 0.26))
        line((0.38, 0.26), (0.40, 0.14), (0.60, 0.14), (0.62, 0.26))
        line((0.24, 0.30), (0.30, 0.86), (0.70, 0.86), (0.76, 0.30))
    elif name == "clear":
        box(0.16, 0.16, 0.84, 0.84, r=0.10)
        line((0.34, 0.34), (0.66, 0.66))
        line((0.66, 0.34), (0.34, 0.66))
    elif name in ("up", "down", "top", "bottom"):
        flip = name in ("down", "bottom")

        def Y(y):
            return 1 - y if flip else y
        line((0.50, Y(0.84)), (0.50, Y(0.26)))
        line((0.26, Y(0.48)), (0.50, Y(0.24)), (0.74, Y(0.48)))
        if name in ("top", "bottom"):
            line((0.20, Y(0.10)), (0.80, Y(0.10)))
    elif name == "keyboard":
        box(0.06, 0.24, 0.94, 0.78, r=0.08)
        for row, y in enumerate((0.38, 0.52)):
            for i in range(5):
                disc(0.20 + i * 0.15, y, 0.035)
        line((0.30, 0.66), (0.70, 0.66))
    elif name == "key":             # a cap: its outline and its raised face
        box(0.12, 0.12, 0.88, 0.88, r=0.16)
        box(0.27, 0.22, 0.73, 0.62, fill=True, r=0.08)
    elif name == "macro":
        disc(0.22, 0.50, 0.11)
        line((0.42, 0.36), (0.88, 0.36))
        line((0.42, 0.64), (0.76, 0.64))
    elif name == "function":
        box(0.12, 0.12, 0.46, 0.46, r=0.06)
        box(0.54, 0.12, 0.88, 0.46, r=0.06)
        box(0.12, 0.54, 0.46, 0.88, r=0.06)
        box(0.54, 0.54, 0.88, 0.88, r=0.06)
    elif name == "swap":
        line((0.30, 0.84), (0.30, 0.18))
        line((0.14, 0.34), (0.30, 0.16), (0.46, 0.34))
        line((0.70, 0.16), (0.70, 0.82))
        line((0.54, 0.66), (0.70, 0.84), (0.86, 0.66))
    elif name == "chevron_up":
        line((0.20, 0.64), (0.50, 0.34), (0.80, 0.64), width=round(lw * 1.2))
    elif name == "chevron_down":
        line((0.20, 0.36), (0.50, 0.66), (0.80, 0.36), width=round(lw * 1.2))
    elif name == "profile":
        disc(0.50, 0.34, 0.16)
        arc(0.50, 0.92, 0.34, 200, 340)
    else:
        raise ValueError("unknown icon " + name)
    mask = big.resize((n, n), Image.BOX)
    x = round(scaled(centre[0]) - n / 2)
    y = round(scaled(centre[1]) - n / 2)
    paint(img, mask, colour, 1.0, (x, y))
