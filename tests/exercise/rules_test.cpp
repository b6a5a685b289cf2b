// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid.h"
#include "rules.h"
#include "status_texts.h"
#include "text_cut.h"

#include <QTest>

#include <cmath>

using namespace tavrino;

// Checks the exercise's plain functions with tables of values: drawing digits, step length, moves
// on the grid, cutting and trimming text, and the verdict sentence. Qt Test runs a slot once for
// each row its `_data` partner adds, and QFETCH reads the columns by name and type, which must
// match those declared. No state passes between slots, so their order does not matter. Several
// slots are named like the function they test and hide it inside the class, hence the `tavrino::`
// in those calls.
class RulesTest : public QObject {
    Q_OBJECT

private slots:
    void digitFromRandom_data()
    {
        QTest::addColumn<float>("random");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("digit");
        // The largest float below 1, the top end of the random range: it must give the highest
        // digit, 9 or 1, and never the base itself.
        const float belowOne = std::nextafter(1.0f, 0.0f);
        QTest::newRow("0 gives 0") << 0.0f << 10 << 0;
        QTest::newRow("just below 1 gives 9") << belowOne << 10 << 9;
        QTest::newRow("binary: just below 1 gives 1") << belowOne << 2 << 1;
        QTest::newRow("binary: 0.5 gives 1") << 0.5f << 2 << 1;
        QTest::newRow("binary: just below 0.5 gives 0") << std::nextafter(0.5f, 0.0f) << 2 << 0;
        // 0.7f is about 0.69999999, so ten times it is just under 7 and the digit is 6. A product
        // rounded to float would become 7.0 and give 7.
        QTest::newRow("the float 0.7 lies below 0.7: 6") << 0.7f << 10 << 6;
        QTest::newRow("the float 0.3 lies above 0.3: 3") << 0.3f << 10 << 3;
        QTest::newRow("just below 0.1 gives 0") << std::nextafter(0.1f, 0.0f) << 10 << 0;
    }
    void digitFromRandom()
    {
        QFETCH(float, random);
        QFETCH(int, base);
        QFETCH(int, digit);
        QCOMPARE(tavrino::digitFromRandom(random, base), digit);
    }

    void stepLength_data()
    {
        QTest::addColumn<float>("seconds");
        QTest::addColumn<int>("ms");
        QTest::newRow("0.1") << 0.1f << 100;
        QTest::newRow("0.3") << 0.3f << 300;
        QTest::newRow("1") << 1.0f << 1000;
        QTest::newRow("10") << 10.0f << 10000;
        // 0.3125 and 0.1875 are exact in binary, so 312.5 and 187.5 ms are true ties: the first
        // goes down to the even 312, the second up to the even 188.
        QTest::newRow("0.3125: half to even, down") << 0.3125f << 312;
        QTest::newRow("0.1875: half to even, up") << 0.1875f << 188;
        // 0.7f lies slightly below 0.7, so cutting off the fraction instead of rounding would give
        // 699.
        QTest::newRow("0.7") << 0.7f << 700;
        QTest::newRow("9.9") << 9.9f << 9900;
    }
    void stepLength()
    {
        QFETCH(float, seconds);
        QFETCH(int, ms);
        QCOMPARE(stepLengthMs(seconds), ms);
    }

