# SPDX-License-Identifier: MIT
# The installed kivo with its picture on a file system that never answers (a share gone away):
# the greeting shows without the picture at its 2 s deadline, with its text, answering the
# window manager while it waits, and the program still ends 3 s after its start with exit
# code 0.
source "$(dirname "$0")/lib.sh"
e2e_init_with_hung_reads "$@"

prefix=$E2E_WORK/prefix
e2e_copy_prefix "$prefix"
e2e_write_settings "$prefix/lib/kivo/kivo.dat" "Hello" "$E2E_WORK/share/picture.jpg"

# speech_shows: whether "Hello" shows in blue near the bottom edge of a fresh screenshot.
speech_shows() {
    import -window root "$E2E_WORK/greeting.png"
    (($(e2e_count "$E2E_WORK/greeting.png" 1280x90+0+630 0000FF 20%) > 50))
}

start=$(e2e_now_ms)
timeout -k 2 10 "$prefix/bin/kivo" >"$E2E_WORK/kivo.log" 2>&1 &
pid=$!
# The window maps at once; its first frame, the text without the picture, comes at the
# picture's deadline. Meanwhile the program answers the window manager at once.
if window=$(e2e_wait_window 1500 --name '^Form1$'); then
    while (($(e2e_now_ms) - start < 1000)); do
        sleep 0.01
    done
    answer=$(e2e_wm_ping "$window")
    e2e_check "while it waits for the picture, the program answers at once (after $answer ms)" \
        e2e_at_most "$answer" 250
else
    e2e_check "a window named Form1 appeared" false
fi
until speech_shows || (($(e2e_now_ms) - start > 4000)); do
    sleep 0.02
done
shown=$(($(e2e_now_ms) - start))
if ((shown <= 4000)); then
    e2e_check "the greeting shows at the picture's deadline, 1.9-3 s after start (was $shown ms)" \
        test "$shown" -ge 1900 -a "$shown" -le 3000
    e2e_check "the picture's read is stuck in the file system" e2e_waits_on_disk "$pid"
    e2e_check_pixels "$E2E_WORK/greeting.png" "no picture" 0 "10,10=000000" "300,200=000000"
else
    e2e_check "the greeting showed its text" false
fi
E2E_EXIT=0
wait "$pid" || E2E_EXIT=$?
E2E_ELAPSED_MS=$(($(e2e_now_ms) - start))
e2e_check_ended_on_time "a picture that never comes"

e2e_finish
