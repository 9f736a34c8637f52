// SPDX-License-Identifier: MIT
#pragma once

#include "animationplayer.h"
#include "flushrecorder.h"
#include "form1accessible.h"
#include "pictureload.h"
#include "picturewait.h"
#include "settingsfile.h"

#include <QBackingStore>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWindow>

#include <array>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <utility>

class QPainter;

namespace display {

class DisplayLabel;

// How long the greeting's stages last. A test shortens them to see the same behaviour sooner.
struct GreetingIntervals
{
    std::chrono::milliseconds end { 3000 }; // from the load until the end is asked for
    std::chrono::milliseconds blink { 500 }; // the banner shown, then hidden, by turns
    std::chrono::milliseconds pictureDeadline { 2000 }; // the longest wait for the picture
};

// The display screen: a borderless black window covering the primary screen that shows the
// picture of the settings file at its top-left corner, the speech line near the bottom (blue
// over a white copy) and the date near the top-right corner, optionally with the blinking
// preview banner, and asks to end the program 3000 ms after it was loaded. It takes no input.
// The times here are GreetingIntervals' as shipped; each is kept to the millisecond, never early.
//
// Its controls are children, found by object name: the timers "Timer1" (banner only),
// "Timer3", "Timer2" (QTimer) and the labels "Label1" (banner only), "Unsei", "Unsei2",
// "lblDate" (DisplayLabel), in that order; the labels stack in it, the first one in front.
//
// It paints itself: the whole first frame is composed once the picture is decoded or its
// deadline has passed, the window's thread going on meanwhile, and flushed as soon as the window
// is exposed; afterwards only what a label or a frame of an animated picture changes is redrawn.
// An animated picture plays from its first frame, shown with the first frame of the window (or
// once it comes, if it comes late), each frame for its own delay from when it went to the
// screen, until the end.
class Form1 : public QWindow
{
    Q_OBJECT

public:
    enum class Banner { Without, With };

    // Creates the window and its controls as stored; nothing is read or shown yet. The
    // settings file is the program folder's kivo.dat unless another is named. decodeHold is
    // called by the decode that the load starts (tests hold it back with it).
    explicit Form1(Banner banner, QString settingsFile = settings::settingsFilePath(),
        GreetingIntervals intervals = {}, picture::DecodeHold decodeHold = {});

    // Starts decoding the picture that a Form1 reading settingsFile will show, before the
    // QGuiApplication exists, cut to the screen's size as the window system tells it: the decode
    // runs while Qt starts. None is started where the window system cannot tell yet.
    [[nodiscard]] static picture::Decode startDecodeAhead(
        const QString &settingsFile = settings::settingsFilePath());

    // Loads the window (Form_Load: the timers start, the layout follows the primary screen, the
    // settings file is read, the picture's decode starts) and then shows it covering the
    // primary screen. Returns once it is shown, its first frame composed already if the picture
    // was ready, else composed by the event loop the moment it is; the 3000 ms count from the
    // start of the load. Waits at most 2000 ms for the picture and composes the first frame
    // without it if it is not ready by then; a picture that comes later shows the moment it is
    // decoded, until the end. The load takes ahead over in place of a decode of its own when
    // ahead is of the picture that the settings file names and covers the window. Call once.
    void loadAndShow(picture::Decode ahead = {});

    // When Timer3 falls due, the end interval after the load began; valid once loadAndShow() was
    // called.
    [[nodiscard]] std::chrono::steady_clock::time_point endDue() const;

    // loadAndShow() application-modal; returns when the window is closed or hidden, or when
    // the application's event loops are told to exit.
    void showModal();

    // Paints the window's current content, as loaded, into a new image of its size in device
    // pixels.
    [[nodiscard]] QImage renderFrame();

    // recorder is told of every flush from now on (nothing, when empty).
    void setFlushRecorder(FlushRecorder recorder) { mFlushRecorder = std::move(recorder); }

    // The labels a screen reader reads, front to back: the banner, the speech line (the blue
    // one; its white copy would only repeat it) and the date.
    [[nodiscard]] QList<DisplayLabel *> readableLabels() const;

    // The label of the speech line that readers hear as a notification.
    [[nodiscard]] const DisplayLabel *speechLabel() const { return mUnsei; }

    [[nodiscard]] QAccessibleInterface *accessibleRoot() const override;

signals:
    // The first tick of Timer3, 3000 ms after the load: the program should end at once. The
    // window's timers are stopped by then.
    void endRequested();

    // The first frame has been handed to the window system, once, on the first expose.
    void firstFrameShown();

protected:
    void exposeEvent(QExposeEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Form_Load(picture::Decode ahead);
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();

    QTimer *makeTimer(const QString &name, std::chrono::milliseconds interval);
    void waitForPicture();
    void pictureCame();
    void pictureDeadline();
    void blacken();
    void compose();
    // Paints area of the backing store, without flushing it.
    void paintStore(const QRect &area, const std::function<void(QPainter &)> &paint);
    void frameOut();
    void showPicture(picture::Picture picture);
    void setPicture(QImage picture);
    [[nodiscard]] QRect pictureArea() const;
    void showNextFrame(const QImage &frame);
    void repaint(const QRect &area);
    void flush(const QRect &area);
    void paintFrame(QPainter &painter, const QRect &area);
    void paintContent(QPainter &painter, const QRect &area);
    [[nodiscard]] std::array<DisplayLabel *, 4> labelsBackToFront() const;

    QString mSettingsFile;
    GreetingIntervals mIntervals;
    picture::DecodeHold mDecodeHold;
    QBackingStore mBackingStore;
    std::chrono::steady_clock::time_point mLoaded;
    picture::Decode mPictureDecode;
    PictureWait mPictureWait;
    // While the window waits for the picture, then for a late one.
    QFutureWatcher<picture::Picture> mPictureComing;
    QTimer mPictureDeadline;
    std::future<void> mLabelsPrepared;
    QImage mPicture;
    std::chrono::milliseconds mFirstFrameDelay { 0 };
    std::shared_ptr<picture::FrameFeed> mFrames; // of an animated picture, until it plays
    picture::AnimationPlayer mPlayer;
    bool mShown = false;
    FlushRecorder mFlushRecorder;
    SpeechAnnouncement mAnnouncement;
    QTimer *mTimer1 = nullptr;
    int mBannerToggles = 0; // ticks of Timer1 so far
    QTimer *mTimer3 = nullptr;
    QTimer *mTimer2 = nullptr;
    DisplayLabel *mLabel1 = nullptr;
    DisplayLabel *mUnsei = nullptr;
    DisplayLabel *mUnsei2 = nullptr;
    DisplayLabel *mLblDate = nullptr;
};

} // namespace display
