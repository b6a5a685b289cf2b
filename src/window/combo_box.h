// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

namespace tavrino {

// A pick-only list, or an editable text with a drop-down list.
// changed() follows every edit of an editable box's text, by the user or by setText(); picking an item raises none.
// focusLost() comes only when the focus really leaves the box: not for its own list, not for another window.
// editedUnfocused() follows changed() for an edit that reached the text while the box had no focus (a drop,
// an assistive tool): no focus will leave it afterwards.
class ComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit ComboBox(bool editable, QWidget* parent = nullptr);

    void setText(const QString& text);
    // Keys go straight to the editable text, without the desktop's input method.
    void setInputMethodEnabled(bool enabled);
    // Every row of the drop-down list this many pixels high, whatever kind of list it is.
    void setRowHeight(int pixels);

signals:
    void changed();
    // Says why the focus left: the window may drop the click that took it.
    void focusLost(Qt::FocusReason reason);
    void editedUnfocused();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool leaving_ = false;
};

} // namespace tavrino
