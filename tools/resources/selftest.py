#!/usr/bin/python3
"""Self-test of the resource generators and of the committed resources.

Checks the pinyin -> Zhuyin -> keys conversion on known words, the completeness of the key table,
and the format rules of resources/lexicon.txt, english.txt and detector.json.
Run: python3 tools/resources/selftest.py
"""

import json
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import build_detector  # noqa: E402
import common  # noqa: E402
import zhuyin  # noqa: E402

LAYOUT_KEYS = set("abcdefghijklmnopqrstuvwxyz0123456789,-./;")


class PinyinToKeys(unittest.TestCase):
    def test_known_words(self):
        cases = [
            ("zhong1", "5j/"), ("zhong4", "5j/4"), ("wen2", "jp6"), ("zhong1 wen2", "5j/jp6"),
            ("hao3", "cl3"), ("ni3", "su3"), ("dian4 nao3", "2u04sl3"),
            ("yi1 mo2 yi1 yang4", "uai6uu;4"),
            ("qiao3 fu4 nan2 wei2 wu2 mi3 zhi1 chui1", "ful3zj4s06jo6j6au35tjo"),
        ]
        for pinyin, keys in cases:
            with self.subTest(pinyin=pinyin):
                self.assertEqual(zhuyin.pinyin_keys(pinyin), keys)

    def test_spelling_rules(self):
        cases = [
            ("shi5", "ㄕ˙"), ("ri4", "ㄖˋ"), ("si1", "ㄙ"), ("ju2", "ㄐㄩˊ"), ("xue2", "ㄒㄩㄝˊ"),
            ("lv4", "ㄌㄩˋ"), ("lve4", "ㄌㄩㄝˋ"), ("yuan2", "ㄩㄢˊ"), ("jiong3", "ㄐㄩㄥˇ"),
            ("you3", "ㄧㄡˇ"), ("liu2", "ㄌㄧㄡˊ"), ("gui4", "ㄍㄨㄟˋ"), ("lun2", "ㄌㄨㄣˊ"),
            ("er2", "ㄦˊ"), ("r5", "ㄦ˙"), ("eh1", "ㄝ"), ("weng1", "ㄨㄥ"), ("bo1", "ㄅㄛ"),
        ]
        for pinyin, expected in cases:
            with self.subTest(pinyin=pinyin):
                self.assertEqual(zhuyin.syllable_zhuyin(pinyin), expected)

    def test_rejects_non_syllables(self):
        for bad in ("zhong7", "x1", "abc2", "", "q"):
            with self.subTest(bad=bad), self.assertRaises((ValueError, KeyError)):
                zhuyin.syllable_zhuyin(bad)

    def test_key_table_is_the_whole_layout(self):
        self.assertEqual(len(zhuyin.KEY_OF), 41)
        self.assertEqual(set(zhuyin.KEY_OF.values()), LAYOUT_KEYS)
        self.assertEqual(len(zhuyin.symbol_rows()), 41)

    @unittest.skipUnless(os.path.exists(common.TERRA_TABLE), "rime-data-terra-pinyin not installed")
    def test_every_source_syllable_converts(self):
        with open(common.TERRA_TABLE, encoding="utf-8") as f:
            syllables = {line[4:].strip() for line in f if line.startswith("# - ")}
        self.assertGreater(len(syllables), 1000)
        for s in sorted(syllables):
            keys = zhuyin.syllable_keys(s)
            self.assertTrue(keys and set(keys) <= LAYOUT_KEYS, s)


def read_lexicon(path):
    header, rows = [], []
    entries = False
    with open(path, encoding="utf-8", newline="") as f:
        lines = list(f)
    for line in lines:
        assert line.endswith("\n") and not line.endswith("\r\n"), repr(line)
        line = line[:-1]
        if line == "ENTRIES":
            entries = True
        elif entries:
            rows.append(line.split("\t"))
        else:
            header.append(line)
    return header, rows


