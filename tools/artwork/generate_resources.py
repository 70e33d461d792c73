#!/usr/bin/env python3
"""Writes Solvrin's artwork and small resource files into resources/.

Deterministic (same output on every run, Python 3 standard library only);
the output is committed. Run it after changing the artwork:

    python3 tools/artwork/generate_resources.py [--font OpenSans-Semibold.ttf] [--out resources]

Conventions every SVG here keeps (JUCE 7's SVG parser depends on them):
- root width/height equal the viewBox size, no root transform, and an
  invisible canvas rect as the first child, so a drawing is always fitted by
  its design size and rotates about its centre;
- the colours a theme replaces are written exactly as the lower-case literals
  below; shading is black or white at an opacity, never a near variant of a
  bound colour;
- no filters, masks, patterns, text or images: lettering is outlined here.
"""

import argparse
import json
import math
import os
import struct
import zlib

from svgkit import Svg, arc_path, band_path, circle_path, num, polar, pt, ring_path, round_rect_path
from ttf import Font

# Colours that themes replace (knob markers and button/toolbar base colours).
R1 = "#f0f"
R2 = "#ff00fe"
R3 = "#fe00fe"
RED = "#be2f14"
RED_DARK = "#731a08"
BLUE = "#4887c6"
BLUE_DARK = "#1e3e5c"
PURPLE = "#a027c6"
PURPLE_DARK = "#54116a"
YELLOW = "#b6811f"

# Fixed neutral colours.
TOOLBAR_OFF = "#bbbabb"
TRACK = "#5c5c5b"
SOCKET = "#121212"
BLACK = "#000000"
WHITE = "#ffffff"
CAPTION = "#a3a2a0"
CAPTION_DIM = "#7c7b79"

FONT_DEFAULT = "/usr/share/fonts/truetype/open-sans/OpenSans-Semibold.ttf"


def lit_from_top_left(svg, c, r, stops):
    """A linear gradient along the light direction across a shape of radius r."""
    k = r * 0.72
    return svg.linear(c[0] - k, c[1] - k, c[0] + k, c[1] + k, stops)


# ---------------------------------------------------------------------------
# Knobs: scale face (fixed), pointer collar (turns), body (fixed light), marker (turns)

def knob_body(w, radius):
    c = w / 2
    s = Svg(w, w)
    # Shadow the body casts down-right onto the collar and the panel.
    sc = (c + radius * 0.05, c + radius * 0.09)
    s.circle(sc[0], sc[1], radius * 1.1,
             fill=s.radial(sc[0], sc[1], radius * 1.1, [(0.78, BLACK, 0.55), (1, BLACK, 0)]))
    # Skirt: a conical slope lit from the top left.
    s.circle(c, c, radius, fill=lit_from_top_left(s, (c, c), radius,
                                                    [(0, "#747474"), (0.45, "#454545"), (1, "#1c1c1c")]))
    s.circle(c, c, radius - 1, fill="none", stroke=BLACK, stroke_opacity=0.6, stroke_width=2)
    s.circle(c, c, radius - 2.6, fill="none", stroke_width=2,
             stroke=lit_from_top_left(s, (c, c), radius, [(0, WHITE, 0.4), (0.5, WHITE, 0), (1, BLACK, 0.25)]))
    # Flat top with a spun finish and a soft highlight.
    face = radius * 0.78
    s.circle(c, c, face, fill=lit_from_top_left(s, (c, c), face, [(0, "#4e4e4e"), (1, "#333333")]))
    rings = [(0, WHITE, 0)]
    steps = 9
    for i in range(1, steps + 1):
        rings.append((i / (steps + 1), WHITE, 0.045 if i % 2 else 0))
    rings.append((1, WHITE, 0))
    s.circle(c, c, face, fill=s.radial(c, c, face, rings))
    s.circle(c - face * 0.38, c - face * 0.42, face * 0.62,
             fill=s.radial(c - face * 0.38, c - face * 0.42, face * 0.62, [(0, WHITE, 0.13), (1, WHITE, 0)]))
    s.circle(c, c, face, fill="none", stroke_width=2,
             stroke=lit_from_top_left(s, (c, c), face, [(0, WHITE, 0.35), (0.5, WHITE, 0.04), (1, BLACK, 0.45)]))
    return s.text()


def knob_marker(w, radius):
    """The value marker on the body's top, pointing at 12 o'clock."""
    c = w / 2
    s = Svg(w, w)
    r0, r1 = radius * 0.3, radius * 0.7
    width = max(2.0, radius * 0.08)
    line = "M%s L%s" % (pt((c, c - r0)), pt((c, c - r1)))
    s.path(line, fill="none", stroke=BLACK, stroke_opacity=0.45, stroke_width=width + 3, stroke_linecap="round")
    s.path(line, fill="none", stroke="#ececea", stroke_width=width, stroke_linecap="round")
    return s.text()


