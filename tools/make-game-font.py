#!/usr/bin/env python3
"""make-game-font.py [SOURCE.ttf]: data/fonts/DejaVuSans-Bold-KestrunCut.ttf, the system's
DejaVu Sans Bold cut to the characters the game can show, and
tools/game-font-chars.txt, the list it was cut to.

The characters: every string in data/ (scenes, templates, settings) and every
string literal in game/ and engine/, plus printable ASCII, Latin-1 and a few
common typographic marks as a margin. Text the cut lacks (a name from a
server) is drawn with the system's or the browser's own fonts.

Needs Debian's python3-fonttools and fonts-dejavu-core; the result is
committed, so a build needs neither."""
import os
import re
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
out_font = os.path.join(root, "data", "fonts", "DejaVuSans-Bold-KestrunCut.ttf")
out_chars = os.path.join(root, "tools", "game-font-chars.txt")

ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", '"': '"', "'": "'", "/": "/", "b": "\b", "f": "\f"}


def literals(text, cpp):
    """The string literals of C++ or commented JSON, escapes undone, as bytes."""
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            i = text.find("*/", i)
            i = n if i < 0 else i + 2
        elif cpp and c == "'":
            # A character literal, or a digit separator (1'000) in a number.
            if i > 0 and text[i - 1].isalnum() and (i + 1 < n and text[i + 1].isalnum()):
                i += 1
                continue
            i += 1
            while i < n and text[i] != "'":
                i += 2 if text[i] == "\\" else 1
            i += 1
        elif c == '"':
            out = bytearray()
            i += 1
            while i < n and text[i] != '"':
                if text[i] == "\\" and i + 1 < n:
                    e = text[i + 1]
                    if e == "x":
                        m = re.match(r"[0-9A-Fa-f]{1,2}", text[i + 2:])
                        out.append(int(m.group(0), 16))
                        i += 2 + len(m.group(0))
                        continue
                    if e == "u":
                        out += chr(int(text[i + 2:i + 6], 16)).encode()
                        i += 6
                        continue
                    out += ESCAPES.get(e, e).encode()
                    i += 2
                else:
                    out += text[i].encode()
                    i += 1
            i += 1
            yield bytes(out)
        else:
            i += 1


def game_chars():
    chars = set(chr(c) for c in range(0x20, 0x7F))
    chars |= set(chr(c) for c in range(0xA0, 0x100))
    chars |= set("\u2013\u2014\u2018\u2019\u201C\u201D\u2022\u2026\u20AC\u2122\u2212\uFFFD")
    for folder, exts, cpp in (("data", (".json",), False), ("game", (".cpp", ".h"), True),
                              ("engine", (".cpp", ".h"), True)):
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in files:
                if not name.endswith(exts):
                    continue
                with open(os.path.join(dirpath, name), encoding="utf-8") as f:
                    text = f.read()
                for lit in literals(text, cpp):
                    # Byte strings that are not text (a PNG's signature) carry nothing to show.
                    try:
                        chars |= set(lit.decode("utf-8"))
                    except UnicodeDecodeError:
                        pass
    return sorted(c for c in chars if ord(c) >= 0x20 and not 0x7F <= ord(c) < 0xA0)


def main():
    from fontTools import subset
    chars = game_chars()
    with open(out_chars, "w", encoding="utf-8") as f:
        f.write("# The characters data/fonts/DejaVuSans-Bold-KestrunCut.ttf holds (tools/make-game-font.py), one a line.\n")
        for c in chars:
            f.write("U+%04X %s\n" % (ord(c), c if c != " " else "(space)"))
    unicodes = ",".join("U+%04X" % ord(c) for c in chars)
    # Every name record (the copyright and licence among them), the hinting and
    # every layout feature, so the glyphs kept look exactly as in the whole font.
    subset.main([source, "--unicodes=" + unicodes, "--output-file=" + out_font, "--name-IDs=*",
                 "--name-languages=*", "--name-legacy", "--layout-features=*", "--legacy-kern", "--notdef-outline",
                 "--no-prune-unicode-ranges", "--drop-tables="])
    keep_kerning_as_whole(source, out_font)
    print("%s: %d characters, %d bytes" % (out_font, len(chars), os.path.getsize(out_font)))


def keep_kerning_as_whole(whole_path, cut_path):
    """The whole font's default script kerns none of the kept glyphs, so the cut
    loses that script's kern feature; a shaper then falls back on the old kern
    table and spaces the game's words differently. An empty kern feature there
    keeps them as the whole font sets them (the kern table stays for shapers
    that read only it, as the browser build's does)."""
    from fontTools.ttLib import TTFont
    from fontTools.ttLib.tables import otTables
    whole, cut = TTFont(whole_path), TTFont(cut_path, recalcTimestamp=False)

    def default_kerns(font):
        gpos = font["GPOS"].table
        langs = [s.Script.DefaultLangSys for s in gpos.ScriptList.ScriptRecord if s.ScriptTag == "DFLT"]
        return langs, [i for l in langs for i in l.FeatureIndex
                       if gpos.FeatureList.FeatureRecord[i].FeatureTag == "kern"]

    if not default_kerns(whole)[1]:
        return
    langs, kerns = default_kerns(cut)
    if kerns or not langs:
        return
    gpos = cut["GPOS"].table
    record = otTables.FeatureRecord()
    record.FeatureTag = "kern"
    record.Feature = otTables.Feature()
    record.Feature.FeatureParams = None
    record.Feature.LookupListIndex = []
    record.Feature.LookupCount = 0
    gpos.FeatureList.FeatureRecord.append(record)
    gpos.FeatureList.FeatureCount = len(gpos.FeatureList.FeatureRecord)
    for lang in langs:
        lang.FeatureIndex.append(gpos.FeatureList.FeatureCount - 1)
        lang.FeatureCount = len(lang.FeatureIndex)
    cut.save(cut_path)


if __name__ == "__main__":
    main()
