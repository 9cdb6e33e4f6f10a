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
BETA = 0.0
PATTERN = 1.05
BEAM = 48

# Frequencies are scaled so that all ordinary rows add up to about this (TOTAL).
TARGET_TOTAL = 30_000_000

# Share of the domain corpus (desktop catalogues) in the blended word counts: 1.0 would give it
# the same mass as the general corpus.
DOMAIN_WEIGHT = 1.0
# Subtracted from every domain count before blending, so that a word met once weighs little.
DOMAIN_DISCOUNT = 0.5
# A phrase of two or three words that the catalogues use at least PHRASE_MIN times becomes a word
# of its own, its domain count weighted by PHRASE_WEIGHT; readings below PHRASE_MIN_SHARE are dropped.
PHRASE_MIN = 2
PHRASE_WEIGHT = 0.5
PHRASE_MIN_SHARE = 0.1

# Inside words, 一 and 不 are written with their sandhi tones in the source; the citation-tone row
# (the one typists type) gets this share of such a reading, the sandhi row the rest.
CITATION_SHARE = 0.75
# A neutral tone that is not on a particle also gets a full-tone row with this share.
FULL_TONE_SHARE = 0.4
# Characters whose neutral tone Taiwan keeps as neutral (particles and suffixes).
NEUTRAL_PARTICLES = set("的了著們麼嗎呢吧啊呀啦喔囉哦嘛哪唄咧哩子頭麼么")

# Symbol rows: the lowest frequency, so that they only fill gaps that no character covers.
SYMBOL_FREQ = 1

SANDHI_CHARS = {"一": "yi1", "不": "bu4"}

# Taiwan's reading of characters the source reads otherwise too: added where missing, and given at
# least this share of the character (and of each word reading that spells the character otherwise).
TAIWAN_READINGS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "taiwan-readings.txt")
TAIWAN_SHARE = 0.6


def read_taiwan_readings(path=TAIWAN_READINGS_FILE):
    readings = {}
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line and not line.startswith("#"):
            ch, syllable = line.split("\t")
            zhuyin.syllable_zhuyin(syllable)  # must be a syllable
            readings[ch] = syllable
    return readings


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


def reading_variants(word, reading, priors, params):
    """[(reading, share)] of one source reading: the citation tones of 一/不 and the full tones of
    neutral syllables are added beside the source's own spelling."""
    variants = [(reading, 1.0)]
    syllables = reading.split()
    citation = [SANDHI_CHARS.get(ch, syl) if ch in SANDHI_CHARS and syl[:-1] == SANDHI_CHARS[ch][:-1]
                else syl for ch, syl in zip(word, syllables)]
    if citation != syllables:
        variants = [(reading, 1.0 - params.citation_share), (" ".join(citation), params.citation_share)]
    with_full = []
    for variant, share in variants:
        syls = variant.split()
        full = [full_tone_syllable(ch, syl, priors) or syl for ch, syl in zip(word, syls)]
        if full != syls:
            with_full.append((variant, share * (1.0 - params.full_tone_share)))
            with_full.append((" ".join(full), share * params.full_tone_share))
        else:
            with_full.append((variant, share))
    result = []
    for variant, share in with_full:
        syls = variant.split()
        taiwan = [params.taiwan_readings.get(ch, syl) for ch, syl in zip(word, syls)]
        if taiwan != syls:
            result.append((variant, share * (1.0 - params.taiwan_share)))
            result.append((" ".join(taiwan), share * params.taiwan_share))
        else:
            result.append((variant, share))
    return result


def word_reading_shares(word, readings, priors, params):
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
    if len(word) == 1:
        taiwan = params.taiwan_readings.get(word)
        if taiwan is not None and base.get(taiwan, 0.0) < params.taiwan_share:
            rest = 1.0 - base.get(taiwan, 0.0)
            base = {r: (share * (1.0 - params.taiwan_share) / rest if rest > 0 else 0.0)
                    for r, share in base.items() if r != taiwan}
            base[taiwan] = params.taiwan_share
        return base
    shares = collections.defaultdict(float)
    for reading, share in base.items():
        for variant, vshare in reading_variants(word, reading, priors, params):
            shares[variant] += share * vshare
    return shares


