#!/usr/bin/env python3
"""Draws the 24 coin faces the liuyao casting shows: a traditional square-holed
coin and eleven currency coins, a yang and a yin face each.

These are our own stylised drawings, made only of geometry: rims, bead rings,
denomination numerals, currency signs and simple motifs (petals, stars, rays,
waves). No real coin design or photograph is traced or copied.

The faces follow the casting rule "simple and empty is yang, complex and full
is yin": the yang face is the plain side (the traditional coin's blank back, a
currency coin's numeral), the yin face the busy one (the inscription, the
motif).

    python3 tools/coins/draw.py     # writes every face

Needs ImageMagick's `convert`, `pngquant` and the fonts DejaVu, Noto CJK and
Garuda (scripts/install-deps installs them all). Output, committed so a build needs
none of this: web/src/base/coins/faces/<code>/{yang,yin}.<png|webp>,
WebP for the traditional coin, PNG for the currencies.
"""

import math
import os
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
OUT = os.path.join(ROOT, 'web', 'src', 'base', 'coins', 'faces')

SERIF = 'DejaVu-Serif-Bold'
SANS = 'DejaVu-Sans-Bold'
THAI = 'Garuda-Bold'


def font_file(pattern, family):
    """The font file fontconfig gives for `pattern`, which must be of `family`
    (fontconfig answers its nearest font for any pattern, so a missing one
    would otherwise be drawn in another font)."""
    found = subprocess.run(['fc-match', '-f', '%{file}\n%{family}', pattern],
                           capture_output=True, text=True, check=True).stdout.split('\n')
    if len(found) < 2 or not found[1].startswith(family):
        sys.exit(f'no {family} font ({pattern}): install fonts-noto-cjk')
    return found[0]


# The bold serif CJK collection; ImageMagick draws with its first face.
CJK = font_file('Noto Serif CJK SC:style=Bold', 'Noto Serif CJK')

PNG_SIZE = 256
WEBP_SIZE = 400


def hex_rgb(colour):
    colour = colour.lstrip('#')
    return tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    ra, rb = hex_rgb(a), hex_rgb(b)
    return '#%02x%02x%02x' % tuple(round(x + (y - x) * t) for x, y in zip(ra, rb))


def quote(text):
    return "'" + text.replace('\\', '\\\\').replace("'", "\\'") + "'"


class Face:
    """MVG drawing commands for one face of side `size`, centred at (c, c)."""

    def __init__(self, size):
        self.size = size
        self.c = size / 2
        self.cmds = []

    def add(self, *lines):
        self.cmds.extend(lines)

    def disc(self, radius, light, dark, steps=14):
        # Metal shading: concentric discs from dark to light, their centres
        # drifting towards the upper left where the light falls.
        c = self.c
        for i in range(steps):
            t = i / (steps - 1)
            r = radius * (1 - 0.72 * t)
            shift = radius * 0.22 * t
            x, y = c - shift, c - shift
            self.add('stroke none', f'fill {mix(dark, light, t)}',
                     f'circle {x:.1f},{y:.1f} {x + r:.1f},{y:.1f}')

    def ring(self, radius, colour, width):
        c = self.c
        self.add('fill none', f'stroke {colour}', f'stroke-width {width:.1f}',
                 f'circle {c:.1f},{c:.1f} {c + radius:.1f},{c:.1f}', 'stroke none')

    def beads(self, radius, count, dot, colour):
        c = self.c
        self.add('stroke none', f'fill {colour}')
        for i in range(count):
            a = 2 * math.pi * i / count
            x, y = c + radius * math.cos(a), c + radius * math.sin(a)
            self.add(f'circle {x:.1f},{y:.1f} {x + dot:.1f},{y:.1f}')

    def text(self, x, y, words, font, size, colour):
        self.add('stroke none', f'fill {colour}', f'font {quote(font)}', f'font-size {size:.1f}',
                 'text-anchor middle', f'text {x:.1f},{y:.1f} {quote(words)}')

    def star(self, x, y, outer, colour, points=5, rotation=-90):
        inner = outer * 0.42
        pts = []
        for i in range(points * 2):
            r = outer if i % 2 == 0 else inner
            a = math.radians(rotation + 180 * i / points)
            pts.append(f'{x + r * math.cos(a):.1f},{y + r * math.sin(a):.1f}')
        self.add('stroke none', f'fill {colour}', 'polygon ' + ' '.join(pts))

    def petals(self, count, length, width, colour, offset=0.0, edge=None):
        c = self.c
        for i in range(count):
            angle = offset + 360 * i / count
            self.add('push graphic-context', f'translate {c:.1f},{c:.1f}', f'rotate {angle:.2f}',
                     f'fill {colour}', f'stroke {edge or colour}', 'stroke-width 2',
                     f'ellipse 0,{-length / 2:.1f} {width / 2:.1f},{length / 2:.1f} 0,360',
                     'pop graphic-context')

    def rays(self, count, inner, outer, half_width, colour):
        c = self.c
        self.add('stroke none', f'fill {colour}')
        for i in range(count):
            a = 2 * math.pi * i / count
            da = half_width / outer
            p = [(inner, a - da * 0.4), (outer, a - da), (outer, a + da), (inner, a + da * 0.4)]
            self.add('polygon ' + ' '.join(f'{c + r * math.cos(t):.1f},{c + r * math.sin(t):.1f}' for r, t in p))

    def render(self, path, fmt_args, punch_square=0.0):
        # The drawing goes inline: ImageMagick's usual security policy refuses
        # to read "@file" arguments.
        args = ['convert', '-size', f'{self.size}x{self.size}', 'xc:none', '-draw', '\n'.join(self.cmds)]
        if punch_square:
            # The square hole goes through the coin: cut it out of the alpha.
            c, h = self.c, punch_square
            args += ['(', '-size', f'{self.size}x{self.size}', 'xc:none', '-fill', 'black', '-draw',
                     f'rectangle {c - h:.1f},{c - h:.1f} {c + h:.1f},{c + h:.1f}', ')',
                     '-compose', 'DstOut', '-composite']
        args += ['-strip', *fmt_args, path]
        subprocess.run(args, check=True)


