#!/usr/bin/python3
"""Builds the small TrueType fonts the text tests need, into the folder given as the only argument.

gb2312.ttf  - its only charmap is GB2312 (platform 3, encoding 3): "A" at 0x41, a wide glyph at
              0xC4E3 (the GBK code of U+4F60) and a narrow one at code 0; .notdef is empty.
kerned.ttf  - a Unicode charmap with "A", "V", "W" and a space, and a kern table that pulls
              "A" and "V" together by 100 units.
tall.ttf    - "1" to "6", each 2 em wide and 3 em tall, on a line of 1 em: glyphs taller than
              the line.
mono.ttf    - kerned.ttf with an embedded one-bit strike at 10 pixels per em: "A" is a 12 x 8
              frame one pixel thick, rows packed two bytes each.
Every glyph is a plain box; units per em 1000, ascent 800, descent 200.
"""
import os
import sys
import tempfile

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    if x1 > x0 and y1 > y0:
        # Clockwise, as TrueType wants outer contours.
        pen.moveTo((x0, y0))
        pen.lineTo((x0, y1))
        pen.lineTo((x1, y1))
        pen.lineTo((x1, y0))
        pen.closePath()
    return pen.glyph()


def build(family, glyphs, unicode_map):
    """glyphs: name -> (advance, (x0, y0, x1, y1) or None)."""
    order = list(glyphs)
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(unicode_map)
    fb.setupGlyf({name: box(*shape) if shape else box(0, 0, 0, 0) for name, (_, shape) in glyphs.items()})
    fb.setupHorizontalMetrics({name: (advance, shape[0] if shape else 0) for name, (advance, shape) in glyphs.items()})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    # No glyph names: FreeType would make a Unicode charmap out of them.
    fb.setupPost(keepGlyphNames=False)
    return fb


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    gb = build("Fixture GB",
               {".notdef": (0, None), "A": (500, (50, 0, 450, 700)),
                "ni": (700, (50, -100, 650, 750)), "zero": (300, (50, 0, 250, 300))},
               {0x41: "A"})
    prc = CmapSubtable.newSubtable(4)
    prc.platformID = 3
    prc.platEncID = 3
    prc.language = 0
    prc.cmap = {0x0: "zero", 0x41: "A", 0xC4E3: "ni"}
    gb.font["cmap"].tables = [prc]
    gb.save(os.path.join(out, "gb2312.ttf"))

    kerned = build("Fixture Kern",
                   {".notdef": (500, None), "space": (250, None), "A": (600, (20, 0, 580, 700)),
                    "V": (600, (20, 0, 580, 700)), "W": (800, (20, 0, 780, 700))},
                   {0x20: "space", 0x41: "A", 0x56: "V", 0x57: "W"})
    kern = newTable("kern")
    kern.version = 0
    table = KernTable_format_0()
    table.version = 0
    table.coverage = 1
    table.format = 0
    table.kernTable = {("A", "V"): -100}
    kern.kernTables = [table]
    kerned.font["kern"] = kern
    kerned.save(os.path.join(out, "kerned.ttf"))

    line_metrics = "".join('<%s value="%d"/>' % item for item in [
        ("ascender", 8), ("descender", -2), ("widthMax", 12), ("caretSlopeNumerator", 0),
        ("caretSlopeDenominator", 0), ("caretOffset", 0), ("minOriginSB", 0), ("minAdvanceSB", 0),
        ("maxBeforeBL", 8), ("minAfterBL", -2), ("pad1", 0), ("pad2", 0)])
    strike = """<?xml version="1.0" encoding="UTF-8"?>
<ttFont sfntVersion="\\x00\\x01\\x00\\x00" ttLibVersion="4.38">
<EBLC><header version="2.0"/><strike index="0"><bitmapSizeTable>
<sbitLineMetrics direction="hori">%(m)s</sbitLineMetrics><sbitLineMetrics direction="vert">%(m)s</sbitLineMetrics>
<colorRef value="0"/><startGlyphIndex value="2"/><endGlyphIndex value="2"/>
<ppemX value="10"/><ppemY value="10"/><bitDepth value="1"/><flags value="1"/>
</bitmapSizeTable>
<eblc_index_sub_table_1 imageFormat="1" firstGlyphIndex="2" lastGlyphIndex="2"><glyphLoc id="2" name="A"/></eblc_index_sub_table_1>
</strike></EBLC>
<EBDT><header version="2.0"/><strikedata index="0"><ebdt_bitmap_format_1 name="A">
<SmallGlyphMetrics><height value="8"/><width value="12"/><BearingX value="0"/><BearingY value="8"/><Advance value="12"/></SmallGlyphMetrics>
<rawimagedata>fff0 8010 8010 8010 8010 8010 8010 fff0</rawimagedata>
</ebdt_bitmap_format_1></strikedata></EBDT>
</ttFont>""" % {"m": line_metrics}
    mono = TTFont(os.path.join(out, "kerned.ttf"))
    with tempfile.NamedTemporaryFile("w", suffix=".ttx", dir=out, delete=False) as ttx:
        ttx.write(strike)
    try:
        mono.importXML(ttx.name)
    finally:
        os.unlink(ttx.name)
    mono.save(os.path.join(out, "mono.ttf"))

    digits = {str(d): (2000, (0, -1000, 2000, 2000)) for d in range(1, 7)}
    tall = build("Fixture Tall", {".notdef": (500, None), **digits}, {ord(d): d for d in digits})
    tall.save(os.path.join(out, "tall.ttf"))


if __name__ == "__main__":
    main()