def knob_collar(w, r_in, r_out, tab_tip, base_half, tip_half):
    """Opaque collar ring with a pointer tab at 12 o'clock (fill R1, outline R2).

    The body covers its inner part; the ring shows around the body and the
    tab points at the scale. Shading is symmetric about the centre so the
    light stays put while the collar turns.
    """
    c = w / 2
    s = Svg(w, w)
    yb = c - math.sqrt(r_out * r_out - base_half * base_half)
    yt = c - tab_tip
    outline = ("M%s A%s %s 0 1 1 %s L%s Q%s %s L%s Z" % (
        pt((c + base_half, yb)), num(r_out), num(r_out), pt((c - base_half, yb)),
        pt((c - tip_half, yt + tip_half)), pt((c - tip_half * 0.1, yt - 0.6)), pt((c + tip_half, yt + tip_half)),
        pt((c + base_half, yb))))
    d = outline + " " + circle_path(c, c, r_in, False)
    s.path(d, fill=R1, fill_rule="evenodd", stroke=R2, stroke_width=2, stroke_linejoin="round")
    # Rounded edge: darker towards the outer rim, all the way round.
    s.path(ring_path(c, c, r_out - 1, r_in), fill_rule="evenodd",
           fill=s.radial(c, c, r_out - 1, [(r_in / r_out, BLACK, 0), (0.86, BLACK, 0), (1, BLACK, 0.28)]))
    # A narrow sheen line along the tab's axis.
    s.path("M%s L%s" % (pt((c, yt + tip_half + 1.5)), pt((c, yb + 1))), fill="none", stroke=WHITE,
           stroke_opacity=0.28, stroke_width=2, stroke_linecap="round")
    return s.text()


def track_path(c, r, half):
    """A scale track from -half to +half as two arcs meeting at the top.

    JUCE 7 draws a spur at the end of a single stroked arc of more than 180
    degrees; two shorter arcs draw cleanly.
    """
    return arc_path(c, c, r, 0, -half) + " " + arc_path(c, c, r, 0, half)


def knob_big_face(w=200):
    c = w / 2
    s = Svg(w, w)
    r = 86
    s.path(track_path(c, r, 150), fill="none", stroke=BLACK, stroke_opacity=0.5, stroke_width=11,
           stroke_linecap="round")
    s.path(track_path(c, r, 150), fill="none", stroke=TRACK, stroke_width=8, stroke_linecap="round")
    p_start_l, p_top, p_start_r = polar(c, c, r, -150), polar(c, c, r, 0), polar(c, c, r, 150)
    left = s.linear(p_start_l[0], p_start_l[1], p_top[0], p_top[1], [(0, R1), (1, R2)])
    right = s.linear(p_start_r[0], p_start_r[1], p_top[0], p_top[1], [(0, R3), (1, R2)])
    s.path(arc_path(c, c, r, -150, 0), fill="none", stroke=left, stroke_width=3.5, stroke_linecap="round")
    s.path(arc_path(c, c, r, 150, 0), fill="none", stroke=right, stroke_width=3.5, stroke_linecap="round")
    # Tick lines outside the arc: long every 30 degrees, short in between.
    for i in range(21):
        a = -150 + 15 * i
        major = i % 2 == 0
        r0, r1 = (93, 98.5) if major else (94, 97)
        s.path("M%s L%s" % (pt(polar(c, c, r0, a)), pt(polar(c, c, r1, a))), fill="none", stroke=WHITE,
               stroke_opacity=0.5 if major else 0.22, stroke_width=2)
    return s.text()


def knob_medium_face(w=124):
    c = w / 2
    s = Svg(w, w)
    r = 54
    s.path(track_path(c, r, 135), fill="none", stroke=BLACK, stroke_opacity=0.5, stroke_width=12,
           stroke_linecap="round")
    s.path(track_path(c, r, 135), fill="none", stroke=TRACK, stroke_width=9, stroke_linecap="round")
    # One scale shape: a band that widens towards the top of the range.
    # Round ends, so the pointer at either end of the range meets the shape.
    band = band_path(c, c, r - 1, r + 1, r - 2.8, r + 2.8, -135, 135, steps=72)
    ends = [circle_path(*polar(c, c, r, -135), 1), circle_path(*polar(c, c, r, 135), 2.8)]
    s.path(" ".join([band] + ends), fill=R1)
    return s.text()


def knob_small_face(lines, w=78):
    c = w / 2
    s = Svg(w, w)
    r = 34.5
    s.path(track_path(c, r, 135), fill="none", stroke=TRACK, stroke_width=4, stroke_linecap="round")
    d = []
    for i in range(lines):
        a = -135 + 270 * i / (lines - 1)
        d.append("M%s L%s" % (pt(polar(c, c, r - 4, a)), pt(polar(c, c, r + 4, a))))
    s.path(" ".join(d), fill="none", stroke=R1, stroke_width=2)
    return s.text()


# ---------------------------------------------------------------------------
# Panel buttons: body (bg_0), raised shadow and rim (out_1), unlit lamp (off_2),
# lit lamp with glow, drawn as pressed in (on_3).

