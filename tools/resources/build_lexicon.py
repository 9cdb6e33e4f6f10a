#!/usr/bin/python3
"""Builds resources/lexicon.txt: Traditional Chinese words (Taiwan forms) with the keys that type
them on the standard Zhuyin layout and a frequency for each (word, keys) row.

Sources: terra_pinyin.table.txt (words, toned readings, per-reading weights of single characters),
terra_pinyin.dict.yaml (which word readings were written out by hand), essay.txt (word counts of a
general corpus) and, optionally, the zh_TW gettext catalogues of desktop programs (how people write
at a computer). See resources/README.md for the method.
"""

import argparse
import collections
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import common  # noqa: E402
import zhuyin  # noqa: E402

MAX_WORD_LEN = 8

# Header parameters (tuned on the development set, see resources/README.md).
BETA = 0.5
PATTERN = 1.05
BEAM = 48

# Frequencies are scaled so that all ordinary rows add up to about this (TOTAL).
TARGET_TOTAL = 30_000_000

# Share of the domain corpus (desktop catalogues) in the blended word counts: 1.0 would give it
# the same mass as the general corpus.
DOMAIN_WEIGHT = 0.5
# Subtracted from every domain count before blending, so that a word met once weighs little.
DOMAIN_DISCOUNT = 0.5

# Inside words, 一 and 不 are written with their sandhi tones in the source; the citation-tone row
# (the one typists type) gets this share of such a reading, the sandhi row the rest.
CITATION_SHARE = 0.75
# A neutral tone that is not on a particle also gets a full-tone row with this share.
FULL_TONE_SHARE = 0.4
# Characters whose neutral tone Taiwan keeps as neutral (particles and suffixes).
NEUTRAL_PARTICLES = set("的了著們麼嗎呢吧啊呀啦喔囉哦嘛哪唄咧哩子頭麼么")

# Symbol rows: their frequency (low, so they only fill gaps that no character covers).
SYMBOL_FREQ = 40

SANDHI_CHARS = {"一": "yi1", "不": "bu4"}


def read_table(path):
    """terra table -> {word: {reading: weight}} in file order, and the row count."""
    table = {}
    for line in open(path, encoding="utf-8"):
        if line.startswith("#"):
            continue
        fields = line.rstrip("\n").split("\t")
        if len(fields) != 3:
            continue
        word, reading, weight = fields
        table.setdefault(word, {})
        table[word][reading] = table[word].get(reading, 0.0) + float(weight)
    return table


def read_explicit(path):
    """Word readings written out in the dictionary source (the rest were enumerated)."""
    explicit = collections.defaultdict(set)
    in_body = False
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not in_body:
            in_body = line == "..."
            continue
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) >= 2:
            explicit[fields[0]].add(fields[1])
    return explicit


def read_essay(path):
    counts = {}
    for line in open(path, encoding="utf-8"):
        fields = line.rstrip("\n").split("\t")
        if len(fields) == 2:
            counts[fields[0]] = int(fields[1])
    return counts


def usable_word(word, reading):
    if not 1 <= len(word) <= MAX_WORD_LEN:
        return False
    if not all(common.is_ideograph(ch) for ch in word):
        return False
    return len(reading.split()) == len(word)


def normalised(weights):
    total = sum(weights.values())
    if total <= 0:
        return {k: 1.0 / len(weights) for k in weights}
    return {k: v / total for k, v in weights.items()}


class ReadingPriors:
    """How likely each reading of a character is inside words.

    Evidence: the single-character reading weights of the table, and the words whose reading
    was written out by hand and is their only one.
    """

    def __init__(self, table, explicit, essay):
        self.single = {}
        for word, readings in table.items():
            if len(word) == 1:
                self.single[word] = normalised(readings)
        evidence = collections.defaultdict(lambda: collections.defaultdict(float))
        for word, readings in explicit.items():
            if len(word) < 2 or len(readings) != 1:
                continue
            reading = next(iter(readings))
            syllables = reading.split()
            if len(syllables) != len(word):
                continue
            weight = 1.0 + math.log10(1.0 + essay.get(word, 0))
            for ch, syl in zip(word, syllables):
                evidence[ch][syl] += weight
        self.evidence = evidence

    def in_word(self, ch, syllable):
        """P(syllable | ch) inside a word: word evidence smoothed towards the single weights."""
        single = self.single.get(ch, {})
        ev = self.evidence.get(ch, {})
        mass = 3.0
        total = sum(ev.values())
        p_single = single.get(syllable, 0.0)
        p = (ev.get(syllable, 0.0) + mass * p_single) / (total + mass)
        return max(p, 1e-3)

    def single_shares(self, ch, readings):
        """Shares of a single character's readings: its table weights when they differ,
        else the word evidence, else even."""
        weights = dict(readings)
        if len(weights) > 1 and len(set(weights.values())) == 1:
            ev = self.evidence.get(ch, {})
            if any(ev.get(r, 0.0) > 0 for r in weights):
                return normalised({r: ev.get(r, 0.0) + 0.5 for r in weights})
        return normalised(weights)


