#!/usr/bin/python3
"""Tuning aid: builds lexicons in memory for a grid of parameters and scores each on an
evaluation set with a fast model of the conversion search (best path per position, no typo step,
no pattern bonus). Not part of the regeneration.

Usage: tune.py EVAL_DIR --mo-dir DIR [--grid name=v1,v2 ...]
"""

import argparse
import csv
import itertools
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import build_lexicon  # noqa: E402


def edit_distance(a, b):
    prev = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        cur = [i]
        for j, cb in enumerate(b, 1):
            cur.append(min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (ca != cb)))
        prev = cur
    return prev[-1]


class FastSearch:
    def __init__(self, rows, beta):
        total = sum(rows.values())
        nodes = {}
        for (w, keys), f in rows.items():
            nodes.setdefault(keys, []).append((w, f))
        self.words = {}
        self.prefixes = set()
        log_total = math.log(total)
        for keys, ws in nodes.items():
            ws.sort(key=lambda x: (-x[1], x[0].encode()))
            self.words[keys] = [(w, math.log(f) - log_total + (len(w) - 1) * beta) for w, f in ws[:10]]
            for i in range(1, len(keys) + 1):
                self.prefixes.add(keys[:i])
        self.max_keys = max(len(k) for k in nodes)

    def convert(self, keys):
        n = len(keys)
        best = [None] * (n + 1)
        best[0] = (0.0, "")
        for i in range(n):
            if best[i] is None:
                continue
            s0, t0 = best[i]
            matched = False
            for end in range(i + 1, min(n, i + self.max_keys) + 1):
                k = keys[i:end]
                if k not in self.prefixes:
                    break
                for w, ws in self.words.get(k, ()):
                    matched = True
                    cand = (s0 + ws, t0 + w)
                    old = best[end]
                    if old is None or cand[0] > old[0] + 1e-9 or (
                            abs(cand[0] - old[0]) <= 1e-9 and cand[1].encode() < old[1].encode()):
                        best[end] = cand
            if not matched:
                cand = (s0 - 5.0, t0 + keys[i])
                old = best[i + 1]
                if old is None or cand[0] > old[0]:
                    best[i + 1] = cand
        return best[n][1] if best[n] else keys


def evaluate(rows, beta, pairs):
    search = FastSearch(rows, beta)
    dist = ref = exact = 0
    for text, keys in pairs:
        out = search.convert(keys)
        d = min(edit_distance(text, out), len(text))
        dist += d
        ref += len(text)
        exact += out == text
    return 1 - dist / ref, exact / len(pairs)


def general_pairs(src, count, seed=7):
    """A proxy for general typing: sequences of 2-4 words drawn by their general-corpus count,
    typed with each word's most frequent reading in the lexicon built without domain counts."""
    import random
    rows, _ = build_lexicon.lexicon_rows(src, build_lexicon.Params(domain_weight=0))
    best = {}
    for (w, keys), f in rows.items():
        if w not in best or f > best[w][1]:
            best[w] = (keys, f)
    words = sorted(w for w in src.word_count if w in best and src.word_count[w] >= 1)
    weights = [src.word_count[w] for w in words]
    rng = random.Random(seed)
    pairs = []
    for _ in range(count):
        seq = rng.choices(words, weights, k=rng.randint(2, 4))
        pairs.append(("".join(seq), "".join(best[w][0] for w in seq)))
    return pairs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("eval_dir")
    parser.add_argument("--mo-dir")
    parser.add_argument("--general", type=int, default=0, help="also score this many general sequences")
    parser.add_argument("--grid", nargs="*", default=[], help="name=v1,v2,... (Params attributes)")
    args = parser.parse_args()
    with open(os.path.join(args.eval_dir, "dev_zh.tsv"), encoding="utf-8", newline="") as f:
        pairs = [(r["text"], r["keys"]) for r in csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE)]
    src = build_lexicon.Sources(args.mo_dir)
    general = general_pairs(src, args.general) if args.general else []
    grid = []
    for spec in args.grid:
        name, values = spec.split("=")
        grid.append([(name, float(v)) for v in values.split(",")])
    for combo in itertools.product(*grid) if grid else [()]:
        params = build_lexicon.Params(**dict(combo))
        rows, _ = build_lexicon.lexicon_rows(src, params)
        char_acc, exact = evaluate(rows, params.beta, pairs)
        line = "%s  char %.4f  exact %.4f" % (" ".join("%s=%g" % kv for kv in combo), char_acc, exact)
        if general:
            g_char, g_exact = evaluate(rows, params.beta, general)
            line += "  general char %.4f exact %.4f" % (g_char, g_exact)
        print(line, flush=True)


if __name__ == "__main__":
    main()