def source_word_count(word, readings, essay):
    if len(word) == 1:
        return sum(readings.values())
    return essay.get(word, max(readings.values()))


def segment(texts, word_freq, max_len):
    """Each run of ideographs of the texts cut into words by the most probable segmentation under
    word_freq (a unigram model); characters unknown to word_freq stand alone. Yields word lists."""
    log_total = math.log(sum(word_freq.values()))
    unknown = math.log(0.5) - log_total
    for text in texts:
        run = []
        for ch in text + "\n":
            if common.is_ideograph(ch):
                run.append(ch)
                continue
            if not run:
                continue
            s = "".join(run)
            run = []
            n = len(s)
            best = [0.0] + [-math.inf] * n
            back = [0] * (n + 1)
            for end in range(1, n + 1):
                for length in range(1, min(max_len, end) + 1):
                    f = word_freq.get(s[end - length:end])
                    if f is None:
                        if length > 1:
                            continue
                        score = best[end - 1] + unknown
                    else:
                        score = best[end - length] + math.log(f) - log_total
                    if score > best[end]:
                        best[end], back[end] = score, length
            words = []
            end = n
            while end > 0:
                words.append(s[end - back[end]:end])
                end -= back[end]
            words.reverse()
            yield words


def domain_statistics(texts, word_freq, max_len):
    """Word counts of the segmented texts, and counts of the phrases of two or three adjacent
    words (at most max_len characters)."""
    counts = collections.Counter()
    phrases = collections.Counter()
    for words in segment(texts, word_freq, max_len):
        counts.update(words)
        for n in (2, 3):
            for i in range(len(words) - n + 1):
                parts = tuple(words[i:i + n])
                if sum(len(p) for p in parts) <= max_len:
                    phrases[parts] += 1
    return counts, phrases


class Params:
    """The tunable choices of the build (defaults: the module constants)."""

    def __init__(self, **overrides):
        self.beta = BETA
        self.pattern = PATTERN
        self.domain_weight = DOMAIN_WEIGHT
        self.domain_discount = DOMAIN_DISCOUNT
        self.phrase_min = PHRASE_MIN
        self.phrase_weight = PHRASE_WEIGHT
        self.citation_share = CITATION_SHARE
        self.full_tone_share = FULL_TONE_SHARE
        self.taiwan_share = TAIWAN_SHARE
        self.taiwan_readings = read_taiwan_readings()
        for name, value in overrides.items():
            if not hasattr(self, name):
                raise AttributeError(name)
            setattr(self, name, value)


class Sources:
    """Everything read from the packages, loaded once."""

    def __init__(self, mo_dir=None):
        self.table = read_table(common.TERRA_TABLE)
        self.explicit = read_explicit(common.TERRA_DICT)
        self.essay = read_essay(common.ESSAY)
        self.priors = ReadingPriors(self.table, self.explicit, self.essay)
        for ch, syllable in read_taiwan_readings().items():
            if ch in self.table and syllable not in self.table[ch]:
                self.table[ch][syllable] = 0.0
        self.words = []  # (source word, count, {reading: weight})
        for word, readings in self.table.items():
            usable = {r: w for r, w in readings.items() if usable_word(word, r)}
            if usable:
                self.words.append((word, source_word_count(word, usable, self.essay), usable))
        taiwan = common.opencc_convert([w for w, _, _ in self.words])
        # A conversion that changes the length would break the syllable alignment: keep the word.
        self.taiwan = [tw if len(tw) == len(w) else w for (w, _, _), tw in zip(self.words, taiwan)]
        self.word_count = collections.defaultdict(float)
        for (_, count, _), tw in zip(self.words, self.taiwan):
            self.word_count[tw] += count
        self.domain_counts = collections.Counter()
        self.domain_phrases = collections.Counter()
        self.domain_texts = 0
        if mo_dir:
            texts = common.mo_texts(mo_dir)
            self.domain_texts = len(texts)
            freq_for_cut = {w: max(c, 1.0) for w, c in self.word_count.items()}
            self.domain_counts, self.domain_phrases = domain_statistics(texts, freq_for_cut, MAX_WORD_LEN)


