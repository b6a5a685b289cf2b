// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"
#include "application.h"
#include "colors.h"
#include "interval_text.h"
#include "message_box.h"
#include "status_texts.h"
#include "title_bar.h"

#include "cue_player.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>

namespace tavrino {

namespace {

// Column lefts and row tops of the two grids inside their frames, in pixels.
constexpr std::array<int, GridColumns> GridColumnLeft{16, 65, 114, 163, 211, 260, 309, 358, 407, 456};
// Each display row lies one pixel lower than the answer row of the same number. Boxes are 27
// pixels high, so the last display row ends at 152 + 27 = 179, inside the 192-pixel frame.
constexpr std::array<int, GridRows> DisplayRowTop{25, 56, 88, 120, 152};
constexpr std::array<int, GridRows> AnswerRowTop{24, 55, 87, 119, 151};
constexpr QSize BoxSize(41, 27);

const QStringList IntervalItems{QStringLiteral("0.2"), QStringLiteral("0.3"), QStringLiteral("0.4"),
    QStringLiteral("0.5"), QStringLiteral("0.6"), QStringLiteral("0.7"), QStringLiteral("0.8"), QStringLiteral("0.9"),
    QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2"), QStringLiteral("2.5"), QStringLiteral("3"),
    QStringLiteral("3.5"), QStringLiteral("4"), QStringLiteral("4.5"), QStringLiteral("5")};

// Counts from 1, so the item at index i reads i + 1; Load() relies on this when it selects by
// index.
QStringList numerals(int last)
{
    QStringList items;
    for (int i = 1; i <= last; ++i)
        items << QString::number(i);
    return items;
}

QFont gridFont()
{
    // Linux has no 微软雅黑: fall back to a Chinese sans with a real bold face, which a synthetic bold lacks
    // at scale factors above 1.
    QFont font;
    // The order is the preference: installedFamilies() keeps it and only leaves out what the
    // system lacks.
    font.setFamilies(installedFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
        QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")}));
    font.setPointSizeF(10.5);
    font.setWeight(QFont::Bold);
    return font;
}

// Only the width is fixed. The height comes from the size hint, so it follows the running style
// and font.
void placeCombo(ComboBox* combo, int width)
{
    combo->move(8, 16);
    combo->resize(width, combo->sizeHint().height());
}

} // namespace

Form1::Form1(const CuePlayer& cues, Clock& clock, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      cues_(cues, *this)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(caption());
    setWindowIcon(trainerIcon());
    setFixedSize(658, 512);

    Frame1 = makeFrame(1, QStringLiteral("数字显示区"), {24, 24, 512, 192});
    Frame2 = makeFrame(2, QStringLiteral("数字输入区"), {24, 232, 512, 192});
    Frame3 = makeFrame(3, QStringLiteral("状态"), {24, 440, 513, 49});
    Frame4 = makeFrame(4, QStringLiteral("数字组数"), {552, 80, 87, 49});
    Frame5 = makeFrame(5, QStringLiteral("间隔秒数"), {552, 136, 89, 49});
    Frame6 = makeFrame(6, QStringLiteral("选项"), {552, 192, 89, 73});
    Frame7 = makeFrame(7, QStringLiteral("数字位数"), {552, 24, 89, 49});

    const QFont font = gridFont();
    Text1 = makeGrid(QStringLiteral("Text1"), Frame1, DisplayRowTop, font);
    Text2 = makeGrid(QStringLiteral("Text2"), Frame2, AnswerRowTop, font);
    buildSettings();

    Command1 = makeButton(1, QStringLiteral("显示数字"));
    Command2 = makeButton(2, QStringLiteral("取消显示"));
    Command3 = makeButton(3, QStringLiteral("确认输入"));
    Command4 = makeButton(4, QStringLiteral("我认输了"));

    Text3 = new TextBox(Frame3);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setGeometry(40, 16, 305, 19);
    Text3->setFrame(false);
    Text3->setBackColor(ButtonFaceColor);
    Text3->setText(readyText());
    Text3->setCursorPosition(0);
    Text3->setAccessibleName(QStringLiteral("状态"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(544, 416, 108, 81);
    Image1->setPixmap(cornerPicture(devicePixelRatioF()));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setAccessibleName(QStringLiteral("Tavrino"));

    Timer1 = new StepTimer(clock, this);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    chainTabOrder();

    connect(Combo2, &ComboBox::changed, this, &Form1::Combo2_Change);
    connect(Combo2, &ComboBox::focusLost, this, [this](Qt::FocusReason reason) {
        // A message raised by a click on another control ends that click: the user reads it, then clicks again.
        if (Combo2_LostFocus() && reason == Qt::MouseFocusReason)
            clickGuard_.dropPendingPress();
    });
    // A text that came in without the focus is checked as if the focus had just left.
    connect(Combo2, &ComboBox::editedUnfocused, this, &Form1::Combo2_LostFocus);
    connect(Check1, &QCheckBox::clicked, this, &Form1::Check1_Click);
    connect(Check2, &QCheckBox::clicked, this, &Form1::Check2_Click);
}

// findChildren() searches recursively, so the controls inside the frames are cut off as well as
// the direct children.
Form1::~Form1()
{
    // The controls are destroyed after this part of the window, and the focus leaving them must reach no handler.
    for (QObject* control : findChildren<QObject*>())
        disconnect(control, nullptr, this, nullptr);
}

QString Form1::caption()
{
    return QStringLiteral("Tavrino      Quellim      ") + QStringLiteral(TAVRINO_PUBLISHER_URL);
}

Frame* Form1::makeFrame(int number, const QString& caption, QRect geometry)
{
    auto* frame = new Frame(caption, this);
    frame->setObjectName(QStringLiteral("Frame%1").arg(number));
    frame->setGeometry(geometry);
    return frame;
}

CommandButton* Form1::makeButton(int number, const QString& caption)
{
    auto* button = new CommandButton(caption, this);
    button->setObjectName(QStringLiteral("Command%1").arg(number));
    // The buttons stand 32 pixels apart: number 1 at y = 272, number 4 at 272 + 96 = 368. Numbers
    // therefore start at 1.
    button->setGeometry(552, 272 + 32 * (number - 1), 89, 25);
    return button;
}

std::array<TextBox*, GridSize> Form1::makeGrid(
    const QString& name, Frame* frame, const std::array<int, GridRows>& rowTops, const QFont& font)
{
    std::array<TextBox*, GridSize> grid{};
    for (int i = 0; i < GridSize; ++i) {
        const int row = gridRow(i);
        const int column = gridColumn(i);
        auto* box = new TextBox(frame);
        box->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
        box->setGeometry(QRect(QPoint(GridColumnLeft[column], rowTops[row]), BoxSize));
        box->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        box->setFont(font);
        // Both grids hold digits: their keys never wait in an input method, so a click cannot overtake them,
        // and each key-down reaches the box and its cue, with no candidate window over a box.
        box->setInputMethodEnabled(false);
        box->setAccessibleName(QStringLiteral("%1 第%2行第%3列").arg(frame->title()).arg(row + 1).arg(column + 1));
        grid[i] = box;
    }
    return grid;
}

// Needs Frame4 to Frame7, whose titles become the accessible names of the lists. Must run before
// chainTabOrder(), which links the controls made here.
void Form1::buildSettings()
{
    Combo1 = new ComboBox(false, Frame4);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems(numerals(50));
    Combo1->setAccessibleName(Frame4->title());
    placeCombo(Combo1, 65);

    Combo2 = new ComboBox(true, Frame5);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->addItems(IntervalItems);
    // Adding items to an empty box selects the first, 0.2. Clearing the selection and then setting
    // the edit text leaves a plain typed 1 with no item selected.
    Combo2->setCurrentIndex(-1);
    Combo2->setEditText(QStringLiteral("1"));
    Combo2->setAccessibleName(Frame5->title());
    // The interval is digits too.
    Combo2->setInputMethodEnabled(false);
    placeCombo(Combo2, 65);

    Combo3 = new ComboBox(false, Frame7);
    Combo3->setObjectName(QStringLiteral("Combo3"));
    Combo3->addItems(numerals(4));
    Combo3->setAccessibleName(Frame7->title());
    // Combo3 must already have its items here, because the row height is measured on its first
    // row.
    placeCombo(Combo3, 65);
    // An editable list draws its rows tighter than a pick-only one; all three lists get the same rows.
    Combo2->setRowHeight(Combo3->view()->sizeHintForRow(0));

    Check1 = new QCheckBox(QStringLiteral("二进制数"), Frame6);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(8, 16, 73, 17);
    Check2 = new QCheckBox(QStringLiteral("启用音效"), Frame6);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setGeometry(8, 40, 73, 17);
    Check2->setChecked(true);
}

// The order jumps between the grids and follows no reading order, so it is spelled out. Indices 0
// to 49 of both grids each appear exactly once; when changing a loop, keep it so, as a box named
// twice would be moved within the chain and one left out would have no set place.
void Form1::chainTabOrder()
{
    std::vector<QWidget*> order{Combo3, Text1[17], Text1[18], Combo1, Combo2, Check1, Check2, Command1, Command2,
        Command3, Command4, Text3, Text2[0]};
    for (int i = 49; i >= 20; --i)
        order.push_back(Text1[i]);
    for (int i = 20; i <= 49; ++i)
        order.push_back(Text2[i]);
    for (int i = 1; i <= 5; ++i)
        order.push_back(Text2[i]);
    // Alternates between the grids, Text1 downwards and Text2 upwards: 16 and 6 first, 11 and 11
    // last.
    for (int k = 0; k < 6; ++k) {
        order.push_back(Text1[16 - k]);
        order.push_back(Text2[6 + k]);
    }
    order.push_back(Text1[10]);
    for (int i = 12; i <= 19; ++i)
        order.push_back(Text2[i]);
    order.push_back(Text1[19]);
    for (int i = 9; i >= 4; --i)
        order.push_back(Text1[i]);
    for (int i : {0, 3, 2, 1})
        order.push_back(Text1[i]);
    // Each call puts the second widget right after the first, so the pairs have to be linked from
    // front to back.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Puts the form into its starting state: 50 groups (index 49) of 2 digits (index 1), both grids
// empty, grey and read-only, and Command1 the only one of the four buttons left enabled. The
// interval and the check boxes are not touched and keep what buildSettings() gave them.
void Form1::Load()
{
    cues_.PlayCue(CueWelcome);
    Combo1->setCurrentIndex(49);
    Combo3->setCurrentIndex(1);
    for (int i = 0; i < GridSize; ++i) {
        for (TextBox* box : {Text1[i], Text2[i]}) {
            box->setText(QString());
            box->setBackColor(ButtonFaceColor);
            box->setReadOnly(true);
        }
    }
    Command2->setEnabled(false);
    Command3->setEnabled(false);
    Command4->setEnabled(false);
    Timer1->setEnabled(false);
    Combo3->setFocus(Qt::OtherFocusReason);
}

void Form1::open()
{
    Load();
    useOwnTitleBar(*this);
    show();
    Combo3->setFocus(Qt::OtherFocusReason);
    // The focus is shown from the start, not only once the keyboard has moved it.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

// Runs after every edit of the interval text. Putting back the 1 raises changed() again, so this
// handler is entered a second time from within setText(); it ends there because 1 is accepted as a
// number.
void Form1::Combo2_Change()
{
    if (isIntervalNumber(Combo2->currentText()))
        return;
    MessageBox::show(this, QStringLiteral("请输入数字"));
    Combo2->setText(QStringLiteral("1"));
    // The next key replaces the 1 rather than making 11 and a second message.
    Combo2->lineEdit()->selectAll();
}

// True when it had to put up its message.
bool Form1::Combo2_LostFocus()
{
    // The range is checked only on leaving the box, not on each edit, so a number can pass through
    // values outside the range while it is being typed.
    if (isIntervalInRange(Combo2->currentText()))
        return false;
    MessageBox::show(this, QStringLiteral("时间限制为0.1-10秒之间！"));
    Combo2->setText(QStringLiteral("1"));
    // The constructor's focusLost handler uses this to drop the mouse press that took the focus.
    return true;
}

// Reuses the two handlers for their message and their reset to 1, testing for a number before
// testing its range. It returns false even though the box then holds a valid 1, so the caller does
// not go on with a value the user has not chosen.
bool Form1::intervalAccepted()
{
    if (!isIntervalNumber(Combo2->currentText())) {
        Combo2_Change();
        return false;
    }
    if (!isIntervalInRange(Combo2->currentText())) {
        Combo2_LostFocus();
        return false;
    }
    return true;
}

void Form1::Check1_Click()
{
    if (soundOn())
        cues_.PlayCue(CueSwitch);
}

// The box has already changed when clicked arrives, so soundOn() is asked after the switch, not
// before.
void Form1::Check2_Click()
{
    if (soundOn())
        cues_.PlayCue(CueSwitch);
}

} // namespace tavrino
