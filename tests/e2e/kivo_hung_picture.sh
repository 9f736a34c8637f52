# SPDX-License-Identifier: MIT
# The installed kivo with its picture on a file system that never answers (a share gone away):
# the greeting shows without the picture at its 2 s deadline, with its text, answering the
# window manager while it waits, and the program still ends 3 s after its start with exit
# code 0, gone at once: no thread of it stays in the file system, also where another reader
# holds the picture's page already, and the read that waits behind it could not even be killed.
source "$(dirname "$0")/lib.sh"
e2e_init_with_hung_reads "$@"

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"

# greet CASE PICTURE: kivo with PICTURE, a file of the hung file system.
greet() {
    local case=$1
    e2e_write_settings "$prefix/lib/kivo/kivo.dat" "Hello" "$E2E_WORK/share/$2"
    local start pid kivo
    start=$(e2e_now_ms)
    timeout -k 2 10 "$prefix/bin/kivo" >"$E2E_WORK/kivo.log" 2>&1 &
    pid=$!
    # "Hello" in blue near the bottom edge; the screen goes to greeting.ppm once it shows.
    rm -f "$E2E_WORK/greeting.ppm"
    e2e_screenwatch -p "$pid" -w 12000 -o "$E2E_WORK/greeting.ppm" 1280x90+0+630:0000FF:51:50 \
        >"$E2E_WORK/greeting.changes" &
    local watcher=$!
    e2e_check "$case: the picture's read is stuck in the file system" \
        e2e_wait_until 3000 e2e_waits_on_disk "$pid"
    kivo=$(pgrep -P "$pid" -x kivo)
    # Meanwhile the program answers the window manager at once.
    if window=$(e2e_wait_window 1500 --name '^Form1$'); then
        while (($(e2e_now_ms) - start < 1000)); do
            sleep 0.01
        done
        answer=$(e2e_wm_ping "$window")
        e2e_check "$case: while it waits for the picture, the program answers at once (after $answer ms)" \
            e2e_at_most "$answer" 250
    else
        e2e_check "$case: a window named Form1 appeared" false
    fi
    E2E_EXIT=0
    wait "$pid" || E2E_EXIT=$?
    ended=$(e2e_now_ms)
    E2E_ELAPSED_MS=$((ended - start))
    e2e_check "$case: the process is gone once it ended" e2e_gone "$kivo"
    wait "$watcher" || echo "the screen watcher failed" >&2
    local early='' late=''
    read -r early late _ < <(e2e_changes "$E2E_WORK/greeting.changes" | awk '$3 == 1') || true
    E2E_SHOWN_MS=
    if [[ -n $late && -s $E2E_WORK/greeting.ppm ]]; then
        # The first frame, the text without the picture, comes at the picture's deadline, 2 s
        # after the program loaded the greeting and 1 s before its end (100 ms later when the
        # thread is busy). Drawing and showing it may take a while on a loaded machine: 300 ms
        # at most; 250 ms for seeing the end.
        e2e_check "$case: the greeting shows at the picture's deadline: $((late - start)) ms after the start, $((ended - late))-$((ended - early)) ms before the end" \
            test $((late - start)) -ge 1900 -a $((ended - early)) -ge 700 -a $((ended - late)) -le 1350
        E2E_SHOWN_MS=$((late - start))
        convert "$E2E_WORK/greeting.ppm" "$E2E_WORK/$case.png"
        e2e_check_pixels "$E2E_WORK/$case.png" "$case: no picture" 0 "10,10=000000" "300,200=000000"
    else
        e2e_check "$case: the greeting showed its text" false
    fi
    e2e_check_ended_on_time "$case: a picture that never comes"
}

greet "the first reader" picture.jpg
e2e_check "another reader holds the page of other.jpg" e2e_hold_page "$E2E_WORK/share/other.jpg"
greet "behind another reader" other.jpg

e2e_finish
