// SPDX-License-Identifier: MIT
#include "displaylabel.h"

#include "design.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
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
    mDrawing.reset();
    if (mVisible)
        emit changed(mGeometry);
    emit captionChanged();
}

void DisplayLabel::setGeometry(const QRectF &twips)
{
    if (twips == mGeometry)
        return;
    const QRectF before = mGeometry;
    mGeometry = twips;
    mDrawing.reset();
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

std::unique_ptr<QTextLayout> DisplayLabel::layOut() const
{
    const QRectF box = pixelsFromTwips(mGeometry);
    QTextOption option(mAlignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A speech line may be long, and shaping all of it would take seconds. So only a leading
    // part is laid out, doubled until its lines run past the bottom of the box with text to
    // spare: what follows the part could still move the break of a line that ends it. Text that
    // never fills the box (zero-width characters, line feeds) stops at what could fit it at one
    // pixel a character: anything after that could never show.
    const qsizetype linesThatFit = qCeil(box.height() / QFontMetricsF(mFont).height()) + 1;
    const qsizetype mostThatFits = linesThatFit * std::max(qCeil(box.width()), 1);
    for (qsizetype length = std::min<qsizetype>(1024, mostThatFits);;
         length = std::min(length * 2, mostThatFits)) {
        // A lone half of a surrogate pair would show as a box.
        const qsizetype cut = length < mCaption.size() && mCaption.at(length).isLowSurrogate()
            ? length - 1
            : length;
        auto layout = std::make_unique<QTextLayout>(mCaption.left(cut), mFont);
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
        if (boxFilled || length >= mCaption.size() || length == mostThatFits)
            return layout;
    }
}

void DisplayLabel::prepare(qreal devicePixelRatio)
{
    const QRectF box = pixelsFromTwips(mGeometry);
    // The image covers whole device pixels, and the text keeps its fraction of a pixel inside.
    const QRect pixels
        = QRectF(box.topLeft() * devicePixelRatio, box.size() * devicePixelRatio).toAlignedRect();
    Drawing drawing { QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied),
        QPointF(pixels.topLeft()) / devicePixelRatio };
    drawing.image.setDevicePixelRatio(devicePixelRatio);
    drawing.image.fill(Qt::transparent);
    if (!mCaption.isEmpty() && !drawing.image.isNull()) {
        // The layout lives and dies here: its font engines belong to the thread that made them.
        const std::unique_ptr<QTextLayout> layout = layOut();
        QPainter painter(&drawing.image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(box.topLeft() - drawing.topLeft);
        painter.setClipRect(QRectF(QPointF(0, 0), box.size()));
        painter.setPen(mColour);
        layout->draw(&painter, QPointF(0, 0));
    }
    mDrawing = std::move(drawing);
}

void DisplayLabel::paint(QPainter &painter)
{
    if (!mVisible || mCaption.isEmpty())
        return;
    if (!mDrawing)
        prepare(painter.device()->devicePixelRatio());
    painter.drawImage(mDrawing->topLeft, mDrawing->image);
}

} // namespace display