def full_tone_syllable(ch, syllable, priors):
    """The full tone a Taiwan typist gives a neutral-tone syllable, or None."""
    base, tone = zhuyin.split_tone(syllable)
    if tone != "5" or ch in NEUTRAL_PARTICLES:
        return None
    if base == "r":
        base = "er"
    options = [(p, s) for s, p in priors.single.get(ch, {}).items()
               if zhuyin.split_tone(s)[0] == base and zhuyin.split_tone(s)[1] != "5"]
    if not options:
        return None
    return max(options, key=lambda o: (o[0], o[1]))[1]


def reading_variants(word, reading, priors):
    """[(reading, share)] of one source reading: the citation tones of 一/不 and the full tones of
    neutral syllables are added beside the source's own spelling."""
    variants = [(reading, 1.0)]
    syllables = reading.split()
    citation = [SANDHI_CHARS.get(ch, syl) if ch in SANDHI_CHARS and syl[:-1] == SANDHI_CHARS[ch][:-1]
                else syl for ch, syl in zip(word, syllables)]
    if citation != syllables:
        variants = [(reading, 1.0 - CITATION_SHARE), (" ".join(citation), CITATION_SHARE)]
    result = []
    for variant, share in variants:
        syls = variant.split()
        full = [full_tone_syllable(ch, syl, priors) or syl for ch, syl in zip(word, syls)]
        if full != syls:
            result.append((variant, share * (1.0 - FULL_TONE_SHARE)))
            result.append((" ".join(full), share * FULL_TONE_SHARE))
        else:
            result.append((variant, share))
    return result


def word_reading_shares(word, readings, priors):
    """{reading: share} for one source word, shares adding up to 1."""
    if len(word) == 1:
        base = priors.single_shares(word, readings)
    else:
        scores = {}
        for reading in readings:
            p = 1.0
            for ch, syl in zip(word, reading.split()):
                p *= priors.in_word(ch, syl)
            scores[reading] = p
        base = normalised(scores)
    shares = collections.defaultdict(float)
    for reading, share in base.items():
        if len(word) == 1:
            shares[reading] += share
            continue
        for variant, vshare in reading_variants(word, reading, priors):
            shares[variant] += share * vshare
    return shares


def source_word_count(word, readings, essay):
    if len(word) == 1:
        return sum(readings.values())
    return essay.get(word, max(readings.values()))


def segment_counts(texts, word_freq, max_len):
    """Word counts of the texts, each run of ideographs cut into lexicon words by the most
    probable segmentation under word_freq (a unigram model)."""
    total = sum(word_freq.values())
    log_total = math.log(total)
    unknown = math.log(0.5) - log_total
    counts = collections.Counter()
    for text in texts:
        run = []
        for ch in text + "\n":
            if common.is_ideograph(ch):
                run.append(ch)
                continue
            if run:
                s = "".join(run)
                n = len(s)
                best = [0.0] + [-math.inf] * n
                back = [0] * (n + 1)
                for end in range(1, n + 1):
                    for length in range(1, min(max_len, end) + 1):
                        piece = s[end - length:end]
                        f = word_freq.get(piece)
                        if f is None:
                            if length > 1:
                                continue
                            score = best[end - 1] + unknown
                        else:
                            score = best[end - length] + math.log(f) - log_total
                        if score > best[end]:
                            best[end], back[end] = score, length
                end = n
                while end > 0:
                    counts[s[end - back[end]:end]] += 1
                    end -= back[end]
                run = []
    return counts


