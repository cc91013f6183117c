#pragma once
// `velmorra report DIR`: one archive a player can attach to a bug report,
// DIR/velmorra-report-YYYYMMDD-HHMMSS.tar, holding from the data directory
//
//   velmorra-report/report.txt         the game's version, when, and what was left out and why
//   velmorra-report/last-session.vms   the last session recorded with --record
//   velmorra-report/velmorra.log       the log (its last 2 MiB when it is longer)
//   velmorra-report/settings.json      the settings store
//
// Only those names, read from the data directory itself: a file that is a
// symbolic link, a folder, a device or anything else but a regular file is
// left out (report.txt says so), so nothing outside the data directory ever
// goes into the archive.

#include <cstddef>
#include <filesystem>

namespace app {

struct Options;

// The longest log tail a report carries.
inline constexpr std::size_t kReportLogBytes = 2 * 1024 * 1024;

// Writes the archive; returns an exit status (0, or 3 when nothing could be written).
int writeBugReport(const Options& options);

}  // namespace app
