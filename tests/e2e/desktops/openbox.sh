# SPDX-License-Identifier: MIT
# The installed programs on openbox with tint2 along the bottom: the greeting and the preview
# cover the panel, the dialog keeps its size, the about box and the save error box come in front
# of it with the focus.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
desktops_run openbox