    void gridTarget_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("up");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("down");
        // The grid has five rows of ten. From 0, left wraps to 9 in the same row and up wraps to
        // 40 in the same column.
        QTest::newRow("0") << 0 << 9 << 40 << 1 << 10;
        QTest::newRow("9") << 9 << 8 << 49 << 0 << 19;
        QTest::newRow("10") << 10 << 19 << 0 << 11 << 20;
        QTest::newRow("19") << 19 << 18 << 9 << 10 << 29;
        QTest::newRow("25") << 25 << 24 << 15 << 26 << 35;
        QTest::newRow("40") << 40 << 49 << 30 << 41 << 0;
        QTest::newRow("49") << 49 << 48 << 39 << 40 << 9;
    }
    void gridTarget()
    {
        QFETCH(int, index);
        QFETCH(int, left);
        QFETCH(int, up);
        QFETCH(int, right);
        QFETCH(int, down);
        // gridTarget returns an optional, and an empty one equals no number, so a missing target
        // fails here as well.
        QCOMPARE(tavrino::gridTarget(index, KeyLeft), left);
        QCOMPARE(tavrino::gridTarget(index, KeyUp), up);
        QCOMPARE(tavrino::gridTarget(index, KeyRight), right);
        QCOMPARE(tavrino::gridTarget(index, KeyDown), down);
    }

    void gridTargetIsATorus()
    {
        // Every move stays on the grid, and each pair of opposite moves undoes the other.
        for (int i = 0; i < 50; ++i) {
            // Trying one order per pair is enough: if right undoes left on all 50 cells, left
            // reaches each cell exactly once, so left undoes right too.
            for (auto [there, back] : {std::pair{KeyLeft, KeyRight}, std::pair{KeyUp, KeyDown}}) {
                const int t = *tavrino::gridTarget(i, there);
                QVERIFY(t >= 0 && t < 50);
                QCOMPARE(*tavrino::gridTarget(t, back), i);
            }
        }
        // A key code that is no arrow key gives an empty optional, not an index.
        QVERIFY(!tavrino::gridTarget(0, 0x30).has_value());
    }

    void cutText_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("kept");
        QTest::newRow("short stays") << "12" << 3 << "12";
        QTest::newRow("surplus goes") << "123456" << 3 << "123";
        QTest::newRow("letters count like digits") << "abcd" << 2 << "ab";
        // "1" and the pair are three UTF-16 units. Cutting at 2 would split the pair, so its first
        // half goes too and only "1" is kept.
        QTest::newRow("a pair cut in half goes whole") << QString("1") + QString::fromUcs4(U"😀") << 2 << "1";
        QTest::newRow("a whole pair stays") << QString::fromUcs4(U"😀1") << 2 << QString::fromUcs4(U"😀");
        QTest::newRow("one-unit box and a pair") << QString::fromUcs4(U"😀") << 1 << "";
        QTest::newRow("no room keeps nothing") << "12" << 0 << "";
        // A negative length counts as no room.
        QTest::newRow("less than no room keeps nothing") << "12" << -3 << "";
    }
    void cutText()
    {
        QFETCH(QString, answer);
        QFETCH(int, length);
        QFETCH(QString, kept);
        QCOMPARE(tavrino::cutText(answer, length), kept);
    }

    void trimBlanks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("spaces around") << "  12 "
                                       << "12";
        QTest::newRow("space inside stays") << "1 2"
                                            << "1 2";
        QTest::newRow("ideographic space") << QString::fromUtf8("\u300012\u3000") << "12";
        // Only the space and U+3000 are trimmed in these rows; QString::trimmed would take the tab
        // as well.
        QTest::newRow("tab is no blank") << "\t12"
                                         << "\t12";
        QTest::newRow("all blanks") << "   "
                                    << "";
    }
    void trimBlanks()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(tavrino::trimBlanks(text).toString(), trimmed);
    }

    void verdictText_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<QString>("text");
        // No right answer and no wrong answer have sentences of their own; the mixed case names
        // both counts.
        QTest::newRow("none right") << 0 << 5 << QString::fromUtf8("怎么一个都没记住啊？请继续努力！");
        QTest::newRow("3 right 2 wrong") << 3 << 2 << QString::fromUtf8("这次你记对了3个，记错了2个，请继续努力！");
        QTest::newRow("49 right 1 wrong") << 49 << 1 << QString::fromUtf8("这次你记对了49个，记错了1个，请继续努力！");
        QTest::newRow("all right") << 50 << 0 << QString::fromUtf8("真不错，全都记对了！！");
    }
    void verdictText()
    {
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(QString, text);
        QCOMPARE(tavrino::verdictText(right, wrong), text);
    }
};

// Nothing here needs widgets or an event loop, so the test runs without an application object.
QTEST_APPLESS_MAIN(RulesTest)
#include "rules_test.moc"
