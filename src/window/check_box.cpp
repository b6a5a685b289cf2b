// SPDX-License-Identifier: GPL-3.0-or-later
#include "check_box.h"

namespace tavrino {

// Forwards QCheckBox::clicked to Click(), so setValue() from code changes the box without raising
// it.
CheckBox::CheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent)
{
    connect(this, &QCheckBox::clicked, this, &CheckBox::Click);
}

} // namespace tavrino
