// SPDX-License-Identifier: MIT
#include "decodegate.h"
#include "design.h"
#include "displaylabel.h"
#include "displaylayout.h"
#include "form1.h"
#include "platform.h"
#include "settingsfile.h"
#include "testpictures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTransform>

#include <future>
#include <initializer_list>
#include <utility>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using display::DisplayLabel;
using display::Form1;
using testpictures::ColourChange;
using testpictures::encoded;
using testpictures::GifFrame;
using testpictures::quarters;
using testpictures::ShownColours;
using testpictures::writePicture;

namespace {

// Runs the display window on settings and picture files written for each row, and judges it by its
// rendered pixels, its labels and the times of its signals. init makes a fresh folder the working
// folder, writeSettings puts the settings file there, and a test then builds a form, attaches its
// spies or recorders and loads it; attached later, they could miss the first frame. Two times
// recur, both counted from the load: a first frame still without its picture goes out at about
// 2000 ms, and the end is asked for at 3000 ms.
enum class Make { File, Fifo, Folder, Nothing };

// Compares channel by channel, the limit included: 0x80 against 0x88 passes, 0x80 against 0x89
// does not. Alpha is left out.
bool near(QColor a, QColor b)
{
    const int tolerance = 8; // JPEG's rounding
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Counts exact matches, so the blended pixels at the edges of smoothed text do not count. Tests
// therefore ask for more than 0 pixels of a text's colour, not for a certain number.
qsizetype countPixels(const QImage &frame, const QRect &area, QColor colour)
{
    qsizetype count = 0;
    // Label boxes may reach past the screen, and pixelColor must not be asked for a point outside
    // the image. An area wholly outside leaves an empty rectangle, and the count stays 0.
    const QRect inside = area.intersected(frame.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += frame.pixelColor(x, y) == colour;
    }
    return count;
}

// Every pixel that is not black, as one bounding box.
QRect inkBounds(const QImage &frame, const QRect &area)
{
    // Starts as a null rectangle, which |= replaces with the first pixel's; it stays null, and so
    // empty, if all of the area is black.
    QRect bounds;
    const QRect inside = area.intersected(frame.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (frame.pixelColor(x, y) != Qt::black)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// The smallest whole-pixel box around the label: a left edge at 200 twips is 13 1/3 pixels and
// becomes 13. These are device-independent pixels, which match a frame's own pixels only at a
// scale of 1.
QRect pixelBox(const DisplayLabel *label)
{
    return display::pixelsFromTwips(label->geometry()).toAlignedRect();
}

QString describe(QColor seen, QColor expected, QPoint at)
{
    return u"at %1,%2: %3, expected %4"_s.arg(at.x()).arg(at.y()).arg(seen.name(), expected.name());
}

// The colours form shows at a point of its first frame's pixels (before any rescaling), as it
// flushes them from now on. Call before it is shown.
ShownColours watchColours(Form1 &form, QPoint at)
{
    // The function given here keeps a reference to form, so form must outlive the recorder that
    // uses it.
    ShownColours colours([&form, at] { return form.renderFrame().pixelColor(at); }, at);
    form.setFlushRecorder(colours.recorder());
    return colours;
}

// Loads and shows form, and waits until its first frame is out.
[[nodiscard]] bool showFirstFrame(Form1 &form)
{
    // The spy is attached before the load because the signal may come while loadAndShow still
    // runs. wait sees only signals that arrive after it is called, hence the look at count first.
    QSignalSpy shown(&form, &Form1::firstFrameShown);
    form.loadAndShow();
    return shown.count() > 0 || shown.wait(5000);
}

// Whether the date has replaced "DATA", on Timer2's first round: before or after the first
// frame, as the load has it.
[[nodiscard]] bool showsTheDate(const Form1 &form)
{
    return form.findChild<DisplayLabel *>(u"lblDate"_s)->caption()
        == display::dateText(QDate::currentDate());
}

} // namespace

// Lets a QVariant, and so a test column, hold a Make. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Make)

class Form1Test : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, and init and cleanup around every row of every test, so no
    // row sees the files of another.
    void initTestCase();
    void init();
    void cleanup();

    void shouldLoadCaptionsAndGeometry();
    void shouldShowThePictureAtItsOwnSizeAtTheTopLeft_data();
    void shouldShowThePictureAtItsOwnSizeAtTheTopLeft();
    void shouldDrawBlueSpeechOverItsWhiteCopyAndAPaleGreenDate();
    void shouldWrapALongLineAndShowOnlyItsStart();
    void shouldDrawAnAmpersandAsItself();
    void shouldBlinkTheBannerEvery500ms();
    void shouldAskToEndOnce3000msAfterTheLoad();
    void shouldReturnFromShowModalWhenClosed();
    void shouldShowPhotosUprightFromTheirTopLeftCorner_data();
    void shouldShowPhotosUprightFromTheirTopLeftCorner();
    void shouldShowTransparentPartsAsBlack();
    void shouldPlayAnAnimatedGifAtItsOwnTiming();
    void shouldEndOnTimeWhateverTheGifHolds_data();
    void shouldEndOnTimeWhateverTheGifHolds();
    void shouldDrawOnePicturePixelPerDevicePixel();
    void shouldShowALatePictureTheMomentItComes_data();
    void shouldShowALatePictureTheMomentItComes();
    void shouldGoOnWhileItWaitsForItsPicture_data();
    void shouldGoOnWhileItWaitsForItsPicture();
    void shouldTakeOverADecodeStartedAheadOnlyOfItsOwnPicture_data();
    void shouldTakeOverADecodeStartedAheadOnlyOfItsOwnPicture();

private:
    void writeSettings(const QString &speechLine, const QString &picturePath);
    // Valid only between init and cleanup, while mDir holds a folder.
    [[nodiscard]] QString settingsFile() const { return mDir->filePath(u"kivo.dat"_s); }

    // Owns the row's folder; resetting it deletes the folder with all its files.
    std::unique_ptr<QTemporaryDir> mDir;
    QString mWorkingFolder;
};

// Font substitutes are registered once, ahead of the first form. The folder is remembered here
// because init changes it for each row.
void Form1Test::initTestCase()
{
    platform::registerFontSubstitutes();
    mWorkingFolder = QDir::currentPath();
}

void Form1Test::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    // A picture path without a folder is looked for in the working folder.
    QVERIFY(QDir::setCurrent(mDir->path()));
}

void Form1Test::cleanup()
{
    // Leaves the folder before it is deleted, so that the process does not stay in a folder that
    // is gone.
    QDir::setCurrent(mWorkingFolder);
    mDir.reset();
}

void Form1Test::writeSettings(const QString &speechLine, const QString &picturePath)
{
    // The file is closed, and its bytes written out, when this object goes at the end of the
    // function, so a form loaded afterwards reads it complete.
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(settings::serializeSettings({ speechLine, picturePath }));
}

void Form1Test::shouldLoadCaptionsAndGeometry()
{
    // Holds an ampersand and letters beyond ASCII, to show that the text comes back unchanged from
    // the settings file into both captions.
    const QString speech = u"Good morning & おはよう"_s;
    writeSettings(speech, QString());
    Form1 form(Form1::Banner::Without, settingsFile());
    QSignalSpy shown(&form, &Form1::firstFrameShown);
    form.loadAndShow();

    QCOMPARE(form.geometry(), QGuiApplication::primaryScreen()->geometry());
    // Expected boxes come from the same function the form is meant to use, fed with the same
    // screen size. What is tested here is that the labels receive them, not the arithmetic.
    const display::DisplayLayout layout
        = display::displayLayout(platform::screenSizeTwips(), false);
    const auto *unsei = form.findChild<DisplayLabel *>(u"Unsei"_s);
    const auto *unsei2 = form.findChild<DisplayLabel *>(u"Unsei2"_s);
    const auto *lblDate = form.findChild<DisplayLabel *>(u"lblDate"_s);
    QVERIFY(unsei && unsei2 && lblDate);
    QCOMPARE(unsei->caption(), speech);
    QCOMPARE(unsei2->caption(), speech);
    QCOMPARE(unsei->geometry(), layout.unsei);
    QCOMPARE(unsei2->geometry(), layout.unsei2);
    QCOMPARE(lblDate->geometry(), layout.lblDate);
    // Without the banner, neither its label nor its blink timer may exist.
    QVERIFY(!form.findChild<DisplayLabel *>(u"Label1"_s));
    QVERIFY(!form.findChild<QTimer *>(u"Timer1"_s));

    // No events have been handled since loadAndShow returned, so the first round of the timer is
    // still to come. QTRY_COMPARE then runs the event loop until the date is there.
    QCOMPARE(lblDate->caption(), u"DATA"_s);
    QTRY_COMPARE(lblDate->caption(), display::dateText(QDate::currentDate()));
    // Once, however often the window is exposed again.
    QCOMPARE(shown.count(), 1);
    form.hide();
    form.show();
    QTRY_VERIFY(form.isExposed());
    QCOMPARE(shown.count(), 1);
}

void Form1Test::shouldShowThePictureAtItsOwnSizeAtTheTopLeft_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Make>("make");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("shown"); // null: black all over

