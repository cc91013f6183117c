#include "engine/settings/SettingsStore.h"

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"

#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFormatName = "velmorra-settings";
constexpr int kFormatVersion = 1;
// After a failed write, wait this long before trying again: a full disk should
// cost one warning a second, not one a frame.
constexpr std::chrono::seconds kRetryDelay{1};
// Bounds the search for a free set-aside name; hitting it means something odd
// is going on in that directory, and refusing to persist is the safe answer.
constexpr int kMaxSetAsideAttempts = 1000;

// Temp names must be unique even when two stores in one process save the same
// path, so the counter is shared by all stores.
std::atomic<unsigned long> g_tempCounter{0};

std::string errnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

fs::path directoryOf(const fs::path& file) {
    fs::path dir = file.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// The file holds doubles. Storing the double nearest the float's shortest
// decimal form keeps the file readable ("0.7" rather than
// "0.699999988079071"); it is used only if it provably reads back to the same
// float, otherwise the exact widening is stored.
double toFileNumber(float value) {
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, value);
    if (written.ec == std::errc{}) {
        double shortest = 0.0;
        auto parsed = std::from_chars(text, written.ptr, shortest);
        if (parsed.ec == std::errc{} && sameBits(static_cast<float>(shortest), value)) return shortest;
    }
    return static_cast<double>(value);
}

// Checks the parsed file against the one shape this build writes. Anything
// else is refused whole: loading part of it and saving later would silently
// drop what was not understood.
std::optional<std::string> parseStore(const nlohmann::json& doc,
                                      std::map<std::string, std::variant<int, float>, std::less<>>& out) {
    if (!doc.is_object()) return "the top level is not an object";
    for (const auto& [name, member] : doc.items()) {
        if (name != "format" && name != "version" && name != "ints" && name != "floats")
            return "unknown member " + quoteText(name);
    }
    auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || format->get<std::string>() != kFormatName)
        return std::string("\"format\" is not \"") + kFormatName + "\"";
    auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || version->get<std::int64_t>() != kFormatVersion)
        return "\"version\" is not " + std::to_string(kFormatVersion);
    auto ints = doc.find("ints");
    if (ints == doc.end() || !ints->is_object()) return std::string("\"ints\" is missing or not an object");
    auto floats = doc.find("floats");
    if (floats == doc.end() || !floats->is_object()) return std::string("\"floats\" is missing or not an object");

    for (const auto& [key, value] : ints->items()) {
        bool inRange = false;
        if (value.is_number_unsigned()) {
            inRange = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
        } else if (value.is_number_integer()) {
            auto v = value.get<std::int64_t>();
            inRange = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
        } else {
            return "int " + quoteText(key) + " is not an integer: " + quoteJson(value);
        }
        if (!inRange) return "int " + quoteText(key) + " is out of range: " + quoteJson(value);
        out[key] = static_cast<int>(value.get<std::int64_t>());
    }
    for (const auto& [key, value] : floats->items()) {
        if (!value.is_number()) return "float " + quoteText(key) + " is not a number: " + quoteJson(value);
        float f = static_cast<float>(value.get<double>());
        if (!std::isfinite(f)) return "float " + quoteText(key) + " is out of range: " + quoteJson(value);
        if (out.find(key) != out.end()) return "key " + quoteText(key) + " is in both \"ints\" and \"floats\"";
        out[key] = f;
    }
    return std::nullopt;
}

std::string localTimestamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    ::localtime_r(&now, &parts);
    char text[32];
    std::size_t length = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return std::string(text, length);
}

// Renames without ever replacing an existing file; 0 or an errno value.
int renameNoReplace(const fs::path& from, const fs::path& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // The filesystem cannot do it atomically; fall through to check-then-rename.
#endif
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) return EEXIST;
    if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    return errno;
}

bool writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t put = ::write(fd, data, left);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        left -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::filesystem::path path) : m_path(std::move(path)) {
    if (m_path.empty()) return;
    m_persistent = true;
    open();
}

SettingsStore::~SettingsStore() {
    try {
        if (m_dirty) flush();
    } catch (...) {
        // Nothing sensible is left to do on the way out.
    }
}

