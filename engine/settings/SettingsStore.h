#pragma once
// Everything that must outlive a run: a small table of int and float values
// under case-sensitive string keys, kept in one JSON file.
//
// The game must never lose a player's progress or settings, and must never
// destroy a file it cannot understand. So every write goes through a temporary
// file that is synced and renamed over the old one (a crash leaves either the
// old or the new store, never a mix), and a file that cannot be read at open is
// moved aside under a new name instead of being overwritten.
//
// Used from the main thread only.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class SettingsStore {
public:
    // An in-memory store never touches the disk; with nothing to save it is never dirty.
    SettingsStore();
    // Opens the store kept in that JSON file. A missing file is an empty store.
    explicit SettingsStore(std::filesystem::path path);
    // Flushes if dirty, so quitting never loses the last changes.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int getInt(std::string_view key) const;      // missing key (or a key holding a float) reads 0
    float getFloat(std::string_view key) const;  // missing key (or a key holding an int) reads 0.0f
    // A key has one type; setting replaces the type. Setting the value a key
    // already holds changes nothing and causes no write. A float that is not
    // finite, or a new key that is not valid UTF-8, cannot be stored in the file:
    // it is refused with a warning and the key keeps what it had.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    bool hasKey(std::string_view key) const;
    bool holdsInt(std::string_view key) const;
    bool holdsFloat(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    // Called once per frame with the wall clock (steady clock, not game time, so a
    // paused game still saves). Writes once the oldest unsaved change has been
    // seen for saveDelay(); further changes do not push the write back, so a
    // value that changes every frame still reaches the disk. A failed write is
    // retried a little later rather than every frame.
    void tick(std::chrono::steady_clock::time_point now);
    // Writes now if dirty; false if the write failed (the change stays dirty and
    // is retried later). A store with nothing to write returns true.
    bool flush();
    bool isDirty() const;
    static constexpr std::chrono::milliseconds saveDelay() { return std::chrono::milliseconds(250); }
    const std::filesystem::path& path() const;  // empty for an in-memory store
    // False for an in-memory store, or when an unreadable file could not be moved
    // aside (or the path is not a regular file): then this run never writes to that path.
    bool persistent() const;
    // The player's changes are not reaching the disk: the last save failed (a
    // read-only or full disk), or the file's path could not be used at all.
    // Cleared by the next save that succeeds.
    bool saveProblem() const;
    // True once per store, the first time it is asked while saveProblem() holds:
    // whoever shows the player the notice claims it, so it is shown once a run.
    bool claimSaveProblemNotice();
    // The largest settings file that is read; a larger one is set aside.
    static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

    // {"ints": {...}, "floats": {...}}, sorted by key: the values the file holds
    // (the file adds "format" and "version") and the --print-settings output.
    nlohmann::json toJson() const;
    // Where an unreadable file was moved at open, if it was.
    std::optional<std::filesystem::path> setAsidePath() const;

    // Fault injection for tests: called after each stage of a write; returning
    // false stops the write right there, as a crash would.
    enum class WriteStage { TempWritten, TempSynced, Renamed };
    using FaultHook = std::function<bool(WriteStage)>;
    void setFaultHookForTesting(FaultHook hook);

private:
    using Value = std::variant<int, float>;
    using Clock = std::chrono::steady_clock;

    void open();
    void removeStaleTempFiles() const;
    void setAside(const std::string& reason);
    bool write();
    bool acceptsNewKey(std::string_view key) const;
    void store(std::string_view key, Value value);
    void markDirty();

    std::map<std::string, Value, std::less<>> m_values;
    std::filesystem::path m_path;
    bool m_persistent = false;
    bool m_dirty = false;
    // When tick() will next write; set when it first sees the store dirty.
    std::optional<Clock::time_point> m_writeDue;
    std::optional<std::filesystem::path> m_setAsidePath;
    bool m_saveProblem = false;
    bool m_saveProblemNoticed = false;
    FaultHook m_faultHook;
};

}  // namespace engine
