#!/usr/bin/env python3
"""korvane plot run as a user runs it: the SVG read by an XML parser, its traces mapped back
through the axes its own labels give and compared with the CSV of the same samples, the SVG
rendered by rsvg-convert with its frames and grid where the PNG has them, and the refusals.
Usage: plot_svg_test.py KORVANE"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

KORVANE = sys.argv[1]
SVG = "{http://www.w3.org/2000/svg}"
VALUES = "0.1\n1e-4\n1e-8\n10\n1e-3\n1e-10\n100\n0.0217\n4.4e-11\n0.2\n"
PREFIX = {"q": -30, "r": -27, "y": -24, "z": -21, "a": -18, "f": -15, "p": -12, "n": -9,
          "\u00b5": -6, "m": -3, "": 0, "k": 3, "M": 6, "G": 9, "T": 12, "P": 15}
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what)


def run(*args):
    return subprocess.run([KORVANE, *args], capture_output=True, text=True)


def read_png(path):
    """The RGB rows of an 8-bit RGB or RGBA PNG, without a library."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    assert depth == 8 and colour in (2, 6)
    step = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def frames(root):
    return [r for r in root.iter(SVG + "rect") if r.get("fill") == "none"]


def texts(root):
    return [(float(t.get("x")), float(t.get("y")), float(t.get("textLength")), t.text or "")
            for t in root.iter(SVG + "text")]


def value_axis(frame, labels):
    """The panel's axis from its frame (the end ticks lie on it) and the labels at its left,
    in the unit of the legend text above it."""
    left = float(frame.get("x"))
    top, bottom = float(frame.get("y")), float(frame.get("y")) + float(frame.get("height"))
    ticks = [float(t[3]) for t in labels if abs(t[0] + t[2] - (left - 0.5 - 4)) < 1e-9
             and top - 12 <= t[1] - 7 <= bottom]
    unit = [t[3] for t in labels if t[0] == 2 and top - 12 <= t[1] - 7 < top]
    check(len(unit) == 1 and len(ticks) >= 2, "a unit and ticks for the panel at %g" % top)
    power = PREFIX[unit[0][:-1]] if len(unit[0]) > 1 else 0
    return min(ticks) * 10.0 ** power, max(ticks) * 10.0 ** power, top, bottom


def dark_lines(rows, x1, x2, y1, y2, share):
    """Rows and columns within the box whose grey pixels (frame and grid) are a share of it."""
    def grey(p):
        return max(p) - min(p) < 24 and max(p) < 230
    cols = [x for x in range(x1, x2 + 1)
            if sum(grey(rows[y][x]) for y in range(y1, y2 + 1)) >= share * (y2 - y1 + 1)]
    lines = [y for y in range(y1, y2 + 1)
             if sum(grey(rows[y][x]) for x in range(x1, x2 + 1)) >= share * (x2 - x1 + 1)]
    return cols, lines


