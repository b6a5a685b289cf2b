// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"
#include "qt_clock.h"
#include "random_source.h"
#include "startup_environment.h"
#include "system_output.h"
#include "trainer.h"

#include <QApplication>

int main(int, char* argv[])
{
    tavrino::holdStartupMessages();
    tavrino::settleStartupEnvironment();
    // The program takes no command line: Qt is handed its name alone, so none of Qt's options reach the window.
    int toolkitArguments = 1;
    QApplication app(toolkitArguments, argv);
    tavrino::setUpApplication(app);

    const auto output = tavrino::makeSystemOutput();
    tavrino::QtClock clock;
    tavrino::ClockSeededRandom random;
    tavrino::Trainer trainer(*output, clock, random);
    trainer.form.open();
    return app.exec();
}
