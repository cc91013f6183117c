/*
 * Passes log messages to a list of sinks shared by the whole process. Log::write stamps each
 * message with the frame and time last given to setClock, then calls the sinks in the order they
 * were added. One mutex guards the sinks and the clock and stays held while the sinks run, so a
 * sink's write must not call back into Log.
 */
#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    std::uint64_t frame = 0;
    double time = 0.0;
};

LogState& state() {
    // Built on first use, so code that logs during static initialisation finds it ready.
    static LogState instance;
    return instance;
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

std::string stampedLine(const LogRecord& record) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[frame %llu at %.3f s] [%s] ", static_cast<unsigned long long>(record.frame),
                  record.time, logLevelName(record.level));
    // Only the stamp has to fit the 64 bytes; the message is appended afterwards and is not cut.
    return stamp + record.message;
}

ConsoleLogSink::ConsoleLogSink(std::FILE* stream, LogLevel threshold) : m_stream(stream), m_threshold(threshold) {}

void ConsoleLogSink::write(const LogRecord& record) {
    // Relies on LogLevel running from Debug up to Error: with a Warning threshold, Info is dropped
    // and Error is written.
    if (record.level < m_threshold) return;
    std::fprintf(m_stream, "[%s] %s\n", logLevelName(record.level), record.message.c_str());
    std::fflush(m_stream);
}

void CaptureLogSink::write(const LogRecord& record) {
    std::lock_guard lock(m_mutex);
    m_records.push_back(record);
}

std::vector<LogRecord> CaptureLogSink::records() const {
    std::lock_guard lock(m_mutex);
    return m_records;
}

// count takes the mutex itself; locking here as well would lock a non-recursive mutex twice.
bool CaptureLogSink::contains(std::string_view message) const { return count(message) > 0; }

bool CaptureLogSink::containsText(std::string_view fragment) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_records.begin(), m_records.end(),
                       [&](const LogRecord& r) { return r.message.find(fragment) != std::string::npos; });
}

std::size_t CaptureLogSink::count(std::string_view message) const {
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(
        std::count_if(m_records.begin(), m_records.end(), [&](const LogRecord& r) { return r.message == message; }));
}

void CaptureLogSink::clear() {
    std::lock_guard lock(m_mutex);
    m_records.clear();
}

// Append mode keeps what the file already holds. If opening fails, m_file is null and write does
// nothing.
FileLogSink::FileLogSink(const std::string& path) : m_file(std::fopen(path.c_str(), "a")) {}

FileLogSink::~FileLogSink() {
    if (m_file) std::fclose(m_file);
}

void FileLogSink::write(const LogRecord& record) {
    if (!m_file) return;
    const std::string line = stampedLine(record);
    // Written by length: a message with a NUL byte in it is not cut short.
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

void Log::write(LogLevel level, std::string message) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Built under the lock, so frame and time come from the same setClock call.
    const LogRecord record{level, std::move(message), s.frame, s.time};
    for (auto& sink : s.sinks) sink->write(record);
}

void Log::addSink(std::shared_ptr<LogSink> sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(std::move(sink));
}

void Log::removeSink(const std::shared_ptr<LogSink>& sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Drops each entry for this sink, even if it was added twice; an unknown sink changes nothing.
    // With the lock held, no Log::write can be using the sink.
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void Log::setClock(std::uint64_t frame, double gameTime) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.frame = frame;
    s.time = gameTime;
}

void Log::removeAllSinks() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.clear();
}

}  // namespace engine
