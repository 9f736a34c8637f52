// SPDX-License-Identifier: MIT
#include "decodegate.h"
#include "picturepreview.h"
#include "previewdecode.h"
#include "testpictures.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using setup::PicturePreview;
using testpictures::ColourChange;
using testpictures::describe;
using testpictures::GifFrame;
using testpictures::ShownColours;

namespace {

bool near(QColor a, QColor b)
{
    const int tolerance = 24; // JPEG, and smoothing where the box is larger than the picture
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// The colours of a picture's quarters, each taken at the quarter's middle.
QList<QColor> quarterColours(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    return { image.pixelColor(w / 4, h / 4), image.pixelColor(3 * w / 4, h / 4),
        image.pixelColor(w / 4, 3 * h / 4), image.pixelColor(3 * w / 4, 3 * h / 4) };
}

// The colours the preview paints in its middle from now on.
ShownColours watchColours(PicturePreview &preview)
{
    ShownColours colours(
        [&preview] {
            const QImage shown = preview.picture();
            return shown.isNull() ? QColor() : shown.pixelColor(shown.rect().center());
        },
        preview.contentsRect().center());
    preview.setFlushRecorder(colours.recorder());
    return colours;
}

// The changes from the moment the picture first showed: before its decode ends, the preview
// shows nothing.
QList<ColourChange> fromThePicture(QList<ColourChange> changes)
{
    while (!changes.isEmpty() && !changes.first().colour.isValid())
        changes.removeFirst();
    return changes;
}

} // namespace

class PicturePreviewTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shouldShowPhotosUprightStretchedOverTheBox_data();
    void shouldShowPhotosUprightStretchedOverTheBox();
    void shouldShowWhatLiesBehindThroughTransparentParts();
    void shouldPlayAnAnimatedGifAtItsOwnTiming();
    void shouldPlayAsOftenAsTheGifSays_data();
    void shouldPlayAsOftenAsTheGifSays();
    void shouldPlayOnPastABrokenFrame_data();
    void shouldPlayOnPastABrokenFrame();
    void shouldStopPlayingWhenAnotherPictureLoads();
    void shouldShowTheLastPickWhicheverDecodeEndsFirst_data();
    void shouldShowTheLastPickWhicheverDecodeEndsFirst();
    void shouldNotReadAFileAgainWhileItsDecodeHangs();
    void shouldGiveUpADecodeNobodyWants_data();
    void shouldGiveUpADecodeNobodyWants();

private:
    // Loads the picture at path into the preview and waits for its decode: whether it shows.
    bool showPicture(const QString &path);

    std::unique_ptr<QTemporaryDir> mDir;
    // The dialog's client area as far as the preview knows it: a plain background behind it.
    std::unique_ptr<QWidget> mHost;
    PicturePreview *mPreview = nullptr;
};

void PicturePreviewTest::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mHost = std::make_unique<QWidget>();
    mHost->setAutoFillBackground(true);
    QPalette palette = mHost->palette();
    palette.setColor(QPalette::Window, QColor(0x33, 0x66, 0x99));
    mHost->setPalette(palette);
    mHost->resize(200, 160);
    // Image1's size: 2415 x 1935 twips.
    mPreview = new PicturePreview(mHost.get());
    mPreview->setGeometry(8, 8, 161, 129);
    mHost->show();
    QVERIFY(QTest::qWaitForWindowExposed(mHost.get()));
}

void PicturePreviewTest::cleanup()
{
    mHost.reset();
    mDir.reset();
}

bool PicturePreviewTest::showPicture(const QString &path)
{
    QSignalSpy decoded(mPreview, &PicturePreview::decoded);
    mPreview->loadPicture(path);
    return decoded.wait(5000) && !mPreview->picture().isNull();
}

void PicturePreviewTest::shouldShowPhotosUprightStretchedOverTheBox_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QColor>>("shown"); // top-left, top-right, bottom-left, bottom-right

    // Stored as a camera held upright stores it: landscape pixels, the tag saying how to turn.
    const QImage stored = testpictures::quarters(QSize(48, 32));
    QTest::newRow("JPEG as stored") << testpictures::orientedJpeg(stored, 1)
                                    << QList<QColor> { Qt::red, Qt::green, Qt::blue, Qt::yellow };
    QTest::newRow("JPEG tagged 6: a quarter clockwise") << testpictures::orientedJpeg(
        stored, 6) << QList<QColor> { Qt::blue, Qt::red, Qt::yellow, Qt::green };
    QTest::newRow("JPEG tagged 8: a quarter anticlockwise") << testpictures::orientedJpeg(stored, 8,
        QSysInfo::LittleEndian) << QList<QColor> { Qt::green, Qt::yellow, Qt::red, Qt::blue };
}

