// SPDX-License-Identifier: GPL-3.0-or-later
#include "skip.h"

// The desktop entry and the AppStream metadata pass the validators that distributions run on them.
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// Runs one external validator per data row and judges it by its exit code and, where the row asks
// for it, by its silence. The data function supplies the command, its arguments and the package to
// name when the tool is missing, so another metadata file needs only another row.
class DesktopMetadataTest : public QObject {
    Q_OBJECT

private slots:
    void validatorAccepts_data();
    void validatorAccepts();
};

void DesktopMetadataTest::validatorAccepts_data()
{
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("package");
    // desktop-file-validate passes files with hints and warnings too, so anything it says is a finding.
    QTest::addColumn<bool>("silentOnPass");
    QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList{TAVRINO_DESKTOP_FILE}
                                   << "desktop-file-utils" << true;
    // With --no-net the result does not depend on a network connection. The silence rule is off
    // here, so the exit code alone decides.
    QTest::newRow("AppStream metainfo") << "appstreamcli" << QStringList{"validate", "--no-net", TAVRINO_METAINFO_FILE}
                                        << "appstream" << false;
}

void DesktopMetadataTest::validatorAccepts()
{
    QFETCH(QString, validator);
    QFETCH(QStringList, arguments);
    QFETCH(QString, package);
    QFETCH(bool, silentOnPass);
    if (QStandardPaths::findExecutable(validator).isEmpty())
        TAVRINO_SKIP_MISSING(qPrintable(validator + " missing: install " + package));
    QProcess process;
    // Merging the channels lets the silence check see text from either one, and puts both into the
    // failure message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(validator, arguments);
    QVERIFY(process.waitForFinished(60000));
    const QByteArray output = process.readAll();
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output.constData());
    if (silentOnPass)
        QVERIFY2(output.trimmed().isEmpty(), output.constData());
}

TAVRINO_TEST_GUILESS_MAIN(DesktopMetadataTest)
#include "desktop_metadata_test.moc"
