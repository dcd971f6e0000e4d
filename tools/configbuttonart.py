#!/usr/bin/env python3
"""Draws the configuration page's copy arrows and delete button into
src/app/config/artwork.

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


def double_arrow(pointing_right):
    """Two narrow heads one behind the other: copy everything across."""
    def shape(grow):
        heads = []
        for left in (1.5, 9.5):
            head = [(left - grow, 3 - grow), (left + 10 + grow, 11), (left - grow, 19 + grow)]
            if not pointing_right:
                head = [(22 - x, y) for x, y in head]
            heads.append(art.poly(head))
        return art.either(*heads)
    return [(shape(1.0), art.solid(RIM)), (shape(0.0), art.vgrad(TOP, BOTTOM, 3, 19))]


DELETE_RIM = (130, 20, 20, 255)
DELETE_TOP = (250, 120, 110, 255)
DELETE_BOTTOM = (200, 30, 30, 255)


def delete_button():
    """A red disc with a white bar across it."""
    return [(art.circle(11, 11, 10), art.solid(DELETE_RIM)),
            (art.circle(11, 11, 9), art.vgrad(DELETE_TOP, DELETE_BOTTOM, 2, 20)),
            (art.box(5, 9.5, 17, 12.5), art.solid((255, 255, 255, 255)))]


def main():
    os.makedirs(art.OUT, exist_ok=True)
    art.render(22, 22, arrow(True), "BlueRightArrow.png")
    art.render(22, 22, arrow(False), "BlueLeftArrow.png")
    art.render(22, 22, double_arrow(True), "BlueDoubleRightArrow.png")
    art.render(22, 22, double_arrow(False), "BlueDoubleLeftArrow.png")
    art.render(22, 22, delete_button(), "deleteGroupButton.png")


if __name__ == "__main__":
    main()
