#pragma once
// What the services were asked and what they answered, in order. Tests and
// the harness read it to check the game called the platform the way it
// should ("the low interstitial was reloaded after it closed"); it is never
// trimmed during a run, since a run asks the services a few hundred things.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace engine::services {

struct JournalEntry {
    enum class Kind { Request, Event };
    Kind kind = Kind::Request;
    std::string service;    // "ads", "consent", "video", "analytics", "device"
    std::string name;       // the operation or the event: "loadInterstitialAd", "onAdLoaded"
    std::string detail;     // its main argument: a unit id, a placement, an address
    std::uint64_t frame = 0;
    double unscaledTime = 0;

    // "name detail", or "name" when there is no detail.
    std::string text() const;
};

class ServiceJournal {
public:
    explicit ServiceJournal(const World* world = nullptr) : m_world(world) {}

    void request(std::string service, std::string name, std::string detail = {});
    void event(std::string service, std::string name, std::string detail = {});

    std::vector<JournalEntry> entries() const;
    // The texts of one service's requests (or events), in order; an empty service means every service.
    std::vector<std::string> requests(std::string_view service = {}) const;
    std::vector<std::string> events(std::string_view service = {}) const;
    // Everything of one service, requests and events interleaved: "> name detail" for a request, "< name detail" for an event.
    std::vector<std::string> timeline(std::string_view service = {}) const;
    bool hasRequest(std::string_view service, std::string_view text) const;
    bool hasEvent(std::string_view service, std::string_view text) const;
    std::size_t size() const;
    void clear();

private:
    void add(JournalEntry::Kind kind, std::string service, std::string name, std::string detail);
    std::vector<std::string> texts(JournalEntry::Kind kind, std::string_view service) const;

    const World* m_world;
    mutable std::mutex m_mutex;
    std::vector<JournalEntry> m_entries;
};

}  // namespace engine::services
