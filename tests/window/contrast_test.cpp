// SPDX-License-Identifier: GPL-3.0-or-later
// Every text of the window reads against its own background on light, dark and high-contrast desktops.
#include "form_fixture.h"
#include "user_input.h"

#include "colors.h"

#include <QStyle>
#include <QStyleFactory>

#include <memory>

using namespace tavrino;
using namespace tavrino::test;

Q_DECLARE_METATYPE(QPalette)

namespace {

QPalette paletteOf(QColor window, QColor windowText, QColor base, QColor text, QColor button, QColor highlight)
{
    QPalette p;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, windowText);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, windowText);
        p.setColor(group, QPalette::Highlight, highlight);
        p.setColor(group, QPalette::HighlightedText, QColor(Qt::white));
    }
    return p;
}

// A dark desktop theme's colours.
QPalette darkPalette()
{
    return paletteOf(QColor(0x35, 0x35, 0x35), QColor(0xEE, 0xEE, 0xEC), QColor(0x2D, 0x2D, 0x2D),
        QColor(0xEE, 0xEE, 0xEC), QColor(0x37, 0x37, 0x37), QColor(0x15, 0x53, 0x9E));
}

// Gives the application back the palette it had, however the test ends.
struct PaletteGuard {
    QPalette saved = QApplication::palette();
    ~PaletteGuard() { QApplication::setPalette(saved); }
};

struct Pair {
    QString what;
    QColor text;
    QColor background;
};

bool isGiven(const QColor& c)
{
    return c == resolveColor(WhiteColor, {}) || c == resolveColor(GreenColor, {}) || c == resolveColor(RedColor, {});
}

// Every text beside its background that the window sets itself: grid boxes, the status line, frame captions.
QList<Pair> pairsOf(const Form1& form)
{
    QList<Pair> pairs;
    auto box = [&pairs](const QString& what, const TextBox* b) {
        pairs.push_back({what, b->palette().color(QPalette::Active, QPalette::Text),
            b->palette().color(QPalette::Active, QPalette::Base)});
    };
    for (int i = 0; i < GridSize; ++i) {
        box(QStringLiteral("display box %1").arg(i), form.Text1[i]);
        box(QStringLiteral("answer box %1").arg(i), form.Text2[i]);
    }
    box(QStringLiteral("status line"), form.Text3);
    for (const Frame* frame : {form.Frame1, form.Frame2, form.Frame3, form.Frame4, form.Frame5, form.Frame6, form.Frame7})
        pairs.push_back({frame->title(), frame->captionColor(), frame->palette().color(QPalette::Window)});
    return pairs;
}

} // namespace

class ContrastTest : public QObject {
    Q_OBJECT

private slots:
    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("the same colour") << QColor(0x80, 0x40, 0x20) << QColor(0x80, 0x40, 0x20) << 1.0;
        QTest::newRow("either way round") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("the verdict's green on white") << QColor(0, 0xC0, 0) << QColor(Qt::white) << 2.46;
        QTest::newRow("the verdict's red on white") << QColor(0xFF, 0, 0) << QColor(Qt::white) << 4.0;
        QTest::newRow("mid grey on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    }
    void contrastRatio()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QCOMPARE(std::round(tavrino::contrastRatio(a, b) * 100) / 100, ratio);
    }

