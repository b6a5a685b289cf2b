// SPDX-License-Identifier: GPL-3.0-or-later
// The trainer's widget set without the trainer: a window of its size and kind holding 100 line edits,
// 3 combo boxes, 2 check boxes, 4 push buttons and 7 group boxes in the same fonts, started the same way.
// Quits after its first frame, printing the time since process start and the peak resident set; with
// --exercise it first shows and clears two digits in 50 of its boxes, as an exercise does.
#include "launch_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char* argv[])
{
    const bool exercise = argc > 1 && std::strcmp(argv[1], "--exercise") == 0;
    QApplication app(argc, argv);
    QFont dialogFont = app.font();
    dialogFont.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), dialogFont.family()});
    dialogFont.setPointSizeF(9.0);
    app.setFont(dialogFont);

    QWidget window(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window.setWindowTitle(QStringLiteral("Tavrino"));
    window.setFixedSize(658, 512);

    const std::array<QRect, 7> frames{{{24, 24, 512, 192}, {24, 232, 512, 192}, {24, 440, 513, 49},
        {552, 80, 87, 49}, {552, 136, 89, 49}, {552, 192, 89, 73}, {552, 24, 89, 49}}};
    std::vector<QGroupBox*> groups;
    for (const QRect& r : frames) {
        auto* group = new QGroupBox(QStringLiteral("数字显示区"), &window);
        group->setGeometry(r);
        groups.push_back(group);
    }
    // The faces the trainer's families resolve to here, without the names this system lacks.
    QFont gridFont;
    gridFont.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    gridFont.setPointSizeF(10.5);
    gridFont.setBold(true);
    std::vector<QLineEdit*> boxes;
    for (int grid = 0; grid < 2; ++grid) {
        for (int i = 0; i < 50; ++i) {
            auto* box = new QLineEdit(groups[std::size_t(grid)]);
            box->setGeometry(16 + 49 * (i % 10), 24 + 31 * (i / 10), 41, 27);
            box->setAlignment(Qt::AlignCenter);
            box->setFont(gridFont);
            box->setReadOnly(true);
            boxes.push_back(box);
        }
    }
    for (int i = 0; i < 3; ++i) {
        auto* combo = new QComboBox(groups[std::size_t(3 + i)]);
        combo->setGeometry(8, 16, 65, combo->sizeHint().height());
        for (int k = 1; k <= (i == 0 ? 50 : 17); ++k)
            combo->addItem(QString::number(k));
    }
    for (int i = 0; i < 2; ++i)
        (new QCheckBox(QStringLiteral("二进制数"), groups[5]))->setGeometry(8, 16 + 24 * i, 73, 17);
    for (int i = 0; i < 4; ++i)
        (new QPushButton(QStringLiteral("显示数字"), &window))->setGeometry(552, 272 + 32 * i, 89, 25);
    (new QLineEdit(QStringLiteral("准备就绪，单击\"显示数字\"按钮显示数字。"), groups[2]))->setGeometry(40, 16, 305, 19);

    tavrino::bench::onFirstFrame(window, [&] {
        const double firstFrame = tavrino::bench::msSinceProcessStart();
        if (exercise) {
            for (int i = 0; i < 50; ++i) {
                boxes[std::size_t(i)]->setText(QStringLiteral("12"));
                boxes[std::size_t(i)]->repaint();
            }
            for (int i = 0; i < 50; ++i)
                boxes[std::size_t(i)]->clear();
        }
        std::printf("first_frame_ms=%.3f hwm_kib=%ld\n", firstFrame, tavrino::bench::peakResidentKiB());
        std::fflush(stdout);
        QApplication::quit();
    });
    window.show();
    return app.exec();
}
