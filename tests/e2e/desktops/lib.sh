# SPDX-License-Identifier: MIT
# Shared by the desktop scripts here, on top of the kivoset scripts' lib.sh (and so the end-to-end
# tests' own): a real window manager with its panel on the script's own Xvfb of 1280x800, and the
# checks that every desktop runs. A window manager can hang as it starts: every wait is bounded,
# and every process started here is stopped by its id when the script ends.
source "$(dirname "${BASH_SOURCE[0]}")/../kivoset/lib.sh"

# xfce4-panel needs a session bus; a bus of the script's own, ended with it.
if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
    exec timeout -k 5 240 dbus-run-session -- bash "$0" "$@"
fi

desktops_pids=()

# desktops_spawn LOG COMMAND...: starts COMMAND in a process group of its own (so that helpers it
# starts, such as the panel's plugins, are stopped with it), bounded in time.
desktops_spawn() {
    local log=$1
    shift
    setsid timeout -k 2 200 "$@" >>"$log" 2>&1 &
    desktops_pids+=($!)
}

desktops_stop() {
    local pid
    for pid in "${desktops_pids[@]}"; do
        kill -- "-$pid" 2>/dev/null || true
    done
    for pid in "${desktops_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    desktops_pids=()
}

# desktops_until TIMEOUT_MS COMMAND...: polls COMMAND until it succeeds; fails at the timeout.
desktops_until() {
    local deadline=$(($(e2e_now_ms) + $1))
    shift
    until "$@" 2>/dev/null; do
        (($(e2e_now_ms) < deadline)) || return 1
        sleep 0.05
    done
}

# desktops_has_focus WINDOW: whether WINDOW is the active window.
desktops_has_focus() {
    test "$(xdotool getactivewindow 2>/dev/null)" = "$1"
}

# The root window's _NET_WORKAREA of the first desktop as "X Y WIDTH HEIGHT".
desktops_workarea() {
    xprop -root _NET_WORKAREA | awk -F ' = ' '/^_NET_WORKAREA\(CARDINAL\)/ {
        split($2, v, ", "); print v[1], v[2], v[3], v[4] }'
}

desktops_wm_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
}

desktops_panel_ready() {
    local area
    area=$(desktops_workarea)
    [[ -n $area && $area != "0 0 1280 800" ]]
}

# desktops_start NAME: Xvfb 1280x800 with the desktop NAME: xfce (xfwm4 and xfce4-panel), metacity
# (with tint2 along the top, as GNOME Flashback has its panel) or openbox (with tint2 along the
# bottom). Waits until the window manager runs and the panel keeps its strip of the screen,
# and sets DESKTOPS_PANEL to that strip as a geometry (WxH+X+Y).
desktops_start() {
    local log=$E2E_WORK/desktop.log
    export HOME=$E2E_WORK/home
    mkdir -p "$HOME"
    e2e_start_xvfb 1280x800
    trap 'desktops_stop; e2e_stop_xvfb' EXIT
    case $1 in
        xfce)
            # Without its compositor: screenshots of the root window show what is on screen.
            desktops_spawn "$log" xfwm4 --compositor=off
            desktops_spawn "$log" xfce4-panel
            ;;
        metacity)
            desktops_spawn "$log" metacity
            sed 's/^panel_position = .*/panel_position = top center horizontal/' \
                /etc/xdg/tint2/tint2rc >"$E2E_WORK/tint2rc"
            desktops_spawn "$log" tint2 -c "$E2E_WORK/tint2rc"
            ;;
        openbox)
            desktops_spawn "$log" openbox
            desktops_spawn "$log" tint2 -c /etc/xdg/tint2/tint2rc
            ;;
        *)
            echo "unknown desktop $1" >&2
            exit 2
            ;;
    esac
    if ! desktops_until 20000 desktops_wm_ready || ! desktops_until 20000 desktops_panel_ready; then
        echo "the desktop did not start:" >&2
        cat "$log" >&2
        exit 1
    fi
    local y h
    read -r _ y _ h <<<"$(desktops_workarea)"
    if ((y > 0)); then
        DESKTOPS_PANEL=1280x$y+0+0
    else
        DESKTOPS_PANEL=1280x$((800 - h))+0+$h
    fi
    # The panel draws itself a moment after it takes its strip.
    desktops_until 5000 desktops_panel_drawn
}

desktops_panel_drawn() {
    import -window root "$E2E_WORK/desktop.png"
    (($(e2e_count_not "$E2E_WORK/desktop.png" "$DESKTOPS_PANEL" 000000) > 1000))
}

# desktops_window_props WINDOW FILE: its geometry and properties into FILE.
desktops_window_props() {
    { xdotool getwindowgeometry --shell "$1" && xprop -id "$1"; } >"$2" 2>&1 || true
}

