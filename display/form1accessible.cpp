// SPDX-License-Identifier: MIT
#include "form1accessible.h"

#include "design.h"
#include "displaylabel.h"
#include "form1.h"

#include <QAccessibleObject>
#include <QGuiApplication>
#include <QTimer>

namespace display {

namespace {

// Speaks for the window to screen readers. It keeps no list of its own: children are looked up in
// readableLabels() at each call, so count, index and order agree with the form.
class Form1Interface : public QAccessibleObject
{
public:
    explicit Form1Interface(Form1 *form)
        : QAccessibleObject(form)
    { }

    // The cast holds because interfaceFor() creates this interface only for an object whose class
    // name matched Form1.
    [[nodiscard]] Form1 *form() const { return static_cast<Form1 *>(object()); }

    [[nodiscard]] QWindow *window() const override { return form(); }

    [[nodiscard]] QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(qApp);
    }

    [[nodiscard]] int childCount() const override
    {
        return static_cast<int>(form()->readableLabels().size());
    }

    // Index 0 is the banner when there is one, else the speech line. Qt caches interfaces by
    // object, so repeated calls hand out the same one, which the caller does not own.
    [[nodiscard]] QAccessibleInterface *child(int index) const override
    {
        const QList<DisplayLabel *> labels = form()->readableLabels();
        if (index < 0 || index >= labels.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(labels.at(index));
    }

    // An interface of some other kind of object casts to null, which the list never holds, so the
    // answer is -1 for it as well.
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        return static_cast<int>(
            form()->readableLabels().indexOf(qobject_cast<DisplayLabel *>(child->object())));
    }

    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        // The window's title is the design's "Form1", which says nothing to a listener.
        if (t == QAccessible::Name)
            return QStringLiteral("Kivo のあいさつ");
        return {};
    }

    [[nodiscard]] QRect rect() const override { return form()->geometry(); }

    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Window; }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !form()->isVisible();
        state.active = form()->isActive();
        return state;
    }
};

// A leaf below the window's interface. Caption, box and visibility are read from the label when
// asked for, so nothing here needs updating when the label changes.
class LabelInterface : public QAccessibleObject
{
public:
    explicit LabelInterface(DisplayLabel *label)
        : QAccessibleObject(label)
    { }

    [[nodiscard]] DisplayLabel *label() const { return static_cast<DisplayLabel *>(object()); }

    // Only a label of a Form1 gets this interface.
    [[nodiscard]] Form1 *form() const { return static_cast<Form1 *>(label()->parent()); }

    [[nodiscard]] QWindow *window() const override { return form(); }

    [[nodiscard]] QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(form());
    }

    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] QAccessibleInterface *child(int) const override { return nullptr; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    // The description relies on readableLabels() ending with the date label; another label
    // appended after it would be read out in its place.
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return label()->caption();
        // Readers say a notification's description after it: the date, which they would pass
        // over as a label of one word in a window that never takes the focus.
        if (t == QAccessible::Description && role() == QAccessible::Notification)
            return form()->readableLabels().last()->caption();
        return {};
    }

    // The label's box is relative to the window, readers want screen coordinates. It must be moved
    // before it is cut, since the window's rectangle is already in those coordinates. The cut
    // keeps a box that reaches past the window's edge from being reported beyond it.
    [[nodiscard]] QRect rect() const override
    {
        const QRect screen = form()->geometry();
        return pixelsFromTwips(label()->geometry())
            .toAlignedRect()
            .translated(screen.topLeft())
            .intersected(screen);
    }

    // Just the blue speech label is a notification; text() depends on this role to decide whether
    // to give a description.
    [[nodiscard]] QAccessible::Role role() const override
    {
        return form()->speechLabel() == label() ? QAccessible::Notification
                                                : QAccessible::StaticText;
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        // A label hidden on its own, such as the banner between blinks, counts as invisible even
        // while the window shows.
        state.invisible = !label()->isVisible() || !form()->isVisible();
        state.readOnly = true;
        return state;
    }
};

// Qt calls this with the object's class name, then with those of its base classes, until some
// factory answers; null passes the question on. The names compared come from the meta-objects and
// so include the namespace.
QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    if (className == QLatin1String(Form1::staticMetaObject.className()))
        return new Form1Interface(static_cast<Form1 *>(object));
    if (className == QLatin1String(DisplayLabel::staticMetaObject.className())) {
        auto *label = static_cast<DisplayLabel *>(object);
        const auto *form = qobject_cast<Form1 *>(label->parent());
        // The white copy of the speech line is not among the readable labels and gets no interface
        // here, so the line is not read twice.
        if (form && form->readableLabels().contains(label))
            return new LabelInterface(label);
    }
    return nullptr;
}

} // namespace

// Each Form1 calls this from its constructor; Qt keeps a given factory only once, so repeating it
// does no harm.
void installAccessibility()
{
    QAccessible::installFactory(&interfaceFor);
}

// The event can live on the stack because updateAccessibility() is done with it on return.
void tellReadersRenamed(DisplayLabel *label)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent renamed(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

// Qt holds a bare pointer to the observer, which must be withdrawn before this object goes.
// Without announce() having had to wait, there is nothing to withdraw.
SpeechAnnouncement::~SpeechAnnouncement()
{
    if (mObserving)
        QAccessible::removeActivationObserver(this);
}

void SpeechAnnouncement::announce(DisplayLabel *label)
{
    // Set before either path below, because send() takes the label from here, at once or after a
    // later activation.
    mLabel = label;
    if (QAccessible::isActive()) {
        send();
        return;
    }
    mObserving = true;
    QAccessible::installActivationObserver(this);
}

// May be called several times as readers come and go. Two activations before the timer fires queue
// two calls, and the second finds mSent set. With the label as context, the call is dropped if the
// label is destroyed first.
void SpeechAnnouncement::accessibilityActiveChanged(bool active)
{
    if (!active || mSent)
        return;
    // The bridge turns active before it has asked which events readers listen to, and drops
    // an event sent in between: the announcement goes out once it is done.
    QTimer::singleShot(0, mLabel, [this] { send(); });
}

// Everything is checked again here because accessibility may have been turned off, or the caption
// changed, since the call was queued. Returning early leaves mSent false, so a later activation
// can still send.
void SpeechAnnouncement::send()
{
    // An empty line would be heard as the bare word "notification".
    if (mSent || !mLabel || mLabel->caption().isEmpty() || !QAccessible::isActive())
        return;
    mSent = true;
    // Readers speak a notification when it turns showing.
    QAccessibleEvent shown(mLabel, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace display
