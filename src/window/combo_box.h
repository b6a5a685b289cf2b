// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

namespace tavrino {

// A pick-only list, or an editable text with a drop-down list.
// change() follows every edit of an editable box's text, by the user or by setText(); picking an item raises none.
// lostFocus() comes only when the focus really leaves the box: not for its own list, not for another window.
class ComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit ComboBox(bool editable, QWidget* parent = nullptr);

    QString Text() const { return currentText(); }
    void setText(const QString& text);
    void setListIndex(int index) { setCurrentIndex(index); }
    int listIndex() const { return currentIndex(); }
    // Every row of the drop-down list this many pixels high, whatever kind of list it is.
    void setRowHeight(int pixels);

signals:
    void change();
    void lostFocus();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace tavrino
