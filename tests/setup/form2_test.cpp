// SPDX-License-Identifier: MIT
#include "form2.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks the about box: where the focus starts, what the keys do, how the box closes, its icon and
// its fixed size. Each slot makes its own Form2 and finds the children by object name, Picture1
// for the icon and Command1 for the button, so the tests depend on those names. Where keys or the
// focus matter, the slot first waits for the window to become active, because QApplication has no
// focus widget before that.
class Form2Test : public QObject
{
    Q_OBJECT

private slots:
    void enterPressesOnlyTheFocusedButton()
    {
        setup::Form2 about;
        about.show();
        QVERIFY(QTest::qWaitForWindowActive(&about));
        QCOMPARE(QApplication::focusWidget()->objectName(), u"Picture1"_s);
        // None of these keys may close the box while the picture has the focus. A QDialog left to
        // itself would close on Esc, which is why that key is tried on both controls.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"Command1"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(about.isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!about.isVisible());
    }

    void pictureBoxShowsTheFocus()
    {
        setup::Form2 about;
        about.show();
        QVERIFY(QTest::qWaitForWindowActive(&about));
        auto *picture1 = about.findChild<QLabel *>(u"Picture1"_s);
        QVERIFY(picture1->hasFocus());
        // The picture itself stays the same between the two grabs, so a difference can only come
        // from the focus mark.
        const QImage focused = picture1->grab().toImage();
        picture1->clearFocus();
        QVERIFY(picture1->grab().toImage() != focused);
    }

    void closes_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Ｏ　Ｋ") << true;
        QTest::newRow("title bar close") << false;
    }

    void closes()
    {
        QFETCH(bool, byButton);
        setup::Form2 about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        if (byButton)
            QTest::mouseClick(about.findChild<QPushButton *>(u"Command1"_s), Qt::LeftButton);
        else
            about.close();
        QVERIFY(!about.isVisible());
    }

    void showsThe16ColourProgramIcon()
    {
        setup::Form2 about;
        const QImage icon = about.findChild<QLabel *>(u"Picture1"_s)->pixmap().toImage();
        QCOMPARE(icon.size(), QSize(32, 32));
        // Counts the distinct values among the 1024 pixels. A QRgb includes alpha, so a
        // transparent pixel counts as a colour of its own. More than two rules out a blank or
        // two-colour image.
        QSet<QRgb> colours;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x)
                colours.insert(icon.pixel(x, y));
        }
        QVERIFY(colours.size() > 2);
        QVERIFY(colours.size() <= 16);
    }

    void cannotBeResized()
    {
        setup::Form2 about;
        // Equal smallest and largest sizes leave the window just one size.
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QVERIFY(
            !(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }
};

QTEST_MAIN(Form2Test)
#include "form2_test.moc"
