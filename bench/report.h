// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tavrino::bench {

using Ms = std::chrono::duration<double, std::milli>;

// Middle, lowest and highest of a set of repeated measurements.
struct Summary {
    double median = 0;
    double min = 0;
    double max = 0;
};

Summary summarize(std::vector<double> values);

// "0.031 [0.020-0.045]": the median with the spread over the repeats.
std::string withSpread(const Summary& s, int decimals = 3);
std::string fixed(double value, int decimals = 3);
// "1 run", "3 runs".
std::string plural(std::size_t n, const char* noun);

// One line of the benchmark table. The command gathers these from every benchmark into one table.
struct Row {
    std::string benchmark;
    std::string figure;
    std::string value;
    std::string reference;
    std::string comparison;
    std::string goal;
    std::string holds;
};

void printRow(const Row& row);
std::string holds(bool met);
std::string ratio(double figure, double reference);
std::string difference(double figure, double reference, const char* unit);

// Repeat count from "--runs N" (or "--short", which means `shortRuns`); `fullRuns` otherwise.
int runsFromArguments(int argc, char* argv[], int fullRuns, int shortRuns);
bool hasArgument(int argc, char* argv[], const char* name);

// Qt's offscreen platform, unless the caller chose one: the handler figures need no X server.
void offscreenUnlessChosen();

// The point of the process clock (CLOCK_MONOTONIC), as Qt's and the standard steady clock read it.
std::chrono::nanoseconds monotonicNow();

} // namespace tavrino::bench