    const QImage small = quarters(QSize(128, 64));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // Exceeds the screen by 200 pixels each way. A picture scaled to fit would show all four
    // colours in the frame's proportions, with its quarters meeting at the screen's middle instead
    // of 100 pixels right of and below it.
    const QImage large = quarters(screen + QSize(200, 200));
    const QByteArray gif = QByteArray::fromHex(
        "47494638396102000200f10000ff000000ff00ffff000000ff21f90400000000002c00000000020002"
        "00000203442605003b");

    QTest::newRow("PNG smaller than the screen: black beyond it")
        << u"pic.png"_s << Make::File << encoded(small, "PNG") << small;
    QTest::newRow("larger than the screen: its top-left part, not stretched")
        << u"big.png"_s << Make::File << encoded(large, "PNG") << large;
    // JPEG smooths colour across edges within the picture, so this one has none.
    QImage plain(small.size(), QImage::Format_RGB32);
    plain.fill(QColor(0xff, 0x80, 0x00));
    QTest::newRow("JPEG") << u"pic.jpg"_s << Make::File << encoded(plain, "JPEG") << plain;
    QTest::newRow("JPEG larger than the screen: its top-left part")
        << u"big.jpg"_s << Make::File << encoded(large, "JPEG") << large;
    QTest::newRow("BMP named .jpg: the content tells the format")
        << u"pic.jpg"_s << Make::File << encoded(small, "BMP") << small;
    QTest::newRow("GIF named .toe") << u"pic.toe"_s << Make::File << gif << quarters(QSize(2, 2));
    QTest::newRow("in a folder of the working folder")
        << u"sub/pic.bmp"_s << Make::File << encoded(small, "BMP") << small;
    // This row and the ones after it expect a null image, that is a black screen: a picture that
    // cannot be had must not keep the first frame from coming.
    QTest::newRow("not a picture")
        << u"pic.png"_s << Make::File << QByteArray("not a picture") << QImage();
    QTest::newRow("missing file") << u"missing.png"_s << Make::Nothing << QByteArray() << QImage();
    // Nothing writes to this pipe. A plain blocking open for reading would wait for a writer, so
    // the row shows that the first frame does not depend on one.
    QTest::newRow("FIFO") << u"pipe.jpg"_s << Make::Fifo << QByteArray() << QImage();
    QTest::newRow("folder path ending in a separator")
        << u"pictures/"_s << Make::Folder << QByteArray() << QImage();
    QTest::newRow("empty path") << QString() << Make::Nothing << QByteArray() << QImage();
}

