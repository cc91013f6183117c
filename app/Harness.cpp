#include "app/Harness.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/CommandLine.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"

namespace app {

namespace {

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::string needArgs(const ScriptLine& line, std::size_t count, const char* usage) {
    return line.args.size() == count ? "" : std::string("usage: ") + usage;
}

bool parseSeconds(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out) && out >= 0;
}

bool parseState(const std::string& text, bool& down) {
    if (text == "down" || text == "true") return down = true, true;
    if (text == "up" || text == "false") return down = false, true;
    return false;
}

std::map<std::string, HarnessCommand>& commands() {
    static std::map<std::string, HarnessCommand> table = [] {
        std::map<std::string, HarnessCommand> t;
        t["wait"] = {[](const ScriptLine& l) {
                         double s;
                         return l.args.size() == 1 && parseSeconds(l.args[0], s) ? "" : "usage: wait SECONDS";
                     },
                     [](const ScriptLine& l, CommandContext& c) {
                         // Waits run on frame time, so a paused game (time scale 0) can still be scripted.
                         const double seconds = std::strtod(l.args[0].c_str(), nullptr);
                         return c.world.time().unscaledTime() - c.startedAt + 1e-9 >= seconds ? StepResult::Done
                                                                                             : StepResult::Continue;
                     }};
        t["axis"] = {[](const ScriptLine& l) {
                         double v;
                         if (l.args.size() != 2) return std::string("usage: axis NAME VALUE");
                         char* end = nullptr;
                         v = std::strtod(l.args[1].c_str(), &end);
                         return end == l.args[1].c_str() + l.args[1].size() && std::isfinite(v) && v >= -1 && v <= 1
                                    ? std::string()
                                    : std::string("axis values lie between -1 and 1");
                     },
                     [](const ScriptLine& l, CommandContext& c) {
                         c.input.setAxis(l.args[0], std::strtof(l.args[1].c_str(), nullptr));
                         return StepResult::Done;
                     }};
        for (const char* name : {"button", "key"}) {
            const bool isKey = std::string(name) == "key";
            t[name] = {[isKey](const ScriptLine& l) {
                           bool d;
                           if (l.args.size() == 2 && parseState(l.args[1], d)) return std::string();
                           return std::string(isKey ? "usage: key NAME down|up" : "usage: button NAME down|up");
                       },
                       [isKey](const ScriptLine& l, CommandContext& c) {
                           bool down = false;
                           parseState(l.args[1], down);
                           if (isKey) c.input.setKey(l.args[0], down);
                           else c.input.setButton(l.args[0], down);
                           return StepResult::Done;
                       }};
        }
        t["expect-setting"] = {
            [](const ScriptLine& l) {
                static const char* ops[] = {"==", "!=", "<", "<=", ">", ">="};
                if (l.args.size() != 3) return std::string("usage: expect-setting KEY OP VALUE");
                bool knownOp = false;
                for (auto* op : ops) knownOp = knownOp || l.args[1] == op;
                if (!knownOp) return std::string("the operator must be one of == != < <= > >=");
                if (!parseSettingValue(l.args[2])) return std::string("the value must be an integer or a float");
                return std::string();
            },
            [](const ScriptLine& l, CommandContext& c) {
                auto& store = c.world.settings();
                const std::string& key = l.args[0];
                const auto expected = *parseSettingValue(l.args[2]);
                const bool isFloat = store.holdsFloat(key) || std::holds_alternative<float>(expected);
                const double found = store.holdsFloat(key) ? double(store.getFloat(key)) : double(store.getInt(key));
                const double want = std::holds_alternative<float>(expected) ? double(std::get<float>(expected))
                                                                            : double(std::get<int>(expected));
                const std::string& op = l.args[1];
                const double eps = isFloat ? 1e-5 : 0.0;
                bool ok = op == "==" ? std::abs(found - want) <= eps
                          : op == "!=" ? std::abs(found - want) > eps
                          : op == "<"  ? found < want
                          : op == "<=" ? found <= want + eps
                          : op == ">"  ? found > want
                                       : found >= want - eps;
                if (ok) return StepResult::Done;
                std::ostringstream msg;
                msg << "expected setting \"" << key << "\" " << op << " " << l.args[2] << ", found ";
                if (!store.hasKey(key)) msg << "it missing (reads " << found << ")";
                else msg << found;
                c.failure = msg.str();
                return StepResult::Failed;
            }};
        t["expect-log"] = {[](const ScriptLine& l) { return l.rest.empty() ? "usage: expect-log TEXT" : ""; },
                           [](const ScriptLine& l, CommandContext& c) {
                               if (c.log.contains(l.rest)) return StepResult::Done;
                               c.failure = "expected a log line \"" + l.rest + "\", found none";
                               if (c.log.containsText(l.rest)) c.failure += " (it appears inside a longer line)";
                               return StepResult::Failed;
                           }};
        t["expect-active"] = {
            [](const ScriptLine& l) {
                bool b;
                if (l.args.size() < 2 || !parseState(l.args.back(), b) || l.args.back() == "down" ||
                    l.args.back() == "up")
                    return "usage: expect-active PATH true|false";
                return "";
            },
            [](const ScriptLine& l, CommandContext& c) {
                const std::string path = trim(l.rest.substr(0, l.rest.rfind(' ')));
                const bool want = l.args.back() == "true";
                engine::Object* o = c.world.findByPath(path);
                if (!o) {
                    c.failure = "expected \"" + path + "\" to be " + (want ? "active" : "inactive") +
                                ", found no object at that path";
                    return StepResult::Failed;
                }
                if (o->activeInHierarchy() == want) return StepResult::Done;
                c.failure = "expected \"" + path + "\" to be " + (want ? "active" : "inactive") + ", found it " +
                            (o->activeInHierarchy() ? "active" : (o->activeSelf() ? "inactive through a parent" : "inactive"));
                return StepResult::Failed;
            }};
        t["expect-no-error"] = {[](const ScriptLine& l) { return l.args.empty() ? "" : "usage: expect-no-error"; },
                                [](const ScriptLine&, CommandContext& c) {
                                    for (const auto& r : c.log.records()) {
                                        if (r.level != engine::LogLevel::Error) continue;
                                        c.failure = "expected no error in the log, found \"" + r.message + "\"";
                                        return StepResult::Failed;
                                    }
                                    return StepResult::Done;
                                }};
        t["expect-scene"] = {[](const ScriptLine& l) { return needArgs(l, 1, "expect-scene NAME"); },
                             [](const ScriptLine& l, CommandContext& c) {
                                 if (c.world.sceneName() == l.args[0]) return StepResult::Done;
                                 c.failure = "expected scene \"" + l.args[0] + "\", found \"" + c.world.sceneName() + "\"";
                                 return StepResult::Failed;
                             }};
        return t;
    }();
    return table;
}

}  // namespace

