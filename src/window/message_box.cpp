// SPDX-License-Identifier: GPL-3.0-or-later
#include "message_box.h"

#include <QMessageBox>
#include <QIcon>
#include <QPushButton>

namespace tavrino {

namespace {
MessageBox::Answerer& answerer()
{
    static MessageBox::Answerer instance;
    return instance;
}
int shown = 0;
} // namespace

void MessageBox::show(QWidget* parent, const QString& text)
{
    ++shown;
    if (answerer()) {
        answerer()(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tavrino"), text, QMessageBox::Ok, parent);
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    ok->setText(QStringLiteral("确定"));
    ok->setIcon(QIcon());
    box.setAccessibleName(QStringLiteral("Tavrino"));
    box.exec();
}

void MessageBox::setAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

int MessageBox::shownCount()
{
    return shown;
}

} // namespace tavrino