void SettingsStore::open() {
    removeStaleTempFiles();

    std::string contents;
    std::string error;
    switch (readTextFile(m_path, contents, error, kMaxFileBytes)) {
        case FileRead::Missing: return;
        case FileRead::NotRegular:
            // A FIFO or a device is not the player's file to move, and saving would replace it:
            // this run keeps its settings in memory.
            Log::error("Settings file " + m_path.string() + " " + error + "; settings will not be saved this run");
            m_persistent = false;
            m_saveProblem = true;
            return;
        case FileRead::Failed: setAside(error); return;
        case FileRead::Ok: break;
    }

    std::optional<nlohmann::json> doc = parseJson(contents, error);
    if (!doc) {
        setAside("not valid JSON at " + error);
        return;
    }
    decltype(m_values) loaded;
    if (auto problem = parseStore(*doc, loaded)) {
        setAside(*problem);
        return;
    }
    m_values = std::move(loaded);
}

void SettingsStore::removeStaleTempFiles() const {
    const std::string prefix = m_path.filename().string() + ".tmp-";
    std::error_code ec;
    fs::directory_iterator it(directoryOf(m_path), ec);
    if (ec) return;  // no directory yet, so nothing stale either
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code removeError;
        if (entry.is_directory(removeError)) continue;
        if (fs::remove(entry.path(), removeError)) {
            Log::info("Removed " + entry.path().string() + ", left by an interrupted settings save");
        } else if (removeError) {
            Log::warning("Could not remove " + entry.path().string() + ", left by an interrupted settings save: " +
                         removeError.message());
        }
    }
}

void SettingsStore::setAside(const std::string& reason) {
    fs::path base = m_path;
    base += ".unreadable-" + localTimestamp();
    for (int attempt = 1; attempt <= kMaxSetAsideAttempts; ++attempt) {
        fs::path candidate = base;
        if (attempt > 1) candidate += "-" + std::to_string(attempt);
        int error = renameNoReplace(m_path, candidate);
        if (error == EEXIST) continue;
        if (error == 0) {
            m_setAsidePath = candidate;
            Log::warning("Settings file " + m_path.string() + " is unreadable (" + reason + "); moved it to " +
                         candidate.string() + " and started with empty settings");
            return;
        }
        Log::error("Settings file " + m_path.string() + " is unreadable (" + reason + ") and could not be moved to " +
                   candidate.string() + " (" + errnoText(error) + "); settings will not be saved this run");
        m_persistent = false;
        m_saveProblem = true;
        return;
    }
    Log::error("Settings file " + m_path.string() + " is unreadable (" + reason +
               ") and no free name was found to move it aside; settings will not be saved this run");
    m_persistent = false;
    m_saveProblem = true;
}

int SettingsStore::getInt(std::string_view key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return 0;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : 0;
}

float SettingsStore::getFloat(std::string_view key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return 0.0f;
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : 0.0f;
}

bool SettingsStore::acceptsNewKey(std::string_view key) const {
    // The file is UTF-8 JSON; a key it cannot hold would make every later save fail.
    try {
        (void)nlohmann::json(std::string(key)).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        Log::warning("Settings key is not valid UTF-8 and was not stored");
        return false;
    }
}

void SettingsStore::store(std::string_view key, Value value) {
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        if (!acceptsNewKey(key)) return;
        m_values.emplace(std::string(key), value);
        markDirty();
        return;
    }
    Value& held = it->second;
    bool same = held.index() == value.index() &&
                (std::holds_alternative<int>(value) ? std::get<int>(held) == std::get<int>(value)
                                                    : sameBits(std::get<float>(held), std::get<float>(value)));
    if (same) return;
    held = value;
    markDirty();
}

void SettingsStore::setInt(std::string_view key, int value) { store(key, value); }

void SettingsStore::setFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        // JSON has no NaN or infinity; storing one would make the file unreadable.
        Log::warning("Settings key " + quoteText(key) + " was given a non-finite float; kept its old value");
        return;
    }
    store(key, value);
}

bool SettingsStore::hasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

bool SettingsStore::holdsInt(std::string_view key) const {
    auto it = m_values.find(key);
    return it != m_values.end() && std::holds_alternative<int>(it->second);
}

bool SettingsStore::holdsFloat(std::string_view key) const {
    auto it = m_values.find(key);
    return it != m_values.end() && std::holds_alternative<float>(it->second);
}

void SettingsStore::deleteKey(std::string_view key) {
    auto it = m_values.find(key);
    if (it == m_values.end()) return;
    m_values.erase(it);
    markDirty();
}

