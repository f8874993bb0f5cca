#!/usr/bin/env python3
"""Draws the pictures of the dialogs' widgets, the game's hint button among them, into assets/pictures/ui/ (RGBA
PNGs, a few hundred bytes each, the screen-sized panel a few kilobytes). Run from the repository root:
python3 tools/samplepictures.py"""
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(sys.argv[1] if len(sys.argv) > 1 else "assets", "pictures", "ui")

BRASS = (170, 130, 60)
BRASS_DARK = (128, 94, 38)
BRASS_LIGHT = (212, 172, 92)
EDGE = (60, 40, 20)
RED = (200, 60, 48)
CREAM = (240, 230, 200)
GROOVE = (34, 26, 18)
PANEL = (34, 31, 42)
FIELD = (24, 22, 30)
# The game's screen: a dialog's panel is cut from a picture this large, so it is drawn at the dialog's own size.
SCREEN = (1024, 768)


def write_png(name, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    chunks = [(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)),
              (b"IDAT", zlib.compress(bytes(rows), 9)), (b"IEND", b"")]
    data = b"\x89PNG\r\n\x1a\n"
    for kind, body in chunks:
        data += struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c)


def panel(width, height, face, border=2):
    def pixel(x, y):
        if x < border or y < border or x >= width - border or y >= height - border:
            return EDGE + (255,)
        # A little light from above.
        return shade(face, 1.12 - 0.24 * y / height) + (255,)
    return pixel


def cross(face):
    def pixel(x, y):
        if x < 2 or y < 2 or x >= 26 or y >= 26:
            return EDGE + (255,)
        on_line = 7 <= x <= 20 and 7 <= y <= 20 and (abs(x - y) <= 1 or abs(x + y - 27) <= 1)
        return (CREAM if on_line else face) + (255,)
    return pixel


def choice(round_mark, on, over):
    face = BRASS_LIGHT if over else BRASS

    def pixel(x, y):
        if x >= 24:
            return (0, 0, 0, 0)
        if round_mark:
            # A brass ring round a dark hollow; the chosen one holds a lit dot.
            d = math.hypot(x - 11.5, y - 11.5)
            if d > 10.5:
                return (0, 0, 0, 0)
            if d > 9.0:
                return EDGE + (255,)
            if d > 6.5:
                return face + (255,)
            return (CREAM if on and d < 4.0 else GROOVE) + (255,)
        # A brass frame round a dark hollow, as the radio's ring; the ticked one holds a lit tick.
        if x < 2 or y < 2 or x >= 22 or y >= 22:
            return EDGE + (255,)
        if x < 5 or y < 5 or x >= 19 or y >= 19:
            return face + (255,)
        return (CREAM if on and near_tick(x + 0.5, y + 0.5) else GROOVE) + (255,)
    return pixel


def near_tick(x, y):
    """Whether the point lies on the tick of a check box: two strokes, (7, 12) to (10.5, 15.5) to (17, 8)."""
    def near_segment(ax, ay, bx, by):
        t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)))
        return math.hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay))) <= 1.4
    return near_segment(7, 12, 10.5, 15.5) or near_segment(10.5, 15.5, 17, 8)


def arrow(face, width, height, vertical):
    """A brass arrow with a dark outline on a clear ground: pointing right, or up when vertical (the layouts flip
    it for left and down)."""
    def inside(px, py, grow):
        # The right-pointing triangle (4, 3) (4, 21) (20, 12) in a 24 x 24 square, grown outward by grow pixels.
        if vertical:
            px, py = height - py, px
        if px < 4 - grow:
            return False
        half = 9.0 * (20 - px) / 16.0 + grow * 1.25
        return abs(py - 12) <= half

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        if inside(px, py, -1.5):
            return face + (255,)
        if inside(px, py, 0.0):
            return EDGE + (255,)
        return (0, 0, 0, 0)
    return pixel


QUESTION = (".###.", "#...#", "....#", "..##.", "..#..", ".....", "..#..")


def hint_button(face):
    """The hint button over the meter (38 x 70 centred in it): a ring round the meter's rounded outline and a
    question mark over its middle; the rest is clear, so the full meter shows through."""
    width, height = 39, 71
    top, bottom, cx, radius = 19.0, 52.0, 19.5, 16.5
    glyph_left, glyph_top, scale = 12, 25, 3

    def glyph(x, y):
        gx, gy = (x - glyph_left) // scale, (y - glyph_top) // scale
        return 0 <= gx < 5 and 0 <= gy < 7 and QUESTION[gy][gx] == "#"

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        d = math.hypot(px - cx, py - min(max(py, top), bottom)) - radius
        if -2.5 <= d <= 1.5:
            return (EDGE if d > 0.8 or d < -1.8 else face) + (255,)
        if glyph(x, y):
            return CREAM + (255,)
        if any(glyph(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
            return EDGE + (255,)
        return (0, 0, 0, 0)
    return width, height, pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, face in (("button", BRASS), ("button_down", BRASS_DARK), ("button_over", BRASS_LIGHT)):
        write_png(name + ".png", 96, 36, panel(96, 36, face))
        # For the labels too long for the plain button.
        write_png(name.replace("button", "button_wide") + ".png", 136, 36, panel(136, 36, face))
    for name, face in (("", BRASS), ("_down", BRASS_DARK), ("_over", BRASS_LIGHT)):
        write_png("arrow_right%s.png" % name, 24, 24, arrow(face, 24, 24, False))
        write_png("arrow_up%s.png" % name, 24, 24, arrow(face, 24, 24, True))
    for name, face in (("close", RED), ("close_down", shade(RED, 0.75)), ("close_over", shade(RED, 1.2))):
        write_png(name + ".png", 28, 28, cross(face))
    for kind in ("check", "radio"):
        for on in (False, True):
            for over in (False, True):
                name = "%s_%s%s.png" % (kind, "on" if on else "off", "_over" if over else "")
                write_png(name, 120, 24, choice(kind == "radio", on, over))
    write_png("rail_end.png", 12, 6, lambda x, y: (EDGE if x in (2, 9) else GROOVE) + (255 if 2 <= x <= 9 else 0,))
    write_png("rail_mid.png", 12, 4, lambda x, y: (EDGE if x in (2, 9) else GROOVE) + (255 if 2 <= x <= 9 else 0,))
    write_png("thumb.png", 16, 24, panel(16, 24, BRASS))
    write_png("thumb_over.png", 16, 24, panel(16, 24, BRASS_LIGHT))
    for name, face in (("tip", BRASS), ("tip_down", BRASS_DARK), ("tip_over", BRASS_LIGHT)):
        write_png(name + ".png", *hint_button(face))
    for name, width in (("field", 200), ("field_wide", 240), ("field_long", 320)):
        write_png(name + ".png", width, 28,
                  lambda x, y, w=width: (EDGE if x < 1 or y < 1 or x >= w - 1 or y >= 27 else FIELD) + (255,))
    # A dialog's panel: the fill cut to the dialog's size and a brass rule along each edge.
    write_png("panel.png", SCREEN[0], SCREEN[1], lambda x, y: PANEL + (255,))
    write_png("panel_rule_h.png", SCREEN[0], 2, lambda x, y: BRASS_DARK + (255,))
    write_png("panel_rule_v.png", 2, SCREEN[1], lambda x, y: BRASS_DARK + (255,))


if __name__ == "__main__":
    main()