def cap_body_round(w, radius, socket):
    c = w / 2
    s = Svg(w, w)
    s.circle(c + 0.6, c + 1.2, radius + 0.8, fill=BLACK, fill_opacity=0.55)
    s.circle(c, c, radius, fill=lit_from_top_left(s, (c, c), radius,
                                                    [(0, "#6e6e6e"), (0.5, "#404040"), (1, "#242424")]))
    face = radius * 0.8
    s.circle(c, c, face, fill=lit_from_top_left(s, (c, c), face, [(0, "#343434"), (1, "#4a4a4a")]))
    s.circle(c, c, radius - 1, fill="none", stroke=BLACK, stroke_opacity=0.55, stroke_width=2)
    socket(s, c)
    return s.text()


def round_socket(r):
    def draw(s, c):
        s.circle(c, c, r, fill=SOCKET, stroke_width=2,
                 stroke=lit_from_top_left(s, (c, c), r, [(0, BLACK, 0.7), (1, WHITE, 0.16)]))
    return draw


def cap_out_round(w, radius):
    c = w / 2
    s = Svg(w, w)
    sc = (c + 2, c + 3)
    outer = radius + 4.5
    s.path(circle_path(sc[0], sc[1], outer) + " " + circle_path(c, c, radius, False), fill_rule="evenodd",
           fill=s.radial(sc[0], sc[1], outer, [((radius - 3) / outer, BLACK, 0.6), (1, BLACK, 0)]))
    s.circle(c, c, radius - 2.4, fill="none", stroke_width=2,
             stroke=lit_from_top_left(s, (c, c), radius, [(0, WHITE, 0.55), (0.55, WHITE, 0)]))
    return s.text()


def pressed_edge_round(s, c, radius):
    s.circle(c, c, radius - 1.6, fill="none", stroke_width=3,
             stroke=lit_from_top_left(s, (c, c), radius, [(0, BLACK, 0.5), (0.6, BLACK, 0)]))


def lamp_dot(s, c, r, colour):
    s.circle(c[0], c[1], r, fill=colour)
    s.circle(c[0] - r * 0.3, c[1] - r * 0.35, r * 0.6,
             fill=s.radial(c[0] - r * 0.3, c[1] - r * 0.35, r * 0.6, [(0, WHITE, 0.3), (1, WHITE, 0)]))


def lamp_dot_lit(s, c, r, colour, glow):
    s.circle(c[0], c[1], glow, fill=s.radial(c[0], c[1], glow, [(r / glow, colour, 0.6), (1, colour, 0)]))
    s.circle(c[0], c[1], r, fill=colour)
    s.circle(c[0], c[1], r, fill=s.radial(c[0] - r * 0.2, c[1] - r * 0.25, r, [(0, WHITE, 0.6), (1, WHITE, 0)]))


def round_button(w, radius, socket_r, lamp_r, glow_r):
    c = w / 2
    off = Svg(w, w)
    lamp_dot(off, (c, c), lamp_r, RED_DARK)
    on = Svg(w, w)
    pressed_edge_round(on, c, radius)
    lamp_dot_lit(on, (c, c), lamp_r, RED, glow_r)
    return {
        "bg_0": cap_body_round(w, radius, round_socket(socket_r)),
        "out_1": cap_out_round(w, radius),
        "off_2": off.text(),
        "on_3": on.text(),
    }


def lr_button(w=72, radius=18.5):
    """Two small lamps side by side (left and right)."""
    c = w / 2
    dots = [(c - 5.5, c), (c + 5.5, c)]

    def socket(s, cc):
        s.rect(cc - 12, cc - 6.5, 24, 13, rx=6.5, fill=SOCKET, stroke_width=2,
               stroke=lit_from_top_left(s, (cc, cc), 12, [(0, BLACK, 0.7), (1, WHITE, 0.16)]))

    off = Svg(w, w)
    on = Svg(w, w)
    pressed_edge_round(on, c, radius)
    for d in dots:
        lamp_dot(off, d, 4, RED_DARK)
    for d in dots:
        lamp_dot_lit(on, d, 4, RED, 10)
    return {
        "bg_0": cap_body_round(w, radius, socket),
        "out_1": cap_out_round(w, radius),
        "off_2": off.text(),
        "on_3": on.text(),
    }


def ms_button(w=72, radius=19):
    """Centre lamp for mid, ring lamp for side."""
    c = w / 2
    centre_r, ring_in, ring_out = 5.5, 9.5, 13
    mid_r = (ring_in + ring_out) / 2

    def centre(s, colour, lit):
        if lit:
            lamp_dot_lit(s, (c, c), centre_r, colour, 9.5)
        else:
            lamp_dot(s, (c, c), centre_r, colour)

    def ring(s, colour, lit):
        if lit:
            g = ring_out + 5
            s.circle(c, c, g, fill=s.radial(c, c, g, [(ring_in / g - 0.12, colour, 0), (mid_r / g, colour, 0.6),
                                                      (1, colour, 0)]))
        s.path(ring_path(c, c, ring_out, ring_in), fill=colour, fill_rule="evenodd")
        # Glass: lighter along the top-left, darker along the bottom-right.
        s.path(ring_path(c, c, ring_out, ring_in), fill_rule="evenodd",
               fill=lit_from_top_left(s, (c, c), ring_out,
                                      [(0, WHITE, 0.35 if lit else 0.18), (0.5, WHITE, 0), (1, BLACK, 0.25)]))

    def layer(mid_colour, mid_lit, side_colour, side_lit, pressed):
        s = Svg(w, w)
        if pressed:
            pressed_edge_round(s, c, radius)
        ring(s, side_colour, side_lit)
        centre(s, mid_colour, mid_lit)
        return s.text()

    def socket(s, cc):
        s.circle(cc, cc, ring_out + 1.5, fill=SOCKET, stroke_width=2,
                 stroke=lit_from_top_left(s, (cc, cc), ring_out, [(0, BLACK, 0.7), (1, WHITE, 0.16)]))

    return {
        "bg_0": cap_body_round(w, radius, socket),
        "out_1": cap_out_round(w, radius),
        "off_2": layer(BLUE_DARK, False, PURPLE_DARK, False, False),
        "on_3": layer(BLUE, True, PURPLE, True, True),
        "m_on_3": layer(BLUE, True, PURPLE_DARK, False, True),
        "s_on_3": layer(BLUE_DARK, False, PURPLE, True, True),
    }