// The settings get the path just as the row has it, relative to the working folder, while the file
// itself is made under its full path in mDir. The frame is then probed at a few telling points.
void Form1Test::shouldShowThePictureAtItsOwnSizeAtTheTopLeft()
{
    QFETCH(QString, path);
    QFETCH(Make, make);
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, shown);

    const QString file = mDir->filePath(path);
    // Makes the folder the file is to lie in: sub for sub/pic.bmp.
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    switch (make) {
    case Make::File: {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), bytes.size());
        break;
    }
    case Make::Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        break;
    case Make::Folder:
        QVERIFY(QDir().mkpath(file));
        break;
    case Make::Nothing:
        break;
    }
    writeSettings(QString(), path);
    Form1 form(Form1::Banner::Without, settingsFile());
    QVERIFY(showFirstFrame(form));
    const QImage frame = form.renderFrame();

    // Corners of the picture and just beyond them, its quarters' meeting point, far corners of
    // the screen; none lies under the date.
    const int w = shown.isNull() ? 128 : qMin(shown.width(), frame.width());
    // With no picture expected, the probes go where those of the 128 x 64 one would. A picture
    // larger than the screen is measured by the part that fits.
    const int h = shown.isNull() ? 64 : qMin(shown.height(), frame.height());
    const QList<QPoint> probes { { 0, 0 }, { w - 1, 0 }, { 0, h - 1 }, { w - 1, h - 1 }, { w, 0 },
        { 0, h }, { w, h }, { w / 2, h / 2 }, { w / 2 - 1, h / 2 - 1 },
        { frame.width() - 1, frame.height() - 1 }, { frame.width() / 2, frame.height() / 2 } };
    for (const QPoint &probe : probes) {
        // For a large picture w and h are the frame's own size, so the points just beyond its
        // edges lie off the screen and are passed over.
        if (!frame.rect().contains(probe))
            continue;
        // A null image's rectangle contains no point, so those rows expect black at every probe.
        const QColor expected
            = shown.rect().contains(probe) ? shown.pixelColor(probe) : QColor(Qt::black);
        const QColor seen = frame.pixelColor(probe);
        QVERIFY2(near(seen, expected), qPrintable(describe(seen, expected, probe)));
    }
}

void Form1Test::shouldDrawBlueSpeechOverItsWhiteCopyAndAPaleGreenDate()
{
    // A solid square shows which copy lies above: its middle takes the upper one's colour.
    writeSettings(u"■"_s, QString());
    Form1 form(Form1::Banner::Without, settingsFile());
    QVERIFY(showFirstFrame(form));
    const QImage frame = form.renderFrame();

    // Covers both copies of the text. The lower one stands 35 twips further down and reaches past
    // the screen's edge, hence the cut to the frame.
    const QRect speech = pixelBox(form.findChild<DisplayLabel *>(u"Unsei"_s))
                             .united(pixelBox(form.findChild<DisplayLabel *>(u"Unsei2"_s)))
                             .intersected(frame.rect());
    const QRect ink = inkBounds(frame, speech);
    QVERIFY(!ink.isEmpty());
    // The copies are only 1 1/3 pixels apart across and 2 1/3 down, so both cover the square's
    // middle, and the one drawn last decides its colour.
    QCOMPARE(frame.pixelColor(ink.center()), QColor(Qt::blue));
    QVERIFY(countPixels(frame, speech, Qt::white) > 0);
    // The white copy shows only to the right of and below the blue one.
    QCOMPARE(countPixels(frame, QRect(ink.topLeft(), QSize(ink.width(), 1)), Qt::white), 0);
    // Together with the check above: the first row and the first column of the ink belong to the
    // blue copy alone, as the white one begins further right and lower.
    QCOMPARE(countPixels(frame, QRect(ink.topLeft(), QSize(1, ink.height())), Qt::white), 0);

    const QRect date = pixelBox(form.findChild<DisplayLabel *>(u"lblDate"_s));
    QVERIFY(countPixels(frame, date, QColor(0xc0, 0xff, 0xc0)) > 0);
    // Speech and date must account for all that is not black, so nothing else may be drawn
    // anywhere on the screen.
    QCOMPARE(inkBounds(frame, frame.rect()), ink.united(inkBounds(frame, date)));
}