void PicturePreviewTest::shouldShowPhotosUprightStretchedOverTheBox()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QColor>, shown);

    QVERIFY(showPicture(testpictures::writePicture(*mDir, u"photo.jpg"_s, bytes)));
    const QImage picture = mPreview->picture();
    // A turned photo decoded at the box's size as stored would come out with its sides swapped.
    QCOMPARE(picture.size(), mPreview->contentsRect().size());
    const QList<QColor> seen = quarterColours(picture);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(near(seen[i], shown[i]),
            qPrintable(
                u"quarter %1: %2, expected %3"_s.arg(i).arg(seen[i].name(), shown[i].name())));
}

void PicturePreviewTest::shouldShowWhatLiesBehindThroughTransparentParts()
{
    // A sticker: an opaque red left half, a right half that is not there.
    QImage sticker(40, 40, QImage::Format_ARGB32);
    sticker.fill(Qt::transparent);
    QPainter(&sticker).fillRect(0, 0, 20, 40, Qt::red);
    QVERIFY(showPicture(testpictures::writePicture(
        *mDir, u"sticker.png"_s, testpictures::encoded(sticker, "PNG"))));

    const QImage seen = mHost->grab().toImage();
    const QRect box = mPreview->contentsRect().translated(mPreview->pos());
    const QPoint left(box.left() + box.width() / 4, box.center().y());
    const QPoint right(box.left() + 3 * box.width() / 4, box.center().y());
    QCOMPARE(seen.pixelColor(left), QColor(Qt::red));
    QCOMPARE(seen.pixelColor(right), mHost->palette().color(QPalette::Window));
}

void PicturePreviewTest::shouldPlayAnAnimatedGifAtItsOwnTiming()
{
    const QByteArray gif = testpictures::animatedGif(QSize(40, 30),
        { GifFrame { Qt::red, 10 }, GifFrame { Qt::green, 40 }, GifFrame { Qt::blue, 100 } });
    const ShownColours colours = watchColours(*mPreview);
    QVERIFY(showPicture(testpictures::writePicture(*mDir, u"animated.gif"_s, gif)));
    QCOMPARE(mPreview->picture().size(), mPreview->contentsRect().size());

    // Red, green, blue and red again.
    const QList<ColourChange> changes = fromThePicture(colours.watch(5000, 5));
    // Not a millisecond early: each frame's delay counts from its paint (a coarse timer would
    // cut 100 ms by up to 5).
    QVERIFY2(testpictures::showInTurn(
                 changes, { { Qt::red, 100 }, { Qt::green, 400 }, { Qt::blue, 1000 } }, 0),
        qPrintable(describe(changes)));
}

void PicturePreviewTest::shouldPlayAsOftenAsTheGifSays_data()
{
    QTest::addColumn<std::optional<int>>("loops");
    QTest::addColumn<int>("plays"); // -1: as long as it is watched

    QTest::newRow("no loop count: once") << std::optional<int>() << 1;
    QTest::newRow("loop count 1: twice") << std::optional<int>(1) << 2;
    QTest::newRow("loop count 0: for ever") << std::optional<int>(0) << -1;
}

void PicturePreviewTest::shouldPlayAsOftenAsTheGifSays()
{
    QFETCH(std::optional<int>, loops);
    QFETCH(int, plays);
    const QByteArray gif = testpictures::animatedGif(QSize(8, 8),
        { GifFrame { Qt::red, 3 }, GifFrame { Qt::green, 3 }, GifFrame { Qt::blue, 3 } }, loops);
    const ShownColours colours = watchColours(*mPreview);
    QVERIFY(showPicture(testpictures::writePicture(*mDir, u"animated.gif"_s, gif)));

    // Plays of 90 ms each.
    const QList<ColourChange> changes = colours.watch(1200);
    const QString seen = describe(changes);
    const qsizetype played = testpictures::countComings(changes, Qt::red);
    if (plays < 0) {
        QVERIFY2(played >= 4, qPrintable(seen));
    } else {
        QVERIFY2(played == plays, qPrintable(seen));
        // The last frame stays.
        QVERIFY2(changes.last().colour == QColor(Qt::blue), qPrintable(seen));
    }
}

