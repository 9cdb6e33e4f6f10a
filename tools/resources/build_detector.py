#!/usr/bin/python3
"""Builds resources/detector.json: two character 4-gram models, one of Zhuyin key strings and one
of English text, with the bias that turns their difference into the Zhuyin probability.

Zhuyin training texts are sentences of lexicon words drawn by frequency, typed as keys; English
training texts are stretches of the fortune files and phrases of SCOWL words. Counts are pruned to
the most frequent n-grams; context totals keep their unpruned values.
"""

import argparse
import bisect
import collections
import json
import math
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import common  # noqa: E402

ORDER = 4
BACKOFF = 0.4
BIAS = 3.0
SEED = 20240601

ZHUYIN_TEXTS = 30000
# Each Zhuyin text has 1..ZHUYIN_MAX_WORDS words; a space follows a word with this probability.
ZHUYIN_MAX_WORDS = 6
ZHUYIN_SPACE = 0.05
ENGLISH_FORTUNE_TEXTS = 30000
ENGLISH_WORD_TEXTS = 10000
ENGLISH_MAX_WORDS = 12
# n-grams (orders 2..4) kept per model.
KEEP_Z = 3000
KEEP_E = 5000

START, END = "<s>", "</s>"
FORTUNE_SKIP = {"ascii-art", "art"}


def lexicon_rows(path):
    rows = []
    entries = False
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line == "ENTRIES":
            entries = True
            continue
        if not entries or not line or line.startswith("#"):
            continue
        f = line.split("\t")
        if len(f) < 4 or any(ch in common.BOPOMOFO_TONES or 0x3100 <= ord(ch) <= 0x31BF for ch in f[0]):
            continue
        rows.append((f[1], int(f[2])))
    return rows


class WeightedPicker:
    def __init__(self, items, weights):
        self.items = items
        self.cumulative = []
        total = 0
        for w in weights:
            total += w
            self.cumulative.append(total)
        self.total = total

    def pick(self, rng):
        return self.items[bisect.bisect_right(self.cumulative, rng.random() * self.total)]


def zhuyin_texts(lexicon_path, rng, count):
    rows = lexicon_rows(lexicon_path)
    picker = WeightedPicker([k for k, _ in rows], [f for _, f in rows])
    texts = []
    for _ in range(count):
        n = rng.randint(1, ZHUYIN_MAX_WORDS)
        parts = []
        for i in range(n):
            parts.append(picker.pick(rng))
            if i + 1 < n and rng.random() < ZHUYIN_SPACE:
                parts.append(" ")
        texts.append("".join(parts))
    return texts


def fortune_lines():
    lines = []
    for name in sorted(os.listdir(common.FORTUNE_DIR)):
        if "." in name or name in FORTUNE_SKIP:
            continue
        for line in open(os.path.join(common.FORTUNE_DIR, name), encoding="utf-8", errors="replace"):
            line = " ".join(line.split())
            if line == "%" or not line:
                continue
            letters = sum(ch.isalpha() for ch in line)
            if letters < 0.5 * len(line) or not line.isascii():
                continue
            lines.append(line)
    return lines


def scowl_words():
    words = set()
    for path in common.WORD_LISTS:
        for line in open(path, encoding="utf-8"):
            w = line.strip()
            if w.isascii() and w.isalpha():
                words.add(w)
    return sorted(words)


def english_texts(rng):
    lines = fortune_lines()
    texts = []
    for _ in range(ENGLISH_FORTUNE_TEXTS):
        words = rng.choice(lines).split()
        n = rng.randint(1, min(ENGLISH_MAX_WORDS, len(words)))
        start = rng.randint(0, len(words) - n)
        texts.append(" ".join(words[start:start + n]))
    vocab = scowl_words()
    for _ in range(ENGLISH_WORD_TEXTS):
        n = rng.randint(1, 3)
        texts.append(" ".join(rng.choice(vocab) for _ in range(n)))
    return texts


def count_ngrams(texts):
    grams = collections.Counter()
    for text in texts:
        tokens = [START] * 3 + list(text.lower()) + [END]
        for t in tokens:
            grams[(t,)] += 1
        for i in range(3, len(tokens)):
            for n in range(2, ORDER + 1):
                grams[tuple(tokens[i - n + 1:i + 1])] += 1
    return grams


def model_tables(grams, keep):
    unigrams = {g[0]: c for g, c in grams.items() if len(g) == 1}
    contexts = collections.Counter()
    for g, c in grams.items():
        if len(g) > 1:
            contexts[g[:-1]] += c
    longer = sorted((g for g in grams if len(g) > 1), key=lambda g: (-grams[g], g))[:keep]
    table = {}
    for token, c in sorted(unigrams.items()):
        table[token] = c
    kept_contexts = {}
    for g in sorted(longer):
        table["".join(g[:-1]) + "\t" + g[-1]] = grams[g]
        kept_contexts["".join(g[:-1])] = contexts[g[:-1]]
    return table, dict(sorted(kept_contexts.items())), sum(unigrams.values())


def build(lexicon_path, bias=BIAS, keep_z=KEEP_Z, keep_e=KEEP_E):
    rng = random.Random(SEED)
    z_grams = count_ngrams(zhuyin_texts(lexicon_path, rng, ZHUYIN_TEXTS))
    e_grams = count_ngrams(english_texts(rng))
    z, ctx_z, z_total = model_tables(z_grams, keep_z)
    e, ctx_e, e_total = model_tables(e_grams, keep_e)
    model = collections.OrderedDict([
        ("order", ORDER), ("backoff", BACKOFF), ("bias", bias),
        ("z_uni_total", z_total), ("e_uni_total", e_total),
        ("z", z), ("e", e), ("ctx_z", ctx_z), ("ctx_e", ctx_e),
    ])
    return json.dumps(model, ensure_ascii=False, indent=None, separators=(",", ":")) + "\n"


class Detector:
    """The engine's scoring rule over a detector.json, for calibration and checks."""

    def __init__(self, model):
        self.m = model

    def log_probability(self, text, which):
        grams = self.m[which]
        contexts = self.m["ctx_" + which]
        uni_total = self.m[which + "_uni_total"]
        order, backoff = self.m["order"], self.m["backoff"]
        tokens = [START] * 3 + list(text.lower()) + [END]
        total = 0.0
        for i in range(3, len(tokens)):
            for n in range(order, 1, -1):
                ctx = "".join(tokens[i - n + 1:i])
                c = grams.get(ctx + "\t" + tokens[i])
                t = contexts.get(ctx)
                if c and t and c > 0 and t > 0:
                    total += math.log(c / t) + (order - n) * math.log(backoff)
                    break
            else:
                c = grams.get(tokens[i], 0)
                total += math.log((c + 0.5) / (uni_total + 40)) + (order - 1) * math.log(backoff)
        return total

    def margin(self, text):
        return self.log_probability(text, "z") - self.log_probability(text, "e") + self.m["bias"]

    def probability(self, text):
        d = self.margin(text)
        if d > 40:
            return 1.0
        if d < -40:
            return 0.0
        return 1.0 / (1.0 + math.exp(-d))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lexicon", default=os.path.join(common.RESOURCE_DIR, "lexicon.txt"))
    parser.add_argument("--output", default=os.path.join(common.RESOURCE_DIR, "detector.json"))
    parser.add_argument("--bias", type=float, default=BIAS)
    args = parser.parse_args()
    common.write_text(args.output, build(args.lexicon, args.bias))


if __name__ == "__main__":
    main()
