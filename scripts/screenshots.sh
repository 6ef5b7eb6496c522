#!/usr/bin/env bash
# Takes the screenshots of docs/screenshots/ in both editions: the program
# built in ./build runs under Xvfb with openbox, in a scratch HOME that holds
# a small backup list and store, and each window is captured with import
# (ImageMagick). Needs xvfb, openbox, xdotool and imagemagick.
#
#   scripts/screenshots.sh [display number, default 71]
set -euo pipefail
# Each program started runs in a process group of its own.
set -m
cd "$(dirname "$0")/.."
root=$(pwd)
program="$root/build/src/harbex"
out="$root/docs/screenshots"
display=":${1:-71}"
[[ -x "$program" ]] || { echo "build the program first (scripts/build.sh)" >&2; exit 2; }
for tool in Xvfb openbox xdotool import; do
    command -v "$tool" > /dev/null ||
        { echo "needs $tool: apt-get install xvfb openbox xdotool imagemagick" >&2; exit 2; }
done
mkdir -p "$out"

scratch=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp &
pids+=($!)
sleep 1
DISPLAY="$display" openbox &
pids+=($!)
sleep 1
export DISPLAY="$display"

# The sample HOME: a few documents (one with an Arabic name), a folder, a
# folder rule, an entry whose disk is not plugged in, and the default list.
make_home() {
    local home=$1 arabic=$2
    rm -rf "$home"
    mkdir -p "$home/Documents/Projects/site" "$home/Documents/Mail" "$home/.config/Harbex" \
        "$home/.local/share/Harbex" "$home/Backup"
    printf 'Quarterly report\n' >"$home/Documents/report.odt"
    printf 'تقرير\n' >"$home/Documents/تقرير سنوي.txt"
    printf '<html></html>\n' >"$home/Documents/Projects/site/index.html"
    printf 'plan\n' >"$home/Documents/Projects/plan.txt"
    printf 'mail\n' >"$home/Documents/Mail/inbox.mbox"
    # Enough files for the run to last a moment on screen.
    for i in $(seq 1 3000); do printf 'page %s\n' "$i" >"$home/Documents/Projects/site/page$i.html"; done
    printf '[General]\nArabic=%s\n' "$arabic" >"$home/.config/Harbex/harbex.conf"
    printf 'BackupTo: %s\r\nBackages: 3\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' \
        "$home/Backup" "$home/Documents/report.odt" "$home/Documents/تقرير سنوي.txt" \
        "$home/Documents/Projects/" "$home/Documents/Mail/*" "/media/usb/Photos/" \
        >"$home/.local/share/Harbex/FilesList.hxl"
}

# Runs the program with HOME set and waits for its first window.
start() {
    local home=$1
    shift
    HOME="$home" XDG_CONFIG_HOME= XDG_DATA_HOME= LANG=C.UTF-8 "$program" "$@" </dev/null >/dev/null 2>&1 &
    app=$!
    for _ in $(seq 1 100); do
        if xdotool search --onlyvisible --pid "$app" >/dev/null 2>&1; then
            sleep "${settle:-1.5}"
            return 0
        fi
        sleep 0.1
    done
    echo "no window of: $program $*" >&2
    return 1
}

stop() {
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
}

# A click at a place of the maximized main window, mirrored in the
# right-to-left edition.
click() {
    local x=$1
    [[ ${mirrored:-0} == 1 ]] && x=$((1280 - x))
    xdotool mousemove "$x" "$2" click 1
    sleep 0.5
}

shot() {
    import -window root "$out/$1.png"
    echo "$out/$1.png"
}


for edition in ${EDITIONS:-en ar}; do
    if [[ $edition == ar ]]; then
        arabic=-1 mirrored=1 help=2 restoreList=5 backupList=6
    else
        arabic=0 mirrored=0 help=5 restoreList=2 backupList=1
    fi
    home="$scratch/home-$edition"
    make_home "$home" "$arabic"

    # The main window on the default list.
    start "$home"
    shot "main-$edition"
    # Backup now from the toolbar: the busy dialog with its report (the
    # unplugged entry fails). The right-to-left edition mirrors the window.
    click 297 57
    sleep 0.8
    shot "busy-$edition"
    xdotool key Escape
    sleep 1
    # Help > About, Restore List > Delete all backup for selected file (a
    # question box, answered No) and File To Backup > Exclusions, through
    # the menus with the keyboard: the first menu, then Right so many times
    # (which runs the other way round the mirrored menu bar), and Up for a
    # menu's last entry.
    menu() {
        click 20 27
        for _ in $(seq 1 "$1"); do xdotool key Right; done
        xdotool key Up Return
        sleep 1.5
    }
    menu "$help"
    shot "about-$edition"
    xdotool key Escape
    sleep 0.5
    menu "$restoreList"
    shot "question-$edition"
    xdotool key Escape
    sleep 0.5
    menu "$backupList"
    shot "exclusions-$edition"
    stop

    # The restore view of the store the run made.
    start "$home" /R
    shot "restore-$edition"
    stop

    # A message box: the list's destination is not there.
    sed -i "s|^BackupTo: .*\r$|BackupTo: $home/Gone\r|" "$home/.local/share/Harbex/FilesList.hxl"
    start "$home" /B
    shot "message-$edition"
    xdotool key Return # OK ends the program
    sleep 1
    stop
done

# The first start asks for the language in both languages at once.
home="$scratch/home-first"
make_home "$home" 0
rm "$home/.config/Harbex/harbex.conf"
start "$home"
shot "language-question"
xdotool key Return # No: English
sleep 1
stop