// Compares the frame of a text of over a million characters with that of its first 600: equal
// frames mean that the rest leaves no trace. A look below the first line then shows that the text
// wraps.
void Form1Test::shouldWrapALongLineAndShowOnlyItsStart()
{
    const QString words = u"日本語の長い一行 and some words, "_s;
    QString megabyte;
    // The 25 characters are added whole until the size reaches 1048576, which ends at 41944
    // copies, or 1048600 characters. The first 600 of them are 24 whole copies.
    while (megabyte.size() < qsizetype(1024) * 1024)
        megabyte += words;
    // Longer than the label can show, yet short enough to be laid out whole.
    const QString start = megabyte.left(600);

    writeSettings(megabyte, QString());
    Form1 longForm(Form1::Banner::Without, settingsFile());
    QVERIFY(showFirstFrame(longForm));
    // Both frames are taken once the date is in. Otherwise one could still show DATA and differ
    // for a reason that has nothing to do with the speech.
    QTRY_VERIFY(showsTheDate(longForm));
    const QImage longFrame = longForm.renderFrame();

    writeSettings(start, QString());
    Form1 startForm(Form1::Banner::Without, settingsFile());
    QVERIFY(showFirstFrame(startForm));
    QTRY_VERIFY(showsTheDate(startForm));
    QVERIFY(longFrame == startForm.renderFrame());

    const QRect box = pixelBox(longForm.findChild<DisplayLabel *>(u"Unsei"_s));
    // Looks for ink in the upper half of the label only. The bounds take in the white copy too,
    // since anything not black counts.
    const QRect firstLine = inkBounds(longFrame, box.adjusted(0, 0, 0, -box.height() / 2));
    // Begins below the ink found above, leaving one row between, so blue from here on belongs to
    // another line. The rectangle reaches below the label's box, and countPixels cuts it to the
    // frame.
    const QRect lowerHalf(box.left(), firstLine.bottom() + 2, box.width(), box.height());
    QVERIFY2(countPixels(longFrame, lowerHalf, Qt::blue) > 0, "no second line");
}

void Form1Test::shouldDrawAnAmpersandAsItself()
{
    writeSettings(u"&"_s, QString());
    Form1 form(Form1::Banner::Without, settingsFile());
    QVERIFY(showFirstFrame(form));
    const QImage frame = form.renderFrame();
    // Text drawn with mnemonics would take a lone ampersand as a marker and leave nothing to see,
    // so any blue pixel settles it.
    QVERIFY(countPixels(frame, pixelBox(form.findChild<DisplayLabel *>(u"Unsei"_s)), Qt::blue) > 0);
}

void Form1Test::shouldBlinkTheBannerEvery500ms()
{
    writeSettings(QString(), QString());
    Form1 form(Form1::Banner::With, settingsFile());
    // Worked out from the layout because the recorder needs it before the load. Once the label can
    // be looked up, its own box is compared with this one.
    const QRect box = display::pixelsFromTwips(
        *display::displayLayout(platform::screenSizeTwips(), true).banner)
                          .toAlignedRect();
    // White while the banner shows, black while it is hidden.
    const ShownColours banner(
        [&form, box] {
            // One white pixel anywhere in the box is enough, so the test need not know where the
            // letters fall.
            return countPixels(form.renderFrame(), box, Qt::white) > 0 ? QColor(Qt::white)
                                                                       : QColor(Qt::black);
        },
        box.center());
    // Attached before the load, so that the very first flush is recorded as the change at index 0.
    form.setFlushRecorder(banner.recorder());
    QSignalSpy ended(&form, &Form1::endRequested);
    form.loadAndShow();
    const auto *label1 = form.findChild<DisplayLabel *>(u"Label1"_s);
    QVERIFY(label1);
    QCOMPARE(label1->caption(), u"REVIEW!"_s);
    QCOMPARE(pixelBox(label1), box);

    // Lets the whole run go by first; the changes are read afterwards, from what was recorded
    // meanwhile.
    QVERIFY(ended.wait(6000));
    const QList<ColourChange> changes = banner.watch(0);
    const QString seen = testpictures::describe(changes);
    // Shown first, then hidden and shown by turns. The sixth toggle falls due with the end and
    // must not show: the banner would flash in the window's last moment.
    QVERIFY2(changes.size() == 6, qPrintable(seen));
    QCOMPARE(changes[0].colour, QColor(Qt::white));
    // Odd toggles hide the banner and even ones show it. Toggle 3, for one, must turn it black at
    // 1500 ms or later and before 1750 ms.
    for (int toggle = 1; toggle <= 5; ++toggle) {
        QVERIFY2(changes[toggle].colour == (toggle % 2 ? Qt::black : Qt::white), qPrintable(seen));
        // Never early: the timer counts from the load, which came after the watch began. Late by
        // half a blink or more, the banner would show in the wrong half.
        QVERIFY2(changes[toggle].atMs >= 500 * toggle && changes[toggle].atMs < 500 * toggle + 250,
            qPrintable(seen));
    }
}

// The clock starts just before the load, so the time measured includes the load itself. The lower
// bound leaves 5 ms for rounding, the upper one 1500 ms for a busy machine.
void Form1Test::shouldAskToEndOnce3000msAfterTheLoad()
{
    writeSettings(u"Bye"_s, QString());
    Form1 form(Form1::Banner::With, settingsFile());
    QSignalSpy ended(&form, &Form1::endRequested);
    QElapsedTimer clock;
    clock.start();
    form.loadAndShow();

    QVERIFY(ended.wait(6000));
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 2995 && elapsed <= 4500, qPrintable(QString::number(elapsed)));
    // No timer of the form may still run once the end was asked for, or it could blink the banner
    // or ask again.
    for (const QTimer *timer : form.findChildren<QTimer *>())
        QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));
    // Waits longer than one 500 ms blink, so that a second request from a timer still running
    // would be counted.
    QTest::qWait(600);
    QCOMPARE(ended.count(), 1);
}

