# SPDX-License-Identifier: MIT
# kivo started through the installed bin/kivo link, from another working folder, in a copy of
# the installed prefix: it reads the kivo.dat of its real program folder, never the working
# folder's, and takes a picture path without a folder from the working folder, as given.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_xvfb 1280x720

prefix=$E2E_WORK/moved/prefix
e2e_copy_prefix "$prefix"
folder=$prefix/lib/kivo
elsewhere=$E2E_WORK/elsewhere
mkdir -p "$elsewhere"

# Each wrong turn shows its own colour: yellow if the picture came from the program folder,
# cyan if the working folder's kivo.dat was read.
convert -size 200x100 xc:'#FFFF00' "$folder/here.bmp"
e2e_write_settings "$folder/kivo.dat" "bin link" "here.bmp"
convert -size 200x100 xc:'#FF0000' "$elsewhere/here.bmp"
convert -size 200x100 xc:'#00FFFF' "$elsewhere/decoy.bmp"
e2e_write_settings "$elsewhere/kivo.dat" "decoy" "decoy.bmp"

e2e_check "bin/kivo is a relative link" test "$(readlink "$prefix/bin/kivo")" = ../lib/kivo/kivo

shot=$E2E_WORK/bin-link.png
cd "$elsewhere" || exit 1
# Whichever picture shows, once it does.
e2e_run_greeting_until "$shot" '!1x1+100+50:000000:0:1' -- "$prefix/bin/kivo"
e2e_check_ended_on_time "through bin/kivo"
e2e_check_shown "a picture shows"
got=$(e2e_pixel "$shot" 100 50)
e2e_check "the working folder's here.bmp shows (FF0000; was $got)" test "$got" = FF0000
e2e_check "the speech line shows" test "$(e2e_count "$shot" 1280x89+0+631 0000FF 20%)" -gt 0

e2e_finish