void PicturePreviewTest::shouldPlayOnPastABrokenFrame_data()
{
    QTest::addColumn<QByteArray>("gif");

    const QByteArray gif = testpictures::animatedGif(QSize(40, 30),
        { GifFrame { Qt::red, 5 }, GifFrame { Qt::green, 5 }, GifFrame { Qt::blue, 5 } });
    const auto [third, length] = testpictures::gifFrameData(gif, 2);
    QTest::newRow("cut short inside the third frame") << gif.left(third + length / 2);
    QByteArray garbage = gif;
    garbage.replace(third + 2, length / 2, QByteArray(length / 2, '\xff'));
    QTest::newRow("garbage inside the third frame") << garbage;
}

void PicturePreviewTest::shouldPlayOnPastABrokenFrame()
{
    QFETCH(QByteArray, gif);
    const ShownColours colours = watchColours(*mPreview);
    QVERIFY(showPicture(testpictures::writePicture(*mDir, u"broken.gif"_s, gif)));

    const QList<ColourChange> changes = fromThePicture(colours.watch(600));
    const QString seen = describe(changes);
    QVERIFY2(testpictures::countComings(changes, Qt::red) >= 2, qPrintable(seen));
    QVERIFY2(testpictures::countComings(changes, QColor()) == 0, qPrintable(seen));
}

void PicturePreviewTest::shouldStopPlayingWhenAnotherPictureLoads()
{
    const QByteArray gif = testpictures::animatedGif(
        QSize(8, 8), { GifFrame { Qt::red, 2 }, GifFrame { Qt::green, 2 } });
    QVERIFY(showPicture(testpictures::writePicture(*mDir, u"animated.gif"_s, gif)));
    QImage still(8, 8, QImage::Format_RGB32);
    still.fill(Qt::yellow);
    const ShownColours colours = watchColours(*mPreview);
    QVERIFY(showPicture(
        testpictures::writePicture(*mDir, u"still.bmp"_s, testpictures::encoded(still, "BMP"))));

    // Once the still picture shows, nothing else does.
    const QList<ColourChange> changes = colours.watch(300);
    QVERIFY2(!changes.isEmpty() && changes.last().colour == QColor(Qt::yellow)
            && testpictures::countComings(changes, Qt::yellow) == 1,
        qPrintable(describe(changes)));
}

void PicturePreviewTest::shouldShowTheLastPickWhicheverDecodeEndsFirst_data()
{
    QTest::addColumn<QStringList>("letGo"); // the order the decodes are let go in

    QTest::newRow("the older one let go last") << QStringList { u"newer.bmp"_s, u"older.bmp"_s };
    QTest::newRow("the older one let go first") << QStringList { u"older.bmp"_s, u"newer.bmp"_s };
}

void PicturePreviewTest::shouldShowTheLastPickWhicheverDecodeEndsFirst()
{
    QFETCH(QStringList, letGo);
    testpictures::DecodeGate gate;
    const auto solid = [this](const QString &name, QColor colour) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        return testpictures::writePicture(*mDir, name, testpictures::encoded(image, "BMP"));
    };
    const QString older = solid(u"older.bmp"_s, Qt::yellow);
    const QString newer = solid(u"newer.bmp"_s, Qt::blue);
    gate.hold(u"older.bmp"_s);
    gate.hold(u"newer.bmp"_s);
    QSignalSpy decoded(mPreview, &PicturePreview::decoded);

    mPreview->loadPicture(older);
    QVERIFY(gate.waitForArrivals(u"older.bmp"_s, 1));
    mPreview->loadPicture(newer);
    QVERIFY(gate.waitForArrivals(u"newer.bmp"_s, 1));
    bool newerLetGo = false;
    for (const QString &name : letGo) {
        gate.letGo(name);
        QVERIFY(gate.waitForDepartures(name));
        newerLetGo = newerLetGo || name == u"newer.bmp";
        // Time enough for a decode of 8 x 8 pixels to come through, were it to show.
        QTest::qWait(200);
        if (newerLetGo)
            QTRY_VERIFY(!mPreview->isDecoding());
        QCOMPARE(mPreview->isDecoding(), !newerLetGo);
        const QImage shown = mPreview->picture();
        QCOMPARE(shown.isNull() ? QColor() : shown.pixelColor(shown.rect().center()),
            newerLetGo ? QColor(Qt::blue) : QColor());
    }
    QCOMPARE(decoded.count(), 1);
}