def rect_button(w=110, size=74, corner=14):
    """The large square Active button with a ring lamp."""
    c = w / 2
    x0 = c - size / 2
    ring_in, ring_out = 10.5, 15.5
    mid = (ring_in + ring_out) / 2

    bg = Svg(w, w)
    bg.path(round_rect_path(x0 + 0.6, x0 + 1.2, size + 1.2, size + 1.2, corner + 0.6), fill=BLACK, fill_opacity=0.55)
    bg.path(round_rect_path(x0, x0, size, size, corner),
            fill=lit_from_top_left(bg, (c, c), size / 2, [(0, "#6e6e6e"), (0.5, "#404040"), (1, "#242424")]))
    inset = 6
    bg.path(round_rect_path(x0 + inset, x0 + inset, size - 2 * inset, size - 2 * inset, corner - 4),
            fill=lit_from_top_left(bg, (c, c), size / 2, [(0, "#343434"), (1, "#4a4a4a")]))
    bg.path(round_rect_path(x0 + 1, x0 + 1, size - 2, size - 2, corner - 1), fill="none", stroke=BLACK,
            stroke_opacity=0.55, stroke_width=2)
    bg.circle(c, c, ring_out + 2, fill=SOCKET, stroke_width=2,
              stroke=lit_from_top_left(bg, (c, c), ring_out, [(0, BLACK, 0.7), (1, WHITE, 0.16)]))
    bg.circle(c, c, ring_in - 1.5, fill="#2a2a2a", stroke_width=2,
              stroke=lit_from_top_left(bg, (c, c), ring_in, [(0, WHITE, 0.14), (1, BLACK, 0.5)]))

    out = Svg(w, w)
    for grow, opacity in ((1.5, 0.22), (3, 0.16), (4.5, 0.12), (6, 0.08)):
        out.path(round_rect_path(x0 + 2.5 - grow, x0 + 3.5 - grow, size + 2 * grow, size + 2 * grow, corner + grow)
                 + " " + round_rect_path(x0, x0, size, size, corner), fill=BLACK, fill_opacity=opacity,
                 fill_rule="evenodd")
    out.path(round_rect_path(x0 + 2.2, x0 + 2.2, size - 4.4, size - 4.4, corner - 2.2), fill="none", stroke_width=2,
             stroke=lit_from_top_left(out, (c, c), size / 2, [(0, WHITE, 0.55), (0.55, WHITE, 0)]))

    def ring(s, colour, lit):
        if lit:
            g = ring_out + 16
            s.circle(c, c, g, fill=s.radial(c, c, g, [(ring_in / g - 0.15, colour, 0), (mid / g, colour, 0.55),
                                                      (1, colour, 0)]))
        s.path(ring_path(c, c, ring_out, ring_in), fill=colour, fill_rule="evenodd")
        s.path(ring_path(c, c, ring_out, ring_in), fill_rule="evenodd",
               fill=lit_from_top_left(s, (c, c), ring_out,
                                      [(0, WHITE, 0.4 if lit else 0.2), (0.5, WHITE, 0), (1, BLACK, 0.25)]))

    off = Svg(w, w)
    ring(off, RED_DARK, False)
    on = Svg(w, w)
    on.path(round_rect_path(x0 + 1.5, x0 + 1.5, size - 3, size - 3, corner - 1.5), fill="none", stroke_width=3,
            stroke=lit_from_top_left(on, (c, c), size / 2, [(0, BLACK, 0.5), (0.6, BLACK, 0)]))
    ring(on, RED, True)
    return {"bg_0": bg.text(), "out_1": out.text(), "off_2": off.text(), "on_3": on.text()}


# ---------------------------------------------------------------------------
# Toolbar glyphs (48 x 44, transparent, about 8 units of margin)

def glyph(draw, colour):
    s = Svg(48, 44)
    draw(s, colour)
    return s.text()


def glyph_delta(s, colour):
    s.path("M24 9.5 L37.5 33.5 L10.5 33.5 Z", fill="none", stroke=colour, stroke_width=3.2,
           stroke_linejoin="round")
    s.path("M24 19 L30 29.5 L18 29.5 Z", fill=colour, fill_opacity=0.45)