@unittest.skipUnless(os.path.exists(os.path.join(common.RESOURCE_DIR, "lexicon.txt")), "no lexicon.txt")
class LexiconFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.header, cls.rows = read_lexicon(os.path.join(common.RESOURCE_DIR, "lexicon.txt"))
        cls.by_word = {}
        for row in cls.rows:
            cls.by_word.setdefault(row[0], {})[row[1]] = int(row[2])

    def test_header(self):
        fields = [line.split("\t") for line in self.header if line and not line.startswith("#")]
        totals = [f for f in fields if f[0] == "TOTAL"]
        self.assertEqual(len(totals), 1)
        self.assertGreaterEqual(int(totals[0][1]), 10_000_000)
        params = {f[1]: f[2] for f in fields if f[0] == "PARAM"}
        float(params["beta"]), float(params["pattern"])
        self.assertTrue(params["beam"].isdigit())
        pats = [f for f in fields if f[0] == "PAT"]
        self.assertGreater(len(pats), 100)
        for f in pats:
            self.assertEqual(len(f), 4)
            self.assertTrue(len(f[1]) == 1 and len(f[2]) == 1 and int(f[3]) >= 1)
        self.assertEqual(len(totals) + len(params) + len(pats), len(fields))

    def test_rows(self):
        seen = set()
        for row in self.rows:
            self.assertEqual(len(row), 4, row)
            word, keys, freq, boost = row
            self.assertNotIn((word, keys), seen)
            seen.add((word, keys))
            self.assertTrue(re.fullmatch(r"[1-9][0-9]*", freq), row)
            self.assertEqual(boost, "0")
            self.assertTrue(keys and set(keys) <= LAYOUT_KEYS, row)
            self.assertTrue(1 <= len(word) <= 8, row)
            self.assertIsNone(re.search(r"[A-Za-z0-9\uff10-\uff19\uff21-\uff3a\uff41-\uff5a]", word), row)

    def test_symbol_rows(self):
        symbols = [r for r in self.rows if r[0] in zhuyin.KEY_OF]
        self.assertEqual(sorted((r[0], r[1]) for r in symbols), sorted(zhuyin.KEY_OF.items()))

    def test_known_rows(self):
        expected = [("中", "5j/"), ("中", "5j/4"), ("文", "jp6"), ("中文", "5j/jp6"), ("好", "cl3"),
                    ("你", "su3"), ("電腦", "2u04sl3"), ("一模一樣", "uai6uu;4"),
                    ("巧婦難為無米之炊", "ful3zj4s06jo6j6au35tjo"),
                    ("因為", "upjo4"), ("這裡", "5k4xu3"), ("群眾", "fmp65j/4"),
                    ("但是", "204g4"), ("但是", "204g7"), ("一個", "uek4"), ("不要", "1j4ul4")]
        for word, keys in expected:
            with self.subTest(word=word):
                self.assertIn(keys, self.by_word.get(word, {}))

    def test_taiwan_forms_only(self):
        for word in ("因爲", "這裏", "羣衆", "着", "爲"):
            self.assertNotIn(word, self.by_word)

    def test_frequency_scale(self):
        totals = {w: sum(k.values()) for w, k in self.by_word.items()}
        for ch in "的我你是在有":
            self.assertGreater(totals[ch], 20_000, ch)
        ones = sum(1 for f in totals.values() if f <= 2)
        self.assertGreater(ones, len(totals) // 10)


@unittest.skipUnless(os.path.exists(os.path.join(common.RESOURCE_DIR, "english.txt")), "no english.txt")
class EnglishFile(unittest.TestCase):
    def test_format_and_words(self):
        with open(os.path.join(common.RESOURCE_DIR, "english.txt"), encoding="utf-8") as f:
            lines = f.read().split("\n")
        self.assertEqual(lines[-1], "")
        lines.pop()
        self.assertTrue(all(line.startswith("#") for line in lines[:3]))
        words = lines[3:]
        self.assertTrue(all(re.fullmatch(r"[a-z]{2,}", w) for w in words))
        self.assertEqual(words, sorted(set(words)))
        present = set(words)
        for w in ("hello", "world", "test", "code", "don"):
            self.assertIn(w, present)
        for w in ("su", "ji", "cl", "vu"):
            self.assertNotIn(w, present)


@unittest.skipUnless(os.path.exists(os.path.join(common.RESOURCE_DIR, "detector.json")), "no detector.json")
class DetectorFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(common.RESOURCE_DIR, "detector.json"), encoding="utf-8") as f:
            cls.model = json.load(f)

    def test_format(self):
        m = self.model
        self.assertEqual(m["order"], 4)
        self.assertIsInstance(m["backoff"], float)
        self.assertIsInstance(m["bias"], float)
        for which in ("z", "e"):
            table, contexts = m[which], m["ctx_" + which]
            self.assertEqual(m[which + "_uni_total"], sum(v for k, v in table.items() if "\t" not in k))
            self.assertTrue(all(isinstance(v, int) and v > 0 for v in table.values()))
            self.assertTrue(all(isinstance(v, int) and v > 0 for v in contexts.values()))
            for key, count in table.items():
                if "\t" in key:
                    ctx = key.split("\t")[0]
                    self.assertGreaterEqual(contexts[ctx], count)
            self.assertLess(len(table), 20_000)

    def test_scores(self):
        det = build_detector.Detector(self.model)
        for keys in ("su3cl3", "5j/jp6", "2u04sl3", "uai6uu;4"):
            self.assertGreater(det.probability(keys), 0.99, keys)
        for text in ("hello world", "this is a test", "code review", "Open File"):
            self.assertLess(det.probability(text), 0.5, text)
        self.assertEqual(det.probability("su3"), det.probability("SU3"))


if __name__ == "__main__":
    unittest.main()
