#!/usr/bin/env python3
"""Draws the two photo guides of the palm and face tool: an open palm with its
eight lines, each in a colour of its own with a numbered mark, and a face in
front view divided into three coloured bands with marked points.

These are our own drawings, made only of geometry (rounded shapes, curves,
bands and dots); no photograph or published chart is traced. The marks are
numbers rather than words, so one picture serves every language of the
window. The palm's lines, by number: 1 sun, 2 wealth, 3 marriage, 4 heart,
5 head, 6 career, 7 health, 8 life; the face's bands: 1 forehead, 2 middle
face, 3 lower face.

    python3 tools/biometric-guides/draw.py     # writes both pictures

Needs ImageMagick's `convert`, `pngquant` and the font DejaVu (scripts/install-deps
installs them). Output, committed so a build needs none of this:
web/src/lingji/biometric/guides/{palm,facial}.png.
"""

import math
import os
import subprocess

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
OUT = os.path.join(ROOT, 'web', 'src', 'lingji', 'biometric', 'guides')
FONT = 'DejaVu-Sans-Bold'

INK = '#284f40'
SKIN = '#f4dcc4'
SKIN_EDGE = '#b98a64'


class Picture:
    """MVG drawing commands for one picture of width x height."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.cmds = []

    def add(self, *lines):
        self.cmds.extend(lines)

    def shape(self, cmd, fill, stroke='none', width=0):
        self.add(f'fill {fill}', f'stroke {stroke}', f'stroke-width {width}', cmd)

    def rotated(self, x, y, angle, cmd, fill, stroke='none', width=0):
        self.add('push graphic-context', f'translate {x:.1f},{y:.1f}', f'rotate {angle:.1f}')
        self.shape(cmd, fill, stroke, width)
        self.add('pop graphic-context')

    def curve(self, points, colour, width):
        """A smooth open curve through the points (Catmull-Rom turned into cubic Béziers)."""
        pts = [points[0]] + points + [points[-1]]
        d = f'M {pts[1][0]:.1f},{pts[1][1]:.1f}'
        for i in range(1, len(pts) - 2):
            p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
            c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
            c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
            d += f' C {c1[0]:.1f},{c1[1]:.1f} {c2[0]:.1f},{c2[1]:.1f} {p2[0]:.1f},{p2[1]:.1f}'
        self.add('fill none', f'stroke {colour}', f'stroke-width {width}', 'stroke-linecap round',
                 'stroke-linejoin round', f"path '{d}'")

    def mark(self, x, y, number, colour, radius=30):
        self.add('stroke #ffffff', 'stroke-width 5', f'fill {colour}',
                 f'circle {x:.1f},{y:.1f} {x + radius:.1f},{y:.1f}',
                 'stroke none', 'fill #ffffff', f'font {FONT}', f'font-size {radius * 1.15:.0f}',
                 'text-antialias true')
        # Text is placed by its baseline; the offsets centre one digit in the disc.
        self.add(f"text {x - radius * 0.36:.1f},{y + radius * 0.42:.1f} '{number}'")

    def dot(self, x, y, colour, radius=11):
        self.add('stroke #ffffff', 'stroke-width 4', f'fill {colour}', f'circle {x:.1f},{y:.1f} {x + radius:.1f},{y:.1f}')

    def render(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(['convert', '-size', f'{self.width}x{self.height}', 'xc:none', '-draw', '\n'.join(self.cmds),
                        '-strip', 'PNG32:' + path], check=True)
        subprocess.run(['pngquant', '--quality', '70-95', '--speed', '1', '--strip', '--force', '--output', path, path],
                       check=True)


def hand_shapes():
    """The open left palm, fingers up, thumb to the right: (kind, geometry) pieces."""
    # Fingers: centre of the base, length, width, angle (degrees from upright).
    fingers = [
        (330, 560, 330, 118, -9),   # little
        (462, 500, 420, 128, -3),   # ring
        (598, 486, 455, 132, 2),    # middle
        (730, 520, 405, 128, 8),    # index
    ]
    return fingers


def draw_palm():
    pic = Picture(1086, 1448)
    fingers = hand_shapes()
    palm = 'roundrectangle 250,500 850,1180 150,150'
    wrist = 'roundrectangle 330,1080 770,1448 60,60'
    thumb = (870, 930, 330, 140, 42)

    def pieces(stroke, width):
        pic.shape(wrist, SKIN, stroke, width)
        for x, y, length, w, angle in fingers:
            pic.rotated(x, y, angle, f'roundrectangle {-w / 2:.1f},{-length:.1f} {w / 2:.1f},40 {w / 2:.1f},{w / 2:.1f}',
                        SKIN, stroke, width)
        x, y, length, w, angle = thumb
        pic.rotated(x, y, angle, f'roundrectangle {-w / 2:.1f},{-length:.1f} {w / 2:.1f},60 {w / 2:.1f},{w / 2:.1f}',
                    SKIN, stroke, width)
        pic.shape(palm, SKIN, stroke, width)

    # The outline: every piece stroked, then filled again without a stroke so
    # only the outer edge is left.
    pieces(SKIN_EDGE, 14)
    pieces('none', 0)
    # Finger joints and the thumb's mount, faint.
    for x, y, length, w, angle in fingers:
        for part in (0.38, 0.7):
            a = math.radians(angle)
            cx, cy = x + math.sin(a) * length * part, y - math.cos(a) * length * part
            dx, dy = math.cos(a) * w * 0.3, math.sin(a) * w * 0.3
            pic.curve([(cx - dx, cy - dy), (cx + dx, cy + dy)], '#d9b898', 5)
    pic.curve([(300, 1150), (560, 1175), (800, 1150)], '#d9b898', 5)

    lines = [
        # number, colour, points, mark position
        (1, '#d4a017', [(640, 690), (648, 770), (652, 860)], (640, 640)),                 # sun
        (2, '#2f8f6a', [(370, 720), (380, 800), (392, 880)], (350, 670)),                 # wealth
        (3, '#c2185b', [(252, 640), (290, 636), (320, 642)], (225, 605)),                 # marriage
        (4, '#d84315', [(262, 700), (400, 730), (540, 720), (680, 676), (760, 640)], (275, 760)),   # heart
        (5, '#1565c0', [(780, 760), (640, 810), (500, 850), (360, 900), (300, 940)], (290, 1000)),  # head
        (6, '#6a1b9a', [(560, 1150), (570, 1000), (580, 860), (592, 700)], (520, 1070)),  # career
        (7, '#00838f', [(430, 1120), (460, 1000), (380, 880), (330, 790)], (430, 1180)),  # health
        (8, '#8d3b2f', [(790, 770), (700, 860), (665, 980), (680, 1100), (720, 1170)], (770, 1210)),  # life
    ]
    for _n, colour, points, _at in lines:
        pic.curve(points, colour, 13)
    for n, colour, _points, (x, y) in lines:
        pic.mark(x, y, n, colour)
    return pic


def draw_face():
    size = 1254
    pic = Picture(size, size)
    cx = size / 2
    top, brows, nose, chin = 190, 520, 790, 1090
    bands = [(top - 40, brows, '#d9a441'), (brows, nose, '#4f8a6b'), (nose, chin + 60, '#536a91')]
    # The face itself: ears, the oval, the hair along the top.
    for side in (-1, 1):
        x = cx + side * 318
        pic.shape(f'ellipse {x:.1f},660 50,96 0,360', SKIN, SKIN_EDGE, 10)
    pic.shape(f'ellipse {cx:.1f},640 320,460 0,360', SKIN, SKIN_EDGE, 12)
    pic.add('fill #3e3a36', 'stroke none', f"path 'M {cx - 330},560 C {cx - 350},260 {cx - 200},150 {cx},150 "
            f"C {cx + 200},150 {cx + 350},260 {cx + 330},560 C {cx + 300},380 {cx + 180},250 {cx},262 "
            f"C {cx - 180},250 {cx - 300},380 {cx - 330},560 Z'")
    # The three bands over the face, each a translucent colour clipped to the oval.
    for y0, y1, colour in bands:
        # The oval cut to the band: the band's rows of the ellipse as a polygon.
        rows = []
        steps = 40
        for i in range(steps + 1):
            y = y0 + (y1 - y0) * i / steps
            t = (y - 640) / 460
            if abs(t) >= 1:
                continue
            rows.append((y, 320 * math.sqrt(1 - t * t)))
        left = ' '.join(f'{cx - w:.1f},{y:.1f}' for y, w in rows)
        right = ' '.join(f'{cx + w:.1f},{y:.1f}' for y, w in reversed(rows))
        pic.add(f'fill {colour}', 'fill-opacity 0.28', 'stroke none', f'polygon {left} {right}', 'fill-opacity 1')
    for y in (brows, nose):
        pic.add('push graphic-context', 'stroke #ffffff', 'stroke-width 6', 'stroke-dasharray 18 12', 'fill none',
                f'line {cx - 300:.1f},{y} {cx + 300:.1f},{y}', 'pop graphic-context')
    # Features.
    for side in (-1, 1):
        ex = cx + side * 130
        pic.curve([(ex - 70, 505), (ex, 480), (ex + 70, 500)], '#4a3b30', 14)          # brow
        pic.shape(f'ellipse {ex:.1f},580 62,26 0,360', '#ffffff', '#4a3b30', 7)         # eye
        pic.shape(f'circle {ex:.1f},580 {ex + 17:.1f},580', '#3b2f27')
    pic.curve([(cx - 20, 560), (cx - 30, 700), (cx - 58, 770), (cx, 792), (cx + 58, 770)], '#a8754f', 9)  # nose
    pic.curve([(cx - 95, 905), (cx - 40, 890), (cx, 897), (cx + 40, 890), (cx + 95, 905)], '#b4544a', 12)  # lips
    pic.curve([(cx - 80, 910), (cx, 945), (cx + 80, 910)], '#b4544a', 9)
    # Marked points: the forehead's centre, between the brows, the cheekbones,
    # the nose tip, the philtrum and the chin.
    points = [(cx, 330, 0), (cx, 510, 0), (cx - 200, 700, 1), (cx + 200, 700, 1), (cx, 775, 1), (cx, 850, 2), (cx, 1030, 2)]
    for x, y, band in points:
        pic.dot(x, y, bands[band][2])
    # The band numbers down the left side.
    for n, (y0, y1, colour) in enumerate(bands, start=1):
        y = (max(y0, top) + min(y1, chin)) / 2
        pic.add('stroke ' + colour, 'stroke-width 5', f'line 150,{y:.1f} {cx - 330:.1f},{y:.1f}')
        pic.mark(120, y, n, colour, radius=40)
    return pic


def main():
    draw_palm().render(os.path.join(OUT, 'palm.png'))
    draw_face().render(os.path.join(OUT, 'facial.png'))


if __name__ == '__main__':
    main()
