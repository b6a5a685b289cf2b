// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace tavrino {

// The monotonic clock and Qt's precise timers.
class QtClock final : public Clock {
public:
    QtClock();

    Time now() const override;
    void wakeAt(Time deadline) override;
    void cancelWake() override;

private:
    void arm();
    void fire();

    QElapsedTimer elapsed_;
    QTimer timer_;
    Time deadline_{};
    bool pending_ = false;
};

} // namespace tavrino
