#pragma once
// Screenshots asked for while the window runs (the harness's `screenshot`
// command): the window takes each pending one right after it draws a frame.
// Registered as a world service only in window runs, so a headless script
// finds none and says so.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace app {

class WindowScreenshots {
public:
    struct Result {
        bool done = false;
        std::string error;  // empty: saved
    };
    // A new request for a file forgets the result of the last one.
    void request(const std::filesystem::path& file) {
        m_results.erase(file.string());
        m_pending[file.string()] = file;
    }
    std::optional<Result> result(const std::filesystem::path& file) const {
        auto it = m_results.find(file.string());
        if (it == m_results.end()) return std::nullopt;
        return it->second;
    }
    bool hasPending() const { return !m_pending.empty(); }
    // The window: takes every pending request with `save` (which returns "" or an error).
    template <class Save>
    void fulfil(Save&& save) {
        for (auto& [key, file] : m_pending) m_results[key] = Result{true, save(file)};
        m_pending.clear();
    }

private:
    std::map<std::string, std::filesystem::path> m_pending;
    std::map<std::string, Result> m_results;
};

}  // namespace app