# desktops_strip: the panel's strip where no label draws (right of x=300; the speech line starts
# at the left edge), as a geometry.
desktops_strip() {
    local strip=${DESKTOPS_PANEL%%x*}
    strip=$((strip - 300))x${DESKTOPS_PANEL#*x}
    echo "${strip%+0+*}+300+${DESKTOPS_PANEL##*+}"
}

# desktops_covered_probe: a PROBE (as e2e_screenwatch takes it) that holds once the panel's strip
# is black all over, as it is when a window covers the panel: the window manager may raise a
# full-screen window over it a moment after it shows.
desktops_covered_probe() {
    local strip size
    strip=$(desktops_strip)
    size=${strip%%+*}
    echo "$strip:000000:0:$((${size%x*} * ${size#*x}))"
}

# desktops_check_covering WHAT FILE SHOT: the window whose props FILE holds lies at 0,0 with the
# screen's size in the full-screen state, and the panel's strip in SHOT is black where no label
# draws.
desktops_check_covering() {
    local what=$1 props=$2 shot=$3 strip stray
    e2e_check "$what: at 0,0, 1280x800" grep -qzE 'X=0.Y=0.WIDTH=1280.HEIGHT=800' "$props"
    e2e_check "$what: full screen" grep -q '^_NET_WM_STATE(ATOM) = .*_NET_WM_STATE_FULLSCREEN' "$props"
    e2e_check "$what: no taskbar button" \
        grep -q '^_NET_WM_STATE(ATOM) = .*_NET_WM_STATE_SKIP_TASKBAR' "$props"
    strip=$(desktops_strip)
    stray=$(e2e_count_not "$shot" "$strip" 000000)
    e2e_check "$what: black over the panel's strip $strip ($stray other pixels)" test "$stray" -eq 0
}

# desktops_check_greeting: the installed kivo covers the panel, and ends on time.
desktops_check_greeting() {
    local folder=$E2E_WORK/prefix/lib/kivo
    e2e_write_settings "$folder/kivo.dat" "" ""
    e2e_run_greeting_until "$E2E_WORK/greeting.png" "$(desktops_covered_probe)" -- "$folder/kivo"
    e2e_check_ended_on_time "greeting"
    [[ -f $E2E_WORK/greeting.png ]] || import -window root "$E2E_WORK/greeting.png"
    desktops_check_covering "greeting" "$E2E_WORK/greeting.window" "$E2E_WORK/greeting.png"
}

# desktops_geometry WINDOW: its area on the screen as a geometry (WxH+X+Y). xwininfo, as
# xdotool counts the frame's offset twice under some window managers (metacity).
desktops_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { printf "%dx%d+%d+%d\n", w, h, x, y }'
}

# desktops_about_visible SHOT AREA: whether the about box's title, dark blue "Kivo", shows in the
# about box's area of SHOT, that is, whether nothing lies over it.
desktops_about_visible() {
    (($(e2e_count "$1" "$2" 0000C0 8%) > 100))
}

