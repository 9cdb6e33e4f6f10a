#!/usr/bin/env bash
# generate-resources.sh: regenerates resources/lexicon.txt, resources/english.txt and
# resources/detector.json from Debian packages (see resources/README.md).
#
# Installs the inputs (scripts/install-deps.sh --resources), fetches the zh_TW catalogues of the
# packages pinned in tools/resources/catalogue-packages.txt into a temporary folder, and runs the
# three generators. With the pinned package versions the output is identical byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh --resources

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/debs" "$work/mo"
chmod 777 "$work/debs"  # apt-get download writes as the _apt user when it can

manifest=tools/resources/catalogue-packages.txt
pinned=()
while read -r package version _sha; do
    case "$package" in ''|'#'*) continue ;; esac
    pinned+=("$package=$version")
done < "$manifest"

download() { (cd "$work/debs" && apt-get download -qq "$@" 2>/dev/null); }
differs=no
if ! download "${pinned[@]}"; then
    apt-get update -qq
    if ! download "${pinned[@]}"; then
        # One package at a time, taking the current version where the pinned one is gone.
        for spec in "${pinned[@]}"; do
            package=${spec%%=*}
            ls "$work/debs/${package}"_*.deb >/dev/null 2>&1 && continue
            download "$spec" || {
                echo "warning: $spec is no longer available; using the current version" >&2
                download "$package"
            }
        done
    fi
fi

while read -r package version sha; do
    case "$package" in ''|'#'*) continue ;; esac
    deb=$(ls "$work/debs/${package}"_*.deb | head -n 1)
    if [ "$(sha256sum "$deb" | cut -c1-64)" != "$sha" ]; then
        echo "warning: $(basename "$deb") differs from the pinned $package $version" >&2
        differs=yes
    fi
    mkdir -p "$work/mo/$package"
    dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$work/mo/$package" --wildcards '*/locale/zh_TW/LC_MESSAGES/*.mo'
done < "$manifest"

python=/usr/bin/python3
"$python" tools/resources/build_lexicon.py --mo-dir "$work/mo" --output "$root/resources/lexicon.txt"
"$python" tools/resources/build_english.py --lexicon "$root/resources/lexicon.txt" --output "$root/resources/english.txt"
"$python" tools/resources/build_detector.py --lexicon "$root/resources/lexicon.txt" --output "$root/resources/detector.json"
"$python" tools/resources/selftest.py

if [ "$differs" = yes ]; then
    echo "note: some catalogue packages differ from the pinned ones, so lexicon.txt and detector.json may differ from the committed files" >&2
fi
echo "regenerated resources/lexicon.txt resources/english.txt resources/detector.json"
