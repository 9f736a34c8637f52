// SPDX-License-Identifier: MIT
#include "form1.h"

#include "decodehold.h"
#include "design.h"
#include "displaylabel.h"
#include "displaylayout.h"
#include "pictureload.h"
#include "platform.h"

#include <QEventLoop>
#include <QFuture>
#include <QPainter>
#include <QPromise>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace display {

namespace {

// The picture once decode has it, as a future that a watcher reports on the window's thread. A
// thread of its own waits for it and owns the wait: a decode that never ends holds only that
// thread, and the window may go at any time.
QFuture<Picture> whenDecoded(std::future<Picture> decode)
{
    QPromise<Picture> promise;
    QFuture<Picture> picture = promise.future();
    promise.start();
    try {
        std::thread([decode = std::move(decode), promise = std::move(promise)]() mutable {
            promise.addResult(decode.get());
            promise.finish();
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the promise went unfinished, which finishes the future empty.
    }
    return picture;
}

constexpr int timer3IntervalMs = 3000;

} // namespace

Form1::Form1(Banner banner, QString settingsFile)
    : mSettingsFile(std::move(settingsFile))
    , mBackingStore(this)
{
    setObjectName(QStringLiteral("Form1"));
    setTitle(QStringLiteral("Form1"));
    setFlag(Qt::FramelessWindowHint);
    installAccessibility();

    const bool withBanner = banner == Banner::With;
    if (withBanner)
        mTimer1 = makeTimer(QStringLiteral("Timer1"), 500);
    mTimer3 = makeTimer(QStringLiteral("Timer3"), timer3IntervalMs);
    mTimer2 = makeTimer(QStringLiteral("Timer2"), 30);

    const QFont speechFont = designFont(QStringLiteral("ＭＳ 明朝"), 20.25, QFont::Bold);
    if (withBanner)
        mLabel1 = new DisplayLabel(QStringLiteral("Label1"), QStringLiteral("REVIEW!"),
            storedLabel1, designFont(QStringLiteral("Arial Black"), 36, QFont::Normal),
            colorFromBgr(0x00FFFFFF), Qt::AlignHCenter, this);
    mUnsei = new DisplayLabel(QStringLiteral("Unsei"), QStringLiteral("Unsei"), storedUnsei,
        speechFont, colorFromBgr(0x00FF0000), Qt::AlignLeft, this);
    mUnsei2 = new DisplayLabel(QStringLiteral("Unsei2"), QStringLiteral("Unsei2"), storedUnsei2,
        speechFont, colorFromBgr(0x00FFFFFF), Qt::AlignLeft, this);
    mLblDate = new DisplayLabel(QStringLiteral("lblDate"), QStringLiteral("DATA"), storedLblDate,
        designFont(QStringLiteral("MS Sans Serif"), 18, QFont::Bold), colorFromBgr(0x00C0FFC0),
        Qt::AlignRight, this);

    if (mTimer1)
        connect(mTimer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    connect(mTimer3, &QTimer::timeout, this, &Form1::Timer3_Timer);
    connect(mTimer2, &QTimer::timeout, this, &Form1::Timer2_Timer);
    connect(&mNextFrame, &QFutureWatcherBase::finished, this, &Form1::showNextFrame);
    connect(&mPictureComing, &QFutureWatcherBase::finished, this, &Form1::pictureCame);
    mPictureDeadline.setSingleShot(true);
    mPictureDeadline.setTimerType(Qt::PreciseTimer);
    connect(&mPictureDeadline, &QTimer::timeout, this, &Form1::pictureDeadline);
    for (DisplayLabel *label : labelsBackToFront()) {
        if (label)
            connect(label, &DisplayLabel::changed, this, [this](const QRectF &areaTwips) {
                repaint(pixelsFromTwips(areaTwips).toAlignedRect());
            });
    }
    // Accessibility starts only once the first frame is out: the load step's captions go
    // untold, readers find them when they come.
    for (DisplayLabel *label : readableLabels())
        connect(label, &DisplayLabel::captionChanged, this, [this, label] {
            if (mShown)
                tellReadersRenamed(label);
        });
}

QTimer *Form1::makeTimer(const QString &name, int intervalMs)
{
    auto *timer = new QTimer(this);
    timer->setObjectName(name);
    timer->setInterval(intervalMs);
    // Coarse timers may fire up to 5% early; the end must come no sooner than 3000 ms.
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}

QList<DisplayLabel *> Form1::readableLabels() const
{
    QList<DisplayLabel *> labels;
    if (mLabel1)
        labels.append(mLabel1);
    labels.append({ mUnsei, mLblDate });
    return labels;
}

QAccessibleInterface *Form1::accessibleRoot() const
{
    return QAccessible::queryAccessibleInterface(const_cast<Form1 *>(this));
}

std::array<DisplayLabel *, 4> Form1::labelsBackToFront() const
{
    return { mLblDate, mUnsei2, mUnsei, mLabel1 };
}

PictureDecode Form1::startDecodeAhead(const QString &settingsFile)
{
    const std::optional<QSize> screen = platform::screenSizeBeforeApplication();
    if (!screen)
        return {};
    PictureDecode ahead { settings::readSettingsFile(settingsFile).settings.picturePath, *screen,
        {}, {} };
    ahead.picture
        = startPictureDecode(ahead.path, ahead.visible, ahead.applicationUp.get_future().share());
    return ahead;
}

void Form1::loadAndShow(PictureDecode ahead)
{
    Form_Load(std::move(ahead));
    create();
    platform::skipTaskbar(*this);
    // Shown first: a window manager takes its time to map the window, which the wait for the
    // picture then hides. Nothing shows before the composed frame: an X window keeps what was on
    // screen until it is painted, and compositors show none before its first frame.
    platform::showCoveringScreen(*this);
    // Black first, while the picture may still be decoding: the first touch of a fresh backing
    // store costs several milliseconds, which the wait for the picture then hides.
    blacken();
    // Before the event loop runs: the timers' handlers change the labels that thread prepares.
    mLabelsPrepared.wait();
    waitForPicture();
}

std::chrono::steady_clock::time_point Form1::endDue() const
{
    return mLoaded + std::chrono::milliseconds(timer3IntervalMs);
}

void Form1::showModal()
{
    setModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &QWindow::visibleChanged, &loop, [&loop](bool visible) {
        if (!visible)
            loop.quit();
    });
    loadAndShow();
    loop.exec();
}

void Form1::Form_Load(PictureDecode ahead)
{
    // The application is up: a decode started ahead may use Qt's readers now.
    ahead.applicationUp.set_value();
    mLoaded = std::chrono::steady_clock::now();
    mPictureWait = PictureWait(mLoaded);
    if (mTimer1)
        mTimer1->start();
    mTimer3->start();
    mTimer2->start();

    const DisplayLayout layout = displayLayout(platform::screenSizeTwips(), mLabel1 != nullptr);
    setGeometry(pixelsFromTwips(layout.window).toRect());
    mUnsei->setGeometry(layout.unsei);
    mUnsei2->setGeometry(layout.unsei2);
    mLblDate->setGeometry(layout.lblDate);
    if (mLabel1)
        mLabel1->setGeometry(*layout.banner);

    // A file that does not answer reads as empty: the greeting shows without text or picture.
    const settings::Settings values = settings::readSettingsFile(mSettingsFile).settings;
    mUnsei2->setCaption(values.speechLine);
    mUnsei->setCaption(values.speechLine);

    // The path is used as read: one without a folder is found in the working folder. A decode
    // cut to more than the window shows the same, the rest drawn off the window.
    const QSize visible = (QSizeF(size()) * devicePixelRatio()).toSize();
    const bool takeAhead = ahead.picture.valid() && ahead.path == values.picturePath
        && ahead.visible.expandedTo(visible) == ahead.visible;
    mPictureDecode = withDecodeHold(
        takeAhead ? std::move(ahead.picture) : startPictureDecode(values.picturePath, visible),
        values.picturePath);
    // Laying the text out and drawing it takes milliseconds, the font database loading with the
    // first text: a thread does it while this one creates the window and blackens it.
    mLabelsPrepared = std::async([labels = labelsBackToFront(), ratio = devicePixelRatio()] {
        for (DisplayLabel *label : labels) {
            if (label)
                label->prepare(ratio);
        }
    });
}

void Form1::Timer1_Timer()
{
    // The toggle that falls due with the end would show the banner for the window's last
    // milliseconds: it stays hidden through the last stretch.
    if (++mBannerToggles * mTimer1->interval() >= timer3IntervalMs)
        return;
    mLabel1->setVisible(!mLabel1->isVisible());
}

void Form1::Timer2_Timer()
{
    mLblDate->setCaption(dateText(QDate::currentDate()));
}

void Form1::Timer3_Timer()
{
    if (mTimer1)
        mTimer1->stop();
    mTimer2->stop();
    mTimer3->stop();
    mPictureDeadline.stop();
    mFrames.reset();
    // Nothing changes after the end: a picture still to come stays away.
    mPictureWait.ended();
    emit endRequested();
}

void Form1::waitForPicture()
{
    if (mPictureDecode.valid()
        && mPictureDecode.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        mPictureComing.setFuture(whenDecoded(std::move(mPictureDecode)));
        mPictureDecode = {};
        mPictureDeadline.start(mPictureWait.leftAt(std::chrono::steady_clock::now()));
        return;
    }
    if (mPictureDecode.valid())
        showPicture(mPictureDecode.get());
    if (mPictureWait.pictureCame() == PictureWait::Use::InFirstFrame)
        compose();
}

void Form1::pictureCame()
{
    // The picture is taken out of the future, so that the window's share of an animation's feed
    // is the only one.
    QFuture<Picture> coming = mPictureComing.future();
    switch (mPictureWait.pictureCame()) {
    case PictureWait::Use::InFirstFrame:
        mPictureDeadline.stop();
        if (coming.resultCount() > 0)
            showPicture(coming.takeResult());
        compose();
        break;
    case PictureWait::Use::Late:
        if (coming.resultCount() == 0)
            return;
        showPicture(coming.takeResult());
        repaint(pictureArea());
        if (mFrames)
            askForNextFrame(mFirstFrameDelay);
        break;
    case PictureWait::Use::Not:
        break;
    }
}

void Form1::pictureDeadline()
{
    if (mPictureWait.deadlinePassed())
        compose();
}

void Form1::blacken()
{
    mBackingStore.resize(size());
    const QRect all(QPoint(0, 0), size());
    paintStore(all, [&all](QPainter &painter) { painter.fillRect(all, Qt::black); });
}

void Form1::compose()
{
    if (mBackingStore.size() != size())
        blacken();
    const QRect all(QPoint(0, 0), size());
    paintStore(all, [this, &all](QPainter &painter) { paintContent(painter, all); });
    // Qt learns that a window manager has mapped the window only after the events that came with
    // it, several of which cost it a round trip to a server busy with the window manager: the
    // frame goes out as soon as the server shows the window.
    if (isExposed() || platform::isShownNow(*this))
        frameOut();
}

void Form1::paintStore(const QRect &area, const std::function<void(QPainter &)> &paint)
{
    mBackingStore.beginPaint(area);
    QPainter painter(mBackingStore.paintDevice());
    paint(painter);
    painter.end();
    mBackingStore.endPaint();
}

void Form1::showPicture(Picture picture)
{
    setPicture(std::move(picture.image));
    mFirstFrameDelay = picture.delay;
    mFrames = std::move(picture.frames);
}

void Form1::setPicture(QImage picture)
{
    mPicture = std::move(picture);
    // One picture pixel to one device pixel.
    mPicture.setDevicePixelRatio(devicePixelRatio());
}

QRect Form1::pictureArea() const
{
    return QRectF(QPointF(0, 0), mPicture.deviceIndependentSize()).toAlignedRect();
}

void Form1::askForNextFrame(std::chrono::milliseconds after)
{
    mNextFrame.setFuture(mFrames->next(std::chrono::steady_clock::now() + after));
}

void Form1::showNextFrame()
{
    // After the end, or once the frames have run out, the last one stays.
    if (!mFrames || mNextFrame.future().resultCount() == 0)
        return;
    FrameFeed::Frame frame = mNextFrame.result();
    if (frame.image.isNull()) {
        mFrames.reset();
        return;
    }
    const QRect before = pictureArea();
    setPicture(std::move(frame.image));
    repaint(before.united(pictureArea()));
    askForNextFrame(frame.delay);
}

void Form1::repaint(const QRect &area)
{
    // Until the first compose there is nothing to repaint; compose paints it all.
    if (!mPictureWait.composed())
        return;
    const QRect dirty = area.intersected(QRect(QPoint(0, 0), mBackingStore.size()));
    if (dirty.isEmpty())
        return;
    paintStore(dirty, [this, &dirty](QPainter &painter) { paintFrame(painter, dirty); });
    if (isExposed())
        flush(dirty);
}

void Form1::flush(const QRect &area)
{
    mBackingStore.flush(area);
    if (mFlushRecorder)
        mFlushRecorder(std::chrono::steady_clock::now(), area);
}

void Form1::paintFrame(QPainter &painter, const QRect &area)
{
    painter.setClipRect(area);
    painter.fillRect(area, Qt::black);
    paintContent(painter, area);
}

void Form1::paintContent(QPainter &painter, const QRect &area)
{
    if (!mPicture.isNull())
        painter.drawImage(QPointF(0, 0), mPicture);
    for (DisplayLabel *label : labelsBackToFront()) {
        if (label && pixelsFromTwips(label->geometry()).intersects(area))
            label->paint(painter);
    }
}

QImage Form1::renderFrame()
{
    QImage frame((QSizeF(size()) * devicePixelRatio()).toSize(), QImage::Format_RGB32);
    frame.setDevicePixelRatio(devicePixelRatio());
    QPainter painter(&frame);
    paintFrame(painter, QRect(QPoint(0, 0), size()));
    return frame;
}

void Form1::exposeEvent(QExposeEvent *)
{
    if (isExposed() && mPictureWait.composed())
        frameOut();
}

void Form1::frameOut()
{
    flush(QRect(QPoint(0, 0), size()));
    if (std::exchange(mShown, true))
        return;
    // The first frame of an animation counts its delay from when it is on the screen, however
    // long the window system took to expose the window.
    if (mFrames)
        askForNextFrame(mFirstFrameDelay);
    emit firstFrameShown();
    // Queued: the frame is on its way to the screen before accessibility starts.
    QMetaObject::invokeMethod(
        this, [this] { mAnnouncement.announce(mUnsei); }, Qt::QueuedConnection);
}

void Form1::resizeEvent(QResizeEvent *)
{
    // The window system may size the window otherwise than asked (Wayland's full screen).
    if (mPictureWait.composed() && mBackingStore.size() != size())
        compose();
}

} // namespace display