# desktops_check_dialog: kivoset's dialog keeps its size, the about box and the save error box
# open in front of it with the focus, and the button save's preview covers the screen with its
# banner, then ends the program.
desktops_check_dialog() {
    local folder
    folder=$(cd "$E2E_WORK/prefix/lib/kivo" && pwd -P)
    rm -f "$folder/kivo.dat"
    kivoset_start "$E2E_WORK/prefix" "$E2E_WORK"
    import -window root "$E2E_WORK/dialog.png"
    desktops_window_props "$KIVOSET_WINDOW" "$E2E_WORK/dialog.props"
    e2e_check "dialog: fixed size (minimum = maximum)" \
        grep -qzE 'minimum size: 336 by 348.[^\n]*maximum size: 336 by 348' "$E2E_WORK/dialog.props"
    xdotool windowsize "$KIVOSET_WINDOW" 600 600
    sleep 0.3
    desktops_window_props "$KIVOSET_WINDOW" "$E2E_WORK/dialog-resized.props"
    e2e_check "dialog: a resize leaves it 336x348" \
        grep -qzE 'WIDTH=336.HEIGHT=348' "$E2E_WORK/dialog-resized.props"
    e2e_check "dialog: the window manager offers no maximise" \
        test -z "$(grep -E '^_NET_WM_ALLOWED_ACTIONS.*(MAXIMIZE|RESIZE)' "$E2E_WORK/dialog.props")"

    # Help, then バージョン情報.
    e2e_check "dialog: Help opens its menu" kivoset_open_menu 60 9
    xdotool key Down Return
    local about
    if about=$(e2e_wait_window 3000 --name '^Version\.\.\.$'); then
        local area
        area=$(desktops_geometry "$about")
        about_shown() {
            import -window root "$E2E_WORK/about.png" &&
                desktops_about_visible "$E2E_WORK/about.png" "$area"
        }
        e2e_check "about box: its pixels show in its area $area, in front of the dialog" \
            desktops_until 3000 about_shown
        e2e_check "about box: above the dialog in the stacking order" \
            desktops_above "$about" "$KIVOSET_WINDOW"
        e2e_check "about box: it has the focus" \
            desktops_until 3000 desktops_has_focus "$about"
        # "Ｏ　Ｋ": 840,1680 twips, 1215 x 375.
        xdotool mousemove --window "$about" 96 124 click 1
        e2e_check "about box: Ｏ　Ｋ closes it" desktops_until 3000 kivoset_gone '^Version\.\.\.$'
        e2e_check "about box: the dialog takes the focus again" \
            desktops_until 3000 desktops_has_focus "$KIVOSET_WINDOW"
    else
        e2e_check "about box: a window titled Version... appeared" false
    fi

    # A folder in place of kivo.dat: the save fails whoever runs it.
    mkdir "$folder/kivo.dat"
    xdotool key ctrl+s
    local box
    if box=$(e2e_wait_window 3000 --name '^エラー$'); then
        e2e_check "save error box: it has the focus" \
            desktops_until 3000 desktops_has_focus "$box"
        import -window root "$E2E_WORK/error.png"
        e2e_check "save error box: above the dialog in the stacking order" \
            desktops_above "$box" "$KIVOSET_WINDOW"
        xdotool key Return
        e2e_check "save error box: OK closes it" desktops_until 3000 kivoset_gone '^エラー$'
    else
        e2e_check "save error box: a window titled エラー appeared" false
    fi
    rmdir "$folder/kivo.dat"

    # The button save: Text1, Dir1, File1, Drive1, then Command1.
    xdotool windowfocus --sync "$KIVOSET_WINDOW" 2>/dev/null || true
    xdotool key ctrl+a BackSpace
    xdotool type x
    xdotool key Tab Tab Tab Tab space
    local preview
    if preview=$(e2e_wait_window 3000 --name '^Form1$'); then
        # The banner blinks: screenshots until one shows it.
        e2e_check "preview: the banner shows in the middle" desktops_until 2500 desktops_banner_shown
        desktops_window_props "$preview" "$E2E_WORK/preview.props"
        e2e_shot_when "$E2E_WORK/preview-covering.png" "$KIVOSET_PID" 3000 \
            "$(desktops_covered_probe)" || cp "$E2E_WORK/preview.png" "$E2E_WORK/preview-covering.png"
        desktops_check_covering "preview" "$E2E_WORK/preview.props" \
            "$E2E_WORK/preview-covering.png"
    else
        e2e_check "preview: a window named Form1 appeared" false
    fi
    kivoset_wait_end 5000
    e2e_check "preview: the program ends (exit $KIVOSET_EXIT)" test "$KIVOSET_EXIT" -eq 0
}

# desktops_banner_shown: whether a screenshot, into preview.png, shows "REVIEW!" at its stored size,
# centred: 289x105 px at 495,347.
desktops_banner_shown() {
    import -window root "$E2E_WORK/preview.png"
    (($(e2e_count "$E2E_WORK/preview.png" 289x105+495+347 FFFFFF 10%) > 500))
}

# desktops_stop_kivoset: stops the kivoset of kivoset_start.
desktops_stop_kivoset() {
    kill "$KIVOSET_PID" 2>/dev/null || true
    wait "$KIVOSET_PID" 2>/dev/null || true
}

# desktops_above UPPER LOWER: whether UPPER comes after LOWER in the window manager's stacking
# order, bottom to top.
desktops_above() {
    local order
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g')
    local upper lower
    upper=$(grep -nx "$(printf '0x%x' "$1")" <<<"$order" | cut -d: -f1)
    lower=$(grep -nx "$(printf '0x%x' "$2")" <<<"$order" | cut -d: -f1)
    [[ -n $upper && -n $lower ]] && ((upper > lower))
}

# desktops_run NAME: the checks on the desktop NAME.
desktops_run() {
    e2e_copy_prefix "$E2E_WORK/prefix"
    desktops_start "$1"
    desktops_check_greeting
    desktops_check_dialog
    desktops_stop
    e2e_finish
}

# weston_shot SHOT: a screenshot of weston's output (as wayland_screenshot), bounded in time, also
# while the programs are pointed at Xwayland; fails if weston gave none.
weston_shot() {
    local folder=$E2E_WORK/screenshooter
    rm -rf "$folder"
    mkdir -p "$folder"
    (cd "$folder" && WAYLAND_DISPLAY=wayland-e2e timeout 10 weston-screenshooter) \
        >"$E2E_WORK/screenshooter.log" 2>&1 || true
    mv "$folder"/wayland-screenshot-*.png "$1" 2>/dev/null ||
        { echo "weston gave no screenshot:" >&2; cat "$E2E_WORK/screenshooter.log" >&2; return 1; }
}

# weston_check_black_strip WHAT SHOT: the strip along the top that weston's desktop shell keeps for
# its panel is black in SHOT right of x=300.
weston_check_black_strip() {
    local stray
    stray=$(e2e_count_not "$2" 980x32+300+0 000000)
    e2e_check "$1: black over weston's panel ($stray other pixels)" test "$stray" -eq 0
}
