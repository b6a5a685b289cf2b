// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtTest>

// A test program that could not check everything it is for, because a tool or server it needs is missing
// here, ends with SkippedExitCode once its cases have run, which ctest (SKIP_RETURN_CODE) shows as Skipped.
namespace tavrino::test {

inline constexpr int SkippedExitCode = 77;

inline bool& somethingMissing()
{
    static bool missing = false;
    return missing;
}

inline int exitCode(int failures)
{
    return failures == 0 && somethingMissing() ? SkippedExitCode : failures;
}

} // namespace tavrino::test

// QSKIP for a case whose tool or server is missing: the whole program then shows as Skipped.
#define TAVRINO_SKIP_MISSING(message)                                                                                  \
    do {                                                                                                               \
        tavrino::test::somethingMissing() = true;                                                                      \
        QSKIP(message);                                                                                                \
    } while (false)

// QTEST_MAIN and QTEST_GUILESS_MAIN, with the exit code above; the first with widgets where the program has them.
#define TAVRINO_TEST_MAIN_WITH(Application, TestObject)                                                                \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        Application app(argc, argv);                                                                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return tavrino::test::exitCode(QTest::qExec(&tc, argc, argv));                                                 \
    }
#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#define TAVRINO_TEST_MAIN(TestObject) TAVRINO_TEST_MAIN_WITH(QApplication, TestObject)
#else
#define TAVRINO_TEST_MAIN(TestObject) TAVRINO_TEST_MAIN_WITH(QGuiApplication, TestObject)
#endif
#define TAVRINO_TEST_GUILESS_MAIN(TestObject) TAVRINO_TEST_MAIN_WITH(QCoreApplication, TestObject)
