#include "alsa_output.h"
#include "application.h"
#include "cue_player.h"
#include "exercise.h"
#include "form1.h"
#include "qt_clock.h"
#include "random_source.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    tavrino::setUpApplication(app);

    tavrino::AlsaOutput output;
    tavrino::CuePlayer cues(output);
    tavrino::QtClock clock;
    tavrino::ClockSeededRandom random;
    tavrino::Form1 form(cues, clock);
    tavrino::Exercise exercise(form, cues, random);
    form.open();
    return app.exec();
}
