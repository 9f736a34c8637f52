// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QMouseEvent;
class QPaintEvent;

namespace setup {

// Gives window a title bar of the program's own, with its icon, its title and a close button
// only, where the window system leaves title bars to the program (platform::drawsOwnTitleBars):
// Qt's own adds minimise and maximise buttons whatever the window asks, and maximising a window
// of fixed size there ends the program with a protocol error. Elsewhere it does nothing. Call
// once the window's children and size are set, before it is created.
void addTitleBar(QWidget &window);

// The title bar: dragging it moves the window, its button closes the window.
class TitleBar : public QWidget
{
    Q_OBJECT

public:
    explicit TitleBar(QWidget *window);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace setup
