"""Small helpers for writing the artwork as plain SVG text.

Everything is written in absolute coordinates (no transforms) so that JUCE's
SVG parser and a browser agree on every shape. Angles are in degrees,
clockwise from 12 o'clock, as the knobs turn.
"""

import math


def num(v):
    """A coordinate with at most two decimals and no trailing zeros."""
    s = "%.2f" % v
    if "." in s:
        s = s.rstrip("0").rstrip(".")
    if s == "-0":
        s = "0"
    return s


def polar(cx, cy, r, deg):
    a = math.radians(deg)
    return cx + r * math.sin(a), cy - r * math.cos(a)


def pt(p):
    return num(p[0]) + " " + num(p[1])


def arc_path(cx, cy, r, a0, a1):
    """An open arc from angle a0 to angle a1 (either direction), as a dense polyline.

    JUCE 7 turns an SVG arc command into curves whose last piece can be so
    short that a round cap at that end is drawn as a spur; straight pieces of
    about one degree keep both ends clean and look the same.
    """
    steps = max(2, int(math.ceil(abs(a1 - a0))))
    pts = [polar(cx, cy, r, a0 + (a1 - a0) * i / steps) for i in range(steps + 1)]
    return "M" + " L".join(pt(p) for p in pts)


def circle_path(cx, cy, r, clockwise=True):
    """A full circle as two half arcs (so it can be combined into one path)."""
    s = 1 if clockwise else 0
    return "M%s A%s %s 0 1 %d %s A%s %s 0 1 %d %s Z" % (
        pt((cx, cy - r)), num(r), num(r), s, pt((cx, cy + r)), num(r), num(r), s, pt((cx, cy - r)))


def ring_path(cx, cy, r_out, r_in):
    return circle_path(cx, cy, r_out, True) + " " + circle_path(cx, cy, r_in, False)


def band_path(cx, cy, r_in0, r_out0, r_in1, r_out1, a0, a1, steps=48):
    """A closed band between two radii that may change linearly from a0 to a1."""
    outer = []
    inner = []
    for i in range(steps + 1):
        t = i / steps
        a = a0 + (a1 - a0) * t
        outer.append(polar(cx, cy, r_out0 + (r_out1 - r_out0) * t, a))
        inner.append(polar(cx, cy, r_in0 + (r_in1 - r_in0) * t, a))
    pts = outer + list(reversed(inner))
    return "M" + " L".join(pt(p) for p in pts) + " Z"


def round_rect_path(x, y, w, h, r):
    """A rounded rectangle, clockwise (combine with fill-rule="evenodd" for holes)."""
    r = min(r, w / 2, h / 2)
    return ("M%s H%s A%s %s 0 0 1 %s V%s A%s %s 0 0 1 %s H%s A%s %s 0 0 1 %s V%s A%s %s 0 0 1 %s Z" % (
        pt((x + r, y)), num(x + w - r), num(r), num(r), pt((x + w, y + r)), num(y + h - r),
        num(r), num(r), pt((x + w - r, y + h)), num(x + r), num(r), num(r), pt((x, y + h - r)),
        num(y + r), num(r), num(r), pt((x + r, y))))


class Svg:
    """Collects gradients and shapes and writes one SVG document.

    The canvas rect comes first: JUCE 7 fits a drawing by the union of its
    drawn bounds, so the invisible rect pins the fit (and the rotation centre)
    to the design size.
    """

    def __init__(self, w, h):
        self.w = w
        self.h = h
        self.defs = []
        self.body = []
        self.ids = 0
        self.uses_xlink = False

    def _id(self):
        self.ids += 1
        return "g%d" % self.ids

    @staticmethod
    def _stops(stops):
        out = []
        for s in stops:
            offset, colour = s[0], s[1]
            opacity = s[2] if len(s) > 2 else 1
            extra = "" if opacity == 1 else ' stop-opacity="%s"' % num(opacity)
            out.append('<stop offset="%s" stop-color="%s"%s/>' % (num(offset), colour, extra))
        return "".join(out)

    def linear(self, x1, y1, x2, y2, stops):
        gid = self._id()
        self.defs.append('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
                         % (gid, num(x1), num(y1), num(x2), num(y2), self._stops(stops)))
        return "url(#%s)" % gid

    def radial(self, cx, cy, r, stops):
        gid = self._id()
        self.defs.append('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" r="%s">%s</radialGradient>'
                         % (gid, num(cx), num(cy), num(r), self._stops(stops)))
        return "url(#%s)" % gid

    @staticmethod
    def _attrs(attrs):
        out = []
        for k, v in attrs.items():
            if v is None:
                continue
            k = k.replace("_", "-")
            out.append('%s="%s"' % (k, num(v) if isinstance(v, (int, float)) else v))
        return " ".join(out)

    def path(self, d, **attrs):
        self.body.append('<path d="%s" %s/>' % (d, self._attrs(attrs)))

    def circle(self, cx, cy, r, **attrs):
        self.body.append('<circle cx="%s" cy="%s" r="%s" %s/>' % (num(cx), num(cy), num(r), self._attrs(attrs)))

    def rect(self, x, y, w, h, rx=0, **attrs):
        corner = ' rx="%s"' % num(rx) if rx else ""
        self.body.append('<rect x="%s" y="%s" width="%s" height="%s"%s %s/>'
                         % (num(x), num(y), num(w), num(h), corner, self._attrs(attrs)))

    def text(self):
        head = '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (
            self.w, self.h, self.w, self.h)
        parts = [head, '<rect x="0" y="0" width="%d" height="%d" fill="none"/>' % (self.w, self.h)]
        if self.defs:
            parts.append("<defs>" + "".join(self.defs) + "</defs>")
        parts.extend(self.body)
        parts.append("</svg>")
        return "\n".join(parts) + "\n"
