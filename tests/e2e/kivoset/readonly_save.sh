# SPDX-License-Identifier: MIT
# The installed kivoset in a program folder its user cannot write: both saves show the
# "エラー" box, the dialog stays with the edits and kivo.dat stays whole; once the folder can
# be written, saving again stores the kept edits.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720

# Root writes anywhere, so as root the program runs as nobody, from a folder nobody can reach
# but not write.
kivoset_reachable_prefix
owner=$KIVOSET_OWNER prefix=$KIVOSET_PREFIX user=$KIVOSET_USER
folder=$(cd "$prefix/lib/kivo" && pwd -P)
e2e_write_settings "$folder/kivo.dat" "saved before" "$folder/none.bmp"
cp "$folder/kivo.dat" "$E2E_WORK/before.dat"
[[ -n $user ]] || chmod 555 "$folder"

kivoset_start "$prefix" "$owner" "$user"
xdotool key ctrl+a
xdotool type 'lost edit?'

# save_fails WHAT KEYS...: the keys save; a box must come, be answered with Return, and leave
# the dialog as it was.
save_fails() {
    local what=$1
    shift
    xdotool key "$@"
    kivoset_answer_error_box "$what"
    e2e_check "$what: the dialog stays" kivoset_visible '^Kivo\.\.\.Set$'
    e2e_check "$what: no preview" kivoset_gone '^Form1$'
    e2e_check "$what: kivo.dat unchanged" cmp -s "$folder/kivo.dat" "$E2E_WORK/before.dat"
    xdotool windowfocus --sync "$KIVOSET_WINDOW"
}
save_fails "Ctrl+S" ctrl+s
# The focus is back on the text box; Text1, Dir1, File1, Drive1, then Command1.
save_fails "更　新" Tab Tab Tab Tab space

# Once the folder can be written, trying again saves the edit that the dialog kept.
if [[ -n $user ]]; then
    chmod 777 "$folder"
    chmod 666 "$folder/kivo.dat"
else
    chmod 755 "$folder"
fi
xdotool key ctrl+s
kivoset_wait_end 3000
e2e_check "Ctrl+S, now writable: the program ends (exit $KIVOSET_EXIT)" test "$KIVOSET_EXIT" -eq 0
e2e_check "Ctrl+S, now writable: kivo.dat holds the kept edit" \
    kivoset_file_is "$folder/kivo.dat" "lost edit?\r\n$folder/none.bmp\r\n"

e2e_finish
