// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <QTest>
#include <QWindow>

namespace tavrino::test {

// Keys go to the focused window, as the keyboard's do, so they follow every focus move the program makes.
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QTest::sendKeyEvent(QTest::Click, static_cast<QWindow*>(nullptr), key, text, modifiers);
}

// One key press per character; a character outside the basic plane arrives whole, in one press.
inline void typeText(const QString& text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, units);
        const char16_t first = character[0].unicode();
        const Qt::Key key = units == 1 && first < 0x80 ? QTest::asciiToKey(char(first)) : Qt::Key_unknown;
        pressKey(key, Qt::NoModifier, character);
        i += units;
    }
}

inline void selectAll()
{
    pressKey(Qt::Key_A, Qt::ControlModifier);
}

inline void pasteText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    pressKey(Qt::Key_V, Qt::ControlModifier);
}

// Drags text from another program and drops it on the widget at `at`: enter, move, drop, as a drag runs.
inline bool dropText(QWidget* widget, QPoint at, const QString& text)
{
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

// Opens the list with a click on the arrow, moves the pointer onto the item and clicks it.
inline bool pickListItem(QComboBox* combo, int row)
{
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 4, combo->height() / 2));
    QAbstractItemView* list = combo->view();
    if (!QTest::qWaitFor([list] { return list->isVisible(); }))
        return false;
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    const QPoint centre = list->visualRect(index).center();
    // A click right where the list opened is taken for the opening click; the travelling pointer is not.
    QTest::mouseMove(list->viewport(), centre);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    return QTest::qWaitFor([list] { return !list->isVisible(); });
}

} // namespace tavrino::test