def lexicon_rows(src, params):
    """{(word, keys): freq} and the pattern pairs {(a, b): weight}."""
    reading_mass = collections.defaultdict(lambda: collections.defaultdict(float))
    for (word, count, readings), tw in zip(src.words, src.taiwan):
        shares = word_reading_shares(word, readings, src.priors, params)
        weight = max(count, 1e-6)
        for reading, share in shares.items():
            reading_mass[tw][reading] += weight * share

    blended = dict(src.word_count)
    domain_total = sum(src.domain_counts.values())
    if domain_total and params.domain_weight > 0:
        unit = params.domain_weight * sum(src.word_count.values()) / domain_total
        for w, c in src.domain_counts.items():
            if w in blended and c > params.domain_discount:
                blended[w] += unit * (c - params.domain_discount)

        # Phrases the catalogues use often become words, read as their parts are read.
        for parts, c in sorted(src.domain_phrases.items()):
            phrase = "".join(parts)
            if c < params.phrase_min or phrase in blended:
                continue
            readings = {"": 1.0}
            for part in parts:
                part_shares = normalised(reading_mass.get(part, {}))
                readings = {(r + " " + pr).strip(): share * pshare
                            for r, share in readings.items() for pr, pshare in part_shares.items()
                            if share * pshare >= PHRASE_MIN_SHARE}
            if not readings:
                continue
            blended[phrase] = unit * (c - params.domain_discount) * params.phrase_weight
            for r, share in normalised(readings).items():
                reading_mass[phrase][r] += share

    scale = TARGET_TOTAL / sum(blended.values())
    rows = {}
    for w, mass in reading_mass.items():
        for reading, share in normalised(mass).items():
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
    return rows, patterns


def lexicon_text(rows, patterns, params):
    out = []
    out.append("# Zhuyin lexicon: word TAB keys TAB freq TAB boost (generated by "
               "tools/resources/build_lexicon.py; see resources/README.md)\n")
    out.append("TOTAL\t%d\n" % sum(rows.values()))
    out.append("PARAM\tbeta\t%s\n" % repr(float(params.beta)))
    out.append("PARAM\tpattern\t%s\n" % repr(float(params.pattern)))
    out.append("PARAM\tbeam\t%d\n" % BEAM)
    for (a, b), weight in sorted(patterns.items()):
        out.append("PAT\t%s\t%s\t%d\n" % (a, b, weight))
    out.append("ENTRIES\n")
    for symbol, key in zhuyin.symbol_rows():
        out.append("%s\t%s\t%d\t0\n" % (symbol, key, SYMBOL_FREQ))
    for (w, keys) in sorted(rows):
        out.append("%s\t%s\t%d\t0\n" % (w, keys, rows[(w, keys)]))
    return "".join(out)


def build(mo_dir=None, params=None, verbose=False):
    params = params or Params()
    src = Sources(mo_dir)
    rows, patterns = lexicon_rows(src, params)
    if verbose:
        words = len({w for w, _ in rows})
        print("domain: %d texts, %d words, %d distinct" % (
            src.domain_texts, sum(src.domain_counts.values()), len(src.domain_counts)), file=sys.stderr)
        print("rows %d, words %d, TOTAL %d, PAT %d" % (len(rows), words, sum(rows.values()), len(patterns)),
              file=sys.stderr)
    return lexicon_text(rows, patterns, params)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mo-dir", help="folder holding the zh_TW .mo catalogues (searched recursively)")
    parser.add_argument("--domain-weight", type=float, default=DOMAIN_WEIGHT)
    parser.add_argument("--beta", type=float, default=BETA)
    parser.add_argument("--pattern", type=float, default=PATTERN)
    parser.add_argument("--output", default=os.path.join(common.RESOURCE_DIR, "lexicon.txt"))
    parser.add_argument("-v", "--verbose", action="store_true")
    args = parser.parse_args()
    params = Params(domain_weight=args.domain_weight, beta=args.beta, pattern=args.pattern)
    text = build(args.mo_dir, params, args.verbose)
    common.write_text(args.output, text)


if __name__ == "__main__":
    main()
