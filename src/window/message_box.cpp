// SPDX-License-Identifier: GPL-3.0-or-later
#include "message_box.h"
#include "title_bar.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace tavrino {

namespace {
// Shows a text in a modal dialog or hands it to a replacement function. The one answerer kept here
// decides at each show(): if set, it gets the text and no dialog is built; if empty, build() makes
// the box that exec() runs.
MessageBox::Answerer& answerer()
{
    static MessageBox::Answerer instance;
    return instance;
}

// As wide as a window manager's title bar needs to show the caption whole: the caption in bold beside the
// window's icon and three buttons, each about a line and a half wide. Qt leaves room for 50 pixels of those,
// and openbox then shows no more of "Tavrino" than "…".
int captionRoom(const QWidget& box)
{
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(box.windowTitle()) + 6 * metrics.height();
}

// Its text centred between the box's edges: the message box keeps an indent on the left for an icon it lacks.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label)
            return;
        label->setAlignment(Qt::AlignCenter);
        label->setContentsMargins(0, 0, 0, 0);
        const int left = label->x();
        const int right = width() - label->geometry().right() - 1;
        // The side with the smaller gap gets the difference as margin: 30 pixels on the left and
        // 10 on the right give a right margin of 20, so the text centres across the whole box.
        label->setContentsMargins(std::max(0, right - left), 0, std::max(0, left - right), 0);
    }
};
} // namespace

void MessageBox::show(QWidget* parent, const QString& text)
{
    if (answerer()) {
        answerer()(text);
        return;
    }
    build(parent, text)->exec();
}

std::unique_ptr<QMessageBox> MessageBox::build(QWidget* parent, const QString& text)
{
    auto box = std::make_unique<CentredMessageBox>(
        QMessageBox::NoIcon, QStringLiteral("Tavrino"), text, QMessageBox::Ok, parent);
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    ok->setText(QStringLiteral("确定"));
    ok->setIcon(QIcon());
    box->setAccessibleName(QStringLiteral("Tavrino"));
    // The box is laid out afresh whenever it shows: the text's column of its grid holds the room, and the
    // text itself still widens it.
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    const int index = grid ? grid->indexOf(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) : -1;
    if (index >= 0) {
        int row, column, rows, columns;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        grid->setColumnMinimumWidth(column, captionRoom(*box));
    }
    useOwnTitleBar(*box);
    return box;
}

void MessageBox::setAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

} // namespace tavrino
