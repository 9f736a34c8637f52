// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;
class QTextLayout;

namespace display {

// A transparent text label of the display screen. Its caption is drawn from the top of its box
// with the label's alignment, wrapped within the box's width (at a word boundary where there is
// one, else anywhere) and cut at the box's edges; an ampersand is an ordinary character. The box
// never follows the text. The label draws only when its window asks, and tells the window which
// area to redraw when something that shows has changed. It keeps the caption drawn in an image
// of the box, so that repainting copies pixels instead of laying text out again.
class DisplayLabel : public QObject
{
    Q_OBJECT

public:
    // name becomes the object name; geometryTwips is the box relative to the window.
    DisplayLabel(const QString &name, QString caption, const QRectF &geometryTwips,
        const QFont &font, const QColor &colour, Qt::Alignment alignment, QObject *parent);
    ~DisplayLabel() override;

    [[nodiscard]] QString caption() const { return mCaption; }
    void setCaption(const QString &caption);

    // The box in twips.
    [[nodiscard]] QRectF geometry() const { return mGeometry; }
    void setGeometry(const QRectF &twips);

    [[nodiscard]] bool isVisible() const { return mVisible; }
    void setVisible(bool visible);

    // Lays the caption out and draws it into the image, for a paint device of devicePixelRatio,
    // so that the next paint need not. Costs no more for a caption of megabytes than for one that
    // fills the box. May run on another thread while nothing else uses the label: what it leaves
    // holds nothing of that thread's fonts.
    void prepare(qreal devicePixelRatio);

    // Draws the caption, when visible, onto painter in device-independent pixels, clipped to the
    // box and to painter's own clip; prepares it first if a change made that necessary.
    void paint(QPainter &painter);

signals:
    // Something that shows has changed; areaTwips covers the box before and after the change.
    void changed(const QRectF &areaTwips);
    // The caption is another, whether it shows or not.
    void captionChanged();

private:
    struct Drawing
    {
        QImage image; // device pixels, transparent but for the text
        QPointF topLeft; // where the image goes, in device-independent pixels
    };

    [[nodiscard]] std::unique_ptr<QTextLayout> layOut() const;

    QString mCaption;
    QRectF mGeometry;
    QFont mFont;
    QColor mColour;
    Qt::Alignment mAlignment;
    bool mVisible = true;
    std::optional<Drawing> mDrawing; // none until prepared
};

} // namespace display