void Form1Test::shouldReturnFromShowModalWhenClosed()
{
    writeSettings(QString(), QString());
    Form1 form(Form1::Banner::With, settingsFile());
    Qt::WindowModality modality = Qt::NonModal;
    // Queued before showModal, which does not return until the window closes: the timer fires
    // inside that call. The modality is read there too, while the window is still open.
    QTimer::singleShot(300, &form, [&form, &modality] {
        modality = form.modality();
        form.close();
    });
    form.showModal();
    QCOMPARE(modality, Qt::ApplicationModal);
    QVERIFY(!form.isVisible());
}

void Form1Test::shouldShowPhotosUprightFromTheirTopLeftCorner_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QImage>("upright");
    // How the camera stored the upright picture: turned by this many degrees clockwise.
    QTest::addColumn<int>("storedTurn");

    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QImage large = quarters(screen + QSize(100, 100));
    // Tag 6 asks the viewer for a quarter turn clockwise, so the stored picture is the upright one
    // turned a quarter the other way: 64 x 96 upright is stored as 96 x 64.
    QTest::newRow("phone photo, tagged 6, smaller than the screen: black beyond it")
        << 6 << quarters(QSize(64, 96)) << -90;
    QTest::newRow("phone photo, tagged 6, larger than the screen: its upright top-left part")
        << 6 << large << -90;
    QTest::newRow("tagged 8, larger than the screen") << 8 << large << 90;
    QTest::newRow("tagged 3, larger than the screen") << 3 << large << 180;
}

void Form1Test::shouldShowPhotosUprightFromTheirTopLeftCorner()
{
    QFETCH(int, orientation);
    QFETCH(QImage, upright);
    QFETCH(int, storedTurn);

    // A turn by a multiple of 90 degrees moves whole pixels and blends none, so the stored
    // quarters keep their plain colours.
    const QImage stored = upright.transformed(QTransform().rotate(storedTurn));
    writeSettings(QString(),
        writePicture(*mDir, u"photo.jpg"_s, testpictures::orientedJpeg(stored, orientation)));
    Form1 form(Form1::Banner::Without, settingsFile());
    QVERIFY(showFirstFrame(form));
    const QImage frame = form.renderFrame();

    // Each quarter's middle, and just beyond the picture's right and lower edges; none lies
    // under the date.
    const int w = upright.width();
    const int h = upright.height();
    // For 64 x 96 the middles are (16, 24), (48, 24), (16, 72) and (48, 72), far from the seams
    // where JPEG mixes colours. A wrong turn would put another quarter's colour there, or black.
    const QList<QPoint> probes { { w / 4, h / 4 }, { 3 * w / 4, h / 4 }, { w / 4, 3 * h / 4 },
        { 3 * w / 4, 3 * h / 4 }, { w + 2, h / 4 }, { w / 4, h + 2 },
        { frame.width() - 1, frame.height() - 1 } };
    for (const QPoint &probe : probes) {
        // Where the picture is larger than the screen, the points beyond its edges fall outside
        // the frame and are skipped.
        if (!frame.rect().contains(probe))
            continue;
        const QColor expected
            = upright.rect().contains(probe) ? upright.pixelColor(probe) : QColor(Qt::black);
        const QColor seen = frame.pixelColor(probe);
        QVERIFY2(near(seen, expected), qPrintable(describe(seen, expected, probe)));
    }
}

void Form1Test::shouldShowTransparentPartsAsBlack()
{
    // Opaque magenta, half-transparent white and transparent white, side by side.
    QImage sticker(90, 40, QImage::Format_ARGB32);
    // Transparent, yet white in its colour channels: a form that ignored alpha would show white
    // here, not black.
    sticker.fill(QColor(255, 255, 255, 0));
    QPainter painter(&sticker);
    // Source mode stores colour and alpha as given instead of blending them with what is there, so
    // the middle strip gets exactly alpha 128.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, 30, 40, Qt::magenta);
    painter.fillRect(30, 0, 30, 40, QColor(255, 255, 255, 128));
    // Ended before the image is encoded, so that the painter has finished with it.
    painter.end();
    writeSettings(QString(), writePicture(*mDir, u"sticker.png"_s, encoded(sticker, "PNG")));
    Form1 form(Form1::Banner::Without, settingsFile());
    QVERIFY(showFirstFrame(form));
    const QImage frame = form.renderFrame();

    QCOMPARE(frame.pixelColor(15, 20), QColor(Qt::magenta));
    // White at alpha 128 over black gives 255 * 128 / 255 = 128 in each channel. The probes at 15,
    // 45 and 75 are the middles of the three strips, each 30 wide.
    QVERIFY2(near(frame.pixelColor(45, 20), QColor(128, 128, 128)),
        qPrintable(frame.pixelColor(45, 20).name()));
    QCOMPARE(frame.pixelColor(75, 20), QColor(Qt::black));
}

void Form1Test::shouldPlayAnAnimatedGifAtItsOwnTiming()
{
    // GIF counts delays in hundredths of a second: 10, 40 and 100 are 100, 400 and 1000 ms. From
    // the first frame, green is due at 100 ms, blue at 500 and red again at 1500, well ahead of
    // the end.
    const QByteArray gif = testpictures::animatedGif(QSize(40, 30),
        { GifFrame { Qt::red, 10 }, GifFrame { Qt::green, 40 }, GifFrame { Qt::blue, 100 } });
    writeSettings(QString(), writePicture(*mDir, u"animated.gif"_s, gif));
    Form1 form(Form1::Banner::Without, settingsFile());
    // Before showFirstFrame, so that the first red flush is recorded and the 100 ms up to green
    // can be measured from it.
    const ShownColours colours = watchColours(form, QPoint(20, 15));
    QVERIFY(showFirstFrame(form));
    // At its own size at the top-left corner.
    QCOMPARE(form.renderFrame().pixelColor(39, 29), QColor(Qt::red));
    QCOMPARE(form.renderFrame().pixelColor(40, 30), QColor(Qt::black));

    // Red, green, blue and red again; the end comes at 3000 ms.
    const QList<ColourChange> changes = colours.watch(2900, 4);
    // Not a millisecond early: each frame's delay counts from its flush (a coarse timer would
    // cut 100 ms by up to 5).
    QVERIFY2(testpictures::showInTurn(
                 changes, { { Qt::red, 100 }, { Qt::green, 400 }, { Qt::blue, 1000 } }, 0),
        qPrintable(testpictures::describe(changes)));
}

