#!/usr/bin/env bash
# Fails when a layer includes a header of a layer above it.
# Order, lowest first: resources engine embedded ffi facade platform app sim linux x11 fcitx5 cli qt.
set -u
src=${1:-src}
status=0
check() {  # check LAYER ALLOWED...
    local layer=$1; shift
    local allowed="$*"
    while IFS= read -r line; do
        dir=${line#*\"}; dir=${dir%%/*}
        case " $allowed " in *" $dir "*) ;; *)
            echo "layering: $line"; status=1 ;;
        esac
    done < <(grep -rHn '#include "' "$src/$layer" 2>/dev/null | grep -v '^\S*:[0-9]*:\s*//' )
}
check resources resources
check engine    engine
check embedded  resources engine embedded
check ffi       resources engine embedded ffi
check facade    ffi facade
check platform  platform
check app       facade platform app
check sim       platform sim
check linux     platform linux
check x11       platform linux x11
check fcitx5    facade platform app linux fcitx5
check cli       facade platform app sim linux x11 cli
check qt        facade platform app linux x11 qt
[ $status -eq 0 ] && echo "layering ok"
exit $status