    void readableOn_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("kept");
        QTest::newRow("dark text on white is kept") << QColor(0x20, 0x20, 0x20) << QColor(Qt::white) << true;
        QTest::newRow("light theme text on white, darkened") << QColor(0xEE, 0xEE, 0xEC) << QColor(Qt::white) << false;
        QTest::newRow("title bar blue on dark grey, lightened") << QColor(0x15, 0x53, 0x9E) << QColor(0x35, 0x35, 0x35) << false;
        QTest::newRow("title bar blue on light grey, darkened") << QColor(0x30, 0x8C, 0xC6) << QColor(0xEF, 0xEF, 0xEF) << false;
        QTest::newRow("mid grey on mid grey") << QColor(0x77, 0x77, 0x77) << QColor(0x76, 0x76, 0x76) << false;
        QTest::newRow("white on black is kept") << QColor(Qt::white) << QColor(Qt::black) << true;
    }
    void readableOn()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        QFETCH(bool, kept);
        const QColor made = tavrino::readableOn(text, background);
        QVERIFY(tavrino::contrastRatio(made, background) >= ReadableContrast);
        QCOMPARE(made == text, kept);
    }

    void everyTextReads_data()
    {
        QTest::addColumn<QPalette>("palette");
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        const QPalette light = fusion->standardPalette();
        const QPalette contrast = paletteOf(QColor(Qt::black), QColor(Qt::white), QColor(Qt::black), QColor(Qt::white),
            QColor(Qt::black), QColor(0x1A, 0xEB, 0xFF));
        QTest::newRow("light") << light;
        QTest::newRow("dark") << darkPalette();
        QTest::newRow("high contrast") << contrast;
    }
    void everyTextReads()
    {
        QFETCH(QPalette, palette);
        const PaletteGuard restore;
        QApplication::setPalette(palette);
        FormFixture f;
        f.setSound(false);
        f.settings(3, 2);
        f.random.values = {0.15f, 0.05f, 0.15f, 0.15f, 0.15f, 0.25f};

        const std::vector<std::pair<QString, std::function<void()>>> states{
            {QStringLiteral("start-up"), [] {}},
            {QStringLiteral("first number shown"), [&] {
                 f.clickShow();
                 f.tick();
             }},
            {QStringLiteral("answer typed"), [&] {
                 while (f.form->Timer1->isRunning())
                     f.tick();
                 typeText(QStringLiteral("1"));
             }},
            {QStringLiteral("verdict"), [&] {
                 typeText(QStringLiteral("0119"));
                 QTest::mouseClick(f.form->Command3, Qt::LeftButton);
             }},
            {QStringLiteral("surrender"), [&] {
                 f.runDisplay();
                 QTest::mouseClick(f.form->Command4, Qt::LeftButton);
             }},
        };
        for (const auto& [state, reach] : states) {
            reach();
            for (const Pair& pair : pairsOf(*f.form)) {
                const QString where = state + QStringLiteral(", ") + pair.what;
                if (isGiven(pair.text) && isGiven(pair.background))
                    continue;
                const double ratio = tavrino::contrastRatio(pair.text, pair.background);
                QVERIFY2(ratio >= ReadableContrast,
                    qPrintable(QStringLiteral("%1: %2 on %3 is %4:1")
                                   .arg(where, pair.text.name(), pair.background.name())
                                   .arg(ratio, 0, 'f', 2)));
            }
        }
    }

    void followsTheDesktopWhenItTurnsDark()
    {
        const PaletteGuard restore;
        FormFixture f;
        f.setSound(false);
        f.settings(1, 2);
        f.runDisplay();
        typeText(QStringLiteral("0"));
        QApplication::setPalette(darkPalette());
        const QPalette now = f.form->Text2[0]->palette();
        QCOMPARE(now.color(QPalette::Base), QColor(Qt::white));
        QVERIFY(tavrino::contrastRatio(now.color(QPalette::Text), now.color(QPalette::Base)) >= ReadableContrast);
        QVERIFY(tavrino::contrastRatio(f.form->Frame2->captionColor(), f.form->Frame2->palette().color(QPalette::Window))
            >= ReadableContrast);
    }

    void givenColoursStay()
    {
        FormFixture f;
        f.setSound(false);
        f.settings(2, 2);
        f.random.values = {0.15f, 0.05f, 0.15f, 0.15f};
        f.runDisplay();
        typeText(QStringLiteral("1099"));
        QCOMPARE(f.form->Text2[0]->palette().color(QPalette::Base), QColor(Qt::white));
        QTest::mouseClick(f.form->Command3, Qt::LeftButton);
        QCOMPARE(f.form->Text2[0]->palette().color(QPalette::Text), QColor(0, 0xC0, 0));
        QCOMPARE(f.form->Text2[1]->palette().color(QPalette::Text), QColor(0xFF, 0, 0));
        QCOMPARE(f.form->Text2[1]->palette().color(QPalette::Base), QColor(Qt::white));
    }
};

QTEST_MAIN(ContrastTest)
#include "contrast_test.moc"
