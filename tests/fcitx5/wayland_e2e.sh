#!/usr/bin/env bash
# One scenario on Wayland: headless sway, fcitx5 with the module from the build tree, a GTK3 field
# talking to fcitx5 over D-Bus, keys typed with wtype (the virtual-keyboard protocol): a double
# space converts at 25 keys/s and in 1 ms bursts.
#
# sway refuses to run as root, so as root everything runs as the user "nobody" (setpriv). Exits 77
# (skipped) when sway, wtype or setpriv is missing, or when that user cannot read the build tree.
# Usage: wayland_e2e.sh BUILD_DIR GTK_LINE_CLIENT
set -u
build=$1
client=$2

for program in sway wtype fcitx5 dbus-daemon; do
    command -v "$program" > /dev/null || { echo "skipped: $program is missing"; exit 77; }
done
run_as=()
if [ "$(id -u)" = 0 ]; then
    command -v setpriv > /dev/null || { echo "skipped: setpriv is missing"; exit 77; }
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    if ! "${run_as[@]}" test -r "$build/fcitx5/lib/libtolva-fcitx5.so" -a -x "$client"; then
        echo "skipped: the user nobody cannot read the build tree ($build)"
        exit 77
    fi
fi

folder=$(mktemp -d /tmp/tolva-wayland-e2e-XXXXXX)
pids=()
finish() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2> /dev/null; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2> /dev/null
    done
    [ "${status:-1}" = 0 ] && rm -rf "$folder" || echo "session folder kept: $folder"
}
trap finish EXIT

# Waits up to $1 seconds for the command after it to succeed.
poll() {
    local deadline=$((SECONDS + $1)); shift
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.05
    done
}

mkdir -p "$folder/run" "$folder/tmp" "$folder/home/.config/fcitx5" "$folder/home/.config/tolva"
printf '[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=keyboard-us\n\n[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n[GroupOrder]\n0=Default\n' \
    > "$folder/home/.config/fcitx5/profile"
echo '{"tolva.switchToChineseIME": false}' > "$folder/home/.config/tolva/settings.json"
cat > "$folder/bus.conf" << EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN" "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=$folder/run</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
EOF
echo 'output HEADLESS-1 resolution 1024x768' > "$folder/sway.conf"
[ ${#run_as[@]} -gt 0 ] && chown -R 65534:65534 "$folder"
chmod 700 "$folder/run"

export HOME="$folder/home" XDG_CONFIG_HOME="$folder/home/.config" XDG_RUNTIME_DIR="$folder/run" TMPDIR="$folder/tmp"
export LANG=C.UTF-8 LC_ALL=C.UTF-8 WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman
export XDG_DATA_DIRS="$build/fcitx5/share:/usr/share"
export FCITX_ADDON_DIRS="$build/fcitx5/lib:/usr/lib/x86_64-linux-gnu/fcitx5"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

"${run_as[@]}" sway -c "$folder/sway.conf" > "$folder/sway.log" 2>&1 &
pids+=($!)
poll 30 test -S "$folder/run/wayland-1" || { echo "FAILED: sway did not start"; tail "$folder/sway.log"; exit 1; }
export WAYLAND_DISPLAY=wayland-1

"${run_as[@]}" dbus-daemon --config-file="$folder/bus.conf" --nofork --print-address=3 3> "$folder/bus.address" &
pids+=($!)
poll 30 test -s "$folder/bus.address" || { echo "FAILED: no session bus"; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$folder/bus.address")

"${run_as[@]}" fcitx5 --disable=classicui,kimpanel,notificationitem,notifications,clipboard,emoji,quickphrase,spell,unicode,imselector,fcitx4frontend,ibusfrontend,xcb,xim \
    > "$folder/fcitx5.log" 2>&1 &
pids+=($!)
poll 60 grep -q "Loaded addon dbusfrontend" "$folder/fcitx5.log" || { echo "FAILED: fcitx5"; tail "$folder/fcitx5.log"; exit 1; }

GDK_BACKEND=wayland GTK_IM_MODULE=fcitx NO_AT_BRIDGE=1 "${run_as[@]}" "$client" "$folder/tmp/field.txt" > "$folder/gtk.log" 2>&1 &
pids+=($!)
poll 60 grep -q "program=tolva_gtk_line" "$folder/run/tolva-fcitx5-field" 2> /dev/null \
    || { echo "FAILED: the module never watched the GTK field"; exit 1; }

expected=""
for delay in 40 1; do
    "${run_as[@]}" wtype -d "$delay" 'su3cl3  '
    expected+="你好"
    if ! poll 20 grep -qx "$expected" "$folder/tmp/field.txt"; then
        echo "FAILED at a delay of $delay ms: expected '$expected', the field holds '$(cat "$folder/tmp/field.txt")'"
        cat "$folder/tmp/tolva-events.log"
        exit 1
    fi
    echo "ok: double space on Wayland at a delay of $delay ms"
done
status=0
