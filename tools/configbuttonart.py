#!/usr/bin/env python3
"""Draws the configuration page's copy arrows into src/app/config/artwork.

Uses the drawing helpers of showchooserart.py (plain Python, no imaging
library). Run it from the checkout's top folder after changing a picture."""
import os

import showchooserart as art

art.OUT = os.path.join(os.path.dirname(__file__), "..", "src", "app", "config", "artwork")

RIM = (20, 60, 140, 255)
TOP = (120, 180, 255, 255)
BOTTOM = (30, 90, 200, 255)


def arrow(pointing_right):
    """A 22 x 22 arrow: a shaft and a head, blue with a darker rim."""
    def shape(grow):
        head = [(12 - grow, 3 - grow), (20.5 + grow, 11), (12 - grow, 19 + grow)]
        shaft = art.box(2 - grow, 8 - grow, 13, 14 + grow)
        if not pointing_right:
            head = [(22 - x, y) for x, y in head]
            shaft = art.box(9, 8 - grow, 20 + grow, 14 + grow)
        return art.either(shaft, art.poly(head))
    return [(shape(1.0), art.solid(RIM)), (shape(0.0), art.vgrad(TOP, BOTTOM, 3, 19))]


def main():
    os.makedirs(art.OUT, exist_ok=True)
    art.render(22, 22, arrow(True), "BlueRightArrow.png")
    art.render(22, 22, arrow(False), "BlueLeftArrow.png")


if __name__ == "__main__":
    main()
