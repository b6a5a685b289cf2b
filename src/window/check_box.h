// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>

namespace tavrino {

// A check box; click() comes after its value has changed.
class CheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit CheckBox(const QString& caption, QWidget* parent = nullptr);

    int Value() const { return isChecked() ? 1 : 0; }
    void setValue(int value) { setChecked(value == 1); }

signals:
    // Raised by the user's click, after the value has changed.
    void Click();
};

} // namespace tavrino
