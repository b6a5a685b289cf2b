// SPDX-License-Identifier: GPL-3.0-or-later
// Every text of the window reads against its own background on light, dark and high-contrast desktops.
#include "form_fixture.h"
#include "user_input.h"

#include "application.h"
#include "colors.h"

#include <QCheckBox>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>

#include <array>
#include <memory>
#include <optional>

using namespace tavrino;
using namespace tavrino::test;

// Measures contrast in the trainer window under a light, a dark and a high-contrast palette. Text
// is judged by the colours in the widgets' palettes, while outlines, ticks and focus marks are
// judged by the pixels of a grabbed picture. The colour functions contrastRatio() and readableOn()
// get tables of their own. Tests that change the application palette put a PaletteGuard first, so
// that it is restored after the form is gone, and build the form only once the palette is set or,
// in one case, switch it under an open form.
Q_DECLARE_METATYPE(QPalette)

namespace {

QPalette paletteOf(QColor window, QColor windowText, QColor base, QColor text, QColor button, QColor highlight)
{
    QPalette p;
    // All three groups get the same colours, so a disabled control is not dimmed by the palette
    // itself.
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

// Adwaita dark as Qt's GTK platform theme hands it over: the boxes' base is darker than the window.
QPalette darkPalette()
{
    return paletteOf(QColor(0x32, 0x32, 0x32), QColor(0xF0, 0xF0, 0xF0), QColor(0x24, 0x24, 0x24),
        QColor(0xF0, 0xF0, 0xF0), QColor(0x32, 0x32, 0x32), QColor(0x30, 0x8C, 0xC6));
}

QPalette highContrastPalette()
{
    // Window, boxes and buttons are all black here, so only an outline can tell a control from
    // what surrounds it.
    return paletteOf(QColor(Qt::black), QColor(Qt::white), QColor(Qt::black), QColor(Qt::white), QColor(Qt::black),
        QColor(0x1A, 0xEB, 0xFF));
}

QPalette lightPalette()
{
    // The style exists just for this call; the palette is returned by value and does not depend on
    // it.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

// The caller's function adds the row, so tests with different columns can share the same three
// palettes.
void addPaletteRows(const std::function<void(const char* name, const QPalette& palette)>& add)
{
    add("light", lightPalette());
    add("dark", darkPalette());
    add("high contrast", highContrastPalette());
}

// Gives the application back the palette it had, however the test ends.
struct PaletteGuard {
    // Read when the guard is made, so the guard has to come before the call that sets the test's
    // palette. The destructor also runs when a failed check returns early.
    QPalette saved = QApplication::palette();
    ~PaletteGuard() { QApplication::setPalette(saved); }
};

std::array<const Frame*, 7> framesOf(const Form1& form)
{
    return {form.Frame1, form.Frame2, form.Frame3, form.Frame4, form.Frame5, form.Frame6, form.Frame7};
}

struct Pair {
    QString what;
    QColor text;
    QColor background;
    double least;
};

// True for the fixed white, green and red, which do not adapt to the desktop. The match is exact,
// so a colour that was shifted even slightly for readability no longer counts as given.
bool isGiven(const QColor& c)
{
    return c == resolveColor(WhiteColor, {}) || c == resolveColor(GreenColor, {}) || c == resolveColor(RedColor, {});
}

// Every text beside its background that the window sets itself: grid boxes, the status line, frame captions.
// The boxes' text reads as ordinary text, never greyed out; a caption in the title bar's colour reads.
QList<Pair> pairsOf(const Form1& form)
{
    QList<Pair> pairs;
    auto box = [&pairs](const QString& what, const TextBox* b) {
        pairs.push_back({what, b->palette().color(QPalette::Active, QPalette::Text),
            b->palette().color(QPalette::Active, QPalette::Base), OrdinaryTextContrast});
    };
    for (int i = 0; i < GridSize; ++i) {
        box(QStringLiteral("display box %1").arg(i), form.Text1[i]);
        box(QStringLiteral("answer box %1").arg(i), form.Text2[i]);
    }
    box(QStringLiteral("status line"), form.Text3);
    for (const Frame* frame : framesOf(form))
        pairs.push_back(
            {frame->title(), frame->captionColor(), frame->palette().color(QPalette::Window), ReadableContrast});
    return pairs;
}

// Where the control draws its outline: a check box's indicator, any other control's own rectangle.
QRect outlined(const QWidget* control)
{
    QRect r = control->rect();
    if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
        QStyleOptionButton option;
        // The style places the indicator from the size and state in this option, so it must be
        // filled from the box before the rectangle is asked for.
        option.initFrom(box);
        r = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    }
    // Turned into window coordinates because the picture is taken of the whole window. They match
    // its pixels at a device pixel ratio of 1.
    return r.translated(control->mapTo(control->window(), QPoint(0, 0)));
}

// A side of the outline as the window shows it: the colour just outside, and of the outermost two pixels
// inside the one that stands out most against it.
struct Edge {
    QColor outside;
    QColor line;
    double contrast = 1;
};

// The weakest of the four sides, each looked at across its middle; the top one where `topX` says, as a
// frame's caption covers the middle of its top.
Edge weakestEdge(const QImage& shot, QRect r, std::optional<int> topX = {})
{
    const std::pair<QPoint, QPoint> sides[] = {{{topX.value_or(r.center().x()), r.top()}, {0, 1}},
        {{r.center().x(), r.bottom()}, {0, -1}}, {{r.left(), r.center().y()}, {1, 0}},
        {{r.right(), r.center().y()}, {-1, 0}}};
    Edge weakest{{}, {}, 22};
    for (const auto& [edge, inwards] : sides) {
        Edge side{shot.pixelColor(edge - inwards), {}, 0};
        for (int depth = 0; depth < 2; ++depth) {
            const QColor pixel = shot.pixelColor(edge + inwards * depth);
            if (const double ratio = tavrino::contrastRatio(pixel, side.outside); ratio > side.contrast)
                side = {side.outside, pixel, ratio};
        }
        if (side.contrast < weakest.contrast)
            weakest = side;
    }
    return weakest;
}

// Where a frame draws its outline, in the window: its rectangle from the line through its caption down.
QRect outlined(const Frame* frame)
{
    return frame->geometry().adjusted(0, QFontMetrics(frame->font()).height() / 2, 0, 0);
}

// The mark inside a check box's indicator against the indicator's own fill, which its lower left corner shows.
double tickContrast(const QImage& shot, QRect indicator)
{
    // Two pixels come off each side so that the indicator's own outline is not taken for the mark.
    // The lower left corner left over must be free of the mark, because it supplies the fill
    // colour.
    const QRect inside = indicator.adjusted(2, 2, -2, -2);
    const QColor fill = shot.pixelColor(inside.bottomLeft());
    double most = 1;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            most = std::max(most, tavrino::contrastRatio(shot.pixelColor(x, y), fill));
    return most;
}

QString described(const Edge& edge)
{
    return QStringLiteral("%1 against %2 is %3:1")
        .arg(edge.line.name(), edge.outside.name())
        .arg(edge.contrast, 0, 'f', 2);
}

QImage shotOf(QWidget& window)
{
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Moves the focus with Tab, as the user does, until it reaches the control.
bool tabTo(const QWidget* control)
{
    // The limit exceeds the 100 grid boxes and ends the loop when the control cannot be reached by
    // Tab. A control that already has the focus needs no key press.
    for (int presses = 0; presses < 120 && QApplication::focusWidget() != control; ++presses)
        pressKey(Qt::Key_Tab);
    return QApplication::focusWidget() == control;
}

} // namespace

class ContrastTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other tests, so the palette each guard saves is the one left by this
    // set-up.
    void initTestCase()
    {
        // The style and font the trainer runs with.
        setUpApplication(*qApp);
    }

    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // Black on white is the largest ratio there is, (1 + 0.05) / (0 + 0.05) = 21, and equal
        // colours give the smallest, 1.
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
        // Rounded to two decimals, the precision of the table, because QCOMPARE on doubles allows
        // almost no difference.
        QCOMPARE(std::round(tavrino::contrastRatio(a, b) * 100) / 100, ratio);
    }

