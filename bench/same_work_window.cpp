// SPDX-License-Identifier: GPL-3.0-or-later
#include "same_work_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <array>
#include <vector>

namespace tavrino::bench {

// Builds a window of plain Qt widgets that stands in for the trainer's. The group boxes come
// first, because the line edits, lists, check boxes and status line are created inside them and
// found by their index in `groups`. Positions are therefore relative to the group, except for the
// buttons and the picture, which sit directly on the window. Accessible names are derived from the
// group titles, and the layout test matches controls by them. Qt's parent-child ownership frees
// the widgets with the window.
QStringList installed(const QStringList& families)
{
    const QStringList known = QFontDatabase::families();
    QStringList found;
    // Walks the wanted families rather than the installed ones, which keeps the caller's order of
    // preference. The result is empty when none is installed.
    for (const QString& family : families)
        if (known.contains(family, Qt::CaseInsensitive))
            found << family;
    return found;
}

namespace {

class RowHeight : public QStyledItemDelegate {
public:
    RowHeight(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    // Keeps the width the style asks for and replaces only the height.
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
    // Sets both colours in all three groups, so the box looks the same with the window active,
    // inactive or the box disabled. The other roles stay as they were.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, system.color(QPalette::Button));
        p.setColor(group, QPalette::Text, system.color(QPalette::WindowText));
    }
    box->setPalette(p);
}

} // namespace

void buildSameWork(QWidget& window)
{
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
    // The second grid's rows start one pixel higher, so each grid has its own list of y positions.
    constexpr std::array<std::array<int, 5>, 2> rows{{{25, 56, 88, 120, 152}, {24, 55, 87, 119, 151}}};
    for (int grid = 0; grid < 2; ++grid) {
        for (int i = 0; i < 50; ++i) {
            auto* box = new QLineEdit(groups[std::size_t(grid)]);
            // Box 23 falls in column 3 and row 2: x 163, y 88 in the first grid and 87 in the
            // second. Its name counts from one: 第3行第4列.
            box->setGeometry(columns[std::size_t(i % 10)], rows[std::size_t(grid)][std::size_t(i / 10)], 41, 27);
            box->setAlignment(Qt::AlignCenter);
            box->setFont(gridFont);
            box->setReadOnly(true);
            box->setAccessibleName(QStringLiteral("%1 第%2行第%3列")
                                       .arg(groups[std::size_t(grid)]->title())
                                       .arg(i / 10 + 1)
                                       .arg(i % 10 + 1));
            ownPalette(box);
        }
    }
    const std::array<int, 3> itemCounts{50, 17, 4};
    std::array<QComboBox*, 3> lists{};
    for (std::size_t i = 0; i < 3; ++i) {
        // The lists go into groups 3, 4 and 6; group 5 holds the check boxes.
        auto* list = new QComboBox(groups[std::array<std::size_t, 3>{3, 4, 6}[i]]);
        list->setEditable(i == 1);
        list->setMaxVisibleItems(20);
        for (int k = 1; k <= itemCounts[i]; ++k)
            list->addItem(QString::number(k));
        // Only the height follows the style; position and width are fixed.
        list->setGeometry(8, 16, 65, list->sizeHint().height());
        list->setAccessibleName(list->parentWidget()->accessibleName());
        lists[i] = list;
    }
    // The editable list's rows as tall as the others', which draw them looser.
    const int rowHeight = lists[2]->view()->sizeHintForRow(0);
    // Needs the third list already filled, as its first row is what gets measured. The list is the
    // delegate's parent, so the two are deleted together.
    lists[1]->setItemDelegate(new RowHeight(rowHeight, lists[1]));
    for (int i = 0; i < 2; ++i)
        (new QCheckBox(i == 0 ? QStringLiteral("二进制数") : QStringLiteral("启用音效"), groups[5]))
            ->setGeometry(8, 16 + 24 * i, 73, 17);
    const std::array<const char*, 4> buttons{"显示数字", "取消显示", "确认输入", "我认输了"};
    // Buttons stand 32 pixels apart, from y 272 to y 368 for the last.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        (new QPushButton(QString::fromUtf8(buttons[i]), &window))->setGeometry(552, 272 + 32 * int(i), 89, 25);
    auto* status = new QLineEdit(QStringLiteral("准备就绪，单击\"显示数字\"按钮显示数字。"), groups[2]);
    status->setGeometry(40, 16, 305, 19);
    status->setFrame(false);
    // Text passed to the constructor leaves the cursor at its end; moving it to 0 shows the
    // beginning if the text is wider than the box.
    status->setCursorPosition(0);
    status->setAccessibleName(QStringLiteral("状态"));
    ownPalette(status);
    auto* picture = new QLabel(&window);
    // The rectangle is set by hand, so the label keeps its place and size even when the picture is
    // empty.
    picture->setGeometry(544, 416, 108, 81);
    picture->setPixmap(QPixmap(QStringLiteral(":/same/corner.png")));
    picture->setAccessibleName(QStringLiteral("Tavrino"));
}

} // namespace tavrino::bench
