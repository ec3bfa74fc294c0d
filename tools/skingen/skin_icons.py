"""The program's three icons (window and tray): a key cap with the Z.

idle     graphite cap, light legend: the program runs, nothing to show
served   the cap lit in the accent: the keyboard is being served
playing  the lit cap with a red badge and a play triangle: a macro plays

Each size is drawn on its own (not scaled from a large one) so the 16-pixel
tray icon keeps crisp edges, and written as 32-bit bitmaps with an AND mask,
which every Windows icon loader reads. The sizes are those the shell asks for
at 100 % to 200 %: the small icon's 16, 20, 24, 28 and 32, the large icon's 32,
40, 48, 56 and 64.
"""

import struct

from PIL import Image, ImageDraw

from skin_layout import ACCENT, ACCENT_DEEP, DANGER

SIZES = (16, 20, 24, 28, 32, 40, 48, 56, 64)
VARIANTS = ("idle", "served", "playing")


def draw(variant, n):
    """The icon `variant` at n x n pixels, RGBA."""
    ss = 8
    s = n * ss
    big = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    lit = variant != "idle"
    m = max(1, round(n * 0.04)) * ss         # margin
    r = round(n * 0.22) * ss
    edge = ACCENT_DEEP if lit else (150, 158, 168)
    # the cap's skirt, then its face a little up and in
    d.rounded_rectangle((m, m, s - m - 1, s - m - 1), r, fill=edge + (255,))
    b = max(1, round(n / 16)) * ss             # border width
    skirt = (8, 86, 112) if lit else (30, 33, 38)
    d.rounded_rectangle((m + b, m + b, s - m - b - 1, s - m - b - 1), r - b, fill=skirt + (255,))
    inset = round(n * 0.14) * ss
    face = ACCENT if lit else (64, 69, 78)
    d.rounded_rectangle((m + inset * 0.55, m + inset * 0.4, s - m - inset * 0.55 - 1, s - m - inset * 1.25 - 1),
                        r * 0.7, fill=face + (255,))
    # the Z, its bars on whole pixels so it stays sharp down to 16 pixels
    ink = (4, 30, 40) if lit else (240, 243, 247)
    t = max(2, round(n * 0.12))
    x0, x1 = round(n * 0.31) * ss, round(n * 0.69) * ss
    y0, y1 = round(n * 0.26) * ss, round(n * 0.66) * ss
    t *= ss
    d.rectangle((x0, y0, x1 - 1, y0 + t - 1), fill=ink + (255,))
    d.rectangle((x0, y1 - t, x1 - 1, y1 - 1), fill=ink + (255,))
    slant = t * 1.25
    d.polygon([(x1 - slant, y0 + t), (x1, y0 + t), (x0 + slant, y1 - t), (x0, y1 - t)], fill=ink + (255,))
    if variant == "playing":
        br = round(n * 0.27) * ss
        cx, cy = s - br - 1, s - br - 1
        d.ellipse((cx - br - ss, cy - br - ss, cx + br + ss, cy + br + ss), fill=(255, 255, 255, 255))
        d.ellipse((cx - br, cy - br, cx + br, cy + br), fill=DANGER + (255,))
        t = br * 0.55
        d.polygon([(cx - t * 0.6, cy - t), (cx - t * 0.6, cy + t), (cx + t, cy)], fill=(255, 255, 255, 255))
    return big.resize((n, n), Image.BOX)


def _dib(img):
    """One icon image as Windows stores it: BITMAPINFOHEADER (double height),
    BGRA rows bottom-up, then the 1-bit AND mask (set where transparent)."""
    n = img.size[0]
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    px = img.load()
    xor = bytearray()
    for y in range(n - 1, -1, -1):
        for x in range(n):
            r, g, b, a = px[x, y]
            xor += bytes((b, g, r, a))
    row_bytes = ((n + 31) // 32) * 4
    and_mask = bytearray()
    for y in range(n - 1, -1, -1):
        row = bytearray(row_bytes)
        for x in range(n):
            if px[x, y][3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        and_mask += row
    return header + bytes(xor) + bytes(and_mask)


def ico_bytes(images):
    """An .ico file holding the given square RGBA images."""
    entries = [_dib(img) for img in images]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for img, data in zip(images, entries):
        n = img.size[0]
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in entries:
        out += data
    return bytes(out)


def icon_set(variant):
    return [draw(variant, n) for n in SIZES]
