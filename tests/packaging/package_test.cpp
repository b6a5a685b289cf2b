// SPDX-License-Identifier: GPL-3.0-or-later
#include "skip.h"

// Builds the .deb, unpacks it into a scratch root and starts the installed program on a virtual X server.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The desktop entry, the metainfo and the icons are all installed under this name.
const QString appId = QStringLiteral("org.tavrino.Tavrino");

// Runs a tool to its end and gives its standard output, or a null array when it failed.
QByteArray run(const QString& program, const QStringList& arguments, int timeoutMs = 60000)
{
    // A tool that cannot start, runs past the timeout, crashes or returns a nonzero code ends up
    // in the same failure branch.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(' ') << "failed:" << process.readAllStandardError();
        return {};
    }
    const QByteArray output = process.readAllStandardOutput();
    // A tool that succeeds without printing may leave a null array, which callers would take for
    // failure. Turning it into an empty, non-null one keeps isNull() as the failure mark, which
    // unpacking with dpkg-deb relies on.
    return output.isNull() ? QByteArray("") : output;
}

} // namespace

// The setup builds and unpacks the package once, and the other tests share the result: the control
// fields are read from the .deb itself, while the file, desktop entry and window tests look into
// the unpacked root. Nothing is installed on the machine running the tests.
class PackageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void controlField_data();
    void controlField();
    void installedFile_data();
    void installedFile();
    void desktopEntryFindsProgramAndIcon();
    void installedProgramShowsItsWindow();

private:
    // Maps a path as the package installs it, without a leading slash, to its place in the scratch
    // root.
    QString installed(const QString& path) const { return dir_.filePath("root/" + path); }

    // Holds the built package under out and the unpacked files under root, and removes both when
    // the test object goes.
    QTemporaryDir dir_;
    QString package_;
};

// Qt Test runs this before the other test functions and leaves them out if it fails, so they can
// count on package_ and the unpacked root.
void PackageTest::initTestCase()
{
    for (const char* tool : {"dpkg-deb", "Xvfb", "xwininfo", "xprop"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            TAVRINO_SKIP_MISSING(qPrintable(QString("%1 missing: install dpkg, xvfb and x11-utils").arg(tool)));
    QVERIFY(dir_.isValid());
    QVERIFY(!run(TAVRINO_CPACK,
        {"--config", TAVRINO_BINARY_DIR "/CPackConfig.cmake", "-G", "DEB", "-B", dir_.filePath("out")}, 300000)
                 .isNull());
    const QStringList debs = QDir(dir_.filePath("out")).entryList({"*.deb"}, QDir::Files);
    // Exactly one package must come out, or it would be unclear which one the tests are about.
    QCOMPARE(debs.size(), 1);
    package_ = dir_.filePath("out/" + debs.first());
    // Plain extraction needs no root rights and runs no maintainer scripts.
    QVERIFY(!run("dpkg-deb", {"-x", package_, dir_.filePath("root")}).isNull());
}

// The expected values are regular expressions. Dependency patterns are bounded by the list's
// separators, so libasound2 matches in "libasound2 (>= 1.0), libc6" but not in
// "libasound2-plugins", where a hyphen follows the name. The escaped bar in the font row stands
// for the literal alternative sign.
void PackageTest::controlField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("name") << "Package"
                          << "^tavrino$";
    QTest::newRow("version") << "Version"
                             << "^1\\.00$";
    QTest::newRow("needs Qt widgets") << "Depends"
                                      << "(^|, )libqt6widgets6( |,|$)";
    QTest::newRow("needs ALSA") << "Depends"
                                << "(^|, )libasound2( |,|$)";
    QTest::newRow("needs a CJK font") << "Depends"
                                      << "(^|, )fonts-wqy-microhei \\| fonts-noto-cjk(,|$)";
    QTest::newRow("needs a bold face for the digits") << "Depends"
                                                      << "(^|, )fonts-dejavu-core(,|$)";
    QTest::newRow("needs the window platform plugins") << "Depends"
                                                       << "(^|, )qt6-qpa-plugins(,|$)";
    QTest::newRow("recommends the ALSA plugins") << "Recommends"
                                                 << "(^|, )libasound2-plugins(,|$)";
    QTest::newRow("home page") << "Homepage"
                               << "^https://tavrino\\.org$";
}

void PackageTest::controlField()
{
    QFETCH(QString, field);
    QFETCH(QString, expected);
    // A failed run gives an empty string here, which none of the patterns accept.
    const QString value = QString::fromUtf8(run("dpkg-deb", {"-f", package_, field})).trimmed();
    QVERIFY2(QRegularExpression(expected).match(value).hasMatch(), qPrintable(field + ": " + value));
}

void PackageTest::installedFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("program") << "usr/bin/tavrino";
    QTest::newRow("desktop entry") << "usr/share/applications/" + appId + ".desktop";
    QTest::newRow("metainfo") << "usr/share/metainfo/" + appId + ".metainfo.xml";
    QTest::newRow("scalable icon") << "usr/share/icons/hicolor/scalable/apps/" + appId + ".svg";
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%dpx icon", size) << QString("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(appId);
}

