#pragma once
// Handing an address to the system. The device service decides which
// addresses may be opened (openableAddress below); a launcher only hands
// them on.
//
// The desktop launcher starts the system opener as a child process with an
// argument vector, never through a shell: the address is exactly one
// argument whatever it contains (spaces, quotes, ';', '$(...)'), and since
// it always starts with "http" it cannot be taken for an option. The opener
// is looked for in fixed system folders only, so no environment variable
// can change which program runs.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine::services {

// What an address opens as, or nullopt with the reason in `why`: http and
// https as given; "market://REST" as `storeWebBase` + REST (refused when no
// store web page is configured); anything else refused. Control characters
// and addresses over 2048 characters are refused too.
std::optional<std::string> openableAddress(const std::string& address, const std::string& storeWebBase,
                                           std::string& why);

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when the address could not be handed on.
    virtual bool launch(const std::string& address) = 0;
};

// Opens nothing: logs and remembers each address (tests and headless runs).
class RecordingLauncher final : public UrlLauncher {
public:
    bool launch(const std::string& address) override;
    const std::vector<std::string>& launched() const { return m_launched; }

private:
    std::vector<std::string> m_launched;
};

class SystemOpener final : public UrlLauncher {
public:
    // Starts `program` with `argv` (argv[0] first); returns the child's id, or -1 with errno set.
    using Spawn = std::function<pid_t(const std::string& program, const std::vector<std::string>& argv)>;

    // The system opener from the fixed folders; empty when there is none.
    static std::string findSystemOpener();
    static pid_t posixSpawn(const std::string& program, const std::vector<std::string>& argv);

    explicit SystemOpener(std::string program = findSystemOpener(), Spawn spawn = &SystemOpener::posixSpawn);
    ~SystemOpener() override;

    bool launch(const std::string& address) override;
    const std::string& program() const { return m_program; }
    // Collects children that have ended, warning about those that failed.
    void reapFinished();
    // Waits for every child started so far; their exit statuses in start order (-1: killed or unknown).
    std::vector<int> waitForChildren();

private:
    std::string m_program;
    Spawn m_spawn;
    std::vector<pid_t> m_children;
};

}  // namespace engine::services
