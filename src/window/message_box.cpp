// SPDX-License-Identifier: GPL-3.0-or-later
#include "message_box.h"
#include "title_bar.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace tavrino {

namespace {
MessageBox::Answerer& answerer()
{
    static MessageBox::Answerer instance;
    return instance;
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
    auto box = std::make_unique<CentredMessageBox>(QMessageBox::NoIcon, QStringLiteral("Tavrino"), text, QMessageBox::Ok, parent);
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    ok->setText(QStringLiteral("确定"));
    ok->setIcon(QIcon());
    box->setAccessibleName(QStringLiteral("Tavrino"));
    useOwnTitleBar(*box);
    return box;
}

void MessageBox::setAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

} // namespace tavrino
