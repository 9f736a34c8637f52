// SPDX-License-Identifier: MIT
#include "titlebar.h"

#include "platform.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace setup {

namespace {

// Gives a window a title bar drawn by the program where the platform calls for one. addTitleBar
// makes the window frameless, clears a strip at its top and puts a TitleBar there, which then
// watches the window through an event filter to follow its width and title. The bar's own resize
// keeps the close button at the right, and a left press hands the move to the window system.
constexpr int barHeight = 30;
constexpr int iconSize = 22;
constexpr int spacing = 5;

} // namespace

// Call this once the window has its children, size or layout, and before it is shown: without a
// layout, children added later are not moved down, and changing the flags hides a visible window.
void addTitleBar(QWidget &window)
{
    if (!platform::drawsOwnTitleBars())
        return;
    // The title bar hints alone: with a close button asked for, Qt drops the frameless hint.
    window.setWindowFlags(window.windowType() | Qt::FramelessWindowHint);
    auto *bar = new TitleBar(&window);
    if (window.layout()) {
        // The layout, fixed size included, keeps to the area below the bar.
        window.setContentsMargins(0, barHeight, 0, 0);
    } else {
        const QList<QWidget *> children
            = window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            if (child != bar)
                child->move(child->pos() + QPoint(0, barHeight));
        }
        // A window of 300 by 200 becomes 300 by 230, so the area below the bar keeps its size.
        window.setFixedSize(window.size() + QSize(0, barHeight));
    }
    bar->setGeometry(0, 0, window.width(), barHeight);
    bar->raise();
    window.installEventFilter(bar);
}

TitleBar::TitleBar(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("titleBar"));
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("titleBarClose"));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    // The x is provisional; the bar's Resize event sets the real one.
    close->setGeometry(0, (barHeight - iconSize) / 2, iconSize, iconSize);
    connect(close, &QToolButton::clicked, window, &QWidget::close);
}

QSize TitleBar::sizeHint() const
{
    return { parentWidget()->width(), barHeight };
}

bool TitleBar::eventFilter(QObject *watched, QEvent *event)
{
    // The window's size is known only once its layout has run.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(0, 0, parentWidget()->width(), barHeight);
    else if (watched == parentWidget() && event->type() == QEvent::WindowTitleChange)
        update();
    // Nothing is consumed, so the window still handles these events itself.
    return false;
}

bool TitleBar::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize: {
        auto *close = findChild<QToolButton *>(QStringLiteral("titleBarClose"));
        // In a bar 300 wide the button starts at 273, which leaves 5 pixels free at the right.
        close->move(width() - iconSize - spacing, close->y());
        break;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    // windowHandle() is null until the window has a native window behind it.
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
}

void TitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    painter.fillRect(rect(), palette().color(group, QPalette::Window).darker(110));
    painter.setPen(palette().color(group, QPalette::Mid));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    window()->windowIcon().paint(
        &painter, QRect(spacing, (height() - iconSize) / 2, iconSize, iconSize));
    QFont font = painter.font();
    font.setBold(isActiveWindow());
    painter.setFont(font);
    painter.setPen(palette().color(
        isActiveWindow() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, window()->windowTitle());
}

} // namespace setup
