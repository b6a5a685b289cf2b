// SPDX-License-Identifier: GPL-3.0-or-later
// The reference for the trainer's start-up: plain Qt widgets doing the same visible work, started the same way.
// The Fusion style, Qt's Chinese translation and the dialog font; a window of the trainer's size and kind with
// its icon in every size up to 256 px; 7 group boxes, 100 read-only line edits in the grid font and a status
// line, each with a palette of its own, 3 lists (one editable, its rows as tall as the others'), 2 check boxes,
// 4 buttons and the corner picture, all with accessible names; and the welcome cue played to its end through
// ALSA's default device before the window shows. Quits after its first frame with the same report as
// launch_trainer.
#include "launch_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTranslator>
#include <QWidget>

#include <alsa/asoundlib.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace {

QStringList installed(const QStringList& families)
{
    const QStringList known = QFontDatabase::families();
    QStringList found;
    for (const QString& family : families)
        if (known.contains(family, Qt::CaseInsensitive))
            found << family;
    return found;
}

// The samples of a plain RIFF/WAVE file, with its rate and sample size.
struct Sound {
    QByteArray samples;
    unsigned rate = 0;
    int bits = 0;
};

Sound readWave(const QByteArray& file)
{
    Sound sound;
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const QByteArray id = file.mid(at, 4);
        quint32 size = 0;
        std::memcpy(&size, file.constData() + at + 4, 4);
        if (id == "fmt " && at + 24 <= file.size()) {
            std::memcpy(&sound.rate, file.constData() + at + 12, 4);
            quint16 bits = 0;
            std::memcpy(&bits, file.constData() + at + 22, 2);
            sound.bits = bits;
        } else if (id == "data") {
            sound.samples = file.mid(at + 8, qsizetype(size));
        }
        at += 8 + qsizetype(size) + (size & 1);
    }
    return sound;
}

