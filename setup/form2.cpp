// SPDX-License-Identifier: MIT
#include "form2.h"

#include "design.h"
#include "icon.h"
#include "platform.h"
#include "spokencaption.h"
#include "titlebar.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionFocusRect>
#include <QWindow>

namespace setup {

namespace {

// label made a transparent label that draws from the top of its box and never resizes to its
// text.
QLabel *makeLabel(QLabel *label, const QString &name, const QString &text, const QRect &geometry,
    Qt::Alignment alignment)
{
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

// The light-blue copy of the title, a shadow to the eye: readers read the title once, from the
// dark-blue label.
class TitleShadow : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;
};

class TitleShadowInterface : public QAccessibleWidget
{
public:
    explicit TitleShadowInterface(QWidget *shadow)
        : QAccessibleWidget(shadow, QAccessible::StaticText)
    { }

    [[nodiscard]] QString text(QAccessible::Text) const override { return {}; }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

// One of the about box's texts, read by readers as a heading or a paragraph of it: as labels of
// few words they would pass over them when the box opens. The box's description holds them all.
class AboutText : public QLabel
{
    Q_OBJECT

public:
    AboutText(QAccessible::Role role, QWidget *parent)
        : QLabel(parent)
        , mRole(role)
    { }

    [[nodiscard]] QAccessible::Role role() const { return mRole; }

private:
    QAccessible::Role mRole;
};

class AboutTextInterface : public QAccessibleWidget
{
public:
    explicit AboutTextInterface(AboutText *text)
        : QAccessibleWidget(text, text->role())
    { }

    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? static_cast<QLabel *>(widget())->text()
                                      : QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *aboutInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String(TitleShadow::staticMetaObject.className()))
        return new TitleShadowInterface(static_cast<QWidget *>(object));
    if (className == QLatin1String(AboutText::staticMetaObject.className()))
        return new AboutTextInterface(static_cast<AboutText *>(object));
    return nullptr;
}

// The picture box: the icon in a sunken frame, which shows the focus when it has it, also
// before any key was pressed, as the about box opens with the focus there.
class PictureBox : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.state |= QStyle::State_KeyboardFocusChange;
        option.backgroundColor = palette().color(backgroundRole());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
};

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
    setFixedSize(display::pixelBox(0, 0, 2970, 2055).size());

    // Created from back to front: a later sibling is drawn above an earlier one.
    const QString title = QStringLiteral("Kivo");
    const QFont titleFont = display::designFont(QStringLiteral("Times New Roman"), 27.75);
    QAccessible::installFactory(&aboutInterface);
    QLabel *shadow = makeLabel(new TitleShadow(this), QStringLiteral("Label1"), title,
        display::pixelBox(1080, 120, 1815, 855), Qt::AlignLeft);
    shadow->setFont(titleFont);
    setTextColor(shadow, 0x00FF8080);
    const QString version = QStringLiteral("Ver 0.07");
    const QString publisher = QStringLiteral("2026 Kivo Project");
    const QString note = QStringLiteral("このソフトはフリーソフトです");
    QLabel *titleLabel = makeLabel(new AboutText(QAccessible::Heading, this),
        QStringLiteral("Label2"), title, display::pixelBox(1095, 90, 1695, 855), Qt::AlignLeft);
    titleLabel->setFont(titleFont);
    setTextColor(titleLabel, 0x00C00000);
    makeLabel(new AboutText(QAccessible::Paragraph, this), QStringLiteral("Label3"), version,
        display::pixelBox(1800, 720, 1095, 255), Qt::AlignRight)
        ->setFont(display::designFont(QStringLiteral("ＭＳ Ｐゴシック"), 11.25));
    makeLabel(new AboutText(QAccessible::Paragraph, this), QStringLiteral("Label4"), publisher,
        display::pixelBox(120, 1320, 2775, 375), Qt::AlignHCenter)
        ->setFont(display::designFont(QStringLiteral("Times New Roman"), 15.75));
    makeLabel(new AboutText(QAccessible::Paragraph, this), QStringLiteral("Label5"), note,
        display::pixelBox(120, 1080, 2775, 255), Qt::AlignHCenter);
    // In reading order, top to bottom.
    setAccessibleDescription(QStringList { title, version, note, publisher }.join(u' '));

    auto *picture1 = new PictureBox(this);
    picture1->setObjectName(QStringLiteral("Picture1"));
    picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picture1->setLineWidth(2);
    picture1->setPixmap(icon::programPixmap());
    picture1->setGeometry(display::pixelBox(240, 120, 540, 540));
    picture1->setFocusPolicy(Qt::StrongFocus);
    picture1->setAccessibleName(QStringLiteral("Kivo のアイコン"));

    const QString ok = QStringLiteral("Ｏ　Ｋ");
    auto *command1 = new QPushButton(ok, this);
    command1->setObjectName(QStringLiteral("Command1"));
    command1->setAccessibleName(spokenCaption(ok));
    command1->setGeometry(display::pixelBox(840, 1680, 1215, 375));
    // An auto-default button would become the dialog's default, which Enter presses from the
    // picture box too; keyPressEvent gives Enter to the focused button alone.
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
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Form2::Command1_Click()
{
    close();
}

} // namespace setup

#include "form2.moc"
