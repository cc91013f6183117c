/*
 * Checks that percentiles of unsorted frame times interpolate between ranks, and that samples
 * beyond the window's size drop out.
 */
#include <gtest/gtest.h>

#include "engine/render/FrameStats.h"

using engine::render::FrameStats;

TEST(FrameStats, PercentilesInterpolateBetweenRanks) {
    const std::vector<double> frames = {0.010, 0.030, 0.020, 0.040, 0.050};
    // For 90, rank 0.9 * 4 = 3.6 of the sorted times lies between 0.040 and 0.050, giving 0.046.
    const std::vector<std::pair<double, double>> table = {{0, 0.010}, {50, 0.030}, {25, 0.020}, {90, 0.046}, {100, 0.050}};
    for (const auto& [p, want] : table) EXPECT_NEAR(FrameStats::percentile(frames, p), want, 1e-9) << p;
    EXPECT_EQ(FrameStats::percentile({}, 50), 0.0);
}

TEST(FrameStats, OnlyTheRecentWindowCounts) {
    FrameStats stats(3);
    for (double t : {1.0, 1.0, 1.0, 0.01, 0.02, 0.03}) stats.add(t);
    EXPECT_EQ(stats.count(), 3u);
    EXPECT_DOUBLE_EQ(stats.last(), 0.03);
    EXPECT_NEAR(stats.percentile(50), 0.02, 1e-12);
}