def glyph_theme(s, colour):
    s.circle(24, 22, 12.5, fill="none", stroke=colour, stroke_width=3)
    s.path("M24 9.5 A12.5 12.5 0 0 0 24 34.5 Z", fill=colour)
    s.circle(24, 22, 4.2, fill=colour, fill_opacity=0.45)


def glyph_oversampling(s, colour):
    """A sine wave with its samples drawn as stems."""
    def wave(x):
        return 22 - 10 * math.sin(2 * math.pi * (x - 8) / 32)

    xs = [8 + 4 * i for i in range(9)]
    s.path(" ".join("M%s V%s" % (pt((x, 22)), num(wave(x))) for x in xs if abs(wave(x) - 22) > 1), fill="none",
           stroke=colour, stroke_width=2, stroke_opacity=0.5)
    s.path("M" + " L".join(pt((8 + 32 * i / 64, wave(8 + 32 * i / 64))) for i in range(65)), fill="none",
           stroke=colour, stroke_width=2.2, stroke_linejoin="round", stroke_linecap="round")
    for x in xs:
        s.circle(x, wave(x), 2.2, fill=colour)


def glyph_sidechain(s, colour):
    s.path("M9 22 H25", fill="none", stroke=colour, stroke_width=3, stroke_linecap="round")
    s.path("M20 15.5 L27 22 L20 28.5", fill="none", stroke=colour, stroke_width=3, stroke_linecap="round",
           stroke_linejoin="round")
    s.path("M33 10 V34", fill="none", stroke=colour, stroke_width=3.2, stroke_linecap="round")
    s.path("M38 15 V29", fill="none", stroke=colour, stroke_width=2.4, stroke_linecap="round", stroke_opacity=0.6)


# ---------------------------------------------------------------------------
# Panel background (1088 x 534, never recoloured)

KNOBS = {"freq": (88, 247, 200), "q": (409, 163, 158), "depth": (664, 246, 200)}
VALUE_LABELS = [(134, 463, 108, 28), (450, 337, 76, 28), (726, 462, 76, 28)]
METERS = [(942, 54, 20, 425), (1011, 54, 20, 425)]
METER_TOP = 54
METER_DB = 21.25


def panel_background(font):
    W, H = 1088, 534
    s = Svg(W, H)
    s.rect(0, 0, W, H, fill=s.linear(0, 0, 0, H, [(0, "#272726"), (1, "#1e1e1e")]))
    s.rect(0, 0, W, H, fill=s.radial(180, -40, 900, [(0, WHITE, 0.045), (1, WHITE, 0)]))

    def plate(x, y, w, h):
        s.path(round_rect_path(x + 1, y + 2, w, h, 12), fill=BLACK, fill_opacity=0.35)
        s.path(round_rect_path(x, y, w, h, 12), fill=s.linear(0, y, 0, y + h, [(0, "#2d2d2c"), (1, "#242423")]))
        s.path(round_rect_path(x + 1, y + 1, w - 2, h - 2, 11), fill="none", stroke_width=2,
               stroke=s.linear(x, y, x + w * 0.35, y + h, [(0, WHITE, 0.09), (0.5, WHITE, 0.02), (1, BLACK, 0.25)]))

    for x, w in ((14, 310), (334, 308), (652, 240), (902, 172)):
        plate(x, 14, w, H - 28)

    def well_circle(cx, cy, r):
        s.circle(cx, cy, r, fill="#181818")
        s.circle(cx, cy, r - 1, fill="none", stroke_width=2,
                 stroke=s.linear(cx - r * 0.7, cy - r * 0.7, cx + r * 0.7, cy + r * 0.7,
                                 [(0, BLACK, 0.6), (0.5, BLACK, 0.15), (1, WHITE, 0.07)]))

    def well_round_rect(x, y, w, h, r):
        s.path(round_rect_path(x, y, w, h, r), fill="#1a1a1a")
        s.path(round_rect_path(x + 1, y + 1, w - 2, h - 2, r - 1), fill="none", stroke_width=2,
               stroke=s.linear(x, y, x + min(w, h) * 0.7, y + min(w, h) * 0.9,
                               [(0, BLACK, 0.6), (0.6, BLACK, 0.1), (1, WHITE, 0.07)]))

    # Knob wells: the big knobs fill their rectangles, the medium one is scaled into 158.
    for name, (x, y, size) in KNOBS.items():
        r = size / 2 + 1.5
        well_circle(x + size / 2, y + size / 2, r)

    # Button wells: Active, the Compensate/Focus pair, the three channel modes.
    well_round_rect(105 - 45, 90 - 45, 90, 90, 20)
    well_round_rect(568 - 28, 415 - 28, 56, 106, 28)
    well_round_rect(700 - 28, 70 - 28, 124 + 56, 56, 28)

    # Meter slots and the dB scale between them.
    for x, y, w, h in METERS:
        well_round_rect(x - 3, y - 3, w + 6, h + 6, 5)
    left_edge = METERS[0][0] + METERS[0][2] + 4
    right_edge = METERS[1][0] - 4
    centre = (left_edge + right_edge) / 2
    ticks = []
    for db in range(0, 21):
        y = METER_TOP + METER_DB * db
        length = 6 if db % 2 == 0 else 3
        ticks.append("M%s H%s" % (pt((left_edge, y)), num(left_edge + length)))
        ticks.append("M%s H%s" % (pt((right_edge, y)), num(right_edge - length)))
    s.path(" ".join(ticks), fill="none", stroke=CAPTION_DIM, stroke_width=2)
    numbers = []
    for db in range(0, 21, 2):
        y = METER_TOP + METER_DB * db
        numbers.append(font.text_path(str(db), centre, y + 4.6, 13, "centre"))
    s.path(" ".join(numbers), fill=CAPTION_DIM)
    s.path(font.text_path("dB", centre, METER_TOP + METER_DB * 20 + 30, 13, "centre"), fill=CAPTION_DIM)

    captions = [
        ("Reduction Meter", centre, 38, "centre"),
        ("Active", 105, 158, "centre"),
        ("Frequency", 188, 232, "centre"),
        ("Q", 488, 150, "centre"),
        ("Depth", 764, 232, "centre"),
        ("Compensate", 528, 421, "right"),
        ("Focus Listen", 528, 471, "right"),
        ("Linked", 700, 120, "centre"),
        ("L/R", 700, 137, "centre"),
        ("Unlinked", 762, 120, "centre"),
        ("L/R", 762, 137, "centre"),
        ("M/S", 824, 120, "centre"),
        ("Mode", 824, 137, "centre"),
    ]
    # The product name, engraved into the first plate.
    word = font.text_path("SOLVRIN", 304, 104, 22, "right", tracking=4.5)
    s.path(word, fill=WHITE, fill_opacity=0.06)
    s.path(font.text_path("SOLVRIN", 304, 103, 22, "right", tracking=4.5), fill=BLACK, fill_opacity=0.55)

    text = []
    for caption, x, baseline, align in captions:
        size = 15 if caption in ("Linked", "Unlinked", "M/S", "Mode", "L/R", "Reduction Meter") else 17
        text.append(font.text_path(caption, x, baseline, size, align))
    s.path(" ".join(text), fill=CAPTION)
    return s.text()