# Currency coins -------------------------------------------------------------

# code: (metal light, metal dark, ink, centre metal for bimetal coins or None,
#        numeral, unit (text, font), motif)
SILVER = ('#f4f5f6', '#9aa0a8', '#5c636c')
NICKEL = ('#eef0ee', '#a3a8a2', '#59605a')
BRASS = ('#fbe7a1', '#b58d2e', '#6f5314')
GOLD = ('#ffe9a8', '#c49a34', '#74561a')
COPPER = ('#f6c9a4', '#a9643a', '#643419')

CURRENCIES = {
    'cny': dict(metal=NICKEL, centre=None, numeral='1', unit=('元', CJK), motif='petals8', code='CNY'),
    'twd': dict(metal=BRASS, centre=None, numeral='10', unit=('元', CJK), motif='blossom5', code='TWD'),
    'hkd': dict(metal=SILVER, centre=None, numeral='1', unit=('$', SERIF), motif='waves', code='HKD'),
    'usd': dict(metal=COPPER, centre=None, numeral='1', unit=('$', SERIF), motif='stars13', code='USD'),
    'eur': dict(metal=SILVER, centre=BRASS, numeral='1', unit=('€', SERIF), motif='stars12', code='EUR'),
    'gbp': dict(metal=GOLD, centre=None, numeral='1', unit=('£', SERIF), motif='rose', code='GBP'),
    'jpy': dict(metal=SILVER, centre=None, numeral='100', unit=('円', CJK), motif='rays16', code='JPY'),
    'krw': dict(metal=NICKEL, centre=None, numeral='100', unit=('원', CJK), motif='hexes', code='KRW'),
    'sgd': dict(metal=GOLD, centre=None, numeral='1', unit=('$', SERIF), motif='crescent', code='SGD'),
    'thb': dict(metal=SILVER, centre=GOLD, numeral='10', unit=('฿', THAI), motif='tiers', code='THB'),
    'mxn': dict(metal=GOLD, centre=SILVER, numeral='10', unit=('$', SERIF), motif='sunstone', code='MXN'),
}


def currency_base(face, design):
    light, dark, ink = design['metal']
    r = face.size * 0.48
    face.disc(r, light, dark)
    if design['centre']:
        cl, cd, _ = design['centre']
        face.disc(r * 0.66, cl, cd, steps=10)
        face.ring(r * 0.66, mix(cd, '#000000', 0.25), face.size * 0.012)
    face.ring(r - face.size * 0.02, mix(dark, '#000000', 0.2), face.size * 0.03)
    face.ring(r * 0.86, mix(dark, '#000000', 0.1), face.size * 0.006)
    return r, ink


