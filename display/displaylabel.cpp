// SPDX-License-Identifier: MIT
#include "displaylabel.h"

#include "displaylayout.h"

#include <QPainter>
#include <QTextLayout>

#include <utility>

namespace display {

DisplayLabel::DisplayLabel(const QString &name, QString caption, const QRectF &geometryTwips,
    const QFont &font, const QColor &colour, Qt::Alignment alignment, QObject *parent)
    : QObject(parent)
    , mCaption(std::move(caption))
    , mGeometry(geometryTwips)
    , mFont(font)
    , mColour(colour)
    , mAlignment(alignment)
{
    setObjectName(name);
}

DisplayLabel::~DisplayLabel() = default;

void DisplayLabel::setCaption(const QString &caption)
{
    if (caption == mCaption)
        return;
    mCaption = caption;
    mLayout.reset();
    if (mVisible)
        emit changed(mGeometry);
}

void DisplayLabel::setGeometry(const QRectF &twips)
{
    if (twips == mGeometry)
        return;
    const QRectF before = mGeometry;
    mGeometry = twips;
    mLayout.reset();
    if (mVisible)
        emit changed(before.united(mGeometry));
}

void DisplayLabel::setVisible(bool visible)
{
    if (visible == mVisible)
        return;
    mVisible = visible;
    emit changed(mGeometry);
}

void DisplayLabel::layOut()
{
    if (mLayout)
        return;
    const QRectF box = pixelsFromTwips(mGeometry);
    QTextOption option(mAlignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A speech line may be megabytes long, and shaping all of it would take seconds. So only a
    // leading part is laid out, doubled until its lines run past the bottom of the box with
    // text to spare: what follows the part could still move the break of a line that ends it.
    for (qsizetype length = 1024;; length *= 2) {
        auto layout = std::make_unique<QTextLayout>(mCaption.left(length), mFont);
        layout->setTextOption(option);
        layout->beginLayout();
        bool boxFilled = false;
        qreal top = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(box.width());
            line.setPosition(QPointF(0, top));
            top += line.height();
            if (top >= box.height()) {
                boxFilled = line.textStart() + line.textLength() < layout->text().size();
                break;
            }
        }
        layout->endLayout();
        if (boxFilled || length >= mCaption.size()) {
            mLayout = std::move(layout);
            return;
        }
    }
}

void DisplayLabel::paint(QPainter &painter)
{
    if (!mVisible || mCaption.isEmpty())
        return;
    layOut();
    const QRectF box = pixelsFromTwips(mGeometry);
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setPen(mColour);
    mLayout->draw(&painter, box.topLeft());
    painter.restore();
}

} // namespace display