# ---------------------------------------------------------------------------
# Brand mark (light, for the dark settings dialog)

def wave_points(x0, x1, y, amp0, amp1, cycles, n=60):
    pts = []
    for i in range(n + 1):
        t = i / n
        x = x0 + (x1 - x0) * t
        pts.append((x, y - (amp0 + (amp1 - amp0) * t) * math.sin(2 * math.pi * cycles * t)))
    return pts


def brand_mark():
    s = Svg(31, 38)
    s.path(round_rect_path(2.5, 2.5, 26, 33, 9), fill="none", stroke="#e9e7e3", stroke_width=2.4)
    pts = wave_points(7, 24, 19, 8, 1.2, 2.0)
    s.path("M" + " L".join(pt(p) for p in pts), fill="none", stroke="#e9e7e3", stroke_width=2.2,
           stroke_linecap="round", stroke_linejoin="round")
    return s.text()


# ---------------------------------------------------------------------------
# PNG images

def png(width, height, colour_type, rows):
    """A PNG from rows of raw bytes (colour type 0 grey, 6 RGBA), no interlace."""
    channels = {0: 1, 6: 4}[colour_type]
    raw = bytearray()
    for row in rows:
        assert len(row) == width * channels
        raw.append(0)
        raw.extend(row)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def noise_png(size=800, seed=0x5EED1234):
    state = seed
    rows = []
    for _ in range(size):
        row = bytearray(size)
        for x in range(size):
            state ^= (state << 13) & 0xFFFFFFFF
            state ^= state >> 17
            state ^= (state << 5) & 0xFFFFFFFF
            row[x] = 96 + (state & 63)
        rows.append(bytes(row))
    return png(size, size, 0, rows)


def rgba_png(size, alpha_at, supersample=1):
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            total = 0.0
            for sy in range(supersample):
                for sx in range(supersample):
                    total += alpha_at(x + (sx + 0.5) / supersample, y + (sy + 0.5) / supersample)
            a = max(0.0, min(1.0, total / (supersample * supersample)))
            row.extend((255, 255, 255, int(round(a * 255))))
        rows.append(bytes(row))
    return png(size, size, 6, rows)


def metallic_highlight(x, y, size=200):
    c = size / 2
    dx, dy = x - c, y - c
    r = math.hypot(dx, dy) / c
    if r >= 1:
        return 0.0
    angle = math.atan2(dy, dx)
    sheen = abs(math.cos(angle + math.pi / 4)) ** 6
    return sheen * (1 - r * r) * 0.55


def soft_mask(x, y, size=50):
    c = size / 2
    r = math.hypot(x - c, y - c) / c
    t = max(0.0, min(1.0, (1 - r) / 0.6))
    return t * t * (3 - 2 * t)


