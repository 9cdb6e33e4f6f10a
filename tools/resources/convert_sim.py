#!/usr/bin/python3
"""A Python model of the engine's exact-match conversion search over a lexicon.txt, for tuning
the lexicon without the engine (no typo step, no long-number rule).

Usage: convert_sim.py [--lexicon FILE] [--beta B] [--pattern P] < keys > conversions
"""

import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import common  # noqa: E402

KEYS = set("abcdefghijklmnopqrstuvwxyz0123456789,-./;")
SYMBOL_CHARS = set(chr(c) for c in range(0x3100, 0x3130)) | set(chr(c) for c in range(0x31A0, 0x31C0)) \
    | set(common.BOPOMOFO_TONES)


class Lexicon:
    def __init__(self, path):
        self.total = 0
        self.params = {"beta": 1.7, "pattern": 1.05, "beam": 48}
        self.patterns = {}
        nodes = {}
        entries = False
        for line in open(path, encoding="utf-8"):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line == "ENTRIES":
                entries = True
                continue
            f = line.split("\t")
            if entries:
                word, keys, freq, boost = f[0], f[1], int(f[2]), int(f[3] or 0)
                nodes.setdefault(keys, []).append((word, freq, boost))
            elif f[0] == "TOTAL":
                self.total = int(f[1])
            elif f[0] == "PARAM" and f[1] in self.params:
                self.params[f[1]] = float(f[2])
            elif f[0] == "PAT":
                self.patterns[(f[1], f[2])] = int(f[3])
        self.words = {}
        self.prefixes = set()
        for keys, words in nodes.items():
            words.sort(key=lambda w: (-w[1], w[0].encode("utf-8")))
            self.words[keys] = words[:10]
            for i in range(1, len(keys) + 1):
                self.prefixes.add(keys[:i])
        self.max_keys = max(len(k) for k in nodes)


def convert(lex, text, beta, pattern_weight, beam, allow_symbols=True):
    chars = text.lower()
    n = len(chars)
    if n == 0:
        return ""
    log_total = math.log(lex.total)
    states = [dict() for _ in range(n + 1)]
    states[0][("", "", "")] = (0.0, "")

    def push(pos, ctx, score, out):
        old = states[pos].get(ctx)
        if old is None or score > old[0] + 1e-9 or (abs(score - old[0]) <= 1e-9
                                                     and out.encode() < old[1].encode()):
            states[pos][ctx] = (score, out)

    for i in range(n):
        entries = states[i]
        if not entries:
            continue
        items = list(entries.items())
        if len(items) > beam:
            items.sort(key=lambda kv: (-kv[1][0], kv[1][1].encode()))
            items = items[:beam]
        c = chars[i]
        if c == " ":
            for ctx, (s, out) in items:
                push(i + 1, ctx, s - 0.01, out)
            continue
        if c not in KEYS:
            for ctx, (s, out) in items:
                push(i + 1, ("", "", ""), s - 0.2, out + c)
            continue
        matched = False
        for end in range(i + 1, min(n, i + lex.max_keys) + 1):
            keys = chars[i:end]
            if keys not in lex.prefixes:
                break
            for word, freq, boost in lex.words.get(keys, ()):
                if not allow_symbols and any(ch in SYMBOL_CHARS for ch in word):
                    continue
                matched = True
                ws = math.log(freq) - log_total
                if len(word) >= 2:
                    ws += (len(word) - 1) * beta
                    if boost > 0:
                        ws += 0.35 * math.log(boost + 1)
                for ctx, (s, out) in items:
                    seq = list(ctx) + list(word)
                    bonus = 0.0
                    for j in range(3, len(seq)):
                        if seq[j - 3] and seq[j - 3] == seq[j - 1]:
                            m = lex.patterns.get((seq[j - 3], seq[j]), 0)
                            if m > 0:
                                bonus += math.log(m + 1) * pattern_weight
                    push(end, tuple(seq[-3:]), s + ws + bonus, out + word)
        if not matched:
            for ctx, (s, out) in items:
                push(i + 1, ("", "", ""), s - 5.0, out + c)
    if not states[n]:
        return text
    best = None
    for score, out in states[n].values():
        if best is None or score > best[0] + 1e-9 or (abs(score - best[0]) <= 1e-9
                                                      and out.encode() < best[1].encode()):
            best = (score, out)
    return best[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lexicon", default=os.path.join(common.RESOURCE_DIR, "lexicon.txt"))
    parser.add_argument("--beta", type=float)
    parser.add_argument("--pattern", type=float)
    args = parser.parse_args()
    lex = Lexicon(args.lexicon)
    beta = lex.params["beta"] if args.beta is None else args.beta
    pattern = lex.params["pattern"] if args.pattern is None else args.pattern
    beam = int(lex.params["beam"])
    for line in sys.stdin:
        r = convert(lex, line.rstrip("\n"), beta, pattern, beam)
        r = "".join(ch for ch in r if ch != " ")
        print(r)
        sys.stdout.flush()


if __name__ == "__main__":
    main()
