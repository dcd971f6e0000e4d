#!/usr/bin/env python3
"""Draws the pictures the configuration page shows above a chosen controller,
each into the artwork folder of its area:

    src/app/player3/artwork/Ostrel3.png         the third-generation show player
    src/app/controllers/artwork/KestovaZRT.png  the Ethernet light-string controller
    src/app/usbplayer/artwork/Brisel.png        the USB show player

All are 64 x 64: the device seen from the front, a dark case with a lighter
rim, drawn from whole-pixel boxes with the helpers of showchooserart.py
(plain Python, no imaging library). Run it from the checkout's top folder
after changing a picture."""
import os

import showchooserart as art

TOP = os.path.join(os.path.dirname(__file__), "..", "src", "app")

CLEAR = (0, 0, 0, 0)


def pixels(x0, y0, x1, y1):
    """The pixels x0..x1, y0..y1, both ends included."""
    return art.box(x0, y0, x1 + 1, y1 + 1)


def solid(rgb):
    return art.solid(rgb + (255,))


def render(folder, name, layers):
    art.OUT = os.path.join(TOP, folder, "artwork")
    os.makedirs(art.OUT, exist_ok=True)
    art.render(64, 64, layers, name)


def ostrel3():
    """The show player's case: a display with its level marks, four keys, two
    card slots and a red lamp."""
    layers = [(pixels(4, 12, 59, 53), solid((70, 72, 78))), (pixels(5, 13, 58, 52), solid((52, 54, 60))),
              (pixels(10, 18, 39, 29), solid((20, 40, 30))), (pixels(11, 19, 38, 28), solid((60, 170, 110)))]
    for i in range(6):
        layers.append((pixels(13 + 4 * i, 22, 14 + 4 * i, 25), solid((30, 90, 60))))
    for x in (44, 51):
        for y in (18, 25):
            layers.append((pixels(x, y, x + 4, y + 4), solid((180, 182, 188))))
    for x in (12, 30):
        layers.append((pixels(x, 38, x + 11, 47), solid((30, 30, 34))))
        layers.append((pixels(x + 2, 40, x + 9, 45), solid((120, 122, 128))))
    layers.append((pixels(48, 42, 51, 45), solid((230, 60, 50))))
    return layers


def kestova_zrt():
    """The light-string controller: a row of coloured channel lamps and a
    network socket."""
    layers = [(pixels(2, 12, 61, 51), solid((40, 44, 52))), (pixels(4, 14, 59, 49), solid((70, 76, 88)))]
    lamps = [(255, 60, 60), (255, 180, 40), (80, 220, 90), (60, 160, 255), (180, 90, 255), (255, 255, 255)]
    for i, colour in enumerate(lamps):
        layers.append((pixels(8 + 8 * i, 20, 12 + 8 * i, 27), solid(colour)))
    layers.append((pixels(44, 36, 55, 45), solid((200, 200, 200))))
    return layers


def brisel():
    """The USB show player: a small case in the show player's colours, a
    play and a power lamp on its front and a USB plug in its side, the cable
    going off to the computer."""
    rim, face = (70, 72, 78), (52, 54, 60)
    dark, light, grey = (30, 30, 34), (180, 182, 188), (120, 122, 128)
    return [
        (pixels(18, 18, 57, 45), solid(rim)), (pixels(19, 19, 56, 44), solid(face)),
        # Play and power lamps, and the name strip under them.
        (pixels(28, 26, 33, 31), solid((20, 40, 30))), (pixels(29, 27, 32, 30), solid((60, 170, 110))),
        (pixels(40, 26, 45, 31), solid((70, 20, 18))), (pixels(41, 27, 44, 30), solid((230, 60, 50))),
        (pixels(27, 36, 46, 38), solid(grey)),
        # The plug: its metal shell in the socket, its grip and the cable.
        (pixels(12, 29, 18, 36), solid(light)),
        (pixels(4, 27, 12, 38), solid(dark)), (pixels(5, 28, 11, 37), solid(grey)),
        (pixels(0, 31, 4, 34), solid(dark)),
    ]


def main():
    render("player3", "Ostrel3.png", ostrel3())
    render("controllers", "KestovaZRT.png", kestova_zrt())
    render("usbplayer", "Brisel.png", brisel())


if __name__ == "__main__":
    main()
