//===- Measure.h - Timing and formatting of figures -------------*- C++ -*-===//

#ifndef SSP_BENCH_SCHED_MEASURE_H
#define SSP_BENCH_SCHED_MEASURE_H

#include "../ReportText.h"

#include <chrono>
#include <string>
#include <vector>

namespace orvane::ssp::schedbench {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point start);

/// The median of `values` (not empty).
double median(std::vector<double> values);

std::string fmt(double value, const char *format = "%.2f");

/// "15 cores, <cpu model>".
std::string machine();

using ssp_bench::sizeLabel;

} // namespace orvane::ssp::schedbench

#endif // SSP_BENCH_SCHED_MEASURE_H
