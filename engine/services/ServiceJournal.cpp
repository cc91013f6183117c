/*
 * Keeps an in-memory record of what was asked of the services and what they answered, in the order
 * the entries were added. Requests and events go through one add step that stamps them with the
 * world's frame and time. Readers get copies made under the mutex, so later entries or a clear
 * don't disturb a result already returned. The list grows until it is cleared.
 */
#include "engine/services/ServiceJournal.h"

#include "engine/core/World.h"

namespace engine::services {

// Name "load" with detail "x" gives "load x"; without a detail there is no trailing space, which
// matters to the exact comparisons in hasRequest and hasEvent.
std::string JournalEntry::text() const { return detail.empty() ? name : name + " " + detail; }

void ServiceJournal::request(std::string service, std::string name, std::string detail) {
    add(JournalEntry::Kind::Request, std::move(service), std::move(name), std::move(detail));
}

void ServiceJournal::event(std::string service, std::string name, std::string detail) {
    add(JournalEntry::Kind::Event, std::move(service), std::move(name), std::move(detail));
}

void ServiceJournal::add(JournalEntry::Kind kind, std::string service, std::string name, std::string detail) {
    JournalEntry entry;
    entry.kind = kind;
    entry.service = std::move(service);
    entry.name = std::move(name);
    entry.detail = std::move(detail);
    // Without a world the entry keeps its default frame and time.
    if (m_world) {
        entry.frame = m_world->time().frameCount();
        entry.unscaledTime = m_world->time().unscaledTime();
    }
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(entry));
}

std::vector<JournalEntry> ServiceJournal::entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

// An empty service name matches entries of every service.
std::vector<std::string> ServiceJournal::texts(JournalEntry::Kind kind, std::string_view service) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& e : m_entries)
        if (e.kind == kind && (service.empty() || e.service == service)) out.push_back(e.text());
    return out;
}

std::vector<std::string> ServiceJournal::requests(std::string_view service) const {
    return texts(JournalEntry::Kind::Request, service);
}

std::vector<std::string> ServiceJournal::events(std::string_view service) const {
    return texts(JournalEntry::Kind::Event, service);
}

// Mixes both kinds in one pass, so their relative order is kept: a request reads "> load x", an
// event "< load x".
std::vector<std::string> ServiceJournal::timeline(std::string_view service) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& e : m_entries)
        if (service.empty() || e.service == service)
            out.push_back((e.kind == JournalEntry::Kind::Request ? "> " : "< ") + e.text());
    return out;
}

// Compares the whole text, so "load" doesn't match "load x". The lock is taken inside requests(),
// and the search runs on its copy.
bool ServiceJournal::hasRequest(std::string_view service, std::string_view text) const {
    for (const auto& t : requests(service))
        if (t == text) return true;
    return false;
}

bool ServiceJournal::hasEvent(std::string_view service, std::string_view text) const {
    for (const auto& t : events(service))
        if (t == text) return true;
    return false;
}

std::size_t ServiceJournal::size() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void ServiceJournal::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

}  // namespace engine::services