    void readableOn_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("kept");
        QTest::newRow("dark text on white is kept") << QColor(0x20, 0x20, 0x20) << QColor(Qt::white) << true;
        QTest::newRow("light theme text on white, darkened") << QColor(0xEE, 0xEE, 0xEC) << QColor(Qt::white) << false;
        QTest::newRow("title bar blue on dark grey, lightened")
            << QColor(0x15, 0x53, 0x9E) << QColor(0x35, 0x35, 0x35) << false;
        QTest::newRow("title bar blue on light grey, darkened")
            << QColor(0x30, 0x8C, 0xC6) << QColor(0xEF, 0xEF, 0xEF) << false;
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
        addPaletteRows([](const char* name, const QPalette& palette) { QTest::newRow(name) << palette; });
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
            {QStringLiteral("first number shown"),
                [&] {
                    f.clickShow();
                    f.tick();
                }},
            {QStringLiteral("answer typed"),
                [&] {
                    while (f.form->Timer1->isRunning())
                        f.tick();
                    typeText(QStringLiteral("1"));
                }},
            {QStringLiteral("verdict"),
                [&] {
                    typeText(QStringLiteral("0119"));
                    QTest::mouseClick(f.form->Command3, Qt::LeftButton);
                }},
            {QStringLiteral("surrender"),
                [&] {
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
                QVERIFY2(ratio >= pair.least,
                    qPrintable(QStringLiteral("%1: %2 on %3 is %4:1")
                                   .arg(where, pair.text.name(), pair.background.name())
                                   .arg(ratio, 0, 'f', 2)));
            }
        }
    }

    // Rows of every palette for each control, seen at start-up or once the answer grid is open (where the
    // settings are disabled). The status line has no border, and its caret alone shows its focus.
    static void addControlRows(bool withDisabled)
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("answering");
        struct Row {
            const char* what;
            const char* control;
            bool answering;
        };
        // Seven controls under three palettes make 21 rows. The ticked box is looked at before an
        // exercise starts, because startAnswering() turns the sound off and so unticks Check2.
        std::vector<Row> rows{{"unticked check box", "Check1", false}, {"ticked check box", "Check2", false},
            {"button", "Command1", false}, {"pick-only list", "Combo3", false}, {"editable list", "Combo2", false},
            {"locked box", "Text1_17", false}, {"answer box", "Text2_0", true}};
        // Only the outline test asks for these two, as a disabled control cannot take the focus
        // and has no focus mark to measure.
        if (withDisabled)
            rows.insert(rows.end(), {{"disabled button", "Command2", false}, {"disabled check box", "Check1", true}});
        addPaletteRows([&rows](const char* name, const QPalette& palette) {
            for (const Row& row : rows)
                QTest::addRow("%s, %s", name, row.what) << palette << QString::fromLatin1(row.control) << row.answering;
        });
    }

    void outlinesStandOut_data() { addControlRows(true); }
    void outlinesStandOut()
    {
        QFETCH(QPalette, palette);
        QFETCH(QString, control);
        QFETCH(bool, answering);
        const PaletteGuard restore;
        QApplication::setPalette(palette);
        FormFixture f;
        // Opens the answer grid, which enables the answer boxes and disables the settings, as the
        // rows for Text2_0 and the disabled Check1 need.
        if (answering)
            f.startAnswering(3, 2);
        const QWidget* shown = f.form->findChild<QWidget*>(control);
        QVERIFY(shown);
        // Seen without the focus, which draws an outline of its own.
        if (QApplication::focusWidget() == shown)
            pressKey(Qt::Key_Tab);
        const QImage shot = shotOf(*f.form);
        const Edge edge = weakestEdge(shot, outlined(shown));
        QVERIFY2(edge.contrast >= VisibleContrast, qPrintable(QStringLiteral("outline ") + described(edge)));
        // A ticked box needs more than an outline, as its mark must also stand out from the fill
        // inside.
        if (const auto* box = qobject_cast<const QCheckBox*>(shown); box && box->isChecked()) {
            const double tick = tickContrast(shot, outlined(shown));
            QVERIFY2(tick >= VisibleContrast, qPrintable(QStringLiteral("the tick stands %1:1").arg(tick, 0, 'f', 2)));
        }
    }

    void frameOutlinesStandOut_data()
    {
        QTest::addColumn<QPalette>("palette");
        addPaletteRows([](const char* name, const QPalette& palette) { QTest::newRow(name) << palette; });
    }
    void frameOutlinesStandOut()
    {
        QFETCH(QPalette, palette);
        const PaletteGuard restore;
        QApplication::setPalette(palette);
        FormFixture f;
        const QImage shot = shotOf(*f.form);
        for (const Frame* frame : framesOf(*f.form)) {
            const QRect r = outlined(frame);
            const Edge edge = weakestEdge(shot, r, r.right() - 4);
            QVERIFY2(
                edge.contrast >= VisibleContrast, qPrintable(frame->title() + QStringLiteral(": ") + described(edge)));
        }
    }

    // At every scale the outer line of a frame runs along the last device pixels of all its sides.
    void frameOutlinesAreWhole_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("96 DPI") << 1.0;
        QTest::newRow("120 DPI") << 1.25;
        QTest::newRow("144 DPI, scale factor 1.5") << 1.5;
        QTest::newRow("192 DPI, scale factor 2") << 2.0;
    }
    void frameOutlinesAreWhole()
    {
        QFETCH(qreal, scale);
        FormFixture f;
        QImage shot((QSizeF(f.form->size()) * scale).toSize(), QImage::Format_RGB32);
        shot.setDevicePixelRatio(scale);
        f.form->render(&shot);
        // The first and last device pixels of the logical span [from, to), as Qt rounds a filled rectangle's edges.
        const auto first = [scale](int from) { return int(std::floor(from * scale + 0.5)); };
        const auto last = [scale](int to) { return int(std::floor(to * scale + 0.5)) - 1; };
        for (const Frame* frame : framesOf(*f.form)) {
            const QRect r = outlined(frame);
            const int left = first(r.left()), right = last(r.right() + 1);
            const int top = first(r.top()), bottom = last(r.bottom() + 1);
            struct Side {
                const char* name;
                QPoint from, to, outwards;
            };
            // Short of the corners, where the etched lines cross, and of the caption on the top.
            const Side sides[] = {{"left", {left, top + 2}, {left, bottom - 2}, {-1, 0}},
                {"right", {right, top + 2}, {right, bottom - 2}, {1, 0}},
                {"bottom", {left + 2, bottom}, {right - 2, bottom}, {0, 1}},
                {"top", {first(r.right() - 8), top}, {right - 2, top}, {0, -1}}};
            for (const Side& side : sides) {
                const QPoint step = side.outwards.x() ? QPoint(0, 1) : QPoint(1, 0);
                for (QPoint p = side.from; p.x() <= side.to.x() && p.y() <= side.to.y(); p += step) {
                    QVERIFY2(shot.pixel(p) != shot.pixel(p + side.outwards),
                        qPrintable(QStringLiteral("%1: the %2 side has a gap at %3, %4")
                                       .arg(frame->title(), side.name)
                                       .arg(p.x())
                                       .arg(p.y())));
                }
            }
        }
    }

    void focusMarkStandsOut_data() { addControlRows(false); }
    void focusMarkStandsOut()
    {
        QFETCH(QPalette, palette);
        QFETCH(QString, control);
        QFETCH(bool, answering);
        const PaletteGuard restore;
        QApplication::setPalette(palette);
        FormFixture f;
        if (answering)
            f.startAnswering(3, 2);
        const QWidget* shown = f.form->findChild<QWidget*>(control);
        QVERIFY(tabTo(shown));
        pressKey(Qt::Key_Tab);
        const Edge without = weakestEdge(shotOf(*f.form), outlined(shown));
        pressKey(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), shown);
        const Edge with = weakestEdge(shotOf(*f.form), outlined(shown));
        QVERIFY2(with.contrast >= VisibleContrast, qPrintable(QStringLiteral("focus mark ") + described(with)));
        QVERIFY2(
            with.line != without.line, qPrintable(QStringLiteral("the focus changes nothing: ") + described(with)));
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
        QVERIFY(
            tavrino::contrastRatio(f.form->Frame2->captionColor(), f.form->Frame2->palette().color(QPalette::Window))
            >= ReadableContrast);
    }

    void givenColoursStay()
    {
        FormFixture f;
        f.setSound(false);
        f.settings(2, 2);
        // The digits come out as 10 and 11, so the typed 10 is right and 99 is wrong.
        f.random.values = {0.15f, 0.05f, 0.15f, 0.15f};
        f.runDisplay();
        typeText(QStringLiteral("1099"));
        QCOMPARE(f.form->Text2[0]->palette().color(QPalette::Base), QColor(Qt::white));
        QTest::mouseClick(f.form->Command3, Qt::LeftButton);
        // Green and red must appear exactly as given, not darkened to meet the contrast that
        // themed text has to reach.
        QCOMPARE(f.form->Text2[0]->palette().color(QPalette::Text), QColor(0, 0xC0, 0));
        QCOMPARE(f.form->Text2[1]->palette().color(QPalette::Text), QColor(0xFF, 0, 0));
        QCOMPARE(f.form->Text2[1]->palette().color(QPalette::Base), QColor(Qt::white));
    }
};

QTEST_MAIN(ContrastTest)
#include "contrast_test.moc"
