// SPDX-License-Identifier: GPL-3.0-or-later
#include "skip.h"

// The committed artwork has the sizes the window and the desktop expect, and its generator still makes it.
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The source tree's path is fixed at build time, so the committed files are found from any working
// directory.
const QString sourceDir = QStringLiteral(TAVRINO_SOURCE_DIR);

// A file that cannot be opened reads as empty, so a missing committed file differs from a
// generated one that has content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Checks the committed images in two ways: each listed picture is decoded and measured, and the
// generator is run into a scratch directory whose files must equal the committed ones byte for
// byte.
class ArtworkTest : public QObject {
    Q_OBJECT

private slots:
    void imageSize_data();
    void imageSize();
    void generatorRemakesCommittedFiles();
};

void ArtworkTest::imageSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("corner picture at its natural size") << "resources/pictures/corner.png" << QSize(108, 81);
    // Both %1 marks take the same number, so side 48 gives the directory 48x48.
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%dpx icon", side)
            << QString("resources/icons/hicolor/%1x%1/apps/org.tavrino.Tavrino.png").arg(side) << QSize(side, side);
}

void ArtworkTest::imageSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QImageReader reader(sourceDir + "/" + path);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
    QVERIFY(image.hasAlphaChannel());
}

void ArtworkTest::generatorRemakesCommittedFiles()
{
    const QString python = QStringLiteral(TAVRINO_PYTHON);
    // An empty interpreter path counts as a missing tool, just like rsvg-convert not being on the
    // path.
    if (python.isEmpty() || QStandardPaths::findExecutable("rsvg-convert").isEmpty())
        TAVRINO_SKIP_MISSING("python3 or rsvg-convert (librsvg2-bin) missing");
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QProcess generator;
    generator.setProcessChannelMode(QProcess::MergedChannels);
    generator.start(python, {sourceDir + "/tools/make_artwork.py", "--out", out.path()});
    QVERIFY(generator.waitForFinished(120000));
    QVERIFY2(generator.exitCode() == 0, generator.readAll().constData());

    int files = 0;
    for (QDirIterator it(out.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext(); ++files) {
        const QString made = it.next();
        // The generated tree mirrors the source tree. With output in /tmp/x, the file
        // /tmp/x/resources/a.png becomes resources/a.png, the extra 1 dropping the slash.
        const QString relative = made.mid(out.path().size() + 1);
        QVERIFY2(readAll(made) == readAll(sourceDir + "/" + relative),
            qPrintable(relative + " differs from what tools/make_artwork.py makes now"));
    }
    // Without any files the loop would compare nothing and the test would pass.
    QVERIFY2(files > 0, "the generator wrote nothing");
}

TAVRINO_TEST_MAIN(ArtworkTest)
#include "artwork_test.moc"
