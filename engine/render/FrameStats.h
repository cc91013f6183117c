#pragma once
// Frame times: the last few seconds for the F3 overlay, and percentiles for
// the --frame-stats report.

#include <cstddef>
#include <deque>
#include <vector>

namespace engine::render {

class FrameStats {
public:
    explicit FrameStats(std::size_t window = 240) : m_window(window) {}
    void add(double seconds);
    std::size_t count() const { return m_recent.size(); }
    double last() const { return m_recent.empty() ? 0.0 : m_recent.back(); }
    // The p-th percentile (0..100) of the recent frames, in seconds; 0 with no frames.
    double percentile(double p) const;

    // Percentile by linear interpolation between closest ranks.
    static double percentile(std::vector<double> values, double p);

private:
    std::size_t m_window;
    std::deque<double> m_recent;
};

}  // namespace engine::render
