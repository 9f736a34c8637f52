# SPDX-License-Identifier: MIT
# The installed programs under Orca, metacity giving the focus, with Orca's own transcript of
# what it speaks. kivoset walked by keyboard: each control by its name and value (the drive, the
# whole speech line), the focus where the keys act after a drive change and after the error box,
# and the about box's texts; the drive list holds /, /mnt/a (a share that never answers) and
# /mnt/b. Then kivo: the speech line and the date as the greeting shows. One script, as Orca
# runs once for a user. Skipped (77) without root, unshare or fusepy.
source "$(dirname "$0")/lib.sh"
e2e_own_mounts "$@"
a11y_init "$@"

# A tmpfs over /mnt keeps the machine's own /mnt out of it; tmpfs is no drive.
mount -t tmpfs kivo-test /mnt
e2e_mount_hung_fs /mnt/a
mkdir -p "$E2E_WORK/disk" /mnt/b
mount --bind "$E2E_WORK/disk" /mnt/b

a11y_dialog_fixture

# whole_line STEP: the speech line spoken whole in STEP, never without its last character.
whole_line() {
    a11y_said "$1" "$speech" && ! a11y_said_line "$1" "${speech%?}( selected)?\\.?"
}

a11y_start_orca
env -C "$pictures" timeout -k 2 120 "$prefix/bin/kivoset" >"$E2E_WORK/kivoset.log" 2>&1 &
kivoset=$!

a11y_step start "$speech"
e2e_check "at the start: the speech box, with the whole line" \
    eval 'a11y_said start "台詞 text" && whole_line start'
a11y_step tree "フォルダー" Tab
e2e_check "Tab: the folder list and its open folder" a11y_said tree "フォルダー tree" pictures
a11y_step files "ファイル" Tab
e2e_check "Tab: the file list and its two names" a11y_said files "ファイル" "2 items"
a11y_step drive "ドライブ" Tab
e2e_check "Tab: the drive list and its drive" a11y_said drive "ドライブ combo box"
e2e_check "the drive is /, as spoken" a11y_said_line drive '/( \[.*\])?\.?'

# Down twice, quicker than the share's 3 s: past it, with no error box.
a11y_step down "/mnt/a" Down
a11y_step down-again "/mnt/b" Down
for step in down down-again; do
    e2e_check "$step: the drive is spoken, the focus stays" a11y_not_said $step "フォルダー"
done
e2e_check "Down: /mnt/a" a11y_said_line down '/mnt/a\.?'
e2e_check "Down again: /mnt/b, no error box" a11y_said_line down-again '/mnt/b\.?'
e2e_check "no error box while passing /mnt/a" a11y_not_said down-again "エラー"
e2e_check "the drive before is not heard as deleted" a11y_not_said down-again "deleted"

a11y_step up "応答" Up
import -window root "$E2E_WORK/error.png"
e2e_check "Up: /mnt/a, then the error box says why" \
    eval 'a11y_said_line up "/mnt/a\\.?" && a11y_said up "エラー" "「/mnt/a」が応答しません。"'
a11y_step error-ok "ドライブ" Return
e2e_check "OK: back on the drive list, on /mnt/b" \
    eval 'a11y_said error-ok "ドライブ combo box" && a11y_said_line error-ok "/mnt/b\\.?"'
e2e_check "OK: the folder list does not take the focus" a11y_not_said error-ok "フォルダー"
# The list is back on /mnt/b; Up goes on from /mnt/a, which did not answer.
a11y_step pass "/" Up
e2e_check "Up after the error: / at once" a11y_said_line pass '/( \[.*\])?\.?'
sleep 3

a11y_step ok "更新" Tab
e2e_check "Tab: 更新, and no error box came" a11y_said ok "更新 push button"
e2e_check "no error box after passing /mnt/a" a11y_not_said ok "エラー"
a11y_step cancel "キャンセル" Tab
e2e_check "Tab: キャンセル" a11y_said cancel "キャンセル push button"
a11y_step text "台詞" Tab
e2e_check "Tab: the speech box, with the whole line" eval 'a11y_said text "台詞 text" && whole_line text'

a11y_step menu "Ｋｉｖｏ" alt
import -window root "$E2E_WORK/menu.png"
e2e_check "Alt: the first menu" a11y_said menu "Ｋｉｖｏ"
a11y_step help "Help" Right
a11y_step help-open "バージョン情報" Down
e2e_check "Right, Down: the help menu's item" a11y_said help-open "バージョン情報"
a11y_step about "Version..." Return
import -window root "$E2E_WORK/about.png"
e2e_check "the about box reads its texts" \
    a11y_said about "Version... dialog" "Kivo" "Ver 0.07" "このソフトはフリーソフトです" "2026 Kivo Project"
a11y_step about-ok "OK" Tab
e2e_check "Tab: OK" a11y_said about-ok "OK push button"
a11y_step about-closed "台詞" Return
e2e_check "Enter on OK: back in the speech box" eval 'a11y_said about-closed "台詞 text" && whole_line about-closed'

xdotool key ctrl+x
e2e_check "Ctrl+X ends it" e2e_wait_until 5000 eval '! kill -0 $kivoset 2>/dev/null'
kill "$kivoset" 2>/dev/null || true
wait "$kivoset" 2>/dev/null || true

greeting="おはようございます！ Have a wonderful day."
e2e_write_settings "$prefix/lib/kivo/kivo.dat" "$greeting" ""
env -C "$E2E_WORK" timeout -k 2 20 "$prefix/bin/kivo" >"$E2E_WORK/kivo.log" 2>&1 &
kivo=$!
a11y_step greeting "$(date +%m-%d-%Y)"
e2e_check "the speech line and today's date are spoken as the greeting shows" \
    a11y_said greeting "notification $greeting" "$(date +%m-%d-%Y)"
wait "$kivo" || true
e2e_finish
