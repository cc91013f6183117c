/*
 * Gathers a fixed set of files from the data directory into a tar archive in memory, then writes
 * it into the folder the player names. writeBugReport opens the directory once and passes its
 * descriptor to readInside, which gives back either data for an entry or a reason for leaving the
 * file out. Those reasons become the notes in report.txt, so that entry is built after the reads.
 * writeArchive returns an empty string or an error message, and the caller uses the message to
 * decide whether another name is worth trying.
 */
#include "app/BugReport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Harness.h"
#include "app/SessionRecorder.h"
#include "app/TarWriter.h"
#include "app/Version.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTop = "velmorra-report/";
// A settings store or a session larger than this is not a player's: it is left out.
constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

struct Read {
    std::string data;
    std::time_t modified = 0;
    bool cut = false;   // only the tail was kept
    std::string skipped;  // why it was left out; empty when read
};

// Reads NAME inside the open data directory, never through a link, and only a regular file.
Read readInside(int dir, const char* name, std::size_t keepTail) {
    Read r;
    // O_NOFOLLOW makes a link fail with ELOOP, which is named below. O_NONBLOCK keeps the open
    // from hanging on a pipe that has no writer, before the type check can turn it away.
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Saved at once, since building the messages below could change errno.
        const int error = errno;
        if (error == ENOENT) r.skipped = "not there";
        else if (error == ELOOP) r.skipped = "a symbolic link, left out";
        else r.skipped = std::string("cannot be read (") + std::strerror(error) + ")";
        return r;
    }
    struct stat st {};
    // Checks the open descriptor rather than the name, so the file examined is the very one read
    // afterwards, even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        r.skipped = S_ISDIR(st.st_mode) ? "a folder, left out" : "not a regular file, left out";
        ::close(fd);
        return r;
    }
    r.modified = st.st_mtime;
    const auto size = static_cast<std::size_t>(st.st_size);
    // Skips straight to the tail: for a 5 MiB log with 2 MiB to keep, reading starts at offset 3
    // MiB and cut is set so the notes can say so.
    if (size > keepTail) {
        if (::lseek(fd, static_cast<off_t>(size - keepTail), SEEK_SET) < 0) {
            r.skipped = std::string("cannot be read (") + std::strerror(errno) + ")";
            ::close(fd);
            return r;
        }
        r.cut = true;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.skipped = std::string("cannot be read (") + std::strerror(errno) + ")";
            // Drops what was read before the failure, so a skipped file carries no partial data.
            r.data.clear();
            break;
        }
        if (n == 0) break;
        r.data.append(buffer, static_cast<std::size_t>(n));
        if (r.data.size() > keepTail) r.data.erase(0, r.data.size() - keepTail);  // it grew while read
    }
    ::close(fd);
    return r;
}

// Formats in UTC, so the result does not depend on the machine's time zone. The formatted text
// must fit the 64-byte buffer.
std::string stamp(std::time_t now, const char* format) {
    std::tm tm{};
    ::gmtime_r(&now, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, format, &tm);
    return buffer;
}

// Writes the archive beside its final name and renames it, so a half-written report never looks whole.
std::string writeArchive(const fs::path& file, const std::string& bytes) {
    const fs::path part = file.string() + ".part";
    // O_EXCL refuses a leftover or concurrent .part file with EEXIST, the same message a taken
    // final name gives, so the caller moves on to its next name in both cases.
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    // write() may accept fewer bytes than asked, so the loop resumes from the count already done.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno; it is reported as a full disk, which also keeps
            // the loop from spinning.
            const std::string why = std::strerror(n < 0 ? errno : ENOSPC);
            ::close(fd);
            ::unlink(part.c_str());
            return why;
        }
        done += static_cast<std::size_t>(n);
    }
    // Flushes the data to disk before the final name exists, and takes the error from close() as a
    // failed write too.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(part.c_str());
        return why;
    }
    // link() refuses to replace an existing report, where rename() would.
    if (::link(part.c_str(), file.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(part.c_str());
        return why;
    }
    ::unlink(part.c_str());
    // An empty string means success; by now the bytes are reachable under the final name alone.
    return "";
}

}  // namespace

int writeBugReport(const Options& options) {
    const fs::path dataDir = resolveDataDir(options);
    if (dataDir.empty()) {
        std::fprintf(stderr, "velmorra: report: no data directory is known; give it with --data-dir\n");
        return kExitLoadFailed;
    }
    const int dir = ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        std::fprintf(stderr, "velmorra: report: the data directory %s cannot be opened (%s)\n",
                     printable(dataDir.string()).c_str(), std::strerror(errno));
        return kExitLoadFailed;
    }
    const std::time_t now = std::time(nullptr);
    std::vector<TarEntry> entries;
    std::string notes;
    struct Wanted {
        const char* name;
        std::size_t keep;
    };
    // A missing or refused file only adds a note. The report is still written, even if it ends up
    // holding nothing but report.txt.
    for (const Wanted& wanted : {Wanted{kLastSessionFile, kMaxFileBytes}, Wanted{"velmorra.log", kReportLogBytes},
                                 Wanted{"settings.json", kMaxFileBytes}}) {
        Read r = readInside(dir, wanted.name, wanted.keep);
        if (!r.skipped.empty()) {
            notes += std::string(wanted.name) + ": " + r.skipped + "\n";
            continue;
        }
        if (r.cut)
            notes += std::string(wanted.name) + ": its last " + std::to_string(wanted.keep / (1024 * 1024)) +
                     " MiB only\n";
        entries.push_back({std::string(kTop) + wanted.name, std::move(r.data), r.modified});
    }
    ::close(dir);
    const std::string report = "velmorra " + std::string(kVersion) + "\nreport written " +
                               stamp(now, "%Y-%m-%d %H:%M:%S UTC") + "\n" + notes;
    // Goes to the front so it is the archive's first entry, though it can only be built once the
    // notes are complete.
    entries.insert(entries.begin(), TarEntry{std::string(kTop) + "report.txt", report, now});

    std::error_code ec;
    fs::create_directories(options.reportDir, ec);
    if (ec) {
        std::fprintf(stderr, "velmorra: report: cannot create %s (%s)\n", printable(options.reportDir.string()).c_str(),
                     ec.message().c_str());
        return kExitLoadFailed;
    }
    const std::string base = "velmorra-report-" + stamp(now, "%Y%m%d-%H%M%S");
    const std::optional<std::string> archive = tarArchive(entries);
    if (!archive) {
        std::fprintf(stderr, "velmorra: report: the archive could not be put together\n");
        return kExitLoadFailed;
    }
    std::string why;
    fs::path file;
    // Two reports in one second get their own names rather than one over the other.
    for (int n = 0; n < 100; ++n) {
        // The first try has no suffix; later ones end in -1.tar, -2.tar and so on up to -99.tar.
        file = options.reportDir / (base + (n ? "-" + std::to_string(n) : "") + ".tar");
        why = writeArchive(file, *archive);
        // Only a name already taken leads to another try. This matches message text, so
        // writeArchive must keep returning plain strerror() output for that case.
        if (why != std::strerror(EEXIST)) break;
    }
    if (!why.empty()) {
        std::fprintf(stderr, "velmorra: report: %s cannot be written (%s)\n", printable(file.string()).c_str(),
                     why.c_str());
        return kExitLoadFailed;
    }
    std::printf("velmorra: wrote the bug report %s\n", printable(file.string()).c_str());
    if (!notes.empty()) std::printf("%s", notes.c_str());
    return kExitOk;
}

}  // namespace app
