// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>
#include <QImage>
#include <QString>
#include <QTimer>

#include <memory>

namespace display {
class FrameReader;
}

namespace setup {

// The picture preview: a single-line border around a picture stretched to fill the whole box,
// proportions not kept. Photos show upright as their orientation tag says; an animated picture
// plays; transparent parts show what lies behind the box. It takes no focus.
class PicturePreview : public QFrame
{
    Q_OBJECT

public:
    explicit PicturePreview(QWidget *parent = nullptr);
    ~PicturePreview() override;

    // Shows the picture in the regular file at path, its format told by its content, decoded
    // at the size it is shown at, so a huge photo costs no more than a small one; an animated
    // one plays from its first frame, each frame decoded when it is due. Shows nothing when
    // path names no picture that can be read. Returns whether a picture shows.
    bool loadPicture(const QString &path);

    // What shows now: at the size of the box inside the border (in device pixels), or null.
    [[nodiscard]] QImage picture() const { return mPicture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showFrame(QImage frame);
    void showNextFrame();

    QImage mPicture;
    std::unique_ptr<display::FrameReader> mFrames; // while an animation plays
    QTimer mFrameTimer;
};

} // namespace setup