void PackageTest::installedFile()
{
    QFETCH(QString, path);
    QVERIFY2(QFileInfo(installed(path)).isFile(), qPrintable(path + " is not in the package"));
}

void PackageTest::desktopEntryFindsProgramAndIcon()
{
    QSettings entry(installed("usr/share/applications/" + appId + ".desktop"), QSettings::IniFormat);
    entry.beginGroup("Desktop Entry");
    const QString exec = entry.value("Exec").toString();
    // The whole Exec value is taken as a file name in usr/bin, so an entry with arguments or a
    // full path would fail here.
    QVERIFY(QFileInfo(installed("usr/bin/" + exec)).isExecutable());
    const QString icon = entry.value("Icon").toString();
    // The entry names its icon without size or extension, so one installed size is looked up to
    // prove that the name leads to a file.
    QVERIFY(QFileInfo(installed("usr/share/icons/hicolor/48x48/apps/" + icon + ".png")).isFile());
}

void PackageTest::installedProgramShowsItsWindow()
{
    QProcess server;
    // With -displayfd the server picks a free display number itself and writes it to standard
    // output once it is ready, so parallel runs do not collide and no fixed delay is needed.
    server.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 30000);
    // A line reading 99 becomes the display name :99.
    const QString display = ":" + QString::fromLatin1(server.readLine()).trimmed();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // Declared after the server, so if a check fails and returns early, the program is destroyed
    // before the display it uses.
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(installed("usr/bin/tavrino"), QStringList());
    QVERIFY(program.waitForStarted());

    // The main window: its caption starts with the product name and it carries the program's class.
    const QRegularExpression mainWindow(
        R"re(^\s*(0x[0-9a-f]+) "Tavrino[^"]*": \("tavrino" )re", QRegularExpression::MultilineOption);
    QString window;
    // Takes a fresh window listing at each poll. A line such as 0x200007 "Tavrino 1.00":
    // ("tavrino" "Tavrino") yields the id 0x200007; without a match the id is left empty.
    const auto findWindow = [&] {
        const QRegularExpressionMatch match =
            mainWindow.match(QString::fromUtf8(run("xwininfo", {"-display", display, "-root", "-tree"})));
        window = match.captured(1);
        return match.hasMatch();
    };
    // Waiting also stops when the program ends, so an early exit is reported at once instead of
    // after the full timeout. The id then tells the two outcomes apart.
    QTRY_VERIFY_WITH_TIMEOUT(findWindow() || program.state() == QProcess::NotRunning, 30000);
    QVERIFY2(!window.isEmpty(), "the program ended without showing its window");

    const QByteArray icon = run("xprop", {"-display", display, "-id", window, "_NET_WM_ICON"});
    // For a property that is not set, xprop prints a "not found" line without the type, so this
    // prefix shows that the icon is there.
    QVERIFY2(icon.startsWith("_NET_WM_ICON(CARDINAL)"), "the window has no icon");

    // The program is stopped first, while its display still exists; ending the server first would
    // break its connection.
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
}

TAVRINO_TEST_GUILESS_MAIN(PackageTest)
#include "package_test.moc"
