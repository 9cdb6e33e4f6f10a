#!/usr/bin/env bash
# replace_eval.sh [TOLVA] [EVAL_DIR]: the replacement decision on the development set
# (EVAL_DIR: by default as tools/eval/eval_dir.sh finds it).
#
# Zhuyin: every run of dev_zh.tsv is typed as a double-space buffer (its keys and one
# space) and given to `tolva replace`; reports the share of runs converted and the
# scorer's figures (a run left alone counts as wrong).
# English: every line of dev_en.tsv (as written) and dev_en_typed.tsv (lower-cased),
# both as the line alone and as a double-space buffer (the line and one space);
# reports the share of lines changed.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$repo/tools/eval/eval_dir.sh"
tolva=$(realpath "${1:-$repo/build/src/cli/tolva}")
eval_dir=${2:-$(eval_dir_of "$repo")}
score="$eval_dir/score.py"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

column() {  # column FILE NAME: the values of one TSV column, header dropped
    awk -F'\t' -v name="$2" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == name) c = i; next } { print $c }' "$1"
}

converted_share() {  # converted_share OUTPUT: lines that are not "-"
    awk '{ n++; if ($0 != "-") c++ } END { printf "%d of %d (%.4f)\n", c, n, n ? c / n : 0 }' "$1"
}

echo "== Zhuyin runs as double-space buffers (keys + one space)"
column "$eval_dir/dev_zh.tsv" keys | sed 's/$/ /' | "$tolva" replace >"$work/zh.txt"
echo "converted: $(converted_share "$work/zh.txt")"
python3 "$score" --replace --output "$work/zh.txt" --show "${SHOW:-0}"

echo
echo "== English lines, as typed (the line alone)"
column "$eval_dir/dev_en.tsv" text | "$tolva" replace >"$work/en.txt"
column "$eval_dir/dev_en_typed.tsv" text | "$tolva" replace >"$work/en_typed.txt"
python3 "$score" --english --replace --show "${SHOW:-0}" --output-lines "$work/en.txt" \
    --output-typed "$work/en_typed.txt"

echo
echo "== English lines as double-space buffers (the line + one space)"
column "$eval_dir/dev_en.tsv" text | sed 's/$/ /' | "$tolva" replace >"$work/en_space.txt"
column "$eval_dir/dev_en_typed.tsv" text | sed 's/$/ /' | "$tolva" replace >"$work/en_typed_space.txt"
echo "dev_en changed: $(converted_share "$work/en_space.txt")"
echo "dev_en_typed changed: $(converted_share "$work/en_typed_space.txt")"
if [[ -n "${SHOW:-}" ]]; then
    paste <(column "$eval_dir/dev_en.tsv" text) "$work/en_space.txt" | awk -F'\t' '$2 != "-"' | head -n "$SHOW"
    paste <(column "$eval_dir/dev_en_typed.tsv" text) "$work/en_typed_space.txt" | awk -F'\t' '$2 != "-"' |
        head -n "$SHOW"
fi
