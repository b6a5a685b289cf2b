#pragma once

#include <QAbstractButton>

namespace tavrino::bench {

// A click as the user makes it: through the button, so a disabled one takes none.
inline void clickOn(QAbstractButton* button)
{
    button->click();
}

} // namespace tavrino::bench