def main():
    work = tempfile.mkdtemp()
    values = os.path.join(work, "v.kvr")
    open(values, "w").write(VALUES)
    span = "3e-05"
    svg, png = os.path.join(work, "p.svg"), os.path.join(work, "p.png")
    r = run("plot", values, "--svg", svg, "--png", png, "--span", span, "--show", "Vc1,Vc3,Il2",
            "--arc", "50", "--quench", "notch")
    check(r.returncode == 0 and r.stdout == "", "plot succeeds silently: %r" % (r.stderr,))
    root = ET.parse(svg).getroot()
    check(root.tag == SVG + "svg" and root.get("version") == "1.1", "an SVG 1.1 document")
    check(open(svg, "rb").read().count(b"\r\n") == open(svg, "rb").read().count(b"\n"),
          "CR LF line ends")
    check((root.get("width"), root.get("height")) == ("609", "296"), "the canvas's size")

    # The traces against the CSV of the same samples.
    lines = list(root.iter(SVG + "polyline"))
    check(len(lines) == 3, "one polyline for each shown response")
    rows = len(lines[0].get("points").split())
    csv = run("waveforms", values, "--span", span, "--samples", str(rows - 1), "--arc", "50",
              "--quench", "notch")
    table = [[float(v) for v in line.split(",")] for line in csv.stdout.splitlines()[1:]]
    check(len(table) == rows, "as many CSV rows as points")
    labels = texts(root)
    volts, amperes = sorted(frames(root), key=lambda f: float(f.get("y")))
    axes = [value_axis(volts, labels), value_axis(amperes, labels)]
    left = float(volts.get("x"))
    right = left + float(volts.get("width"))
    worst = 0.0
    # Vc1, Vc3 and Il2 are the CSV's columns 1, 3 and 5.
    for line, column, axis in zip(lines, (1, 3, 5), (axes[0], axes[0], axes[1])):
        low, high, top, bottom = axis
        for k, point in enumerate(line.get("points").split()):
            x, y = (float(v) for v in point.split(","))
            t = (x - left) / (right - left) * float(span)
            value = low + (bottom - y) / (bottom - top) * (high - low)
            worst = max(worst, abs(t - table[k][0]) / float(span),
                        abs(value - table[k][column]) / (high - low))
    check(worst <= 1e-6, "every point within 1e-6 of the view: %g" % worst)

    # Rendered, the frames and the grid lie where the PNG has them.
    rendered = os.path.join(work, "r.png")
    subprocess.run(["rsvg-convert", svg, "-o", rendered], check=True)
    w1, h1, shown = read_png(png)
    w2, h2, drawn = read_png(rendered)
    check((w1, h1) == (w2, h2) == (609, 296), "both pictures 609 x 296")
    for frame in (volts, amperes):
        x1, y1 = int(float(frame.get("x"))), int(float(frame.get("y")))
        x2, y2 = x1 + int(float(frame.get("width"))), y1 + int(float(frame.get("height")))
        a, b = dark_lines(shown, x1, x2, y1, y2, 0.45), dark_lines(drawn, x1, x2, y1, y2, 0.45)
        check(a == b and len(a[0]) >= 4 and len(a[1]) >= 4,
              "frame and grid at the same pixels: %s %s" % (a, b))

    # A view with the energy panel: its time axis from the view's start, its samples those of
    # the span at the same times, the sum and the losses making up E0 = 1/2*C1*Vp^2 = 0.5 J.
    view = os.path.join(work, "view.svg")
    r = run("plot", values, "--svg", view, "--span", "2e-05", "--view-from", "1e-05",
            "--view-width", "1e-05", "--energy", "--arc", "50")
    check(r.returncode == 0, "a view with the energies: %r" % (r.stderr,))
    root = ET.parse(view).getroot()
    lines = list(root.iter(SVG + "polyline"))
    check(len(lines) == 6 + 7, "six responses and seven energies (no streamer)")
    n = len(lines[0].get("points").split()) - 1
    csv = run("waveforms", values, "--span", "2e-05", "--samples", str(2 * n), "--arc", "50")
    table = [[float(v) for v in line.split(",")] for line in csv.stdout.splitlines()[1:]]
    labels = texts(root)
    panels = sorted(frames(root), key=lambda f: float(f.get("y")))
    check(len(panels) == 3, "three panels")
    axes = [value_axis(f, labels) for f in panels]
    left = float(panels[0].get("x"))
    right = left + float(panels[0].get("width"))
    times = [float(t[3]) for t in labels if t[1] - 7 > float(panels[2].get("y")) +
             float(panels[2].get("height")) and re.fullmatch(r"[0-9.]+", t[3])]
    check(min(times) >= 10 and max(times) <= 20, "the time axis reads the view: %s" % times)
    worst = 0.0
    for line, column, axis in zip(lines[:6], (1, 2, 3, 4, 5, 6), axes[:1] * 3 + axes[1:2] * 3):
        low, high, top, bottom = axis
        for k, point in enumerate(line.get("points").split()):
            x, y = (float(v) for v in point.split(","))
            t = 1e-05 + (x - left) / (right - left) * 1e-05
            value = low + (bottom - y) / (bottom - top) * (high - low)
            worst = max(worst, abs(t - table[n + k][0]) / 1e-05,
                        abs(value - table[n + k][column]) / (high - low))
    check(worst <= 1e-6, "the view's points within 1e-6 of the view: %g" % worst)
    low, high, top, bottom = axes[2]
    def joules(line):
        return [low + (bottom - float(p.split(",")[1])) / (bottom - top) * (high - low)
                for p in line.get("points").split()]
    total = [a + b for a, b in zip(joules(lines[-2]), joules(lines[-1]))]
    check(max(abs(e - 0.5) for e in total) <= 1e-6 * (high - low), "Sum + Lost = E0")

    # --scale and the refusals, one line each and exit status 2.
    big = os.path.join(work, "big.png")
    check(run("plot", values, "--png", big, "--scale", "3").returncode == 0, "--scale 3")
    check(read_png(big)[:2] == (1827, 888), "--scale 3 is 3 times the canvas")
    for args, reason in [(["plot", values], "--svg FILE or --png FILE is needed"),
                         (["plot", values, "--svg", svg, "--scale", "5"], "--scale needs"),
                         (["plot", values, "--svg", svg, "--show", "Vc4"], "--show takes"),
                         (["plot", values, "--svg", svg, "--span", "-1"], "--span needs"),
                         (["plot", values, "--svg", svg, "--arc", "-5"], "--arc -5"),
                         (["plot", values, "--svg", svg, "--span", "2e-5", "--view-from",
                           "1.5e-5", "--view-width", "1e-5"], "does not lie within the span"),
                         (["plot", values, "--svg", svg, "--view-width", "0"],
                          "--view-width needs"),
                         (["plot", os.path.join(work, "none.kvr"), "--svg", svg], "none.kvr"),
                         (["plot", values, "--svg", os.path.join(work, "no", "p.svg")],
                          "p.svg: create failed")]:
        r = run(*args)
        check(r.returncode == 2 and r.stdout == "" and r.stderr.count("\n") == 1 and
              r.stderr.startswith("korvane plot: ") and reason in r.stderr,
              "%s refused with '%s': %r" % (args[2:], reason, r.stderr))
    return 1 if failures else 0


sys.exit(main())