void Form1Test::shouldEndOnTimeWhateverTheGifHolds_data()
{
    QTest::addColumn<QByteArray>("gif");

    QList<GifFrame> thousands;
    for (int i = 0; i < 2000; ++i)
        thousands.append({ i % 2 ? Qt::red : Qt::green, 0 });
    QTest::newRow("2000 frames of no delay") << testpictures::animatedGif(QSize(64, 48), thousands);
    const QByteArray three = testpictures::animatedGif(QSize(40, 30),
        { GifFrame { Qt::red, 5 }, GifFrame { Qt::green, 5 }, GifFrame { Qt::blue, 5 } });
    // Index 2 is the third frame. third is where its data begins in the file and length is its
    // size, so the cut leaves two whole frames and half of another.
    const auto [third, length] = testpictures::gifFrameData(three, 2);
    QTest::newRow("cut short inside its third frame") << three.left(third + length / 2);
    QByteArray garbage = three;
    // Replaces length / 2 bytes with as many others and leaves the first two bytes of the frame's
    // data alone, so the file keeps its size and the rest of it stays in place.
    garbage.replace(third + 2, length / 2, QByteArray(length / 2, '\xff'));
    QTest::newRow("garbage inside its third frame") << garbage;
    // Some 150 ms to decode each frame, each due 20 ms after the one before.
    QTest::newRow("frames slower to decode than to show")
        << testpictures::animatedGif(QSize(3000, 3000),
               { GifFrame { Qt::red, 2 }, GifFrame { Qt::green, 2 }, GifFrame { Qt::blue, 2 } });
}

// Whatever the file holds, the first frame must come with some of the picture in it, and the end
// must come within the same bounds as without a picture. Decoding that held up the window's thread
// would push the end past them.
void Form1Test::shouldEndOnTimeWhateverTheGifHolds()
{
    QFETCH(QByteArray, gif);
    writeSettings(QString(), writePicture(*mDir, u"animated.gif"_s, gif));
    Form1 form(Form1::Banner::Without, settingsFile());
    QSignalSpy ended(&form, &Form1::endRequested);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(showFirstFrame(form));
    // Even the damaged files begin with a sound frame, so the corner must have its colour.
    QVERIFY(form.renderFrame().pixelColor(0, 0) != Qt::black);

    QVERIFY(ended.wait(6000));
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 2995 && elapsed <= 4500, qPrintable(QString::number(elapsed)));
    // The picture stops with the end.
    const QImage last = form.renderFrame();
    QTest::qWait(300);
    QVERIFY(form.renderFrame() == last);
}

void Form1Test::shouldDrawOnePicturePixelPerDevicePixel()
{
    // Run once more with QT_SCALE_FACTOR=2, as on a laptop's 2x screen.
    writeSettings(u"Kivo ■"_s,
        writePicture(*mDir, u"quarters.png"_s, encoded(quarters(QSize(160, 120)), "PNG")));
    Form1 form(Form1::Banner::Without, settingsFile());
    QVERIFY(showFirstFrame(form));
    // Here the factor is compared with the environment, so that a run meant for 2x cannot pass
    // unnoticed at 1x. Unset, it counts as 1.
    const qreal ratio = form.devicePixelRatio();
    QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR", u"1"_s).toDouble());
    const QImage frame = form.renderFrame();
    // renderFrame gives device pixels: twice the screen's width and height at a ratio of 2.
    QCOMPARE(frame.size(), QGuiApplication::primaryScreen()->size() * ratio);

    // The quarters of a 160 x 120 picture meet between 79 and 80 across and between 59 and 60
    // down. Scaled up by 2, the seams would move to 160 and 120, and (80, 59) would be red instead
    // of green.
    for (const auto &[probe, colour] : std::initializer_list<std::pair<QPoint, QColor>> {
             { { 79, 59 }, Qt::red }, { { 80, 59 }, Qt::green }, { { 79, 60 }, Qt::blue },
             { { 159, 119 }, Qt::yellow }, { { 160, 0 }, Qt::black }, { { 0, 120 }, Qt::black } })
        QVERIFY2(frame.pixelColor(probe) == colour,
            qPrintable(describe(frame.pixelColor(probe), colour, probe)));

    // The speech label keeps its place in twips, in device-independent pixels.
    const auto *unsei = form.findChild<DisplayLabel *>(u"Unsei"_s);
    QCOMPARE(unsei->geometry(), display::displayLayout(platform::screenSizeTwips(), false).unsei);
    // Scales before rounding to whole pixels: the left edge at 180 twips is 12 device-independent
    // pixels, so pixel 24 of the frame at a ratio of 2. pixelBox would give 12.
    const QRect box = QRectF(display::pixelsFromTwips(unsei->geometry()).topLeft() * ratio,
        display::pixelsFromTwips(unsei->geometry()).size() * ratio)
                          .toAlignedRect()
                          .intersected(frame.rect());
    // Gathers blue pixels alone, unlike inkBounds, so that the white copy does not widen the box.
    QRect ink;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (frame.pixelColor(x, y) == Qt::blue)
                ink |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.left() >= box.left() && ink.left() <= box.left() + 10 * ratio,
        qPrintable(u"text from %1, the label from %2"_s.arg(ink.left()).arg(box.left())));
    // Drawn at the screen's resolution: text drawn at half of it and scaled up would come in
    // blocks of 2 x 2 pixels of one colour.
    qsizetype unlikeTheirBlock = 0;
    // x & ~1 rounds down to an even number, 13 to 12, so every pixel is compared with the top-left
    // one of its 2 x 2 block. Text merely scaled up would give 0 differences; more than one per
    // column is asked for, so that a few stray ones do not suffice.
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        for (int x = ink.left(); x <= ink.right(); ++x)
            unlikeTheirBlock += frame.pixel(x, y) != frame.pixel(x & ~1, y & ~1);
    }
    QVERIFY2(unlikeTheirBlock > ink.width(), qPrintable(QString::number(unlikeTheirBlock)));
}

