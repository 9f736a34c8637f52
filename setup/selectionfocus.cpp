// SPDX-License-Identifier: MIT
#include "selectionfocus.h"

#include "design.h"

#include <QAbstractItemView>

namespace setup {

void showSelectionFocus(QAbstractItemView &list)
{
    QPalette palette = list.palette();
    const bool focused = list.hasFocus();
    // The same in both groups: the dialog's window is active whenever the list has the focus.
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::Highlight,
            focused ? display::colorFromBgr(0x00800000) : palette.color(group, QPalette::Mid));
        palette.setColor(group, QPalette::HighlightedText,
            focused ? display::colorFromBgr(0x00FFFFFF)
                    : palette.color(group, QPalette::ButtonText));
    }
    list.setPalette(palette);
}

} // namespace setup