def currency_yang(code, design):
    face = Face(PNG_SIZE)
    r, ink = currency_base(face, design)
    c, s = face.c, face.size
    numeral = design['numeral']
    size = s * (0.36 if len(numeral) == 1 else 0.28 if len(numeral) == 2 else 0.22)
    face.text(c, c + size * 0.28, numeral, SERIF, size, ink)
    unit, font = design['unit']
    face.text(c, c + r * 0.62, unit, font, s * 0.11, ink)
    face.add('stroke none')
    return face


def currency_yin(code, design):
    face = Face(PNG_SIZE)
    r, ink = currency_base(face, design)
    c, s = face.c, face.size
    light, dark, _ = design['metal']
    soft = mix(ink, light, 0.35)
    face.beads(r * 0.78, 48, s * 0.006, soft)
    motif = design['motif']
    if motif == 'petals8':
        face.petals(8, r * 0.52, r * 0.22, mix(light, dark, 0.45), edge=ink)
        face.add('fill ' + ink, f'circle {c},{c} {c + r * 0.08:.1f},{c}')
    elif motif == 'blossom5':
        face.petals(5, r * 0.46, r * 0.34, mix(light, dark, 0.35), edge=ink)
        face.beads(r * 0.12, 10, s * 0.008, ink)
        face.add('fill ' + ink, f'circle {c},{c} {c + r * 0.05:.1f},{c}')
    elif motif == 'waves':
        face.add('fill none', f'stroke {ink}', f'stroke-width {s * 0.012:.1f}')
        for k in range(-3, 4):
            y = c + k * r * 0.14
            half = math.sqrt(max(0.0, (r * 0.66) ** 2 - (k * r * 0.14) ** 2))
            x0, x1 = c - half, c + half
            path = f'M {x0:.1f},{y:.1f}'
            steps = 6
            for j in range(steps):
                xa = x0 + (x1 - x0) * (j + 0.5) / steps
                xb = x0 + (x1 - x0) * (j + 1) / steps
                path += f' Q {xa:.1f},{y - r * 0.06 * (1 if j % 2 == 0 else -1):.1f} {xb:.1f},{y:.1f}'
            face.add(f"path '{path}'")
        face.add('stroke none')
    elif motif in ('stars13', 'stars12'):
        count = 13 if motif == 'stars13' else 12
        for i in range(count):
            a = 2 * math.pi * i / count - math.pi / 2
            face.star(c + r * 0.6 * math.cos(a), c + r * 0.6 * math.sin(a), r * 0.075, ink)
        if motif == 'stars13':
            for k in range(5):
                x = c - r * 0.24 + k * r * 0.12
                face.add(f'fill {ink if k % 2 == 0 else soft}',
                         f'rectangle {x:.1f},{c - r * 0.26:.1f} {x + r * 0.1:.1f},{c + r * 0.22:.1f}')
        else:
            face.text(c, c + r * 0.16, '€', SERIF, s * 0.16, ink)
    elif motif == 'rose':
        face.petals(5, r * 0.5, r * 0.36, mix(light, dark, 0.3), edge=ink)
        face.petals(5, r * 0.3, r * 0.22, mix(light, dark, 0.55), offset=36, edge=ink)
        face.beads(r * 0.08, 8, s * 0.007, ink)
    elif motif == 'rays16':
        face.rays(16, r * 0.16, r * 0.62, r * 0.06, mix(ink, light, 0.15))
        face.add(f'fill {mix(light, dark, 0.3)}', f'stroke {ink}', 'stroke-width 3',
                 f'circle {c},{c} {c + r * 0.16:.1f},{c}', 'stroke none')
    elif motif == 'hexes':
        step = r * 0.17
        face.add('fill none', f'stroke {ink}', f'stroke-width {s * 0.008:.1f}')
        for row in range(-4, 5):
            for col in range(-4, 5):
                x = c + col * step * 1.5
                y = c + row * step * math.sqrt(3) + (col % 2) * step * math.sqrt(3) / 2
                if math.hypot(x - c, y - c) > r * 0.55:
                    continue
                pts = ' '.join(f'{x + step * 0.9 * math.cos(math.radians(60 * k)):.1f},'
                               f'{y + step * 0.9 * math.sin(math.radians(60 * k)):.1f}' for k in range(6))
                face.add(f'polygon {pts}')
        face.add('stroke none')
    elif motif == 'crescent':
        face.add(f'fill {ink}', f'circle {c - r * 0.1:.1f},{c:.1f} {c + r * 0.34:.1f},{c:.1f}')
        face.add(f'fill {mix(light, dark, 0.5)}', f'circle {c + r * 0.04:.1f},{c - r * 0.02:.1f} {c + r * 0.4:.1f},{c - r * 0.02:.1f}')
        for i in range(5):
            a = 2 * math.pi * i / 5 - math.pi / 2
            face.star(c + r * 0.12 + r * 0.16 * math.cos(a), c + r * 0.16 * math.sin(a), r * 0.07, ink)
    elif motif == 'tiers':
        base = c + r * 0.42
        for k in range(5):
            w = r * (0.56 - k * 0.1)
            top = base - (k + 1) * r * 0.15
            face.add(f'fill {ink if k % 2 == 0 else mix(light, dark, 0.45)}',
                     f'polygon {c - w:.1f},{top + r * 0.15:.1f} {c + w:.1f},{top + r * 0.15:.1f} '
                     f'{c + w * 0.8:.1f},{top:.1f} {c - w * 0.8:.1f},{top:.1f}')
        face.add(f'fill {ink}', f'polygon {c - r * 0.05:.1f},{base - r * 0.75:.1f} {c + r * 0.05:.1f},{base - r * 0.75:.1f} '
                                f'{c:.1f},{base - r * 1.0:.1f}')
    elif motif == 'sunstone':
        face.rays(24, r * 0.38, r * 0.6, r * 0.05, ink)
        face.ring(r * 0.36, ink, s * 0.01)
        face.beads(r * 0.28, 20, s * 0.008, ink)
        face.add(f'fill {ink}', f'circle {c},{c} {c + r * 0.12:.1f},{c}')
        face.add(f'fill {light}', f'circle {c},{c} {c + r * 0.06:.1f},{c}')
    face.text(c, c + r * 0.76, design['code'], SANS, s * 0.06, ink)
    return face


