// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"
#include "system_output.h"
#include "trainer.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    tavrino::holdStartupMessages();
    QApplication app(argc, argv);
    tavrino::setUpApplication(app);

    const auto output = tavrino::makeSystemOutput();
    tavrino::Trainer trainer(*output);
    trainer.form.open();
    return app.exec();
}