def segment_distance(p, a, b):
    ax, ay = b[0] - a[0], b[1] - a[1]
    t = ((p[0] - a[0]) * ax + (p[1] - a[1]) * ay) / (ax * ax + ay * ay)
    t = max(0.0, min(1.0, t))
    return math.hypot(p[0] - a[0] - t * ax, p[1] - a[1] - t * ay)


LOGO_WAVE = wave_points(9, 27, 18, 7.5, 1.2, 2.0, 40)


def company_logo(x, y):
    ring = abs(math.hypot(x - 18, y - 18) - 15.5) <= 1.4
    d = min(segment_distance((x, y), LOGO_WAVE[i], LOGO_WAVE[i + 1]) for i in range(len(LOGO_WAVE) - 1))
    return 1.0 if ring or d <= 1.3 else 0.0


# ---------------------------------------------------------------------------
# Text resources

HELP_TEXTS = [
    ("knob_freq", "Frequency", "Determines the center frequency where edge reduction is applied. The Q parameter below controls the bandwidth around this frequency."),
    ("knob_q", "Q", "Determines how wide or narrow the frequency range around the target frequency is affected. Higher Q values create narrower, more focused processing."),
    ("knob_depth", "Depth", "Sets how strongly the Solvrin reduces harsh edges in the target frequency band. Higher values result in more reduction."),
    ("button_active", "Active", "When active, applies edge reduction to the target frequency band. This is not a full bypass - it only toggles the processing while maintaining signal flow.\n\nTip: Use with Focus Listen to A/B the processing effect on the target frequency."),
    ("button_compensate", "Compensate", "When active, dynamically compensates for loudness changes caused by the edge reduction in the target frequency band, maintaining perceived level."),
    ("button_focus_listen", "Focus Listen", "Solos only the frequency range being processed, allowing you to hear exactly what the Solvrin is affecting. Toggle the Active button to compare processed vs. unprocessed in this focused range."),
    ("button_lr_linked", "Linked L/R", "When active, both left and right channels receive identical edge reduction, maintaining stereo balance in the target frequency range."),
    ("button_lr_unlinked", "Unlinked L/R", "When active, left and right channels are processed independently, allowing different amounts of edge reduction in each channel."),
    ("button_ms", "M/S Mode", "Allows targeting edges in the Mid (center) and/or Side components of your signal. Click repeatedly to cycle through Mid only, Side only, or both Mid and Side processing, indicated by the button's center (Mid) and ring (Side)."),
    ("button_theme", "Theme", "Choose between different visual themes to customize the appearance of the plugin interface. Each theme offers a unique color scheme for the interface elements and curves.\n\nThe selected theme is automatically synchronized across all open instances of the plugin and saved with your preferences."),
    ("button_oversampling", "Oversampling Quality", "Sets how many times the signal is oversampled inside Solvrin. Off runs at the host rate; Normal and High run at twice or four times the rate, depending on the host sample rate.\n\nHigher settings reduce aliasing from fast gain changes and add latency and CPU load."),
    ("meter", "Reduction Meter", "Shows in real-time how much the Solvrin is affecting your signal, measured in dB. The meter responds dynamically to show the actual processing applied."),
]

DEFAULT_HELP = [
    ("undoRedo", "Undo/Redo", "Steps back and forth through your recent parameter changes. Every knob turn, button press and preset load is kept, up to 256 steps."),
    ("presetManagement", "Preset management", "Shows the current preset. Click the name to pick a factory or user preset, use the arrows to step through them, and save your own settings as user presets."),
    ("abStates", "A/B States", "Keeps two independent settings, A and B. Switch between them to compare, or copy one onto the other."),
    ("settings", "Settings", "Opens the settings: interface size, knob behaviour, rendering quality, update checks and your local data."),
    ("help", "Dynamic help mode", "While help mode is on, hovering over a control shows what it does. Click the help button again to leave help mode."),
]

PARAMETERS = ["Active", "Freq", "Q", "Depth", "Compensate", "Focus Listen", "Ch Mode", "Bypass Master",
              "Oversampling", "Delta", "Delta Include Compensate"]


def help_xml():
    return '<?xml version="1.0" encoding="UTF-8"?>\n<help/>\n'


def default_help_xml():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<helpResources>"]
    for key, title, text in DEFAULT_HELP:
        lines.append('  <%s title="%s"><![CDATA[%s]]></%s>' % (key, title, text, key))
    lines.append("</helpResources>")
    return "\n".join(lines) + "\n"


def help_json():
    entries = {key: {"title": title, "description": text} for key, title, text in HELP_TEXTS}
    return json.dumps({"help": entries}, indent=2, ensure_ascii=False) + "\n"


def control_surface_xml():
    """Page table for hardware controllers: which parameter sits on which encoder and button."""
    pages = [
        ("Main", [1, 2, 3, 0, 4, 5, 6, 9]),
        ("Options", [8, 10, 7]),
    ]
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<ControlSurfaceMap manufacturerCode="Brdi" productCode="Bd01" product="Solvrin" version="1">']
    for p, (name, params) in enumerate(pages):
        lines.append('  <Page index="%d" name="%s">' % (p, name))
        for slot, index in enumerate(params):
            kind = "encoder" if index in (1, 2, 3) else "button"
            lines.append('    <Control slot="%d" kind="%s" parameterIndex="%d" name="%s"/>'
                         % (slot, kind, index, PARAMETERS[index]))
        lines.append("  </Page>")
    lines.append("</ControlSurfaceMap>")
    return "\n".join(lines) + "\n"