void Form1Test::shouldShowALatePictureTheMomentItComes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lateMs"); // after the first frame; -1: never
    QTest::addColumn<QList<QColor>>("colours"); // what shows from then on, in turn

    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QTest::newRow("a still picture, 100 ms late")
        << encoded(red, "PNG") << 100 << QList<QColor> { Qt::red };
    // Played from the moment it comes, it shows red, then green after 100 ms and red after 200,
    // which fits the 400 ms that the test watches.
    QTest::newRow("an animated picture, 100 ms late: it plays")
        << testpictures::animatedGif(
               QSize(40, 30), { GifFrame { Qt::red, 10 }, GifFrame { Qt::green, 10 } })
        << 100 << QList<QColor> { Qt::red, Qt::green, Qt::red };
    QTest::newRow("a picture that never comes") << encoded(red, "PNG") << -1 << QList<QColor>();
}

// The gate holds back the decode of the named file, so the first frame has to go out without it at
// the deadline. The picture is then let go, or not, and the end must still come on time.
void Form1Test::shouldShowALatePictureTheMomentItComes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, lateMs);
    QFETCH(QList<QColor>, colours);
    // Declared before the form, and so destroyed after it. The hold is set before the load, as the
    // decode may begin at once.
    testpictures::DecodeGate gate;
    gate.hold(u"late.png"_s);
    writeSettings(QString(), writePicture(*mDir, u"late.png"_s, bytes));
    Form1 form(Form1::Banner::Without, settingsFile());
    QSignalSpy ended(&form, &Form1::endRequested);
    QElapsedTimer clock;
    clock.start();

    QVERIFY(showFirstFrame(form));
    const qint64 shownAt = clock.elapsed();
    QVERIFY2(shownAt >= 1995 && shownAt <= 2600, qPrintable(QString::number(shownAt)));
    QCOMPARE(form.renderFrame().pixelColor(20, 15), QColor(Qt::black));

    if (lateMs >= 0) {
        QTest::qWait(lateMs);
        // Watching starts after the black first frame is out, so the changes begin with the
        // picture's own arrival, and atMs counts from about the moment it is let go.
        const ShownColours shown = watchColours(form, QPoint(20, 15));
        gate.letGo(u"late.png"_s);
        // First frame at about 2000 ms, 100 ms of waiting and 400 of watching end near 2500 ms,
        // before the end at 3000.
        const QList<ColourChange> changes = shown.watch(400);
        const QString seen = testpictures::describe(changes);
        // The first flush there is the picture coming; all of it before the end.
        QVERIFY2(changes.size() >= colours.size(), qPrintable(seen));
        QVERIFY2(changes[0].atMs <= 250, qPrintable(seen));
        // Compares the beginning only: an animated picture may have gone on to further frames by
        // then.
        for (qsizetype i = 0; i < colours.size(); ++i)
            QVERIFY2(changes[i].colour == colours[i], qPrintable(seen));
        QCOMPARE(ended.count(), 0);
    }

    // The 3000 ms still count from the load.
    QVERIFY(ended.count() > 0 || ended.wait(3000));
    const qint64 endedAt = clock.elapsed();
    QVERIFY2(endedAt >= 2995 && endedAt <= 4500, qPrintable(QString::number(endedAt)));
    // For the picture that never came, the place is still black after the end.
    if (lateMs < 0)
        QCOMPARE(form.renderFrame().pixelColor(20, 15), QColor(Qt::black));
}

void Form1Test::shouldGoOnWhileItWaitsForItsPicture_data()
{
    QTest::addColumn<int>("letGoMs"); // after the load; -1: never
    QTest::newRow("the picture comes after 400 ms: the first frame then, with it") << 400;
    QTest::newRow("the picture never comes: the first frame at the deadline, without it") << -1;
}

