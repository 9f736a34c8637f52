// SPDX-License-Identifier: MIT
#pragma once

#include "flushrecorder.h"

#include <QFrame>
#include <QImage>
#include <QString>
#include <QTimer>

#include <memory>
#include <utility>

namespace display {
class FrameReader;
}

namespace setup {

// The picture preview: a single-line border around a picture stretched to fill the whole box,
// proportions not kept. Photos show upright as their orientation tag says; an animated picture
// plays, each frame painted at once when it is due; transparent parts show what lies behind the
// box. It takes no focus.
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

    // recorder is told of every paint of the preview from now on (nothing, when empty); the
    // window's flush follows each at once.
    void setFlushRecorder(display::FlushRecorder recorder) { mFlushRecorder = std::move(recorder); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showFrame(QImage frame);
    void showNextFrame();

    QImage mPicture;
    std::unique_ptr<display::FrameReader> mFrames; // while an animation plays
    QTimer mFrameTimer;
    display::FlushRecorder mFlushRecorder;
};

} // namespace setup
