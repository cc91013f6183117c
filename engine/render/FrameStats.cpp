/*
 * Keeps the newest frame times, dropping the oldest beyond the window, and reads percentiles from
 * a sorted copy so the order of arrival stays intact.
 */
#include "engine/render/FrameStats.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

void FrameStats::add(double seconds) {
    m_recent.push_back(seconds);
    while (m_recent.size() > m_window) m_recent.pop_front();
}

double FrameStats::percentile(double p) const { return percentile({m_recent.begin(), m_recent.end()}, p); }

double FrameStats::percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    // Four values 10, 20, 30, 40 at p = 50 give rank 1.5, halfway between indices 1 and 2, so 25.
    const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * double(values.size() - 1);
    const std::size_t below = std::size_t(std::floor(rank));
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double t = rank - double(below);
    return values[below] + (values[above] - values[below]) * t;
}

}  // namespace engine::render
