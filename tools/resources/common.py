"""Small helpers shared by the resource generators: source paths, text classes, .mo catalogues,
the OpenCC call and the output writer."""

import os
import struct
import subprocess

RIME_DIR = "/usr/share/rime-data"
TERRA_TABLE = os.path.join(RIME_DIR, "build", "terra_pinyin.table.txt")
TERRA_DICT = os.path.join(RIME_DIR, "terra_pinyin.dict.yaml")
ESSAY = os.path.join(RIME_DIR, "essay.txt")
WORD_LISTS = ("/usr/share/dict/american-english-huge", "/usr/share/dict/british-english-huge")
FORTUNE_DIR = "/usr/share/games/fortunes"

REPO_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RESOURCE_DIR = os.path.join(REPO_ROOT, "resources")

# Bopomofo letters and tone marks: such words are the symbol rows, never ordinary words.
BOPOMOFO_TONES = "\u02c7\u02ca\u02cb\u02d9"


def is_ideograph(ch):
    cp = ord(ch)
    return (0x3400 <= cp <= 0x4DBF or 0x4E00 <= cp <= 0x9FFF or 0xF900 <= cp <= 0xFAFF
            or 0x20000 <= cp <= 0x2A6DF or 0x2A700 <= cp <= 0x2B73F or 0x2B740 <= cp <= 0x2CEAF
            or 0x2CEB0 <= cp <= 0x2EBEF or 0x30000 <= cp <= 0x3134F or ch == "〇")


def read_mo(path):
    """The translated strings of a gettext .mo catalogue (plural forms split), header skipped."""
    with open(path, "rb") as f:
        data = f.read()
    magic = struct.unpack("<I", data[:4])[0]
    order = "<" if magic == 0x950412DE else ">"
    count, orig_at, trans_at = struct.unpack(order + "3I", data[8:20])
    texts = []
    for i in range(count):
        olen, ooff = struct.unpack(order + "2I", data[orig_at + 8 * i:orig_at + 8 * i + 8])
        tlen, toff = struct.unpack(order + "2I", data[trans_at + 8 * i:trans_at + 8 * i + 8])
        if olen == 0:
            continue  # the catalogue header
        msgstr = data[toff:toff + tlen].decode("utf-8", errors="replace")
        texts.extend(part for part in msgstr.split("\0") if part)
    return texts


def mo_texts(mo_dir):
    """All translated strings of every .mo file below mo_dir, files in sorted path order."""
    paths = []
    for root, _dirs, files in os.walk(mo_dir):
        paths.extend(os.path.join(root, name) for name in files if name.endswith(".mo"))
    texts = []
    for path in sorted(paths):
        texts.extend(read_mo(path))
    return texts


def opencc_convert(lines, config="t2tw"):
    """Converts each line with the opencc command-line tool; returns the converted lines."""
    for line in lines:
        if "\n" in line:
            raise ValueError("line break inside a line given to opencc")
    text = "".join(line + "\n" for line in lines)
    out = subprocess.run(["opencc", "-c", config], input=text.encode("utf-8"),
                         stdout=subprocess.PIPE, check=True).stdout.decode("utf-8")
    result = out.split("\n")
    if result and result[-1] == "":
        result.pop()
    if len(result) != len(lines):
        raise RuntimeError("opencc returned %d lines for %d" % (len(result), len(lines)))
    return result


def write_text(path, text):
    """Writes UTF-8 with LF line ends, whatever the platform."""
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
