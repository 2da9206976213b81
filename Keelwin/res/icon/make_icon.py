#!/usr/bin/env python3
"""Builds res/Tessaron.ico from the drawing Tessaron.svg beside this script.

The icon holds six sizes (256, 64, 48, 32, 24 and 16 pixels square), each
once with 256 colours (a palette and a 1-bit transparency mask) and once with
32-bit colour (alpha). The 32-bit 256-pixel image is stored as PNG, the
others as bitmaps, as Windows expects.

Only the standard library is used: the script reads the small part of SVG
that the drawing uses and renders it with supersampling.

    make_icon.py [--preview DIR]   --preview also writes each size as PNG
"""
import math
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "Tessaron.svg")
TARGET = os.path.join(HERE, "..", "Tessaron.ico")
SIZES = [256, 64, 48, 32, 24, 16]
NS = "{http://www.w3.org/2000/svg}"


# --- reading the drawing ---------------------------------------------------

def parse_colour(text):
    text = text.strip()
    if not re.fullmatch(r"#[0-9a-fA-F]{6}", text):
        raise ValueError("unsupported colour: " + text)
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


class Gradient:
    def __init__(self, element):
        self.x1 = float(element.get("x1", "0"))
        self.y1 = float(element.get("y1", "0"))
        self.x2 = float(element.get("x2", "1"))
        self.y2 = float(element.get("y2", "0"))
        self.stops = [(float(s.get("offset")), parse_colour(s.get("stop-color")))
                      for s in element.findall(NS + "stop")]

    def colour_at(self, u, v):
        """u, v: the point in the shape's bounding box, 0 to 1."""
        dx, dy = self.x2 - self.x1, self.y2 - self.y1
        t = ((u - self.x1) * dx + (v - self.y1) * dy) / (dx * dx + dy * dy)
        t = min(1.0, max(0.0, t))
        for (o0, c0), (o1, c1) in zip(self.stops, self.stops[1:]):
            if o0 <= t <= o1:
                f = 0.0 if o1 == o0 else (t - o0) / (o1 - o0)
                return tuple(a + (b - a) * f for a, b in zip(c0, c1))
        return self.stops[-1][1] if t > self.stops[-1][0] else self.stops[0][1]


def paint_of(value, gradients):
    if value is None or value == "none":
        return None
    m = re.fullmatch(r"url\(#([\w-]+)\)", value.strip())
    if m:
        return gradients[m.group(1)]
    return parse_colour(value)


def flatten_path(d):
    """M, L, Q, A (circular arcs) and Z in absolute coordinates; curves
    become short lines."""
    tokens = re.findall(r"[MLQAZ]|-?\d+(?:\.\d+)?", d)
    points, i, cur = [], 0, (0.0, 0.0)
    while i < len(tokens):
        op = tokens[i]
        i += 1
        if op in ("M", "L"):
            cur = (float(tokens[i]), float(tokens[i + 1]))
            i += 2
            points.append(cur)
        elif op == "Q":
            c = (float(tokens[i]), float(tokens[i + 1]))
            e = (float(tokens[i + 2]), float(tokens[i + 3]))
            i += 4
            for k in range(1, 13):
                t = k / 12
                points.append(tuple((1 - t) ** 2 * a + 2 * (1 - t) * t * b + t * t * q
                                    for a, b, q in zip(cur, c, e)))
            cur = e
        elif op == "A":
            r = float(tokens[i])
            large, sweep = tokens[i + 3] != "0", tokens[i + 4] != "0"
            e = (float(tokens[i + 5]), float(tokens[i + 6]))
            i += 7
            points += arc_points(cur, e, r, large, sweep)
            cur = e
        elif op == "Z":
            pass
        else:
            raise ValueError("unsupported path command: " + op)
    return points


def arc_points(start, end, r, large, sweep, steps=32):
    """A circular arc from start to end (SVG's endpoint form, no rotation)."""
    hx, hy = (start[0] - end[0]) / 2, (start[1] - end[1]) / 2
    d2 = hx * hx + hy * hy
    r = max(r, math.sqrt(d2))
    k = math.sqrt(max(0.0, (r * r - d2) / d2))
    if large == sweep:
        k = -k
    cx, cy = k * hy + (start[0] + end[0]) / 2, -k * hx + (start[1] + end[1]) / 2
    a0 = math.atan2(start[1] - cy, start[0] - cx)
    span = math.atan2(end[1] - cy, end[0] - cx) - a0
    if sweep and span < 0:
        span += 2 * math.pi
    if not sweep and span > 0:
        span -= 2 * math.pi
    return [(cx + r * math.cos(a0 + span * j / steps), cy + r * math.sin(a0 + span * j / steps))
            for j in range(1, steps + 1)]


