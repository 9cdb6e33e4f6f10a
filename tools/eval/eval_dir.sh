# Sourced by the scripts of this folder: sets eval_dir to the development set's folder,
# which lives outside the repository. TOLVA_EVAL_DIR names it; without it, the first of
# /work/shared/eval and ../shared/eval (beside the clone) that holds score.py.
eval_dir_of() {
    local repo=$1 candidate
    for candidate in "${TOLVA_EVAL_DIR:-}" /work/shared/eval "$repo/../shared/eval"; do
        if [ -n "$candidate" ] && [ -f "$candidate/score.py" ]; then
            realpath "$candidate"
            return 0
        fi
    done
    echo "no development set: set TOLVA_EVAL_DIR to the folder that holds score.py" >&2
    return 1
}
