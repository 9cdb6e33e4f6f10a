#!/usr/bin/python3
"""Measures a detector.json on an evaluation set: the share of Zhuyin runs (key strings) and of
English lines whose Zhuyin probability is at least 0.9, and the bias range that would meet
"Zhuyin >= 99 %, English <= 1 %".

Usage: detector_eval.py EVAL_DIR [--detector FILE]
EVAL_DIR holds dev_zh.tsv (column keys) and dev_en.tsv / dev_en_typed.tsv (column text).
"""

import argparse
import csv
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import build_detector  # noqa: E402
import common  # noqa: E402

THRESHOLD = math.log(9.0)  # probability 0.9


def column(path, name):
    with open(path, encoding="utf-8", newline="") as f:
        reader = csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE)
        return [row[name] for row in reader]


def quantile(values, q):
    values = sorted(values)
    return values[min(len(values) - 1, max(0, int(q * len(values))))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("eval_dir")
    parser.add_argument("--detector", default=os.path.join(common.RESOURCE_DIR, "detector.json"))
    parser.add_argument("--show", type=int, default=0, help="list this many worst cases of each kind")
    args = parser.parse_args()
    model = json.load(open(args.detector, encoding="utf-8"))
    det = build_detector.Detector(model)
    bias = model["bias"]
    zh = column(os.path.join(args.eval_dir, "dev_zh.tsv"), "keys")
    en = column(os.path.join(args.eval_dir, "dev_en.tsv"), "text")
    typed = column(os.path.join(args.eval_dir, "dev_en_typed.tsv"), "text")
    dz = [det.margin(t) - bias for t in zh]
    de = [det.margin(t) - bias for t in en]
    dt = [det.margin(t) - bias for t in typed]
    def share(ds): return sum(d + bias >= THRESHOLD for d in ds) / len(ds)
    print("bias %.4f" % bias)
    print("zhuyin runs  p>=0.9: %.4f (%d)" % (share(dz), len(dz)))
    print("english      p>=0.9: %.4f (%d)" % (share(de), len(de)))
    print("english typed p>=0.9: %.4f (%d)" % (share(dt), len(dt)))
    # Bias window: Zhuyin needs bias >= THRESHOLD - (1st percentile of dz); English needs
    # bias < THRESHOLD - (99th percentile of de).
    z_low = sorted(dz)[int(0.01 * len(dz))]
    e_high = max(sorted(de)[len(de) - 1 - int(0.01 * len(de))], sorted(dt)[len(dt) - 1 - int(0.01 * len(dt))])
    print("bias window: [%.3f, %.3f)" % (THRESHOLD - z_low, THRESHOLD - e_high))
    if args.show:
        print("lowest Zhuyin runs:")
        for d, t in sorted(zip(dz, zh))[:args.show]:
            print("  %8.3f  %s" % (d + bias, t))
        print("highest English lines:")
        for d, t in sorted(zip(de, en), reverse=True)[:args.show]:
            print("  %8.3f  %s" % (d + bias, t))


if __name__ == "__main__":
    main()
