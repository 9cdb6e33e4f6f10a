#!/usr/bin/env bash
# Fails when a layer includes a header of a layer above it.
# Order, lowest first: util resources engine embedded ffi facade platform app sim linux x11 fcitx5 cli qt.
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
check util      util
check resources resources
check engine    engine util
check embedded  resources engine embedded util
check ffi       resources engine embedded ffi util
check facade    ffi facade
check platform  platform util
check app       facade platform app util
check sim       platform app sim util
check linux     platform linux util
check x11       platform linux x11 util
check fcitx5    facade platform app linux fcitx5 util
check cli       facade platform app sim linux x11 cli util
check qt        facade platform app linux x11 qt util
[ $status -eq 0 ] && echo "layering ok"
exit $status
