// SPDX-License-Identifier: GPL-3.0-or-later
#include "combo_box.h"
#include "line_edit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

namespace tavrino {

namespace {
// List rows of one fixed height.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};
} // namespace

ComboBox::ComboBox(bool editable, QWidget* parent) : QComboBox(parent)
{
    setMaxVisibleItems(20);
    if (!editable)
        return;
    auto* edit = new LineEdit(this);
    setLineEdit(edit);
    // The text is the user's own: no completion, and Enter adds nothing to the list.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    connect(edit, &LineEdit::edited, this, [this] {
        // Asked first: a message raised by the change takes the focus for a while.
        const bool focused = hasFocus();
        emit changed();
        if (!focused && !leaving_)
            emit editedUnfocused();
    });
}

void ComboBox::setInputMethodEnabled(bool enabled)
{
    // The box has the focus for its edit and answers the input method's questions through it.
    setAttribute(Qt::WA_InputMethodEnabled, enabled);
    if (auto* edit = qobject_cast<LineEdit*>(lineEdit()))
        edit->setInputMethodEnabled(enabled);
}

void ComboBox::setRowHeight(int pixels)
{
    setItemDelegate(new RowDelegate(pixels, this));
}

void ComboBox::setText(const QString& text)
{
    if (!isEditable() || text == currentText())
        return;
    lineEdit()->setText(text);
    emit changed();
}

void ComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // An input method commits what it holds as the focus leaves; its check comes before the leaving one.
    if (auto* edit = qobject_cast<LineEdit*>(lineEdit())) {
        // The focus leaving checks that edit next, as it checks one typed.
        const QScopedValueRollback leaving(leaving_, true);
        edit->reportPending();
    }
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    // Its own list may take the focus for another reason, depending on the platform.
    const QWidget* now = QApplication::focusWidget();
    if (now && now->window() == view()->window())
        return;
    emit focusLost(reason);
}

} // namespace tavrino
