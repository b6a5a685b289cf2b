// SPDX-License-Identifier: GPL-3.0-or-later
#include "alsa_output.h"
#include "application.h"
#include "trainer.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    tavrino::holdStartupMessages();
    QApplication app(argc, argv);
    tavrino::setUpApplication(app);

    tavrino::AlsaOutput output;
    tavrino::Trainer trainer(output);
    trainer.form.open();
    return app.exec();
}
