// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"

#include <QElapsedTimer>

namespace tavrino {

// The monotonic clock; each wake on Qt's precise timers of its own.
class QtClock final : public Clock {
public:
    QtClock();

    Time now() const override;
    std::unique_ptr<Wake> makeWake(std::function<void()> callback) override;

private:
    QElapsedTimer elapsed_;
};

} // namespace tavrino