void SettingsStore::deleteAll() {
    if (m_values.empty()) return;
    m_values.clear();
    markDirty();
}

void SettingsStore::markDirty() {
    if (!m_persistent) return;
    if (!m_dirty) m_writeDue.reset();  // a deadline left from an earlier change must not apply to this one
    m_dirty = true;
}

void SettingsStore::tick(std::chrono::steady_clock::time_point now) {
    if (!m_dirty) {
        m_writeDue.reset();
        return;
    }
    // set*() has no clock, so a change is timed from the first frame that sees it.
    if (!m_writeDue) {
        m_writeDue = now + saveDelay();
        return;
    }
    if (now < *m_writeDue) return;
    if (!write()) m_writeDue = now + kRetryDelay;
}

bool SettingsStore::flush() {
    if (!m_dirty) return true;
    return write();
}

bool SettingsStore::isDirty() const { return m_dirty; }

const std::filesystem::path& SettingsStore::path() const { return m_path; }

bool SettingsStore::persistent() const { return m_persistent; }

bool SettingsStore::saveProblem() const { return m_saveProblem; }

bool SettingsStore::claimSaveProblemNotice() {
    if (!m_saveProblem || m_saveProblemNoticed) return false;
    m_saveProblemNoticed = true;
    return true;
}

nlohmann::json SettingsStore::toJson() const {
    nlohmann::json ints = nlohmann::json::object();
    nlohmann::json floats = nlohmann::json::object();
    for (const auto& [key, value] : m_values) {
        if (const int* i = std::get_if<int>(&value)) {
            ints[key] = *i;
        } else {
            floats[key] = toFileNumber(std::get<float>(value));
        }
    }
    return nlohmann::json{{"ints", std::move(ints)}, {"floats", std::move(floats)}};
}

std::optional<std::filesystem::path> SettingsStore::setAsidePath() const { return m_setAsidePath; }

void SettingsStore::setFaultHookForTesting(FaultHook hook) { m_faultHook = std::move(hook); }

bool SettingsStore::write() {
    if (!m_persistent) return true;

    std::string text;
    try {
        nlohmann::json doc = toJson();
        doc["format"] = kFormatName;
        doc["version"] = kFormatVersion;
        text = doc.dump(2) + "\n";
    } catch (const std::exception& e) {
        Log::warning("Could not save settings to " + m_path.string() + ": " + e.what());
        m_saveProblem = true;
        return false;
    }

    const fs::path dir = directoryOf(m_path);
    fs::path temp = m_path;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++g_tempCounter);
    int fd = -1;
    bool tempExists = false;

    auto fail = [&](const std::string& what, int error) {
        if (fd >= 0) ::close(fd);
        if (tempExists) ::unlink(temp.c_str());
        Log::warning("Could not save settings to " + m_path.string() + ": " + what + ": " + errnoText(error));
        m_saveProblem = true;
        return false;
    };
    // A stop injected by a test behaves like a crash: no cleanup, no log.
    auto crashedAt = [&](WriteStage stage) {
        if (!m_faultHook || m_faultHook(stage)) return false;
        if (fd >= 0) ::close(fd);
        return true;
    };

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail("cannot create " + dir.string(), ec.value());

    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + temp.string(), errno);
    tempExists = true;
    if (!writeAll(fd, text)) return fail("cannot write " + temp.string(), errno);
    if (crashedAt(WriteStage::TempWritten)) return false;

    if (::fsync(fd) != 0) return fail("cannot sync " + temp.string(), errno);
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail("cannot close " + temp.string(), errno);
    if (crashedAt(WriteStage::TempSynced)) return false;

    if (::rename(temp.c_str(), m_path.c_str()) != 0) return fail("cannot rename " + temp.string(), errno);
    tempExists = false;
    if (crashedAt(WriteStage::Renamed)) return false;

    // The rename is only durable once the directory entry itself is on disk.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return fail("cannot open " + dir.string() + " to sync it", errno);
    int synced = ::fsync(dirFd);
    int syncError = errno;
    ::close(dirFd);
    // Some filesystems cannot sync a directory at all (EINVAL); there is nothing better to do there.
    if (synced != 0 && syncError != EINVAL) return fail("cannot sync " + dir.string(), syncError);

    m_dirty = false;
    m_writeDue.reset();
    m_saveProblem = false;
    return true;
}

}  // namespace engine
