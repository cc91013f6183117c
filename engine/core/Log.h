#pragma once
// The engine's log: levelled messages fanned out to sinks. The game's debug
// lines are passed through unchanged, so a test can look for them verbatim.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

const char* logLevelName(LogLevel level);

struct LogRecord {
    LogLevel level;
    std::string message;
    std::uint64_t frame = 0;  // the frame it was written in (0 before the first frame)
    double time = 0.0;        // the game time of that frame, in seconds
};

// "[frame 12 at 0.200 s] [debug] Consent Done": the line of the log file and
// of --print-log. The message follows the stamps exactly as it was written.
std::string stampedLine(const LogRecord& record);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogRecord& record) = 0;
};

// Writes "[level] message" lines to a stdio stream for levels at or above a threshold.
class ConsoleLogSink final : public LogSink {
public:
    explicit ConsoleLogSink(std::FILE* stream = stderr, LogLevel threshold = LogLevel::Info);
    void write(const LogRecord& record) override;
    void setThreshold(LogLevel threshold) { m_threshold = threshold; }

private:
    std::FILE* m_stream;
    LogLevel m_threshold;
};

// Keeps every record in memory; tests and the harness read it back.
class CaptureLogSink final : public LogSink {
public:
    void write(const LogRecord& record) override;
    std::vector<LogRecord> records() const;
    bool contains(std::string_view message) const;       // an exact message
    bool containsText(std::string_view fragment) const;  // a message holding the text
    std::size_t count(std::string_view message) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<LogRecord> m_records;
};

// Appends stamped lines (see stampedLine) to a file (the data directory's velmorra.log).
class FileLogSink final : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    bool isOpen() const { return m_file != nullptr; }
    void write(const LogRecord& record) override;

private:
    std::FILE* m_file = nullptr;
};

// The process-wide log. Sinks are added and removed by whoever owns them;
// writing is safe from any thread (the analytics worker logs one line).
class Log {
public:
    static void write(LogLevel level, std::string message);
    static void debug(std::string message) { write(LogLevel::Debug, std::move(message)); }
    static void info(std::string message) { write(LogLevel::Info, std::move(message)); }
    static void warning(std::string message) { write(LogLevel::Warning, std::move(message)); }
    static void error(std::string message) { write(LogLevel::Error, std::move(message)); }

    static void addSink(std::shared_ptr<LogSink> sink);
    static void removeSink(const std::shared_ptr<LogSink>& sink);
    static void removeAllSinks();

    // The frame and game time stamped on every record from now on. The world
    // sets them as each frame begins, so a line tells when it was written.
    static void setClock(std::uint64_t frame, double gameTime);
};

// Adds a sink for the lifetime of this object.
class ScopedLogSink {
public:
    explicit ScopedLogSink(std::shared_ptr<LogSink> sink) : m_sink(std::move(sink)) { Log::addSink(m_sink); }
    ~ScopedLogSink() { Log::removeSink(m_sink); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    std::shared_ptr<LogSink> m_sink;
};

}  // namespace engine
