// SPDX-License-Identifier: GPL-3.0-or-later
#include "report.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace tavrino::bench {

// Sorts its own by-value copy, so the caller's order, and any iterators into that list, stay
// intact.
Summary summarize(std::vector<double> values)
{
    // NaN compares false with every bound, so a `<=` goal on an empty set's median cannot hold.
    if (values.empty())
        return {std::nan(""), std::nan(""), std::nan("")};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An even count averages the middle two: 1, 2, 3, 4 gives 2.5.
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string plural(std::size_t n, const char* noun)
{
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

std::string withSpread(const Summary& s, int decimals)
{
    // A single run prints without a spread; NaN never equals itself, so an empty set still prints
    // its brackets.
    if (s.min == s.max)
        return fixed(s.median, decimals);
    return fixed(s.median, decimals) + " [" + fixed(s.min, decimals) + " to " + fixed(s.max, decimals) + "]";
}

void printRow(const Row& row)
{
    // Tabs separate the fields and nothing is escaped, so no field may contain a tab or newline.
    std::printf("ROW\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", row.benchmark.c_str(), row.figure.c_str(), row.value.c_str(),
        row.reference.c_str(), row.comparison.c_str(), row.goal.c_str(), row.holds.c_str());
    std::fflush(stdout);
}

std::string holds(bool met)
{
    return met ? "yes" : "NO";
}

// Formatted whole rather than prefixed onto a string: GCC 12 at -O3 warns falsely (-Wrestrict) on "x" + string.
std::string ratio(double figure, double reference)
{
    char text[64];
    std::snprintf(text, sizeof text, "x%.2f", figure / reference);
    return text;
}

std::string difference(double figure, double reference, const char* unit)
{
    char text[64];
    // The sign is always printed: 1.5 against 2 gives "-0.500 " before the unit.
    std::snprintf(text, sizeof text, "%+.3f ", figure - reference);
    return text + std::string(unit);
}

bool hasArgument(int argc, char* argv[], const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

// Must run before QApplication is constructed, which is when Qt picks its platform.
void offscreenUnlessChosen()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int runsFromArguments(int argc, char* argv[], int fullRuns, int shortRuns)
{
    // The bound keeps argv[i + 1] a real argument, so a trailing "--runs" is ignored. The first
    // pair found wins over "--short", and zero, negative or non-numeric counts become 1.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            return std::max(1, std::atoi(argv[i + 1]));
    return hasArgument(argc, argv, "--short") ? shortRuns : fullRuns;
}

std::chrono::nanoseconds monotonicNow()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

} // namespace tavrino::bench
