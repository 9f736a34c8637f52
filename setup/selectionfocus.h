// SPDX-License-Identifier: MIT
#pragma once

class QAbstractItemView;

namespace setup {

// Shows in list's selected row whether the keys act there: navy with white text, as the path
// label, while the list has the focus; the desktop's mid tone without it. Call as the focus
// comes and goes.
void showSelectionFocus(QAbstractItemView &list);

} // namespace setup
