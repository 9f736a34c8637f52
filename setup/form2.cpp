// SPDX-License-Identifier: MIT
#include "form2.h"

#include "displaylayout.h"
#include "icon.h"
#include "platform.h"
#include "titlebar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

namespace setup {

namespace {

QRect pixels(qreal left, qreal top, qreal width, qreal height)
{
    return display::pixelsFromTwips(QRectF(left, top, width, height)).toRect();
}

QFont designFont(const QString &family, qreal pointSize)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    return font;
}

// A transparent label that draws from the top of its box and never resizes to its text.
QLabel *makeLabel(const QString &name, const QString &text, const QRect &geometry,
    Qt::Alignment alignment, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

void setTextColor(QLabel *label, quint32 bgr)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, display::colorFromBgr(bgr));
    label->setPalette(palette);
}

} // namespace

Form2::Form2(QWidget *parent)
    // A dialog, so that it is transient for its parent: a window manager that stacks the
    // settings dialog above the program's other windows (metacity, mutter) would otherwise
    // open it behind the dialog it blocks.
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Version..."));
    setFixedSize(pixels(0, 0, 2970, 2055).size());

    // Created from back to front: a later sibling is drawn above an earlier one.
    const QString title = QStringLiteral("Kivo");
    const QFont titleFont = designFont(QStringLiteral("Times New Roman"), 27.75);
    QLabel *shadow = makeLabel(
        QStringLiteral("Label1"), title, pixels(1080, 120, 1815, 855), Qt::AlignLeft, this);
    shadow->setFont(titleFont);
    setTextColor(shadow, 0x00FF8080);
    QLabel *titleLabel = makeLabel(
        QStringLiteral("Label2"), title, pixels(1095, 90, 1695, 855), Qt::AlignLeft, this);
    titleLabel->setFont(titleFont);
    setTextColor(titleLabel, 0x00C00000);
    makeLabel(QStringLiteral("Label3"), QStringLiteral("Ver 0.07"), pixels(1800, 720, 1095, 255),
        Qt::AlignRight, this)
        ->setFont(designFont(QStringLiteral("ＭＳ Ｐゴシック"), 11.25));
    makeLabel(QStringLiteral("Label4"), QStringLiteral("2026 Kivo Project"),
        pixels(120, 1320, 2775, 375), Qt::AlignHCenter, this)
        ->setFont(designFont(QStringLiteral("Times New Roman"), 15.75));
    makeLabel(QStringLiteral("Label5"), QStringLiteral("このソフトはフリーソフトです"),
        pixels(120, 1080, 2775, 255), Qt::AlignHCenter, this);

    auto *picture1 = new QLabel(this);
    picture1->setObjectName(QStringLiteral("Picture1"));
    picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picture1->setLineWidth(2);
    picture1->setPixmap(icon::programPixmap());
    picture1->setGeometry(pixels(240, 120, 540, 540));
    picture1->setFocusPolicy(Qt::StrongFocus);

    auto *command1 = new QPushButton(QStringLiteral("Ｏ　Ｋ"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    command1->setGeometry(pixels(840, 1680, 1215, 375));
    // In a dialog a focused button would otherwise take Enter.
    command1->setAutoDefault(false);
    connect(command1, &QPushButton::clicked, this, &Form2::Command1_Click);

    picture1->setFocus();
    addTitleBar(*this);

    create();
    platform::keepTaskbarButton(*windowHandle());
}

void Form2::keyPressEvent(QKeyEvent *event)
{
    // QDialog closes on Esc; the about box does not.
    if (event->matches(QKeySequence::Cancel))
        return;
    QDialog::keyPressEvent(event);
}

void Form2::Command1_Click()
{
    close();
}

} // namespace setup