# Traditional coin -----------------------------------------------------------

BRONZE = ('#d8b778', '#7a5a2a', '#4a3616')


def classic_base():
    face = Face(WEBP_SIZE)
    light, dark, ink = BRONZE
    s, c = face.size, face.c
    r = s * 0.48
    face.disc(r, light, dark)
    face.ring(r - s * 0.022, mix(dark, '#000000', 0.3), s * 0.034)
    hole = s * 0.1
    rim = hole + s * 0.035
    face.add('fill none', f'stroke {mix(dark, "#000000", 0.3)}', f'stroke-width {s * 0.03:.1f}',
             f'rectangle {c - rim:.1f},{c - rim:.1f} {c + rim:.1f},{c + rim:.1f}', 'stroke none')
    return face, hole, ink


def classic_yang():
    # The back: rims and the hole, nothing else.
    face, hole, _ = classic_base()
    return face, hole


def classic_yin():
    # The inscription side: four characters read top, bottom, right, left.
    face, hole, ink = classic_base()
    s, c = face.size, face.c
    size = s * 0.17
    gap = s * 0.29
    for (dx, dy), ch in zip([(0, -1), (0, 1), (1, 0), (-1, 0)], '阴阳通宝'):
        face.text(c + dx * gap, c + dy * gap + size * 0.36, ch, CJK, size, ink)
    return face, hole


def main():
    for code, design in CURRENCIES.items():
        folder = os.path.join(OUT, code)
        os.makedirs(folder, exist_ok=True)
        # PNG32 keeps the soft edge of the disc; no timestamps, so drawing
        # again writes the same bytes.
        png = ['-define', 'png:compression-level=9', '-define', 'png:exclude-chunks=date,time']
        for side, draw in (('yang', currency_yang), ('yin', currency_yin)):
            path = os.path.join(folder, f'{side}.png')
            draw(code, design).render('PNG32:' + path, png)
            # A palette with alpha keeps each face near a third of its size.
            subprocess.run(['pngquant', '--quality', '70-95', '--speed', '1', '--strip', '--force',
                            '--output', path, path], check=True)
    folder = os.path.join(OUT, 'classic')
    os.makedirs(folder, exist_ok=True)
    for side, draw in (('yang', classic_yang), ('yin', classic_yin)):
        face, hole = draw()
        face.render(os.path.join(folder, f'{side}.webp'), ['-quality', '82', '-define', 'webp:method=6'], punch_square=hole)
    return 0


if __name__ == '__main__':
    sys.exit(main())
