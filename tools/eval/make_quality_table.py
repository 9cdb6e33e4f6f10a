#!/usr/bin/env python3
"""Writes the quality gate's tables (tests/quality/fixtures/zhuyin_runs.tsv, english_lines.tsv).

Source: the zh_TW gettext catalogues of Debian system packages (coreutils, tar, dpkg, ...; list in
CATALOGUES below), read from /usr/share/locale/zh_TW/LC_MESSAGES on a machine where those packages
are installed. None of them is read by the resource generators (tools/resources reads the pinned
desktop packages of catalogue-packages.txt, Rime data, SCOWL and fortunes), nor is any in the
development set.

Zhuyin runs: maximal runs of 2-12 CJK ideographs of the translations, deduplicated; keys: the run is
split into lexicon words by a dynamic program that maximises the summed log frequency of the words
(resources/lexicon.txt, symbol rows left out), and each word is typed with its most frequent key
string. So the keys follow the lexicon's own readings: the table checks that conversion keeps what it
does today on text the lexicon never saw as text, not that those readings are right.
English lines: the catalogues' English source strings, cleaned (markup, accelerators and format
specifiers removed, cut at line breaks), printable ASCII of 1-12 words with a letter.
A fixed-seed sample of each, sorted by catalogue then text.

  python3 tools/eval/make_quality_table.py [--runs 400] [--lines 400]
"""
import argparse
import math
import os
import random
import re
import struct

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MO_DIR = "/usr/share/locale/zh_TW/LC_MESSAGES"
# catalogue -> Debian package that ships it (bookworm)
CATALOGUES = {
    "coreutils": "coreutils", "tar": "tar", "dpkg": "dpkg", "apt": "apt", "libapt-pkg6.0": "libapt-pkg6.0",
    "bash": "bash", "grep": "grep", "sed": "sed", "findutils": "findutils", "diffutils": "diffutils",
    "wget": "wget", "git": "git", "glib20": "libglib2.0-data", "gtk30": "libgtk-3-common",
    "gnupg2": "gnupg-l10n", "binutils": "binutils-common", "make": "make", "xz": "xz-utils",
    "psmisc": "psmisc", "systemd": "systemd", "shadow": "passwd", "man-db": "man-db",
}
HAN = re.compile(r"[\u3400-\u4dbf\u4e00-\u9fff]+")


def read_mo(path):
    """(msgid, msgstr) pairs of a .mo file, plural forms split, header skipped."""
    data = open(path, "rb").read()
    order = "<" if struct.unpack("<I", data[:4])[0] == 0x950412DE else ">"
    _, _, count, ids_at, strs_at = struct.unpack(order + "5I", data[:20])
    pairs = []
    for k in range(count):
        id_len, id_off = struct.unpack(order + "2I", data[ids_at + 8 * k:ids_at + 8 * k + 8])
        str_len, str_off = struct.unpack(order + "2I", data[strs_at + 8 * k:strs_at + 8 * k + 8])
        ids = data[id_off:id_off + id_len].decode("utf-8", "replace").split("\0")
        strs = data[str_off:str_off + str_len].decode("utf-8", "replace").split("\0")
        if ids[0]:
            pairs.append((ids, strs))
    return pairs


def read_lexicon():
    words = {}  # word -> (total freq, best keys, best freq)
    in_entries = False
    for line in open(os.path.join(REPO, "resources", "lexicon.txt"), encoding="utf-8"):
        line = line.rstrip("\n")
        if line == "ENTRIES":
            in_entries = True
            continue
        if not in_entries or line.startswith("#"):
            continue
        word, keys, freq, _ = line.split("\t")
        if not HAN.fullmatch(word):
            continue
        freq = int(freq)
        total, best_keys, best_freq = words.get(word, (0, "", -1))
        if freq > best_freq or (freq == best_freq and keys < best_keys):
            best_keys, best_freq = keys, freq
        words[word] = (total + freq, best_keys, best_freq)
    return words


def keys_of(run, words, log_total, longest):
    best = [(0.0, "")] + [None] * len(run)
    for end in range(1, len(run) + 1):
        for start in range(max(0, end - longest), end):
            entry = words.get(run[start:end])
            if entry is None or best[start] is None:
                continue
            score = best[start][0] + math.log(entry[0]) - log_total
            if best[end] is None or score > best[end][0]:
                best[end] = (score, best[start][1] + entry[1])
    return None if best[-1] is None else best[-1][1]


def clean_english(text):
    text = re.sub(r"<[^>]*>", "", text)
    text = re.sub(r"%(\d+\$)?[-+ #0']*\d*(\.\d+)?(hh|h|ll|l|j|z|t|L)?[a-zA-Z%]", " ", text)
    text = re.sub(r"\{\w*\}|\$\{\w+\}", " ", text)
    text = re.sub(r"(?<![\w])[_&~](?=\w)", "", text)
    text = text.replace("\u2019", "'").replace("\u2018", "'").replace("\u201c", '"').replace("\u201d", '"')
    text = text.replace("\u2026", "...").replace("\u2013", "-").replace("\u2014", "-")
    for piece in re.split(r"\n|(?<=[.!?:])\s+", text):
        piece = re.sub(r"\s+", " ", piece).strip(" \t,;")
        if piece and all(" " <= c <= "~" for c in piece) and re.search(r"[A-Za-z]", piece):
            if 1 <= len(piece.split()) <= 12 and not re.search(r'""|\(\)|<>', piece):
                yield piece


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=400)
    parser.add_argument("--lines", type=int, default=400)
    args = parser.parse_args()
    words = read_lexicon()
    log_total = math.log(sum(total for total, _, _ in words.values()))
    longest = max(len(w) for w in words)
    runs, lines = {}, {}
    for catalogue in sorted(CATALOGUES):
        for ids, strs in read_mo(os.path.join(MO_DIR, catalogue + ".mo")):
            for translated in strs:
                for run in HAN.findall(translated):
                    if 2 <= len(run) <= 12 and run not in runs:
                        keys = keys_of(run, words, log_total, longest)
                        if keys:
                            runs[run] = (catalogue, keys)
            for source in ids:
                for line in clean_english(source):
                    lines.setdefault(line.lower(), (catalogue, line))
    rng = random.Random(20261216)
    run_sample = rng.sample(sorted(runs), args.runs)
    line_sample = rng.sample(sorted(lines), args.lines)
    out = os.path.join(REPO, "tests", "quality", "fixtures")
    with open(os.path.join(out, "zhuyin_runs.tsv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("source\ttext\tkeys\n")
        for run in sorted(run_sample, key=lambda r: (runs[r][0], r)):
            f.write(f"mo:{CATALOGUES[runs[run][0]]}/{runs[run][0]}\t{run}\t{runs[run][1]}\n")
    with open(os.path.join(out, "english_lines.tsv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("source\ttext\n")
        for key in sorted(line_sample, key=lambda k: (lines[k][0], lines[k][1])):
            catalogue, line = lines[key]
            f.write(f"mo:{CATALOGUES[catalogue]}/{catalogue}\t{line}\n")
    print(f"{len(runs)} runs and {len(lines)} lines found; wrote {args.runs} and {args.lines}")


if __name__ == "__main__":
    main()
