#!/usr/bin/env python3
"""Checks a page of quintara-web as Chromium showed it.

    web_page_check.py PAGE DOM SCREENSHOT EXPECTED

PAGE is the page as written, DOM the document Chromium made of it
(--dump-dom), SCREENSHOT its PNG screenshot, EXPECTED the rows the door's own
standings showed, one a line, cells separated by tabs (rank, the first 21
characters of the name, month score, bonus, total, hands won, days played,
today's score), then a line "names" and the players' whole names, one a line.
Prints what it found and every fault; exit status 0 when there is none.
"""
import shutil
import struct
import subprocess
import sys
import zlib

import html5lib

SVG = "{http://www.w3.org/2000/svg}"
HTML = "{http://www.w3.org/1999/xhtml}"
faults = []


def fault(text):
    faults.append(text)
    print("FAULT: " + text)


def text_of(element):
    return "".join(element.itertext()).strip()


def check_markup(page_bytes, page_path):
    # The HTML checkers: the HTML5 parser in strict mode stops at the first
    # parse error; tidy reports errors and warnings.
    parser = html5lib.HTMLParser(strict=True)
    try:
        parser.parse(page_bytes)
        print("html5lib: no parse error")
    except html5lib.html5parser.ParseError as error:
        fault("html5lib: %s (%s)" % (error, parser.errors[:3]))
    tidy = shutil.which("tidy")
    if tidy is None:
        fault("tidy is not installed (tools/setup-machine.sh installs it)")
        return
    run = subprocess.run([tidy, "-q", "-e", page_path], capture_output=True, text=True)
    if run.returncode != 0:
        fault("tidy (status %d): %s" % (run.returncode, (run.stdout + run.stderr).strip()))
    else:
        print("tidy: no error and no warning")


def check_dom(dom_bytes, expected_rows, names, players):
    doc = html5lib.parse(dom_bytes, treebuilder="etree", namespaceHTMLElements=True)
    all_elements = list(doc.iter())
    tags = [e.tag for e in all_elements if isinstance(e.tag, str)]
    # Nothing a caller typed became markup, and no script ran: no script,
    # picture, frame or handler in the document the browser built, and the
    # body carries no mark a script would have set.
    for tag in ("script", "img", "iframe", "object", "embed", "link"):
        if HTML + tag in tags:
            fault("the document has a <%s> element" % tag)
    for e in all_elements:
        if not isinstance(e.tag, str):
            continue
        for attribute in e.attrib:
            if attribute.lower().startswith("on") or attribute.lower().startswith("data-"):
                fault("<%s> has the attribute %s" % (e.tag, attribute))
    title = doc.find(".//%stitle" % HTML)
    print("title: %s" % (text_of(title) if title is not None else None))

    table = None
    for t in doc.iter(HTML + "table"):
        if t.get("class") == "standings":
            table = t
    if table is None:
        fault("no standings table")
        return
    caption = table.find(HTML + "caption")
    print("caption: %s" % text_of(caption))
    heads = [text_of(th) for th in table.find(HTML + "thead").iter(HTML + "th")]
    print("headers: %s" % heads)
    for th in table.find(HTML + "thead").iter(HTML + "th"):
        if th.get("scope") != "col":
            fault("a column header without scope=col: %s" % text_of(th))
    rows = []
    for tr in table.find(HTML + "tbody").findall(HTML + "tr"):
        rows.append([text_of(cell) for cell in tr if cell.tag in (HTML + "td", HTML + "th")])
    print("rows: %d" % len(rows))
    if len(rows) != len(expected_rows):
        fault("%d rows on the page, %d on the door's standings" % (len(rows), len(expected_rows)))
    for number, (row, want) in enumerate(zip(rows, expected_rows), 1):
        print("row %d: page %s | door %s" % (number, row, want))
        if len(row) != 8:
            fault("row %d has %d cells" % (number, len(row)))
            continue
        same = (row[0] == want[0] and row[1][:21].rstrip() == want[1] and row[1] in names and row[2:] == want[2:])
        if not same:
            fault("row %d differs from the door's standings" % number)
    shown = {row[1] for row in rows}
    for name in names:
        if name not in shown:
            fault("the name %r is not a cell's text" % name)

    svgs = [s for s in doc.iter(SVG + "svg") if s.get("class") == "race"]
    if len(svgs) != 1:
        fault("%d race charts" % len(svgs))
        return
    lines = list(svgs[0].iter(SVG + "polyline"))
    circles = list(svgs[0].iter(SVG + "circle"))
    print("chart: %d lines, %d end points, %d texts" % (len(lines), len(circles), len(list(svgs[0].iter(SVG + "text")))))
    if len(lines) != min(players, 5) or len(circles) != len(lines):
        fault("the chart draws %d lines for %d players" % (len(lines), players))
    line_titles = {text_of(g.find(SVG + "title")) for g in svgs[0].iter(SVG + "g") if g.get("class") == "player"}
    for row in rows[:5]:
        if row[1] not in line_titles:
            fault("no line of the chart is titled %r" % row[1])


def png_pixels(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace != 0 or colour not in (2, 6):
                raise ValueError("a PNG of a kind this check does not read")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    pixels = []
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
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
        pixels.extend(tuple(line[i:i + 3]) for i in range(0, stride, channels))
        previous = line
    return width, height, pixels


def check_screenshot(path):
    width, height, pixels = png_pixels(open(path, "rb").read())
    colours = {}
    for p in pixels:
        colours[p] = colours.get(p, 0) + 1
    white = colours.get((255, 255, 255), 0)
    print("screenshot: %dx%d, %d colours, %.1f%% not white" % (width, height, len(colours), 100.0 * (len(pixels) - white) / len(pixels)))
    if len(colours) < 8 or white > 0.98 * len(pixels):
        fault("the screenshot is blank")
    # The leader's line of the chart and the headings' blue are drawn.
    for name, rgb in (("the leader's line", (0x0B, 0x53, 0x94)), ("the table's headings", (0x1F, 0x3A, 0x5F))):
        near = sum(n for p, n in colours.items() if all(abs(p[i] - rgb[i]) <= 6 for i in range(3)))
        print("%s: %d pixels" % (name, near))
        if near < 200:
            fault("%s is not on the screenshot" % name)


def main():
    page_path, dom_path, shot_path, expected_path = sys.argv[1:5]
    lines = open(expected_path, encoding="utf-8").read().split("\n")
    split = lines.index("names")
    expected_rows = [line.split("\t") for line in lines[:split] if line]
    names = [line for line in lines[split + 1:] if line]
    check_markup(open(page_path, "rb").read(), page_path)
    check_dom(open(dom_path, "rb").read(), expected_rows, names, len(expected_rows))
    check_screenshot(shot_path)
    print("%d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
