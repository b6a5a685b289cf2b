// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"
#include "qt_clock.h"
#include "random_source.h"
#include "system_output.h"
#include "trainer.h"

#include <QApplication>

// Builds the trainer on its output, clock and random source, then runs Qt's event loop. Locals are
// destroyed in reverse order, so the trainer goes before what it was given.
int main(int argc, char* argv[])
{
    tavrino::holdStartupMessages();
    QApplication app(argc, argv);
    tavrino::setUpApplication(app);

    const auto output = tavrino::makeSystemOutput();
    tavrino::QtClock clock;
    tavrino::ClockSeededRandom random;
    tavrino::Trainer trainer(*output, clock, random);
    trainer.form.open();
    return app.exec();
}
