#!/usr/bin/env python3
"""Draws the Timelines panel's control-bar pictures into src/app/shows/artwork.

Plain Python, no imaging library: each picture is a function of the pixel
centre, sampled 4 x 4 per pixel for smooth edges, written as an RGBA PNG.
Run it from the checkout's top folder after changing a picture."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "src", "app", "shows", "artwork")


def write_png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(v for p in pixels[y * w:(y + 1) * w] for v in p) for y in range(h))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def over(dst, src):
    sa = src[3] / 255.0
    da = dst[3] / 255.0
    oa = sa + da * (1 - sa)
    if oa == 0:
        return (0, 0, 0, 0)
    return tuple(int(round((src[i] * sa + dst[i] * da * (1 - sa)) / oa)) for i in range(3)) + (int(round(oa * 255)),)


def render(w, h, layers, name):
    """layers: list of (inside(x, y) -> bool, colour(x, y) -> rgba) drawn in order."""
    pixels = []
    n = 4
    for py in range(h):
        for px in range(w):
            acc = (0, 0, 0, 0)
            for inside, colour in layers:
                hits = 0
                for sy in range(n):
                    for sx in range(n):
                        if inside(px + (sx + 0.5) / n, py + (sy + 0.5) / n):
                            hits += 1
                if hits:
                    c = colour(px + 0.5, py + 0.5)
                    acc = over(acc, c[:3] + (int(c[3] * hits / (n * n)),))
            pixels.append(acc)
    write_png(os.path.join(OUT, name), w, h, pixels)


def rrect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def poly(points):
    def inside(x, y):
        c = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                c = not c
            j = i
        return c
    return inside


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def either(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def solid(rgba):
    return lambda x, y: rgba


def vgrad(top, bottom, y0, y1):
    def colour(x, y):
        t = min(max((y - y0) / float(y1 - y0), 0.0), 1.0)
        return tuple(int(round(top[i] + (bottom[i] - top[i]) * t)) for i in range(4))
    return colour


FACE_TOP = (236, 236, 236, 255)
FACE_BOTTOM = (176, 176, 176, 255)
EDGE = (90, 90, 90, 255)
INK = (50, 50, 50, 255)


def button(w, h, symbol, name, face=None):
    layers = [(rrect(0, 0, w, h, 4), solid(EDGE)),
              (rrect(1, 1, w - 1, h - 1, 3), face or vgrad(FACE_TOP, FACE_BOTTOM, 0, h))]
    layers += symbol
    render(w, h, layers, name)


def main():
    os.makedirs(OUT, exist_ok=True)
    # The LED field: a dark glass panel with a bevelled rim, 161 x 34.
    render(161, 34, [(rrect(0, 0, 161, 34, 5), solid((70, 70, 70, 255))),
                     (rrect(1.5, 1.5, 159.5, 32.5, 4), vgrad((8, 18, 24, 255), (28, 40, 48, 255), 0, 34)),
                     (box(6, 3, 155, 5), solid((255, 255, 255, 28)))], "LED.png")
    # Mark markers, 11 x 11: a bracket with a flag pointing into the range.
    blue = (20, 40, 200, 255)
    render(11, 11, [(either(box(8, 0, 10.5, 11), poly([(8, 1), (1, 5.5), (8, 10)])), solid(blue))],
           "markInMarker.png")
    render(11, 11, [(either(box(0.5, 0, 3, 11), poly([(3, 1), (10, 5.5), (3, 10)])), solid(blue))],
           "markOutMarker.png")
    # Transport buttons, 28 x 24.
    w, h = 28, 24
    play = [(poly([(10, 6), (20, 12), (10, 18)]), solid(INK))]
    button(w, h, play, "dvdPlay.png")
    button(w, h, [(either(box(9, 6, 12.5, 18), box(15.5, 6, 19, 18)), solid(INK))], "dvdPause.png")
    button(w, h, [(either(poly([(5, 12), (13, 6), (13, 18)]), poly([(13, 12), (21, 6), (21, 18)])), solid(INK))],
           "dvdRewind.png")
    button(w, h, [(either(poly([(7, 6), (15, 12), (7, 18)]), poly([(15, 6), (23, 12), (15, 18)])), solid(INK))],
           "dvdFastForward.png")
    button(w, h, [(either(box(7, 6, 9.5, 18), poly([(10, 12), (20, 6), (20, 18)])), solid(INK))],
           "dvdPreviousSection.png")
    # The show menu: a wide face for the show's name with a menu arrow, 120 x 22.
    button(120, 22, [(poly([(106, 9), (114, 9), (110, 14)]), solid(INK))], "dvdShow.png")
    button(22, 22, [(either(box(9.5, 5, 12.5, 17), box(5, 9.5, 17, 12.5)), solid((30, 120, 30, 255)))],
           "addShow.png")
    # Mark buttons and their neighbours share one 17-pixel row height.
    button(34, 17, [(either(box(20, 3, 22, 14), poly([(20, 4), (12, 8.5), (20, 13)])), solid(blue))],
           "markInButton.png")
    button(34, 17, [(either(box(12, 3, 14, 14), poly([(14, 4), (22, 8.5), (14, 13)])), solid(blue))],
           "markOutButton.png")
    red = (190, 30, 30, 255)
    button(24, 17, [(either(poly([(7, 4), (9, 4), (17, 13), (15, 13)]), poly([(15, 4), (17, 4), (9, 13), (7, 13)])),
                     solid(red))], "clearMarks.png")
    arrows = either(ring(12, 8.5, 3.5, 5.5), poly([(16, 4), (20, 8), (14, 9)]))
    button(24, 17, [(arrows, solid((120, 120, 120, 255)))], "noLoop.png")
    button(24, 17, [(arrows, solid((20, 120, 20, 255)))], "loop.png",
           face=vgrad((200, 230, 200, 255), (140, 190, 140, 255), 0, 17))
    # Live play: a lamp, lit or dark, 26 x 26.
    render(26, 26, [(circle(13, 13, 12.5), solid(EDGE)),
                    (circle(13, 13, 11), vgrad((255, 120, 110, 255), (200, 20, 20, 255), 2, 24)),
                    (circle(10, 9, 3.5), solid((255, 255, 255, 110)))], "livePlayButtonOn.png")
    render(26, 26, [(circle(13, 13, 12.5), solid(EDGE)),
                    (circle(13, 13, 11), vgrad((150, 150, 150, 255), (80, 80, 80, 255), 2, 24)),
                    (circle(10, 9, 3.5), solid((255, 255, 255, 60)))], "livePlayButtonOff.png")
    # Zoom ends: a small and a large hill.
    render(12, 12, [(poly([(1, 11), (6, 5), (11, 11)]), solid(INK))], "SliderSm.png")
    render(16, 16, [(poly([(0.5, 15), (8, 2), (15.5, 15)]), solid(INK))], "SliderLg.png")


if __name__ == "__main__":
    main()