def build(mo_dir=None, domain_weight=DOMAIN_WEIGHT, beta=BETA, pattern=PATTERN, verbose=False):
    table = read_table(common.TERRA_TABLE)
    explicit = read_explicit(common.TERRA_DICT)
    essay = read_essay(common.ESSAY)
    priors = ReadingPriors(table, explicit, essay)

    # Source words with their counts and per-reading shares.
    source_rows = []
    for word, readings in table.items():
        usable = {r: w for r, w in readings.items() if usable_word(word, r)}
        if not usable:
            continue
        count = source_word_count(word, usable, essay)
        shares = word_reading_shares(word, usable, priors)
        source_rows.append((word, count, shares))

    # Taiwan forms; rows that become identical are merged.
    taiwan = common.opencc_convert([word for word, _, _ in source_rows])
    word_count = collections.defaultdict(float)
    reading_mass = collections.defaultdict(lambda: collections.defaultdict(float))
    for (word, count, shares), tw in zip(source_rows, taiwan):
        if len(tw) != len(word):
            tw = word
        word_count[tw] += count
        weight = max(count, 1e-6)
        for reading, share in shares.items():
            reading_mass[tw][reading] += weight * share

    # Domain counts blended in.
    general_total = sum(word_count.values())
    blended = dict(word_count)
    if mo_dir and domain_weight > 0:
        texts = common.mo_texts(mo_dir)
        freq_for_cut = {w: max(c, 1.0) for w, c in word_count.items()}
        counts = segment_counts(texts, freq_for_cut, MAX_WORD_LEN)
        domain_total = sum(counts.values())
        unit = domain_weight * general_total / domain_total
        for w, c in counts.items():
            if w in blended and c > DOMAIN_DISCOUNT:
                blended[w] += unit * (c - DOMAIN_DISCOUNT)
        if verbose:
            print("domain: %d texts, %d words, %d distinct" % (len(texts), domain_total, len(counts)),
                  file=sys.stderr)

    scale = TARGET_TOTAL / sum(blended.values())
    rows = {}
    for w, mass in reading_mass.items():
        shares = normalised(mass)
        for reading, share in shares.items():
            keys = zhuyin.pinyin_keys(reading)
            freq = max(1, int(round(blended[w] * share * scale)))
            rows[(w, keys)] = rows.get((w, keys), 0) + freq

    # Pattern pairs from four-character words shaped A X A Y.
    word_totals = collections.defaultdict(int)
    for (w, _keys), f in rows.items():
        word_totals[w] += f
    patterns = collections.defaultdict(int)
    for w, f in word_totals.items():
        if len(w) == 4 and w[0] == w[2] and w[0] != w[3]:
            patterns[(w[0], w[3])] += f

    total = sum(rows.values())
    out = []
    out.append("# Zhuyin lexicon: word TAB keys TAB freq TAB boost (generated by "
               "tools/resources/build_lexicon.py; see resources/README.md)\n")
    out.append("TOTAL\t%d\n" % total)
    out.append("PARAM\tbeta\t%s\n" % repr(float(beta)))
    out.append("PARAM\tpattern\t%s\n" % repr(float(pattern)))
    out.append("PARAM\tbeam\t%d\n" % BEAM)
    for (a, b), weight in sorted(patterns.items()):
        out.append("PAT\t%s\t%s\t%d\n" % (a, b, weight))
    out.append("ENTRIES\n")
    for symbol, key in zhuyin.symbol_rows():
        out.append("%s\t%s\t%d\t0\n" % (symbol, key, SYMBOL_FREQ))
    for (w, keys) in sorted(rows):
        out.append("%s\t%s\t%d\t0\n" % (w, keys, rows[(w, keys)]))
    if verbose:
        print("rows %d, words %d, TOTAL %d, PAT %d" % (len(rows), len(word_totals), total, len(patterns)),
              file=sys.stderr)
    return "".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mo-dir", help="folder holding the zh_TW .mo catalogues (searched recursively)")
    parser.add_argument("--domain-weight", type=float, default=DOMAIN_WEIGHT)
    parser.add_argument("--beta", type=float, default=BETA)
    parser.add_argument("--pattern", type=float, default=PATTERN)
    parser.add_argument("--output", default=os.path.join(common.RESOURCE_DIR, "lexicon.txt"))
    parser.add_argument("-v", "--verbose", action="store_true")
    args = parser.parse_args()
    text = build(args.mo_dir, args.domain_weight, args.beta, args.pattern, args.verbose)
    common.write_text(args.output, text)


if __name__ == "__main__":
    main()
