#!/usr/bin/env python3
"""Writes a stand-in for a rendered skin scale: a copy of a 100 % skin folder
in SKINS/<percent>/ with every rectangle of its layout files scaled and its
pictures stretched (masks without smoothing, so they stay black and white).
Only for tests of the program's choice of scale: the real scales are drawn
by tools/skingen, not stretched.

    skin_scale_fixture.py SKINS PERCENT
"""
import re
import sys
from pathlib import Path

from PIL import Image


def scaled(value: int, percent: int) -> int:
    # Half away from zero, as the program scales.
    product = value * percent
    return (abs(product) + 50) // 100 * (1 if product >= 0 else -1)


def scale_layout(text: str, percent: int) -> str:
    out = []
    for line in text.splitlines(keepends=True):
        m = re.match(r'^([^;=\[]+=)(-?\d+(?:,-?\d+)+)(.*)$', line.rstrip('\r\n'))
        if m:
            numbers = ','.join(str(scaled(int(n), percent)) for n in m.group(2).split(','))
            ending = line[len(line.rstrip('\r\n')):]
            line = m.group(1) + numbers + m.group(3) + ending
        out.append(line)
    return ''.join(out)


def main() -> int:
    skins, percent = Path(sys.argv[1]), int(sys.argv[2])
    target = skins / str(percent)
    target.mkdir(parents=True, exist_ok=True)
    for source in sorted(skins.iterdir()):
        if not source.is_file():
            continue
        suffix = source.suffix.lower()
        if suffix == '.ini':
            raw = source.read_bytes()
            encoding = 'utf-16' if raw[:2] in (b'\xff\xfe', b'\xfe\xff') else 'latin-1'
            (target / source.name).write_bytes(scale_layout(raw.decode(encoding), percent).encode(encoding))
        elif suffix in ('.jpg', '.jpeg', '.bmp', '.png'):
            with Image.open(source) as picture:
                size = (scaled(picture.width, percent), scaled(picture.height, percent))
                mask = suffix == '.bmp'
                stretched = picture.resize(size, Image.NEAREST if mask else Image.BILINEAR)
                stretched.save(target / source.name, quality=90) if not mask else stretched.save(target / source.name)
    return 0


if __name__ == '__main__':
    sys.exit(main())
