#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Timing of the benchmark's figures: each figure is a number of runs of the
// same work, printed as its minimum, median and maximum, and a ratio compares
// two figures run for run at each of the three. Every benchmark file prints
// through these, so the output keeps one form:
//   name: min 1.234 median 1.300 max 2.000 ms (9 runs)
//   ratio_name: min 1.10 median 1.12 max 1.30 x
class Timing
{
public:
    void add(double ms) { m_ms.push_back(ms); }
    bool isEmpty() const { return m_ms.empty(); }
    int runs() const { return int(m_ms.size()); }
    double min() const { return sorted().front(); }
    double median() const { return sorted()[m_ms.size() / 2]; }
    double max() const { return sorted().back(); }

private:
    std::vector<double> sorted() const
    {
        std::vector<double> copy = m_ms;
        std::sort(copy.begin(), copy.end());
        return copy;
    }
    std::vector<double> m_ms;
};

// Times one run of the work in milliseconds.
inline double timeMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs the work the given number of times; `between` (not timed) prepares
// each run.
inline Timing measure(int runs, const std::function<void()>& work, const std::function<void()>& between = {})
{
    Timing timing;
    for (int i = 0; i < runs; ++i) {
        if (between)
            between();
        timing.add(timeMs(work));
    }
    return timing;
}

inline void printFigure(const char* name, const Timing& timing, const char* unit = "ms")
{
    if (timing.isEmpty())
        return;
    std::printf("%s: min %.3f median %.3f max %.3f %s (%d runs)\n", name, timing.min(), timing.median(),
                timing.max(), unit, timing.runs());
    std::fflush(stdout);
}

inline void printValue(const char* name, double value, const char* unit)
{
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

// How many times the measured figure takes its baseline.
inline void printRatio(const char* name, const Timing& measured, const Timing& baseline)
{
    if (measured.isEmpty() || baseline.isEmpty())
        return;
    std::printf("%s: min %.2f median %.2f max %.2f x\n", name, measured.min() / baseline.min(),
                measured.median() / baseline.median(), measured.max() / baseline.max());
    std::fflush(stdout);
}
