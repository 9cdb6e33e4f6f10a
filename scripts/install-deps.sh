#!/usr/bin/env bash
# Installs, with apt (as root), whatever the build and the tests need and this
# machine lacks. Does nothing when everything is there.
#   install-deps.sh              what building the program needs
#   install-deps.sh --tests      also what the tests need (desktop, toolkits, input methods)
#   install-deps.sh --resources  also the inputs of the resource generators (tools/resources)
set -euo pipefail

# The C++ toolchain and the libraries the program links.
packages=(g++ cmake ninja-build pkg-config ccache python3)
packages+=(libicu-dev nlohmann-json3-dev)
# X11 backend: XInput2, XTest, XKB keymaps.
packages+=(libx11-dev libxi-dev libxtst-dev libxrandr-dev libxkbcommon-dev libxkbcommon-x11-dev libx11-xcb-dev libxcb-xkb-dev)
# Session bus (input-method frameworks).
packages+=(libdbus-1-dev libsystemd-dev)
# The Qt6 program.
packages+=(qt6-base-dev qt6-svg-dev libqt6svg6)
# The fcitx5 module.
packages+=(libfcitx5core-dev libfcitx5utils-dev libfcitx5config-dev)
# The engine data format.
packages+=(libxxhash-dev)

tests=(libgtest-dev libbenchmark-dev)
# The trie layouts the engine benchmark compares its own with.
tests+=(libmarisa-dev libdatrie-dev)
# Desktop end-to-end tests: a virtual X server, a window manager, clients, typing.
tests+=(xvfb openbox xdotool xterm x11-utils x11-xserver-utils imagemagick dbus dbus-x11 trayer fonts-noto-cjk)
# Toolkit clients and input-method frameworks the tests type into.
tests+=(libgtk-3-dev fcitx5 fcitx5-frontend-gtk3 fcitx5-frontend-qt6 fcitx5-chewing ibus)
# The fcitx5 module's Wayland scenario: a headless compositor and typing through virtual-keyboard.
tests+=(sway wtype)
# Analysis and fuzzing.
tests+=(clang clang-format clang-tidy libclang-rt-14-dev)

case "${1:-}" in
    --tests) packages+=("${tests[@]}") ;;
    --resources)
        packages+=(rime-data-terra-pinyin rime-essay wamerican-huge wbritish-huge fortunes fortunes-min opencc gettext) ;;
esac
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
fi
