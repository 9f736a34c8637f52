# SPDX-License-Identifier: MIT
# The installed kivoset: Enter and Esc leave the dialog open; Help → バージョン情報 opens the
# modal about box, which Enter and Esc leave open and "Ｏ　Ｋ" closes; "キャンセル" and
# 閉じる (Ctrl+X) end the program without saving.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
folder=$(cd "$prefix/lib/kivo" && pwd -P)

kivoset_start "$prefix" "$E2E_WORK"
xdotool type 'not saved'
xdotool key Return Escape
e2e_check "the dialog handled Enter and Esc" kivoset_text_selected
e2e_check "Enter and Esc leave the dialog open" kivoset_visible '^Kivo\.\.\.Set$'

# The menu bar's second menu, then its one item.
e2e_check "Help opens its menu" kivoset_open_menu 60 9
xdotool key Down Return
if about=$(e2e_wait_window 3000 --name '^Version\.\.\.$'); then
    import -window root "$E2E_WORK/about.png"
    xdotool getwindowgeometry --shell "$about" >"$E2E_WORK/about.geometry"
    e2e_check "the about box is 2970 x 2055 twips" \
        grep -qzE 'WIDTH=198.HEIGHT=137' "$E2E_WORK/about.geometry"
    xprop -id "$about" >"$E2E_WORK/about.props"
    # Transient for the dialog, so that window managers keep it in front; a normal window, not
    # skipping the taskbar, so that taskbars keep its button.
    e2e_check "the about box is transient for the dialog" \
        grep -q "^WM_TRANSIENT_FOR(WINDOW): window id # $(printf '0x%x' "$KIVOSET_WINDOW")\$" \
        "$E2E_WORK/about.props"
    e2e_check "the about box keeps its taskbar button" \
        grep -q '^_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL$' "$E2E_WORK/about.props"
    e2e_check "the about box does not skip the taskbar" \
        test -z "$(grep SKIP_TASKBAR "$E2E_WORK/about.props")"
    e2e_check "the about box is modal" grep -q '_NET_WM_STATE_MODAL' "$E2E_WORK/about.props"
    xdotool windowfocus --sync "$about"
    xdotool key Return Escape
    # Then Tab: the focus leaves the picture box (its face turns white), so the box has handled
    # the keys before.
    eval "$(xdotool getwindowgeometry --shell "$about")"
    xdotool key Tab
    e2e_check "the about box handled Enter and Esc" \
        e2e_shows "$KIVOSET_PID" 3000 "34x34+$((X + 16))+$((Y + 8)):FFFFFF:0:200"
    e2e_check "Enter and Esc leave the about box open" kivoset_visible '^Version\.\.\.$'
    # "Ｏ　Ｋ": 840,1680 twips, 1215 x 375.
    xdotool mousemove --window "$about" 96 124 click 1
    e2e_check "Ｏ　Ｋ closes the about box" e2e_wait_until 3000 kivoset_gone '^Version\.\.\.$'
    e2e_check "the dialog is still there" kivoset_visible '^Kivo\.\.\.Set$'
else
    e2e_check "an about box titled Version... appeared" false
fi

# "キャンセル": 2760,4440 twips, 1335 x 375, below the menu bar.
xdotool mousemove --window "$KIVOSET_WINDOW" 228 $(($(kivoset_menu_bar) + 308)) click 1
kivoset_wait_end 3000
e2e_check "キャンセル ends the program (exit $KIVOSET_EXIT)" test "$KIVOSET_EXIT" -eq 0
e2e_check "キャンセル saves nothing" test ! -e "$folder/kivo.dat"

kivoset_start "$prefix" "$E2E_WORK"
xdotool type 'not saved'
xdotool key ctrl+x
kivoset_wait_end 3000
e2e_check "Ctrl+X in the text box ends the program (exit $KIVOSET_EXIT)" test "$KIVOSET_EXIT" -eq 0
e2e_check "Ctrl+X saves nothing" test ! -e "$folder/kivo.dat"

e2e_finish
