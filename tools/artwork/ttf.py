"""Reads glyph outlines from a TrueType file, for lettering drawn as paths.

Only what the captions need: cmap format 4, horizontal metrics, simple and
composite glyphs (offsets only) and the format 0 kern table.
"""

import struct

from svgkit import num


class Font:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        count = struct.unpack(">H", self.data[4:6])[0]
        self.tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack(">4sIII", self.data[12 + 16 * i:28 + 16 * i])
            self.tables[tag.decode("latin-1")] = (offset, length)
        head = self.tables["head"][0]
        self.units_per_em = struct.unpack(">H", self.data[head + 18:head + 20])[0]
        self.long_loca = struct.unpack(">h", self.data[head + 50:head + 52])[0] == 1
        hhea = self.tables["hhea"][0]
        self.num_hmetrics = struct.unpack(">H", self.data[hhea + 34:hhea + 36])[0]
        self.cmap = self._read_cmap()
        self.kerning = self._read_kern()

    def _u16(self, at):
        return struct.unpack(">H", self.data[at:at + 2])[0]

    def _read_cmap(self):
        base = self.tables["cmap"][0]
        mapping = {}
        for i in range(self._u16(base + 2)):
            platform, encoding, offset = struct.unpack(">HHI", self.data[base + 4 + 8 * i:base + 12 + 8 * i])
            sub = base + offset
            if platform == 3 and encoding == 1 and self._u16(sub) == 4:
                segs = self._u16(sub + 6) // 2
                ends = sub + 14
                starts = ends + 2 * segs + 2
                deltas = starts + 2 * segs
                ranges = deltas + 2 * segs
                for s in range(segs):
                    end = self._u16(ends + 2 * s)
                    start = self._u16(starts + 2 * s)
                    delta = self._u16(deltas + 2 * s)
                    range_offset = self._u16(ranges + 2 * s)
                    for c in range(start, min(end, 0x2FF) + 1):
                        if range_offset == 0:
                            g = (c + delta) & 0xFFFF
                        else:
                            at = ranges + 2 * s + range_offset + 2 * (c - start)
                            g = self._u16(at)
                            if g:
                                g = (g + delta) & 0xFFFF
                        mapping[c] = g
        return mapping

    def _read_kern(self):
        pairs = {}
        if "kern" not in self.tables:
            return pairs
        base = self.tables["kern"][0]
        at = base + 4
        for _ in range(self._u16(base + 2)):
            length = self._u16(at + 2)
            coverage = self._u16(at + 4)
            if coverage >> 8 == 0:
                n = self._u16(at + 6)
                for i in range(n):
                    left, right, value = struct.unpack(">HHh", self.data[at + 14 + 6 * i:at + 20 + 6 * i])
                    pairs[(left, right)] = value
            at += length
        return pairs

    def advance(self, glyph):
        hmtx = self.tables["hmtx"][0]
        i = min(glyph, self.num_hmetrics - 1)
        return self._u16(hmtx + 4 * i)

    def _glyph_range(self, glyph):
        loca = self.tables["loca"][0]
        if self.long_loca:
            a, b = struct.unpack(">II", self.data[loca + 4 * glyph:loca + 4 * glyph + 8])
        else:
            a, b = struct.unpack(">HH", self.data[loca + 2 * glyph:loca + 2 * glyph + 4])
            a, b = a * 2, b * 2
        return self.tables["glyf"][0] + a, b - a

    def contours(self, glyph):
        """Contours of a glyph: lists of (x, y, on_curve) in font units."""
        at, length = self._glyph_range(glyph)
        if length == 0:
            return []
        n = struct.unpack(">h", self.data[at:at + 2])[0]
        if n < 0:
            return self._composite(at + 10)
        ends = [self._u16(at + 10 + 2 * i) for i in range(n)]
        points = ends[-1] + 1
        p = at + 10 + 2 * n
        p += 2 + self._u16(p)
        flags = []
        while len(flags) < points:
            f = self.data[p]
            p += 1
            flags.append(f)
            if f & 8:
                flags.extend([f] * self.data[p])
                p += 1
        flags = flags[:points]

        def coords(short_bit, same_bit):
            nonlocal p
            out = []
            v = 0
            for f in flags:
                if f & short_bit:
                    d = self.data[p]
                    p += 1
                    v += d if f & same_bit else -d
                elif not f & same_bit:
                    v += struct.unpack(">h", self.data[p:p + 2])[0]
                    p += 2
                out.append(v)
            return out

        xs = coords(2, 16)
        ys = coords(4, 32)
        result = []
        start = 0
        for end in ends:
            result.append([(xs[i], ys[i], bool(flags[i] & 1)) for i in range(start, end + 1)])
            start = end + 1
        return result

    def _composite(self, p):
        result = []
        while True:
            flags, glyph = struct.unpack(">HH", self.data[p:p + 4])
            p += 4
            if flags & 1:
                dx, dy = struct.unpack(">hh", self.data[p:p + 4])
                p += 4
            else:
                dx, dy = struct.unpack(">bb", self.data[p:p + 2])
                p += 2
            if flags & 8:
                p += 2
            elif flags & 0x40:
                p += 4
            elif flags & 0x80:
                p += 8
            for contour in self.contours(glyph):
                result.append([(x + dx, y + dy, on) for x, y, on in contour])
            if not flags & 0x20:
                return result

    def text_width(self, text, size):
        glyphs = [self.cmap.get(ord(c), 0) for c in text]
        units = 0
        for i, g in enumerate(glyphs):
            units += self.advance(g)
            if i + 1 < len(glyphs):
                units += self.kerning.get((g, glyphs[i + 1]), 0)
        return units * size / self.units_per_em

    def text_path(self, text, x, baseline, size, align="left", tracking=0.0):
        """SVG path data of a line of text; align is left, centre or right of x."""
        width = self.text_width(text, size) + tracking * (len(text) - 1)
        if align == "centre":
            x -= width / 2
        elif align == "right":
            x -= width
        scale = size / self.units_per_em
        glyphs = [self.cmap.get(ord(c), 0) for c in text]
        out = []
        pen = x
        for i, g in enumerate(glyphs):
            for contour in self.contours(g):
                out.append(self._contour_path(contour, pen, baseline, scale))
            pen += self.advance(g) * scale + tracking
            if i + 1 < len(glyphs):
                pen += self.kerning.get((g, glyphs[i + 1]), 0) * scale
        return " ".join(out)

    @staticmethod
    def _contour_path(contour, ox, oy, scale):
        pts = [(ox + x * scale, oy - y * scale, on) for x, y, on in contour]
        # Start on an on-curve point (or the midpoint of two off-curve points).
        if not pts[0][2]:
            if pts[-1][2]:
                pts = [pts[-1]] + pts[:-1]
            else:
                mid = ((pts[0][0] + pts[-1][0]) / 2, (pts[0][1] + pts[-1][1]) / 2, True)
                pts = [mid] + pts
        start = pts[0]
        d = ["M%s %s" % (num(start[0]), num(start[1]))]
        pending = None
        for x, y, on in pts[1:] + [start]:
            if on:
                if pending is None:
                    d.append("L%s %s" % (num(x), num(y)))
                else:
                    d.append("Q%s %s %s %s" % (num(pending[0]), num(pending[1]), num(x), num(y)))
                    pending = None
            else:
                if pending is not None:
                    mx, my = (pending[0] + x) / 2, (pending[1] + y) / 2
                    d.append("Q%s %s %s %s" % (num(pending[0]), num(pending[1]), num(mx), num(my)))
                pending = (x, y)
        d.append("Z")
        return " ".join(d)
