// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>
#include <QImage>
#include <QString>

namespace setup {

// The picture preview: a single-line border around a picture stretched to fill the whole box,
// proportions not kept. It takes no focus.
class PicturePreview : public QFrame
{
    Q_OBJECT

public:
    explicit PicturePreview(QWidget *parent = nullptr);

    // Shows the picture in the regular file at path, its format told by its content, decoded
    // at the size it is shown at, so a huge photo costs no more than a small one. Shows nothing
    // when path names no picture that can be read. Returns whether a picture shows.
    bool loadPicture(const QString &path);

    // What shows: at the size of the box inside the border (in device pixels), or null.
    [[nodiscard]] QImage picture() const { return mPicture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage mPicture;
};

} // namespace setup
