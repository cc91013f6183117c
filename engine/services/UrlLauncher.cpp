/*
 * Decides which addresses may be opened and opens them in a child process. openableAddress()
 * checks an address and rewrites store ones; the launchers take what they are given, so it has to
 * run first. RecordingLauncher only remembers addresses, while SystemOpener starts a program for
 * each and keeps its process id until the exit status is collected, at a later launch, on
 * destruction or in waitForChildren().
 */
#include "engine/services/UrlLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

extern char** environ;

namespace engine::services {

namespace {

// In bytes, measured before a store prefix is added. The refusal text repeats the number.
constexpr std::size_t kMaxAddress = 2048;

// Quoted and escaped, so a hostile address cannot forge log lines.
std::string quoted(const std::string& text) {
    // With the default handler dump() throws on invalid UTF-8; `replace` puts a substitute
    // character there instead.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string lower(std::string s) {
    // tolower() is undefined for negative values, hence the unsigned cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::optional<std::string> openableAddress(const std::string& address, const std::string& storeWebBase,
                                           std::string& why) {
    auto refuse = [&](std::string reason) -> std::optional<std::string> {
        why = std::move(reason);
        return std::nullopt;
    };
    if (address.empty()) return refuse("the address is empty");
    if (address.size() > kMaxAddress) return refuse("the address is longer than 2048 characters");
    // Unsigned, so the bytes of UTF-8 text count as 0x80 and up, not as negative control codes.
    for (unsigned char c : address)
        if (c < 0x20 || c == 0x7f) return refuse("the address holds control characters");
    const auto colon = address.find(':');
    // Lower case serves the comparison only; a web address is returned as written. Without a colon
    // the scheme is empty and the last refusal applies.
    const std::string scheme = colon == std::string::npos ? std::string() : lower(address.substr(0, colon));
    const std::string rest = colon == std::string::npos ? std::string() : address.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        if (rest.rfind("//", 0) != 0 || rest.size() < 3 || rest[2] == '/')
            return refuse("a web address needs a host (" + scheme + "://HOST/...)");
        return address;
    }
    if (scheme == "market") {
        if (rest.rfind("//", 0) != 0 || rest.size() < 3) return refuse("a store address reads market://...");
        if (storeWebBase.empty()) return refuse("no store web page is configured (device.storeWebBase)");
        return storeWebBase + rest.substr(2);
    }
    return refuse("only http, https and store (market) addresses are opened");
}

// Answers true, so the caller proceeds as if an opener had started.
bool RecordingLauncher::launch(const std::string& address) {
    m_launched.push_back(address);
    Log::info("device: would open " + quoted(address) + " (this run opens nothing)");
    return true;
}

std::string SystemOpener::findSystemOpener() {
    for (const char* candidate : {"/usr/bin/xdg-open", "/bin/xdg-open", "/usr/local/bin/xdg-open"})
        if (::access(candidate, X_OK) == 0) return candidate;
    return {};
}

// No shell is involved: the address arrives as one argument, whatever characters it holds.
pid_t SystemOpener::posixSpawn(const std::string& program, const std::vector<std::string>& argv) {
    // These pointers borrow argv's strings, and the list must end with a null.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener must not read the game's input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawn returns its error code; launch() reads errno.
        errno = rc;
        return -1;
    }
    return pid;
}

SystemOpener::SystemOpener(std::string program, Spawn spawn) : m_program(std::move(program)), m_spawn(std::move(spawn)) {}

SystemOpener::~SystemOpener() { reapFinished(); }

// True means the opener started, not that it succeeded. A bad exit is logged when reaped.
bool SystemOpener::launch(const std::string& address) {
    reapFinished();
    if (m_program.empty()) {
        Log::warning("device: cannot open " + quoted(address) + ": no system opener was found");
        return false;
    }
    const pid_t pid = m_spawn(m_program, {m_program, address});
    if (pid < 0) {
        Log::warning("device: cannot start " + m_program + " for " + quoted(address) + ": " + std::strerror(errno));
        return false;
    }
    m_children.push_back(pid);
    Log::info("device: opening " + quoted(address));
    return true;
}

void SystemOpener::reapFinished() {
    for (auto it = m_children.begin(); it != m_children.end();) {
        int status = 0;
        // WNOHANG gives 0 while the child runs. Any other result, errors included, drops the
        // entry.
        const pid_t done = ::waitpid(*it, &status, WNOHANG);
        if (done == 0) {
            ++it;
            continue;
        }
        if (done == *it && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
            Log::warning("device: the system opener failed (status " + std::to_string(status) + ")");
        it = m_children.erase(it);
    }
}

// Blocks until all children end. Results follow launch order, with -1 for a child that did not
// exit normally.
std::vector<int> SystemOpener::waitForChildren() {
    std::vector<int> statuses;
    for (pid_t pid : m_children) {
        int status = 0;
        pid_t done;
        do {
            done = ::waitpid(pid, &status, 0);
        } while (done < 0 && errno == EINTR);
        statuses.push_back(done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    m_children.clear();
    return statuses;
}

}  // namespace engine::services
