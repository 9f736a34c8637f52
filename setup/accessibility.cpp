// SPDX-License-Identifier: MIT
#include "accessibility.h"

#include "accessibletext.h"
#include "drivelist.h"
#include "picturepreview.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QStyleOptionComboBox>

namespace setup {

namespace {

// A line of text that readers read, select and move in. What it shows differs per widget.
class LineTextInterface : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    // QAccessibleWidget does not offer the text interface by itself, so it is added here. The cast
    // to the exact base matters: with two base classes the text part lies at its own address, and
    // the void pointer returned carries no type by which a caller could correct it.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        // The value is the same string that the offsets below count in, so a reader that takes the
        // value and one that walks the text agree.
        if (t == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(t);
    }

    [[nodiscard]] QString text(int startOffset, int endOffset) const override
    {
        // The end offset is exclusive: 2 and 5 of "abcdef" give mid(2, 3), "cde".
        return shown().mid(startOffset, endOffset - startOffset);
    }

    // Counted in QString's UTF-16 units, as the offsets are: a character outside the basic plane
    // counts as two.
    [[nodiscard]] int characterCount() const override { return int(shown().size()); }

    [[nodiscard]] QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
        int *startOffset, int *endOffset) const override
    {
        return textPiece(shown(), offset, boundary, TextPiece::Before, startOffset, endOffset);
    }

    [[nodiscard]] QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
        int *startOffset, int *endOffset) const override
    {
        return textPiece(shown(), offset, boundary, TextPiece::At, startOffset, endOffset);
    }

    [[nodiscard]] QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
        int *startOffset, int *endOffset) const override
    {
        return textPiece(shown(), offset, boundary, TextPiece::After, startOffset, endOffset);
    }

    // The whole text in one run, of the widget's own font and colours: Qt's line edit reports
    // runs that start where they end, and readers that join runs then lose a character.
    [[nodiscard]] QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        // An empty string means no attributes that differ from the defaults.
        return {};
    }

    [[nodiscard]] QRect characterRect(int offset) const override
    {
        // The left edge is the width of all the text before the offset, measured as one string. At
        // the end offset there is no character, so the rectangle has no width and stands just
        // after the last one.
        const QString all = shown();
        const QRect line = lineRect();
        const QFontMetrics metrics = widget()->fontMetrics();
        const int left = line.left() + metrics.horizontalAdvance(all.left(offset));
        const int width = offset < all.size() ? metrics.horizontalAdvance(all.mid(offset, 1)) : 0;
        return { widget()->mapToGlobal(QPoint(left, line.top())), QSize(width, line.height()) };
    }

    [[nodiscard]] int offsetAtPoint(const QPoint &point) const override
    {
        // Measures ever longer beginnings of the text until one reaches past the point. With
        // characters 10 pixels wide, x = 25 passes 10 and 20 and stops at 30, which gives offset
        // 2. A point left of the text, right of it or over an empty text gives -1. The height of
        // the point plays no part.
        const QString all = shown();
        const int x = widget()->mapFromGlobal(point).x() - lineRect().left();
        const QFontMetrics metrics = widget()->fontMetrics();
        for (int i = 0; i < all.size(); ++i) {
            if (metrics.horizontalAdvance(all.left(i + 1)) > x)
                return x < 0 ? -1 : i;
        }
        return -1;
    }

    void scrollToSubstring(int, int) override { }

protected:
    // The text as it reads.
    [[nodiscard]] virtual QString shown() const = 0;
    // Where the text's first character is drawn, in widget coordinates, and the line's height.
    [[nodiscard]] virtual QRect lineRect() const = 0;
};

// The drive list, closed: its text is the chosen drive, shown selected while it has the focus
// as a drop-down list draws it, and it reports no children, so the hidden pop-up list's current
// row never claims the focus.
class DriveListInterface : public LineTextInterface
{
public:
    explicit DriveListInterface(DriveList *list)
        : LineTextInterface(list, QAccessible::ComboBox)
    { }

    // The cast holds because the constructor accepts nothing but a DriveList.
    [[nodiscard]] DriveList *list() const { return static_cast<DriveList *>(widget()); }

    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] QAccessibleInterface *child(int) const override { return nullptr; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the list wins. Without one the chosen drive serves as the name
        // too, so name and value read the same.
        if (t == QAccessible::Name && list()->accessibleName().isEmpty())
            return shown();
        return LineTextInterface::text(t);
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = LineTextInterface::state();
        state.expandable = true;
        // Read from the pop-up view at each query, so nothing has to be kept in step when the list
        // opens or closes.
        state.expanded = list()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    // Offsets 0 and 0 stand for no selection. With the focus and "/home" chosen, index 0 gives 0
    // to 5, and any other index gives 0 and 0.
    void selection(int index, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = index == 0 && selectionCount() == 1 ? characterCount() : 0;
    }

    [[nodiscard]] int selectionCount() const override
    {
        return list()->hasFocus() && !shown().isEmpty() ? 1 : 0;
    }

    // The selection follows from the focus alone, so requests to change it, or to move the cursor,
    // do nothing.
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    [[nodiscard]] int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }

protected:
    [[nodiscard]] QString shown() const override { return list()->currentText(); }

    [[nodiscard]] QRect lineRect() const override
    {
        // initFrom fills in only what all widgets share, such as rectangle, state and direction.
        // The combo box's own fields keep their defaults, those of a framed list that is not
        // editable.
        QStyleOptionComboBox option;
        option.initFrom(list());
        const QRect field = list()->style()->subControlRect(
            QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list());
        return { field.left(), field.top(), field.width(), field.height() };
    }
};

// A line edit: Qt's own, but for the runs of its text.
class LineEditInterface : public LineTextInterface, public QAccessibleEditableTextInterface
{
public:
    explicit LineEditInterface(QLineEdit *edit)
        : LineTextInterface(edit, QAccessible::EditableText)
    { }

    [[nodiscard]] QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Asked anew at each cast, so an edit that turns read-only stops offering the editing
        // calls, while its text stays readable through the base class.
        if (type == QAccessible::EditableTextInterface && !edit()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return LineTextInterface::interface_cast(type);
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = LineTextInterface::state();
        state.editable = !edit()->isReadOnly();
        state.readOnly = edit()->isReadOnly();
        state.selectableText = true;
        state.multiLine = false;
        return state;
    }

    void selection(int index, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // Checked first because selectionStart() is -1 when nothing is selected; the caller then
        // gets the zeros set above.
        if (index != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = *startOffset + edit()->selectionLength();
    }

    [[nodiscard]] int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }

    void addSelection(int startOffset, int endOffset) override
    {
        // A line edit holds one selection at most, so adding one replaces the one that stands.
        setSelection(0, startOffset, endOffset);
    }

    void removeSelection(int index) override
    {
        if (index == 0)
            edit()->deselect();
    }

    void setSelection(int index, int startOffset, int endOffset) override
    {
        // QLineEdit takes a start and a length, not an end: offsets 2 and 5 become 2 and 3.
        if (index == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }

    [[nodiscard]] int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }

    // Through the box's own editing, so its validator holds it as it holds typing.
    void deleteText(int startOffset, int endOffset) override
    {
        // Inserting an empty text over the selected range removes it.
        replaceText(startOffset, endOffset, QString());
    }

    // An empty range selects nothing and only puts the cursor at the offset, where the text then
    // goes in.
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }

    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        // The order matters: insert() replaces what is selected, or writes at the cursor. Unlike
        // setText(), it lets the validator refuse the result. The user's own selection and cursor
        // are moved on the way.
        edit()->setSelection(startOffset, endOffset - startOffset);
        edit()->insert(text);
    }

protected:
    [[nodiscard]] QString shown() const override
    {
        // A password box reads as the mask characters it displays, never as its content through
        // text(), and one without echo reads as empty.
        return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : edit()->displayText();
    }

    [[nodiscard]] QRect lineRect() const override
    {
        // Where the cursor stands, less the text before it: the line as scrolled.
        const QRect cursor = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // Measured on the shown text, since mask characters have other widths than those they
        // hide.
        const int before
            = edit()->fontMetrics().horizontalAdvance(shown().left(edit()->cursorPosition()));
        // A cursor at 50 with 200 pixels of text before it puts the first character at -150,
        // scrolled out on the left. The base class uses only the left, top and height.
        return { cursor.left() - before, cursor.top(), edit()->width(), cursor.height() };
    }
};

// Qt asks with the object's own class name first and then with those of its base classes, so
// subclasses are served too. The matching name is what makes each cast valid. Qt keeps the
// interface returned and deletes it.
QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    // The name comes from the meta-object because it includes the namespace, and it follows a
    // renamed class.
    if (className == QLatin1String(DriveList::staticMetaObject.className()))
        return new DriveListInterface(static_cast<DriveList *>(object));
    if (className == QLatin1String(QLineEdit::staticMetaObject.className()))
        return new LineEditInterface(static_cast<QLineEdit *>(object));
    // The preview is an image, described by its picture's path.
    if (className == QLatin1String(PicturePreview::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<PicturePreview *>(object), QAccessible::Graphic);
    // Null lets Qt go on to other factories and to the base class's name.
    return nullptr;
}

} // namespace

void installAccessibility()
{
    // To be called before the widgets are first queried: Qt caches an object's interface, so one
    // made earlier stays in use.
    QAccessible::installFactory(&interfaceFor);
}

} // namespace setup
