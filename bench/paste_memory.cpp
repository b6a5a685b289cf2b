// SPDX-License-Identifier: GPL-3.0-or-later
// How much memory a box keeps once its text has been replaced again and again: 500 select-all pastes (Ctrl+V)
// of 32,767 digits, two texts in turn, into 状态 (Text3) and into 间隔秒数 (Combo2's edit). The figure is the
// process's peak resident memory after the last paste, beside its peak after the first one. Each box is
// measured in a process of its own, as a peak never comes down. Sound off, offscreen.
#include "clicks.h"
#include "report.h"
#include "silent_output.h"
#include "wired_trainer.h"

#include "application.h"
#include "qt_clock.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <string>

using namespace tavrino;
using namespace tavrino::bench;

namespace {

constexpr int Pastes = 500;
constexpr int PasteLength = 32767;
constexpr double GoalMb = 8;

// The process's peak resident memory in MB, as the kernel counts it.
double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

// In this process: the pastes into one box; prints the peak after the first and after the last.
int measure(int argc, char* argv[], bool interval)
{
    offscreenUnlessChosen();
    QApplication app(argc, argv);
    setUpApplication(app);
    SilentOutput output;
    QtClock clock;
    WiredTrainer wired(output, clock);
    Form1& form = wired.form;
    form.open();
    form.Check2->setChecked(false);
    waitUntilShown(form);
    QLineEdit* box = interval ? form.Combo2->lineEdit() : static_cast<QLineEdit*>(form.Text3);
    box->setFocus(Qt::OtherFocusReason);

    const QString texts[] = {QString(PasteLength, u'7'), QString(PasteLength, u'8')};
    double first = 0;
    for (int i = 0; i < Pastes; ++i) {
        QGuiApplication::clipboard()->setText(texts[i % 2]);
        box->selectAll();
        QTest::keySequence(box, QKeySequence::Paste);
        QCoreApplication::processEvents();
        if (i == 0)
            first = peakMb();
    }
    std::printf("%.1f %.1f %lld\n", first, peakMb(), static_cast<long long>(box->text().size()));
    return box->text().size() == PasteLength ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (hasArgument(argc, argv, "--status"))
        return measure(argc, argv, false);
    if (hasArgument(argc, argv, "--interval"))
        return measure(argc, argv, true);

    for (auto [flag, name] :
        {std::pair{"--status", "状态 (Text3)"}, std::pair{"--interval", "间隔秒数 (Combo2's edit)"}}) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(QString::fromLocal8Bit(argv[0]), {QString::fromLatin1(flag)});
        if (!run.waitForFinished(300'000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
            std::fprintf(stderr, "paste memory: the run %s failed\n", flag);
            return 1;
        }
        const QList<QByteArray> figures = run.readAllStandardOutput().trimmed().split(' ');
        const double first = figures.value(0).toDouble();
        const double last = figures.value(1).toDouble();
        printRow({"paste memory",
            std::string(name) + ": peak memory after " + std::to_string(Pastes)
                + " select-all pastes of 32,767 digits, two texts in turn",
            fixed(last, 1) + " MB", "after the first paste: " + fixed(first, 1) + " MB", difference(last, first, "MB"),
            "<= +" + fixed(GoalMb, 0) + " MB", holds(last - first <= GoalMb)});
    }
    return 0;
}