BACKGROUND_SHADER = """// Panel background: a vertical gradient with a faint grain.
#shader vertex
#version 330 core
layout (location = 0) in vec2 position;
out vec2 uv;
void main()
{
    uv = position * 0.5 + 0.5;
    gl_Position = vec4 (position, 0.0, 1.0);
}

#shader fragment
#version 330 core
in vec2 uv;
out vec4 colour;
uniform vec3 topColour;
uniform vec3 bottomColour;
uniform float grain;
float hash (vec2 p)
{
    return fract (sin (dot (p, vec2 (12.9898, 78.233))) * 43758.5453);
}
void main()
{
    vec3 base = mix (bottomColour, topColour, uv.y);
    colour = vec4 (base + (hash (gl_FragCoord.xy) - 0.5) * grain, 1.0);
}
"""

PLOT_SHADER = """// Curve plot: anti-aliased line strips with a soft fill below the curve.
#shader vertex
#version 330 core
layout (location = 0) in vec2 position;
layout (location = 1) in float edge;
uniform mat3 viewTransform;
out float edgeDistance;
void main()
{
    vec3 p = viewTransform * vec3 (position, 1.0);
    edgeDistance = edge;
    gl_Position = vec4 (p.xy, 0.0, 1.0);
}

#shader fragment
#version 330 core
in float edgeDistance;
out vec4 colour;
uniform vec4 lineColour;
uniform vec4 fillColour;
uniform float lineWidth;
uniform int drawFill;
void main()
{
    if (drawFill == 1)
    {
        colour = fillColour;
        return;
    }
    float d = abs (edgeDistance) * lineWidth;
    float alpha = clamp (lineWidth * 0.5 - d + 0.5, 0.0, 1.0);
    colour = vec4 (lineColour.rgb, lineColour.a * alpha);
}
"""


# ---------------------------------------------------------------------------

def build(font):
    files = {}

    def add(name, text):
        files[name] = text.encode("utf-8") if isinstance(text, str) else text

    add("help.xml", help_xml())
    add("help.json", help_json())
    add("BD Solvrin.xml", control_surface_xml())
    add("layer_1_bg.svg", panel_background(font))
    add("BackgroundShader.shader", BACKGROUND_SHADER)
    add("PlotShader.shader", PLOT_SHADER)

    for prefix, parts in (("button_lr", lr_button()),
                          ("button_ms", ms_button()),
                          ("button_rect_big", rect_button()),
                          ("button_round_med", round_button(72, 18.5, 10, 7.5, 16)),
                          ("button_round_small", round_button(52, 14, 7.5, 5.5, 12))):
        for part, text in parts.items():
            add("%s_%s.svg" % (prefix, part), text)

    glyphs = {"delta": glyph_delta, "sidechain": glyph_sidechain, "theme": glyph_theme,
              "oversampling": glyph_oversampling}
    for name, draw in glyphs.items():
        add("%s_toolbar_off.svg" % name, glyph(draw, TOOLBAR_OFF))
        add("%s_toolbar_on.svg" % name, glyph(draw, YELLOW))

    add("knob_big_0.svg", knob_big_face())
    add("knob_big_bg_2.svg", knob_body(200, 58))
    add("knob_big_ring_1.svg", knob_collar(200, 50, 66, 78, 6.5, 3.2))
    add("knob_big_top_3.svg", knob_marker(200, 58))
    add("knob_medium_0.svg", knob_medium_face())
    add("knob_medium_bg_2.svg", knob_body(124, 36))
    add("knob_medium_ring_1.svg", knob_collar(124, 31, 41.5, 48.5, 4.5, 2.4))
    add("knob_medium_top_3.svg", knob_marker(124, 36))
    add("knob_small_7_270_0.svg", knob_small_face(7))
    add("knob_small_11_270_0.svg", knob_small_face(11))
    add("knob_small_bg_2.svg", knob_body(78, 22))
    add("knob_small_ring_1.svg", knob_collar(78, 19, 26, 30.5, 3.2, 1.8))
    add("knob_small_top_3.svg", knob_marker(78, 22))

    add("Knob_Metallic_Highlight.png", rgba_png(200, metallic_highlight, 2))
    add("Knob_Noise.png", noise_png())
    add("softMask.png", rgba_png(50, soft_mask, 2))
    add("defaultHelp.xml", default_help_xml())
    add("companylogo.png", rgba_png(36, company_logo, 4))
    add("bd_logo.svg", brand_mark())
    return files


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font", default=FONT_DEFAULT, help="TrueType file for the outlined captions")
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "resources"), help="output folder")
    args = parser.parse_args()
    files = build(Font(args.font))
    for name, data in files.items():
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
    print("wrote %d files to %s" % (len(files), os.path.normpath(args.out)))


if __name__ == "__main__":
    main()
