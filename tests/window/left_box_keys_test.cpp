// SPDX-License-Identifier: GPL-3.0-or-later
// A key that reaches a box after its handler moved the focus away acts on it as on a plain line edit.
#include "line_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

using namespace tavrino;

namespace {

// Checks LineEdit's key handling against a plain QLineEdit instead of against written-down
// results. Both edits get the same text, direction and cursor or selection, then an equal key
// event, and must end up in the same state. The two structs only make the protected handler
// public, so the test can call it directly, with no window shown and no focus needed.
struct Probe : QLineEdit {
    using QLineEdit::keyPressEvent;
};

struct Box : LineEdit {
    using LineEdit::keyPressEvent;
};

} // namespace

class LeftBoxKeysTest : public QObject {
    Q_OBJECT

private slots:
    void keyActsAsOnPlainLineEdit_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("text");
        // The Hebrew text runs right to left, so Left and Right move the other way through its
        // characters. A negative length puts the cursor in front: {3, -2} selects the same two
        // characters as {1, 2}, but with the cursor at 1 instead of 3.
        for (const QString& text : {QStringLiteral("1234"), QStringLiteral("\u05d0\u05d1\u05d2\u05d3")})
        for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Shift, Qt::Key_Control})
            for (auto [start, length] : {std::pair{0, 0}, {2, 0}, {1, 2}, {3, -2}, {0, 4}})
                for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft})
                    QTest::addRow("%s: key %x from %d by %d, %s", text.at(0).isDigit() ? "digits" : "hebrew", key, start, length,
                        direction == Qt::LeftToRight ? "ltr" : "rtl") << key << start << length << direction << text;
    }
    void keyActsAsOnPlainLineEdit()
    {
        QFETCH(int, key);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, text);
        Probe plain;
        Box box;
        for (QLineEdit* edit : {static_cast<QLineEdit*>(&plain), static_cast<QLineEdit*>(&box)}) {
            edit->setLayoutDirection(direction);
            edit->setText(text);
            if (selectionLength == 0)
                edit->setCursorPosition(selectionStart);
            else
                edit->setSelection(selectionStart, selectionLength);
        }
        const auto modifiers = key == Qt::Key_Shift ? Qt::ShiftModifier : key == Qt::Key_Control ? Qt::ControlModifier : Qt::NoModifier;
        // One event for each edit, because a handler may change the accepted flag, which is
        // compared at the end.
        QKeyEvent toPlain(QEvent::KeyPress, key, modifiers);
        QKeyEvent toBox(QEvent::KeyPress, key, modifiers);
        plain.keyPressEvent(&toPlain);
        box.keyPressEvent(&toBox);
        QCOMPARE(box.cursorPosition(), plain.cursorPosition());
        QCOMPARE(box.selectionStart(), plain.selectionStart());
        QCOMPARE(box.selectedText(), plain.selectedText());
        QCOMPARE(toBox.isAccepted(), toPlain.isAccepted());
    }
};

QTEST_MAIN(LeftBoxKeysTest)
#include "left_box_keys_test.moc"