void PicturePreviewTest::shouldNotReadAFileAgainWhileItsDecodeHangs()
{
    testpictures::DecodeGate gate;
    QImage yellow(8, 8, QImage::Format_RGB32);
    yellow.fill(Qt::yellow);
    const QString hung
        = testpictures::writePicture(*mDir, u"hung.bmp"_s, testpictures::encoded(yellow, "BMP"));
    gate.hold(u"hung.bmp"_s);
    mPreview->loadPicture(hung);
    QVERIFY(gate.waitForArrivals(u"hung.bmp"_s, 1));
    QImage blue = yellow;
    blue.fill(Qt::blue);
    QVERIFY(showPicture(
        testpictures::writePicture(*mDir, u"other.bmp"_s, testpictures::encoded(blue, "BMP"))));

    // Picked again while the first read of it still hangs: it waits behind that one.
    mPreview->loadPicture(hung);
    QTest::qWait(200);
    QVERIFY(!gate.waitForArrivals(u"hung.bmp"_s, 2, 0));
    QVERIFY(mPreview->isDecoding());
    QVERIFY(mPreview->picture().isNull());

    // The file system answers: the first decode, given up, ends and the second one reads.
    gate.letGo(u"hung.bmp"_s);
    QTRY_VERIFY(gate.waitForArrivals(u"hung.bmp"_s, 2, 0));
    QTRY_VERIFY(!mPreview->isDecoding());
    const QImage shown = mPreview->picture();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.pixelColor(shown.rect().center()), QColor(Qt::yellow));
}

void PicturePreviewTest::shouldGiveUpADecodeNobodyWants_data()
{
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<bool>("started"); // whether it had decoded its first frame before

    QTest::newRow("wanted: it plays on") << true << true;
    QTest::newRow("not wanted before it starts: nothing comes") << false << false;
    QTest::newRow("not wanted while it plays: no next frame") << false << true;
}

void PicturePreviewTest::shouldGiveUpADecodeNobodyWants()
{
    QFETCH(bool, wanted);
    QFETCH(bool, started);
    // Frames far larger than a file's read buffer, so that the next one needs reads of its own.
    const QString path = testpictures::writePicture(*mDir, u"animated.gif"_s,
        testpictures::animatedGif(QSize(400, 400),
            { GifFrame { Qt::red, 5 }, GifFrame { Qt::green, 5 } }, 0,
            testpictures::GifCoding::Literals));
    testpictures::DecodeGate gate;
    gate.hold(u"animated.gif"_s);
    setup::PreviewDecode decode = setup::startPreviewDecode(path, QSize(40, 40));
    QVERIFY(gate.waitForArrivals(u"animated.gif"_s, 1));
    if (!wanted && !started)
        decode.wanted.reset();
    gate.letGo(u"animated.gif"_s);
    decode.picture.waitForFinished();
    if (!started) {
        QCOMPARE(decode.picture.resultCount(), 0);
        return;
    }

    QCOMPARE(decode.picture.resultCount(), 1);
    const display::Picture first = decode.picture.takeResult();
    QCOMPARE(first.image.pixelColor(20, 20), QColor(Qt::red));
    QVERIFY(first.frames);
    if (!wanted)
        decode.wanted.reset();
    QFuture<display::FrameFeed::Frame> next = first.frames->next(std::chrono::steady_clock::now());
    next.waitForFinished();
    QCOMPARE(next.resultCount(), 1);
    // Unwanted, the next frame cannot be read: none comes, or one that is not the second.
    const QImage second = next.result().image;
    const QColor seen = second.isNull() ? QColor() : second.pixelColor(20, 20);
    QVERIFY2((seen == QColor(Qt::green)) == wanted, qPrintable(seen.name()));
}

QTEST_MAIN(PicturePreviewTest)
#include "picturepreview_test.moc"
