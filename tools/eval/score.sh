#!/usr/bin/env bash
# score.sh [SCORER ARGS...]: the development set's scorer on `tolva convert` of this clone's
# build (TOLVA, default build/src/cli/tolva). The set's folder: TOLVA_EVAL_DIR, see eval_dir.sh.
#   tools/eval/score.sh                 character and run accuracy of the conversions
#   tools/eval/score.sh --english       lines of English that the conversion changes
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$repo/tools/eval/eval_dir.sh"
eval_dir=$(eval_dir_of "$repo")
tolva=$(realpath "${TOLVA:-$repo/build/src/cli/tolva}")
exec python3 "$eval_dir/score.py" "$@" "$tolva convert"
