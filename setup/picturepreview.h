// SPDX-License-Identifier: MIT
#pragma once

#include "animationplayer.h"
#include "flushrecorder.h"
#include "pictureload.h"

#include <QFrame>
#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QString>

#include <memory>
#include <utility>

namespace setup {

// The picture preview: a single-line border around a picture stretched to fill the whole box,
// proportions not kept. Photos show upright as their orientation tag says; an animated picture
// plays, each frame painted at once when it is due; transparent parts show what lies behind the
// box. It takes no focus. Pictures are decoded on threads of their own, so none ever holds the
// dialog up, whatever its size or wherever it lies.
class PicturePreview : public QFrame
{
    Q_OBJECT

public:
    // hold is called by each decode the preview starts (tests hold decodes back with it).
    explicit PicturePreview(picture::DecodeHold hold = {}, QWidget *parent = nullptr);

    // Starts showing the picture in the regular file at path, its format told by its content,
    // and returns at once: the box is empty until the picture is decoded, at the size it is
    // shown at, so a huge photo costs no more than a small one. An animated one then plays from
    // its first frame, each frame decoded ahead of the moment it is due. A later call gives up
    // the decode of this one. Nothing shows when path names no picture that can be read.
    void loadPicture(const QString &path);

    // Whether the picture last asked for is still being decoded.
    [[nodiscard]] bool isDecoding() const { return mDecoding; }

    // What shows now: at the size of the box inside the border (in device pixels), or null.
    [[nodiscard]] QImage picture() const { return mPicture; }

    // recorder is told of every paint of the preview from now on (nothing, when empty); the
    // window's flush follows each at once.
    void setFlushRecorder(display::FlushRecorder recorder) { mFlushRecorder = std::move(recorder); }

signals:
    // The picture last asked for is decoded: picture() shows it, or is null if there was none.
    void decoded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void startDecode();
    void startBehindGivenUp();
    void showDecoded();
    void showFrame(QImage frame);

    picture::DecodeHold mDecodeHold;
    QImage mPicture;
    QString mPath; // of the picture last asked for
    std::shared_ptr<void> mWanted; // of its decode, its later frames included
    QFutureWatcher<picture::Picture> mDecode;
    bool mDecoding = false;
    // Decodes given up while still under way, by path. A file is not read again while a decode
    // of it runs: a read that hangs keeps its page locked, and a second reader of that page (a
    // child process of its own) could not even be killed: it would stay until the file system
    // answers, after the program's end.
    QHash<QString, QFuture<picture::Picture>> mGivenUp;
    QFutureWatcher<picture::Picture> mGivenUpEnd; // of the one the picture asked for waits behind
    bool mWaitingBehind = false;
    picture::AnimationPlayer mPlayer;
    display::FlushRecorder mFlushRecorder;
};

} // namespace setup