// Plays the sound on ALSA's default device and waits out its length from the start of the stream, as a caller
// that waits exactly as long as the sound; the time it held the caller, in ms.
double playToEnd(const Sound& sound)
{
    const auto start = std::chrono::steady_clock::now();
    snd_pcm_t* pcm = nullptr;
    const int frameBytes = sound.bits / 8;
    if (frameBytes > 0 && sound.rate > 0 && snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) >= 0) {
        const auto frames = snd_pcm_uframes_t(sound.samples.size() / frameBytes);
        const auto length = std::chrono::microseconds(std::int64_t(frames) * 1'000'000 / sound.rate);
        // A buffer that holds the whole sound, so that it is handed over at once.
        if (snd_pcm_set_params(pcm, sound.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE,
                SND_PCM_ACCESS_RW_INTERLEAVED, 1, sound.rate, 1, unsigned(length.count()) + 100000)
            >= 0) {
            std::optional<std::chrono::steady_clock::time_point> started;
            for (snd_pcm_uframes_t done = 0; done < frames;) {
                const snd_pcm_sframes_t n = snd_pcm_writei(pcm, sound.samples.constData() + done * frameBytes, frames - done);
                if (n < 0 && snd_pcm_recover(pcm, int(n), 1) < 0)
                    break;
                done += n > 0 ? snd_pcm_uframes_t(n) : 0;
                if (!started && snd_pcm_state(pcm) == SND_PCM_STATE_RUNNING)
                    started = std::chrono::steady_clock::now();
            }
            snd_pcm_start(pcm);
            std::this_thread::sleep_until(started.value_or(std::chrono::steady_clock::now()) + length);
            snd_pcm_drop(pcm);
        }
        snd_pcm_close(pcm);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

class RowHeight : public QStyledItemDelegate {
public:
    RowHeight(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};

void ownPalette(QLineEdit* box)
{
    QPalette p = box->palette();
    const QPalette system = QApplication::palette(box);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, system.color(QPalette::Button));
        p.setColor(group, QPalette::Text, system.color(QPalette::WindowText));
    }
    box->setPalette(p);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    QFont dialogFont = app.font();
    dialogFont.setFamilies(installed({QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
        QStringLiteral("Noto Sans CJK SC"), dialogFont.family()}));
    dialogFont.setPointSizeF(9.0);
    app.setFont(dialogFont);

    QWidget window(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window.setWindowTitle(QStringLiteral("Tavrino      Quellim      https://tavrino.org"));
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/same/icons/%1.png").arg(side), QSize(side, side));
    window.setWindowIcon(icon);
    window.setFixedSize(658, 512);

    const std::array<std::pair<const char*, QRect>, 7> frames{{{"数字显示区", {24, 24, 512, 192}},
        {"数字输入区", {24, 232, 512, 192}}, {"状态", {24, 440, 513, 49}}, {"数字组数", {552, 80, 87, 49}},
        {"间隔秒数", {552, 136, 89, 49}}, {"选项", {552, 192, 89, 73}}, {"数字位数", {552, 24, 89, 49}}}};
    std::vector<QGroupBox*> groups;
    for (const auto& [caption, geometry] : frames) {
        auto* group = new QGroupBox(QString::fromUtf8(caption), &window);
        group->setGeometry(geometry);
        group->setAccessibleName(group->title());
        groups.push_back(group);
    }
    QFont gridFont;
    gridFont.setFamilies(installed({QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
        QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")}));
    gridFont.setPointSizeF(10.5);
    gridFont.setWeight(QFont::Bold);
    constexpr std::array<int, 10> columns{16, 65, 114, 163, 211, 260, 309, 358, 407, 456};
    constexpr std::array<std::array<int, 5>, 2> rows{{{25, 56, 88, 120, 152}, {24, 55, 87, 119, 151}}};
    for (int grid = 0; grid < 2; ++grid) {
        for (int i = 0; i < 50; ++i) {
            auto* box = new QLineEdit(groups[std::size_t(grid)]);
            box->setGeometry(columns[std::size_t(i % 10)], rows[std::size_t(grid)][std::size_t(i / 10)], 41, 27);
            box->setAlignment(Qt::AlignCenter);
            box->setFont(gridFont);
            box->setReadOnly(true);
            box->setAccessibleName(QStringLiteral("%1 第%2行第%3列").arg(groups[std::size_t(grid)]->title()).arg(i / 10 + 1).arg(i % 10 + 1));
            ownPalette(box);
        }
    }
    const std::array<int, 3> itemCounts{50, 17, 4};
    std::array<QComboBox*, 3> lists{};
    for (std::size_t i = 0; i < 3; ++i) {
        auto* list = new QComboBox(groups[std::array<std::size_t, 3>{3, 4, 6}[i]]);
        list->setEditable(i == 1);
        list->setMaxVisibleItems(20);
        for (int k = 1; k <= itemCounts[i]; ++k)
            list->addItem(QString::number(k));
        list->setGeometry(8, 16, 65, list->sizeHint().height());
        list->setAccessibleName(list->parentWidget()->accessibleName());
        lists[i] = list;
    }
    // The editable list's rows as tall as the others', which draw them looser.
    const int rowHeight = lists[2]->view()->sizeHintForRow(0);
    lists[1]->setItemDelegate(new RowHeight(rowHeight, lists[1]));
    for (int i = 0; i < 2; ++i)
        (new QCheckBox(i == 0 ? QStringLiteral("二进制数") : QStringLiteral("启用音效"), groups[5]))->setGeometry(8, 16 + 24 * i, 73, 17);
    const std::array<const char*, 4> buttons{"显示数字", "取消显示", "确认输入", "我认输了"};
    for (std::size_t i = 0; i < buttons.size(); ++i)
        (new QPushButton(QString::fromUtf8(buttons[i]), &window))->setGeometry(552, 272 + 32 * int(i), 89, 25);
    auto* status = new QLineEdit(QStringLiteral("准备就绪，单击\"显示数字\"按钮显示数字。"), groups[2]);
    status->setGeometry(40, 16, 305, 19);
    status->setFrame(false);
    status->setCursorPosition(0);
    status->setAccessibleName(QStringLiteral("状态"));
    ownPalette(status);
    auto* picture = new QLabel(&window);
    picture->setGeometry(544, 416, 108, 81);
    picture->setPixmap(QPixmap(QStringLiteral(":/same/corner.png")));
    picture->setAccessibleName(QStringLiteral("Tavrino"));

    QFile cue(QStringLiteral(":/same/welcome.wav"));
    const Sound welcome = readWave(cue.open(QIODevice::ReadOnly) ? cue.readAll() : QByteArray());
    const double cpuBefore = tavrino::bench::processCpuMs();
    const double blocked = playToEnd(welcome);
    const double cueCpu = tavrino::bench::processCpuMs() - cpuBefore;
    const double length = welcome.rate ? 1000.0 * double(welcome.samples.size()) / (welcome.bits / 8) / welcome.rate : 0;
    tavrino::bench::onFirstFrame(window, [&] {
        tavrino::bench::reportStart(blocked, cueCpu, length);
        QApplication::quit();
    });
    window.show();
    return app.exec();
}