// While the form waits for its picture, a timer on the same thread keeps noting when it fires.
// Gaps between the notes would show a thread that stood still instead of handling events.
void Form1Test::shouldGoOnWhileItWaitsForItsPicture()
{
    QFETCH(int, letGoMs);
    testpictures::DecodeGate gate;
    gate.hold(u"held.png"_s);
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    writeSettings(u"Hello"_s, writePicture(*mDir, u"held.png"_s, encoded(red, "PNG")));
    Form1 form(Form1::Banner::Without, settingsFile());
    QSignalSpy shown(&form, &Form1::firstFrameShown);
    // When a timer of the window's thread fires while the first frame waits.
    QList<qint64> ticks;
    QElapsedTimer clock;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    connect(&ticker, &QTimer::timeout, &form, [&] {
        // Ticks after the first frame say nothing about the wait, so they are dropped.
        if (shown.isEmpty())
            ticks.append(clock.elapsed());
    });
    clock.start();
    ticker.start(50);
    // Set before the load and fired by the event loop: if the form blocked the thread, the picture
    // would not be let go.
    if (letGoMs >= 0)
        QTimer::singleShot(letGoMs, &form, [&gate] { gate.letGo(u"held.png"_s); });

    form.loadAndShow();
    const qint64 returnedAt = clock.elapsed();
    // loadAndShow must come back without the picture; a call that sat out the deadline would take
    // about 2000 ms.
    QVERIFY2(returnedAt < 1000, qPrintable(QString::number(returnedAt)));
    // No look at count first here: the frame has to come after loadAndShow returned.
    QVERIFY(shown.wait(5000));
    const qint64 shownAt = clock.elapsed();
    const QString seen = u"first frame at %1 ms, ticks at %2"_s.arg(shownAt).arg([&ticks] {
        QStringList at;
        for (const qint64 tick : ticks)
            at.append(QString::number(tick));
        return at.join(u' ');
    }());
    if (letGoMs >= 0)
        QVERIFY2(shownAt >= letGoMs && shownAt <= letGoMs + 400, qPrintable(seen));
    else
        QVERIFY2(shownAt >= 1995 && shownAt <= 2600, qPrintable(seen));
    // The thread went on all the while: no gap of more than a few ticks.
    QVERIFY2(ticks.size() >= 2, qPrintable(seen));
    // 300 ms is six ticks of 50, room enough for a busy machine. The start, the gaps in between
    // and the time from the last tick to the frame are checked one after another, so no stretch of
    // the wait is left out.
    QVERIFY2(ticks.first() <= 300, qPrintable(seen));
    for (qsizetype i = 1; i < ticks.size(); ++i)
        QVERIFY2(ticks[i] - ticks[i - 1] <= 300, qPrintable(seen));
    QVERIFY2(shownAt - ticks.last() <= 300, qPrintable(seen));
    // The first frame is whole: the picture if it came, and the text either way.
    const QImage frame = form.renderFrame();
    QCOMPARE(frame.pixelColor(20, 15), letGoMs >= 0 ? QColor(Qt::red) : QColor(Qt::black));
    QVERIFY(countPixels(frame, pixelBox(form.findChild<DisplayLabel *>(u"Unsei"_s)), Qt::blue) > 0);
}

void Form1Test::shouldTakeOverADecodeStartedAheadOnlyOfItsOwnPicture_data()
{
    QTest::addColumn<QString>("aheadPath");
    // Subtracted from the window's size, so a negative number means cut to more: -1920 makes the
    // cut 1920 pixels wider than the window.
    QTest::addColumn<QSize>("aheadShort"); // how much less than the window it was cut to
    QTest::addColumn<bool>("takenOver");

    QTest::newRow("the picture the settings name, cut to the window")
        << u"pic.png"_s << QSize(0, 0) << true;
    QTest::newRow("cut to more than the window, as to a root window spanning two screens")
        << u"pic.png"_s << QSize(-1920, -1) << true;
    QTest::newRow("another picture: the settings changed in between")
        << u"other.png"_s << QSize(0, 0) << false;
    // One pixel short in either direction is enough to refuse it, as the picture might then lack a
    // strip that the window has room for.
    QTest::newRow("cut one pixel narrower than the window") << u"pic.png"_s << QSize(1, 0) << false;
    QTest::newRow("cut one pixel lower than the window") << u"pic.png"_s << QSize(0, 1) << false;
}

// Tells the two decodes apart by colour: the file on disk is blue, while the result handed over as
// decoded ahead is red. Red on the screen means that it was taken over, blue that the form decoded
// the file itself.
void Form1Test::shouldTakeOverADecodeStartedAheadOnlyOfItsOwnPicture()
{
    QFETCH(QString, aheadPath);
    QFETCH(QSize, aheadShort);
    QFETCH(bool, takenOver);

    QImage file(64, 32, QImage::Format_RGB32);
    file.fill(Qt::blue);
    writePicture(*mDir, u"pic.png"_s, encoded(file, "PNG"));
    writeSettings(QString(), u"pic.png"_s);
    // What the decode started ahead hands over tells it from the window's own decode.
    QImage ahead(64, 32, QImage::Format_RGB32);
    ahead.fill(Qt::red);
    std::promise<display::Picture> decoded;
    // The result is ready before the form gets the future, so the outcome hangs on path and size
    // alone and not on which decode is quicker.
    decoded.set_value({ ahead, {}, nullptr });
    const QScreen *screen = QGuiApplication::primaryScreen();
    // In device pixels, since pictures are shown one pixel to a device pixel: at a ratio of 2 the
    // window is twice the screen's size() each way.
    const QSize window = (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize();

    Form1 form(Form1::Banner::Without, settingsFile());
    QSignalSpy shown(&form, &Form1::firstFrameShown);
    // other.png is a name only; no such file is written, and the red result comes with it all the
    // same. It must be dropped because the settings name pic.png.
    form.loadAndShow({ aheadPath, window - aheadShort, decoded.get_future(), {} });
    QVERIFY(shown.count() > 0 || shown.wait(5000));
    QCOMPARE(form.renderFrame().pixelColor(10, 10), QColor(takenOver ? Qt::red : Qt::blue));
}

// Unlike the layout's tests, these open windows and read the screen, so they need the main
// function that sets up a GUI application.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