void Harness::registerCommand(const std::string& name, HarnessCommand definition) { commands()[name] = std::move(definition); }

const HarnessCommand* Harness::command(const std::string& name) {
    auto& table = commands();
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

std::optional<Script> Script::load(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return parse(buffer.str(), path.string(), error);
}

std::optional<Script> Script::parse(const std::string& text, const std::string& fileName, std::string& error) {
    Script script;
    script.m_fileName = fileName;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        ScriptLine parsed;
        parsed.number = number;
        const auto space = line.find(' ');
        parsed.command = line.substr(0, space);
        parsed.rest = space == std::string::npos ? "" : trim(line.substr(space + 1));
        std::istringstream words(parsed.rest);
        for (std::string w; words >> w;) parsed.args.push_back(w);
        const HarnessCommand* definition = Harness::command(parsed.command);
        if (!definition) {
            error = fileName + ":" + std::to_string(number) + ": unknown command \"" + parsed.command + "\"";
            return std::nullopt;
        }
        if (std::string problem = definition->validate(parsed); !problem.empty()) {
            error = fileName + ":" + std::to_string(number) + ": " + problem;
            return std::nullopt;
        }
        script.m_lines.push_back(std::move(parsed));
    }
    return script;
}

Harness::Harness(engine::World& world, const engine::CaptureLogSink& log, Script script)
    : m_world(world), m_log(log), m_script(std::move(script)), m_input(std::make_shared<engine::ScriptedInput>()) {
    m_world.addInputSource(m_input);
}

void Harness::advance() {
    while (true) {
        if (!m_running) {
            if (m_next >= m_script.lines().size()) return;
            m_context.emplace(CommandContext{m_world, *m_input, m_log, {}, m_world.time().unscaledTime(), 0});
            m_running = true;
        }
        const ScriptLine& line = m_script.lines()[m_next];
        const StepResult result = Harness::command(line.command)->step(line, *m_context);
        if (result == StepResult::Continue) {
            ++m_context->frames;
            return;
        }
        if (result == StepResult::Failed) {
            ++m_failures;
            std::fprintf(stderr, "%s:%d: %s\n", m_script.fileName().c_str(), line.number, m_context->failure.c_str());
        }
        m_running = false;
        ++m_next;
    }
}

}  // namespace app