class Shape:
    """A filled or stroked area: inside(x, y) and a paint."""

    def __init__(self, inside, bbox, paint):
        self.inside, self.bbox, self.paint = inside, bbox, paint

    def colour(self, x, y):
        if isinstance(self.paint, Gradient):
            x0, y0, x1, y1 = self.bbox
            return self.paint.colour_at((x - x0) / (x1 - x0), (y - y0) / (y1 - y0))
        return self.paint


def polygon_inside(points):
    edges = list(zip(points, points[1:] + points[:1]))

    def inside(x, y):
        crossings = False
        for (ax, ay), (bx, by) in edges:
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                crossings = not crossings
        return crossings
    return inside


def bbox_of(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return (min(xs), min(ys), max(xs), max(ys))


def read_drawing(path):
    root = ET.parse(path).getroot()
    gradients = {g.get("id"): Gradient(g) for g in root.iter(NS + "linearGradient")}
    shapes = []
    for el in root:
        tag = el.tag.replace(NS, "")
        fill = paint_of(el.get("fill"), gradients)
        stroke = paint_of(el.get("stroke"), gradients)
        width = float(el.get("stroke-width", "0"))
        if tag == "rect":
            x, y = float(el.get("x")), float(el.get("y"))
            w, h = float(el.get("width")), float(el.get("height"))
            r = float(el.get("rx", "0"))

            def inside(px, py, x=x, y=y, w=w, h=h, r=r):
                if not (x <= px <= x + w and y <= py <= y + h):
                    return False
                cx = min(max(px, x + r), x + w - r)
                cy = min(max(py, y + r), y + h - r)
                return (px - cx) ** 2 + (py - cy) ** 2 <= r * r
            if fill:
                shapes.append(Shape(inside, (x, y, x + w, y + h), fill))
        elif tag == "circle":
            cx, cy, r = float(el.get("cx")), float(el.get("cy")), float(el.get("r"))
            box = (cx - r, cy - r, cx + r, cy + r)
            if fill:
                shapes.append(Shape(lambda px, py, cx=cx, cy=cy, r=r: (px - cx) ** 2 + (py - cy) ** 2 <= r * r,
                                    box, fill))
            if stroke:
                half = width / 2
                shapes.append(Shape(
                    lambda px, py, cx=cx, cy=cy, r=r, half=half: abs(math.hypot(px - cx, py - cy) - r) <= half,
                    box, stroke))
        elif tag == "line":
            x1, y1 = float(el.get("x1")), float(el.get("y1"))
            x2, y2 = float(el.get("x2")), float(el.get("y2"))
            half = width / 2

            def inside(px, py, x1=x1, y1=y1, x2=x2, y2=y2, half=half):
                dx, dy = x2 - x1, y2 - y1
                length2 = dx * dx + dy * dy
                t = ((px - x1) * dx + (py - y1) * dy) / length2
                if t < 0 or t > 1:
                    return False
                return abs((px - x1) * dy - (py - y1) * dx) / math.sqrt(length2) <= half
            box = (min(x1, x2) - half, min(y1, y2) - half, max(x1, x2) + half, max(y1, y2) + half)
            if stroke:
                shapes.append(Shape(inside, box, stroke))
        elif tag in ("polygon", "path"):
            if tag == "polygon":
                nums = [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?", el.get("points"))]
                points = list(zip(nums[0::2], nums[1::2]))
            else:
                points = flatten_path(el.get("d"))
            if fill:
                shapes.append(Shape(polygon_inside(points), bbox_of(points), fill))
        elif tag == "defs":
            continue
        else:
            raise ValueError("unsupported element: " + tag)
    size = float(root.get("width"))
    return shapes, size


# --- rendering -------------------------------------------------------------

def render(shapes, design_size, n):
    """RGBA floats, straight alpha, row by row from the top."""
    samples = 8 if n <= 48 else 4
    scale = design_size / n
    pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(n * n)]
    offsets = [(i + 0.5) / samples for i in range(samples)]
    for shape in shapes:
        x0, y0, x1, y1 = shape.bbox
        px0, py0 = max(0, int(x0 / scale) - 1), max(0, int(y0 / scale) - 1)
        px1, py1 = min(n, int(x1 / scale) + 2), min(n, int(y1 / scale) + 2)
        for py in range(py0, py1):
            for px in range(px0, px1):
                hits = 0
                for oy in offsets:
                    sy = (py + oy) * scale
                    for ox in offsets:
                        if shape.inside((px + ox) * scale, sy):
                            hits += 1
                if hits == 0:
                    continue
                a = hits / (samples * samples)
                colour = shape.colour((px + 0.5) * scale, (py + 0.5) * scale)
                dst = pixels[py * n + px]
                out_a = a + dst[3] * (1 - a)
                for c in range(3):
                    dst[c] = (colour[c] * a + dst[c] * dst[3] * (1 - a)) / out_a
                dst[3] = out_a
    return [tuple(min(255, max(0, round(v * 255))) for v in p) for p in pixels]


# --- encoding --------------------------------------------------------------

def png_bytes(rgba, n):
    raw = b"".join(b"\x00" + bytes(v for p in rgba[y * n:(y + 1) * n] for v in p) for y in range(n))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def and_mask(opaque, n):
    """1 bit a pixel, set where transparent; rows bottom-up, padded to 4 bytes."""
    stride = ((n + 31) // 32) * 4
    out = bytearray()
    for y in reversed(range(n)):
        row = bytearray(stride)
        for x in range(n):
            if not opaque[y * n + x]:
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def dib_header(n, bits, colours_used):
    # The height counts the colour bitmap and the mask.
    return struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, bits, 0, 0, 0, 0, colours_used, 0)


def bitmap_32(rgba, n):
    pixels = bytearray()
    for y in reversed(range(n)):
        for r, g, b, a in rgba[y * n:(y + 1) * n]:
            pixels += bytes((b, g, r, a))
    return dib_header(n, 32, 0) + bytes(pixels) + and_mask([p[3] >= 128 for p in rgba], n)


def median_cut(colours, count):
    boxes = [colours]
    while len(boxes) < count:
        splittable = [b for b in boxes if len(set(b)) > 1]
        if not splittable:
            break
        box = max(splittable, key=lambda b: max(max(c[i] for c in b) - min(c[i] for c in b) for i in range(3)))
        axis = max(range(3), key=lambda i: max(c[i] for c in box) - min(c[i] for c in box))
        box.sort(key=lambda c: c[axis])
        half = len(box) // 2
        boxes.remove(box)
        boxes += [box[:half], box[half:]]
    return [tuple(round(sum(c[i] for c in b) / len(b)) for i in range(3)) for b in boxes]


def bitmap_8(rgba, n):
    opaque = [p[3] >= 128 for p in rgba]
    colours = [p[:3] for p, o in zip(rgba, opaque) if o]
    palette = median_cut(colours, 256) if colours else []
    palette += [(0, 0, 0)] * (256 - len(palette))
    nearest = {}

    def index_of(c):
        if c not in nearest:
            nearest[c] = min(range(256), key=lambda i: sum((a - b) ** 2 for a, b in zip(c, palette[i])))
        return nearest[c]
    stride = (n + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(n)):
        row = bytearray(stride)
        for x in range(n):
            p = rgba[y * n + x]
            row[x] = index_of(p[:3]) if opaque[y * n + x] else 0
        pixels += row
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return dib_header(n, 8, 256) + table + bytes(pixels) + and_mask(opaque, n)


def write_ico(path, images):
    """images: (size, bits per pixel, encoded bytes)."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    directory, data = b"", b""
    for n, bits, blob in images:
        side = 0 if n >= 256 else n
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, bits, len(blob), offset + len(data))
        data += blob
    with open(path, "wb") as f:
        f.write(header + directory + data)


def main():
    preview = None
    if len(sys.argv) == 3 and sys.argv[1] == "--preview":
        preview = sys.argv[2]
        os.makedirs(preview, exist_ok=True)
    shapes, design = read_drawing(SOURCE)
    images = []
    for n in SIZES:
        rgba = render(shapes, design, n)
        if preview:
            with open(os.path.join(preview, "icon-%d.png" % n), "wb") as f:
                f.write(png_bytes(rgba, n))
        images.append((n, 8, bitmap_8(rgba, n)))
        images.append((n, 32, png_bytes(rgba, n) if n >= 256 else bitmap_32(rgba, n)))
        print("rendered %dx%d" % (n, n))
    write_ico(TARGET, images)
    print("wrote " + os.path.normpath(TARGET))


if __name__ == "__main__":
    main()
