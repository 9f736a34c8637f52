// SPDX-License-Identifier: MIT
#include "foldercontents.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// Checks setup::readFolder, which returns a folder's files, its subfolders and an error text in
// one value. The tests build real entries in a temporary folder, read it and compare the lists,
// then try a path that is missing and one that is a file.
class FolderContentsTest : public QObject
{
    Q_OBJECT

private slots:
    void listsFilesAndFoldersButNotHiddenOrSpecialOnes()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir folder(dir.path());
        for (const QString &name : { u"pic.bmp"_s, u".hidden.bmp"_s, u"写真.jpg"_s }) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(folder.mkdir(u"sub"_s));
        QVERIFY(folder.mkdir(u".cache"_s));
        QVERIFY(QFile::link(folder.filePath(u"pic.bmp"_s), folder.filePath(u"link.bmp"_s)));
        // The target does not exist, so this link must not be listed, unlike the one above.
        QVERIFY(QFile::link(folder.filePath(u"gone"_s), folder.filePath(u"broken.bmp"_s)));
        // The name looks like a picture's, so just the type of the entry can keep the FIFO out.
        QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(u"fifo.jpg"_s)).constData(), 0600), 0);

        const setup::FolderContents contents = setup::readFolder(dir.path());
        QCOMPARE(contents.error, QString());
        // The order of the files is left open here, so a copy is sorted before the comparison.
        QStringList files = contents.files;
        files.sort();
        QCOMPARE(files, QStringList({ u"link.bmp"_s, u"pic.bmp"_s, u"写真.jpg"_s }));
        QCOMPARE(contents.folders, QStringList({ u"sub"_s }));
    }

    void aMissingFolderSaysWhy()
    {
        QTemporaryDir dir;
        const setup::FolderContents contents = setup::readFolder(dir.filePath(u"gone"_s));
        QVERIFY(!contents.error.isEmpty());
        QVERIFY(contents.files.isEmpty());
        QVERIFY(contents.folders.isEmpty());
    }

    void aFileIsNoFolder()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(u"plain"_s));
        // Opening for writing creates the file, so the path exists but is no folder.
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(!setup::readFolder(file.fileName()).error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(FolderContentsTest)
#include "foldercontents_test.moc"
