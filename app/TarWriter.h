#pragma once
// A plain POSIX tar (ustar) archive of regular files, enough for a bug report
// that any tar program, file manager or bug tracker opens. Each entry is a
// 512-byte header (name, mode 0644, size, time, type "regular file", the
// "ustar" magic and a checksum) and the data padded to 512 bytes; two zero
// blocks end the archive.

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct TarEntry {
    std::string name;  // "velmorra-report/settings.json": at most 100 bytes, no ".." part
    std::string data;
    std::time_t modified = 0;
};

// The whole archive; nothing when a name does not fit the format.
std::optional<std::string> tarArchive(const std::vector<TarEntry>& entries);

}  // namespace app
