/*
 * Reads a text script of timed input and checks, then plays it against a world frame by frame.
 * Script::parse splits the text into ScriptLines, looks their commands up in a shared table and
 * runs the validators, so a bad line is refused before anything is played. Harness::advance then
 * runs the step functions in order, going on within one frame until a step returns Continue. The
 * steps read their arguments again from the line and dereference the results untested, relying on
 * the validator having accepted that same line. Modules that add commands must register them
 * before a script that uses them is parsed.
 */
#include "app/Harness.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/CommandLine.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"

namespace app {

namespace {

// Carriage return counts as a space because lines are cut at "\n" alone, which leaves the "\r" of
// a Windows line ending in place.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Blank input gives an empty string: the first loop brings b up to e, and the second then has
// nothing to do.
std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

// An empty result means the line is accepted, as in the other validators.
std::string needArgs(const ScriptLine& line, std::size_t count, const char* usage) {
    return line.args.size() == count ? "" : std::string("usage: ") + usage;
}

// Tests the text without handing the value on; the wait step parses it again. Zero passes, and
// "wait 0" finishes in the same call of advance.
bool parseSeconds(const std::string& text) {
    const auto seconds = parseNumber(text);
    return seconds && *seconds >= 0;
}

// Takes both pairs of words, so a command that wants just one pair must rule out the other itself,
// as expect-active does. When the result is false, down keeps its old value.
bool parseState(const std::string& text, bool& down) {
    if (text == "down" || text == "true") return down = true, true;
    if (text == "up" || text == "false") return down = false, true;
    return false;
}

// "1", "0.25": the shortest way to write a number back in a message.
std::string shortNumber(double value) {
    // %g keeps six significant digits, so 1234567 comes out as "1.23457e+06"; that is short enough
    // for 32 bytes to hold.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// The log text of expect-log and expect-no-log: the whole rest, quoted or not.
std::string logTextError(const ScriptLine& line, const char* usage) { return checkLeading(line, 0, usage); }

// The expect commands a wait-until may wait on.
bool isCondition(const std::string& command) { return command.rfind("expect-", 0) == 0; }

// wait-until CONDITION timeout S: the condition is the line before the last two words.
std::string splitWaitUntil(const ScriptLine& line, ScriptLine& condition, double& timeout) {
    const char* usage = "usage: wait-until CONDITION timeout SECONDS (CONDITION is an expect command)";
    const std::size_t n = line.words.size();
    // The least that can work is one condition word plus the last two. The lists words and args
    // run in parallel, so n is the length of both.
    if (n < 3 || line.args[n - 2] != "timeout") return usage;
    const auto seconds = parseNumber(line.args[n - 1]);
    if (!seconds || *seconds <= 0) return "wait-until: the time after \"timeout\" must be a positive number of seconds";
    timeout = *seconds;
    // The condition is cut from rest as written, not joined from args, so its quotes and inner
    // spaces reach the second parse. In "expect-active Canvas/SuccessPopup true timeout 10" the
    // word "timeout" begins at 39, so the first 39 characters are the condition.
    condition = parseScriptLine(std::string_view(line.rest).substr(0, line.words[n - 2].begin), line.number);
    // The prefix test also keeps one wait-until from being nested in another. Commands registered
    // by other modules can be waited on too if their names begin with "expect-".
    if (!isCondition(condition.command)) return "wait-until: \"" + condition.command + "\" is not an expect command";
    const HarnessCommand* definition = Harness::command(condition.command);
    if (!definition) return "wait-until: unknown command \"" + condition.command + "\"";
    // The condition's own validator has to pass here, because its step later runs with no further
    // check of its arguments.
    if (std::string problem = definition->validate(condition); !problem.empty()) return "wait-until: " + problem;
    return "";
}

// The table is built on first use, so registerCommand works even when called while other statics
// are being initialised. A std::map keeps its entries in place as it grows, so pointers handed out
// by Harness::command stay valid when more commands are added.
std::map<std::string, HarnessCommand>& commands() {
    static std::map<std::string, HarnessCommand> table = [] {
        std::map<std::string, HarnessCommand> t;
        t["wait"] = {[](const ScriptLine& l) {
                         return l.args.size() == 1 && parseSeconds(l.args[0]) ? "" : "usage: wait SECONDS";
                     },
                     [](const ScriptLine& l, CommandContext& c) {
                         // Waits run on frame time, so a paused game (time scale 0) can still be scripted.
                         const double seconds = *parseNumber(l.args[0]);
                         // The 1e-9 makes up for rounding in the summed frame times, which could
                         // otherwise cost an extra frame. A "wait 1.5" begun at 2.0 ends on the
                         // first call that finds the clock at 3.5.
                         return c.world.time().unscaledTime() - c.startedAt + 1e-9 >= seconds ? StepResult::Done
                                                                                             : StepResult::Continue;
                     }};
        t["axis"] = {[](const ScriptLine& l) {
                         if (l.args.size() != 2) return std::string("usage: axis NAME VALUE");
                         const auto v = parseNumber(l.args[1]);
                         return v && *v >= -1 && *v <= 1 ? std::string()
                                                         : std::string("axis values lie between -1 and 1");
                     },
                     [](const ScriptLine& l, CommandContext& c) {
                         // Input commands are done at once, so several of them in a row take
                         // effect before the same frame.
                         c.input.setAxis(l.args[0], static_cast<float>(*parseNumber(l.args[1])));
                         return StepResult::Done;
                     }};
        for (const char* name : {"button", "key"}) {
            // Compared as a std::string because == on two char pointers would compare addresses.
            // The lambdas capture isKey by value since they outlive this loop.
            const bool isKey = std::string(name) == "key";
            t[name] = {[isKey](const ScriptLine& l) {
                           // Needed just as a place for parseState to write; the step works the
                           // value out again.
                           bool d;
                           if (l.args.size() == 2 && parseState(l.args[1], d)) return std::string();
                           return std::string(isKey ? "usage: key NAME down|up" : "usage: button NAME down|up");
                       },
                       [isKey](const ScriptLine& l, CommandContext& c) {
                           bool down = false;
                           // The result can be ignored: the validator has already accepted this
                           // word.
                           parseState(l.args[1], down);
                           if (isKey) c.input.setKey(l.args[0], down);
                           else c.input.setButton(l.args[0], down);
                           return StepResult::Done;
                       }};
        }
        t["expect-setting"] = {
            [](const ScriptLine& l) {
                if (l.args.size() != 3) return std::string("usage: expect-setting KEY OP VALUE");
                if (!isComparison(l.args[1])) return std::string("the operator must be one of == != < <= > >=");
                if (!parseSettingValue(l.args[2])) return std::string("the value must be an integer or a float");
                return std::string();
            },
            [](const ScriptLine& l, CommandContext& c) {
                auto& store = c.world.settings();
                const std::string& key = l.args[0];
                const auto expected = *parseSettingValue(l.args[2]);
                // One float on either side makes the comparison a float one with a tolerance of
                // 1e-5; two integers must match exactly. Both sides are widened to double, so an
                // integer setting of 1 can be checked against 0.5.
                const bool isFloat = store.holdsFloat(key) || std::holds_alternative<float>(expected);
                const double found = store.holdsFloat(key) ? double(store.getFloat(key)) : double(store.getInt(key));
                const double want = std::holds_alternative<float>(expected) ? double(std::get<float>(expected))
                                                                            : double(std::get<int>(expected));
                if (compare(found, l.args[1], want, isFloat ? 1e-5 : 0.0)) return StepResult::Done;
                std::ostringstream msg;
                msg << "expected setting \"" << key << "\" " << l.args[1] << " " << l.args[2] << ", found ";
                // Whether the key exists is asked after the comparison has failed. A key that is
                // not stored can therefore pass on the value the store reads back for it.
                if (!store.hasKey(key)) msg << "it missing (reads " << found << ")";
                else msg << found;
                c.failure = msg.str();
                return StepResult::Failed;
            }};
        t["expect-log"] = {[](const ScriptLine& l) { return logTextError(l, "usage: expect-log TEXT"); },
                           [](const ScriptLine& l, CommandContext& c) {
                               // The dereference holds because logTextError checked the line with
                               // the same trailing count, 0. The two numbers must be changed
                               // together.
                               const std::string text = *leadingPart(l, 0);
                               if (c.log.contains(text)) return StepResult::Done;
                               c.failure = "expected a log line \"" + text + "\", found none";
                               // This is a hint for the reader of the message; a match inside a
                               // longer line still fails the check.
                               if (c.log.containsText(text)) c.failure += " (it appears inside a longer line)";
                               return StepResult::Failed;
                           }};
        t["expect-no-log"] = {[](const ScriptLine& l) { return logTextError(l, "usage: expect-no-log TEXT"); },
                              [](const ScriptLine& l, CommandContext& c) {
                                  const std::string text = *leadingPart(l, 0);
                                  // Counts what has been logged when the line's turn comes. Text
                                  // logged later is not covered, and under wait-until the check
                                  // holds at once if the text has not appeared yet.
                                  const std::size_t n = c.log.count(text);
                                  if (n == 0) return StepResult::Done;
                                  c.failure = "expected no log line \"" + text + "\", found it " +
                                              (n == 1 ? std::string("once") : std::to_string(n) + " times");
                                  return StepResult::Failed;
                              }};
        t["expect-log-count"] = {
            [](const ScriptLine& l) {
                const char* usage = "usage: expect-log-count TEXT OP COUNT";
                const std::size_t n = l.args.size();
                if (n < 3) return std::string(usage);
                if (std::string problem = checkLeading(l, 2, usage); !problem.empty()) return problem;
                if (!isComparison(l.args[n - 2])) return std::string("the operator must be one of == != < <= > >=");
                const auto count = parseNumber(l.args[n - 1]);
                // parseNumber also takes fractions and negative numbers, so "2.5" and "-1" are
                // turned away here.
                if (!count || *count < 0 || *count != std::floor(*count))
                    return std::string("expect-log-count: the count must be a whole number, 0 or more");
                return std::string();
            },
            [](const ScriptLine& l, CommandContext& c) {
                // The last two words are the operator and the count. In "expect-log-count Consent
                // Done >= 2" the text is therefore "Consent Done", with no quotes needed.
                const std::string text = *leadingPart(l, 2);
                const std::string& op = l.args[l.args.size() - 2];
                const double want = *parseNumber(l.args.back());
                const std::size_t found = c.log.count(text);
                if (compare(double(found), op, want, 0.0)) return StepResult::Done;
                c.failure = "expected the log line \"" + text + "\" " + op + " " + shortNumber(want) +
                            " times, found it " + std::to_string(found) + " times";
                return StepResult::Failed;
            }};
        t["expect-active"] = {
            [](const ScriptLine& l) {
                const char* usage = "usage: expect-active PATH true|false";
                bool b;
                // parseState would also accept "down" and "up", which mean nothing for an object,
                // so they are excluded by name.
                if (l.args.size() < 2 || !parseState(l.args.back(), b) || l.args.back() == "down" ||
                    l.args.back() == "up")
                    return std::string(usage);
                return checkLeading(l, 1, usage);
            },
            [](const ScriptLine& l, CommandContext& c) {
                const std::string path = *leadingPart(l, 1);
                const bool want = l.args.back() == "true";
                engine::Object* o = c.world.findByPath(path);
                // A path that leads to no object fails for "false" as well as for "true", so a
                // mistyped path cannot pass as inactive.
                if (!o) {
                    c.failure = "expected \"" + path + "\" to be " + (want ? "active" : "inactive") +
                                ", found no object at that path";
                    return StepResult::Failed;
                }
                if (o->activeInHierarchy() == want) return StepResult::Done;
                // The check goes by activeInHierarchy. When that is off while the object's own
                // flag is on, the message points to a parent.
                c.failure = "expected \"" + path + "\" to be " + (want ? "active" : "inactive") + ", found it " +
                            (o->activeInHierarchy() ? "active" : (o->activeSelf() ? "inactive through a parent" : "inactive"));
                return StepResult::Failed;
            }};
        // Looks at the records logged so far and reports the first one at level Error; records at
        // other levels are passed over.
        t["expect-no-error"] = {[](const ScriptLine& l) { return l.args.empty() ? "" : "usage: expect-no-error"; },
                                [](const ScriptLine&, CommandContext& c) {
                                    for (const auto& r : c.log.records()) {
                                        if (r.level != engine::LogLevel::Error) continue;
                                        c.failure = "expected no error in the log, found \"" + r.message + "\"";
                                        return StepResult::Failed;
                                    }
                                    return StepResult::Done;
                                }};
        // The name must be a single word, so a scene name with spaces has to be quoted.
        t["expect-scene"] = {[](const ScriptLine& l) { return needArgs(l, 1, "expect-scene NAME"); },
                             [](const ScriptLine& l, CommandContext& c) {
                                 if (c.world.sceneName() == l.args[0]) return StepResult::Done;
                                 c.failure = "expected scene \"" + l.args[0] + "\", found \"" + c.world.sceneName() + "\"";
                                 return StepResult::Failed;
                             }};
        // The closing true sets actsOnGame, so advance passes the line to onActed once the scale
        // has been set.
        t["time-scale"] = {[](const ScriptLine& l) {
                               const auto v = l.args.size() == 1 ? parseNumber(l.args[0]) : std::nullopt;
                               return v && *v >= 0 ? "" : "usage: time-scale VALUE (0 or more; 0 stops game time)";
                           },
                           [](const ScriptLine& l, CommandContext& c) {
                               const double scale = *parseNumber(l.args[0]);
                               c.world.time().setTimeScale(static_cast<float>(scale));
                               // Said in the log, so nobody reads a stopped game in a test's log as a fault.
                               engine::Log::info("harness: time scale set to " + shortNumber(scale) +
                                                 " by the script (a test facility)");
                               return StepResult::Done;
                           },
                           true};
        t["wait-until"] = {[](const ScriptLine& l) {
                               ScriptLine condition;
                               double timeout = 0;
                               // Just the message matters while the script is being read; the
                               // condition and timeout found here are dropped, and the step splits
                               // the line again.
                               return splitWaitUntil(l, condition, timeout);
                           },
                           [](const ScriptLine& l, CommandContext& c) {
                               ScriptLine condition;
                               double timeout = 0;
                               splitWaitUntil(l, condition, timeout);
                               // Each attempt gets a fresh context that starts now, so its failure
                               // text stays out of c. A condition that fails here means "not yet",
                               // not a failed command.
                               CommandContext check{c.world, c.input, c.log, {}, c.world.time().unscaledTime(), 0};
                               // The condition is tried before the timeout is looked at, so one
                               // that comes true on the last frame still passes. Failed and
                               // Continue are treated alike.
                               if (Harness::command(condition.command)->step(condition, check) == StepResult::Done)
                                   return StepResult::Done;
                               // The timeout runs on frame time, like wait.
                               if (c.world.time().unscaledTime() - c.startedAt + 1e-9 < timeout) return StepResult::Continue;
                               // The message carries the reason given by the last attempt, which
                               // shows how things stood when time ran out.
                               c.failure = "waited " + shortNumber(timeout) + " s for " + condition.command + ": " +
                                           (check.failure.empty() ? "it never held" : check.failure);
                               return StepResult::Failed;
                           }};
        return t;
    }();
    return table;
}

}  // namespace

// Splitting cannot fail: a blank text gives an empty command, and an unclosed quote is marked on
// its word for leadingPart and checkLeading to judge.
ScriptLine parseScriptLine(std::string_view text, int number) {
    ScriptLine line;
    line.number = number;
    const std::string trimmed = trim(text);
    std::size_t i = 0;
    while (i < trimmed.size() && !isSpace(trimmed[i])) ++i;
    line.command = trimmed.substr(0, i);
    // The begin and end of the words are offsets into this trimmed string, not into the text
    // passed in.
    line.rest = trim(std::string_view(trimmed).substr(i));
    const std::string& rest = line.rest;
    // Once no quote further on can close a word, none later can either: each line is read once.
    bool closable = true;
    for (std::size_t at = 0; at < rest.size();) {
        if (isSpace(rest[at])) {
            ++at;
            continue;
        }
        ScriptWord word;
        word.begin = at;
        if (rest[at] == '"') {
            // A quoted word ends at the next quote that a space, a tab or the line's end follows.
            std::size_t close = closable ? rest.find('"', at + 1) : std::string::npos;
            // A quote with other text right behind it belongs to the word. From "a"b c" the search
            // passes the second quote and stops at the third, giving a"b c.
            while (close != std::string::npos && close + 1 < rest.size() && !isSpace(rest[close + 1]))
                close = rest.find('"', close + 1);
            closable = close != std::string::npos;
            if (close != std::string::npos) {
                word.quoted = true;
                // With "Canvas/Coin Panel/Coins" 200 the quotes stand at 0 and 24, so the text is
                // the 23 characters between them, end is 25 and the next word begins at 26.
                word.text = rest.substr(at + 1, close - at - 1);
                word.end = close + 1;
            } else {
                // The word is then read below like a plain one, up to the next space, and its text
                // keeps the opening quote.
                word.unterminated = true;
            }
        }
        if (!word.quoted) {
            std::size_t end = at;
            while (end < rest.size() && !isSpace(rest[end])) ++end;
            word.text = rest.substr(at, end - at);
            word.end = end;
        }
        at = word.end;
        // The text has to be copied into args before the word is moved away on the next line.
        line.args.push_back(word.text);
        line.words.push_back(std::move(word));
    }
    return line;
}

std::optional<std::string> leadingPart(const ScriptLine& line, std::size_t trailing) {
    const auto& words = line.words;
    // At least one word must be left over for the subject. This also keeps the unsigned
    // subtraction below from wrapping round.
    if (words.size() <= trailing) return std::nullopt;
    const std::size_t last = words.size() - trailing - 1;  // the subject's last word
    if (words[0].quoted) {
        if (last != 0) return std::nullopt;  // more than one word before the arguments
        return words[0].text;
    }
    // Quotes further in are part of the text ("Button \"OK" is a log line like any other).
    if (words[0].unterminated) return std::nullopt;
    // A slice of rest keeps the spacing as typed. With four words and trailing 1, last is 2, so
    // the slice runs from the first word to the end of the third.
    return line.rest.substr(words[0].begin, words[last].end - words[0].begin);
}

// Asks leadingPart first and then looks for the reason it gave nothing. An unclosed quote is named
// ahead of the others, since it changes how the rest of the line was split.
std::string checkLeading(const ScriptLine& line, std::size_t trailing, const char* usage) {
    if (leadingPart(line, trailing)) return "";
    if (!line.words.empty() && line.words[0].unterminated)
        return "a quote opened at \"" + line.words[0].text + "\" is never closed";
    if (!line.words.empty() && line.words[0].quoted && line.words.size() > trailing + 1)
        return std::string("only the arguments may follow a quoted path; ") + usage;
    return usage;
}

// With "Gate within 2 timeout 30" as arguments, the first pass takes "timeout 30" and the second
// "within 2". A third pair would need seven words, so it stops with trailing at 4, and
// leadingPart(line, 4) gives "Gate". On an error, options already read keep their new values.
std::string readTrailingOptions(const ScriptLine& line, std::initializer_list<TrailingOption> options,
                                std::size_t& trailing) {
    const std::vector<std::string>& words = line.args;
    std::vector<bool> seen(options.size(), false);
    trailing = 0;
    // Pairs are read from the end while a subject is left before them.
    while (words.size() >= trailing + 3) {
        const std::string& name = words[words.size() - trailing - 2];
        const std::string& number = words[words.size() - trailing - 1];
        std::size_t i = 0;
        for (const auto& option : options) {
            // An option already read does not match again, so an earlier repeat of it ends the
            // loop and is left as part of the subject.
            if (option.name == name && !seen[i]) break;
            ++i;
        }
        // An unknown name is not an error: from here back, the words belong to the subject.
        if (i == options.size()) break;
        const TrailingOption& option = *(options.begin() + i);
        const auto value = parseNumber(number);
        // Once the name has matched, a bad number is reported instead of being taken as part of
        // the subject.
        if (!value || *value <= 0)
            return line.command + ": " + std::string(option.what) + " after \"" + std::string(option.name) +
                   "\" must be a positive number";
        *option.value = *value;
        seen[i] = true;
        trailing += 2;
    }
    return "";
}

// Quotes are removed just when the quoted word is the last one; otherwise the tail comes back with
// its quotes. Unlike leadingPart, this also accepts a quote that is never closed.
std::optional<std::string> textFrom(const ScriptLine& line, std::size_t first) {
    if (line.words.size() <= first) return std::nullopt;
    if (line.words.size() == first + 1 && line.words[first].quoted) return line.words[first].text;
    return line.rest.substr(line.words[first].begin);
}

std::optional<double> parseNumber(std::string_view text) {
    // std::from_chars does not accept a leading plus sign, so one is taken off first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be reached, so "3s" is refused. std::from_chars also reads "inf" and "nan",
    // which the finiteness test turns away.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool isComparison(std::string_view op) {
    return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=";
}

bool compare(double found, std::string_view op, double want, double tolerance) {
    if (op == "==") return std::abs(found - want) <= tolerance;
    if (op == "!=") return std::abs(found - want) > tolerance;
    if (op == "<") return found < want;
    if (op == "<=") return found <= want + tolerance;
    if (op == ">") return found > want;
    // Whatever is left is treated as ">=", so callers must have passed the operator through
    // isComparison first.
    return found >= want - tolerance;
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control bytes.
        // The cast lets UTF-8 text through unchanged, while a tab becomes \x09.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out;
}

// Registering a name again replaces the earlier definition, built-in ones included.
void Harness::registerCommand(const std::string& name, HarnessCommand definition) { commands()[name] = std::move(definition); }

// Uses find, as operator[] would add an empty entry for each unknown name. The result is null when
// there is no such command.
const HarnessCommand* Harness::command(const std::string& name) {
    auto& table = commands();
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

std::optional<Script> Script::load(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = printable(path.string()) + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return parse(buffer.str(), path.string(), error);
}

std::optional<Script> Script::parse(const std::string& text, const std::string& fileName, std::string& error) {
    Script script;
    script.m_fileName = fileName;
    script.m_text = text;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    // Captures number by reference, so the message names the line being read at that moment. File
    // name and problem both go through printable, since they can hold bytes from outside.
    const auto fail = [&](const std::string& problem) {
        error = printable(fileName + ":" + std::to_string(number) + ": " + problem);
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        // Counted before blank lines and comments are skipped, so the numbers match those in an
        // editor.
        ++number;
        const std::string line = trim(raw);
        // A "#" starts a comment only as the first character of a trimmed line; further on it is
        // part of the words.
        if (line.empty() || line[0] == '#') continue;
        ScriptLine parsed = parseScriptLine(line, number);
        const HarnessCommand* definition = Harness::command(parsed.command);
        if (!definition) return fail("unknown command \"" + parsed.command + "\"");
        // Reading stops at the first bad line and no script is returned. Lines that get past this
        // point are what the steps rely on.
        if (std::string problem = definition->validate(parsed); !problem.empty()) return fail(problem);
        script.m_lines.push_back(std::move(parsed));
    }
    return script;
}

// World and log are kept as references and must outlive the harness. The input is shared with the
// world, so it can live on there after the harness is gone.
Harness::Harness(engine::World& world, const engine::CaptureLogSink& log, Script script,
                 engine::InputObserver* observer)
    : m_world(world), m_log(log), m_script(std::move(script)), m_input(std::make_shared<engine::ScriptedInput>()) {
    // Just one of the two is added: the wrapper already contains m_input, and adding both would
    // feed the same input in twice.
    if (observer) m_world.addInputSource(std::make_shared<engine::ObservedInputSource>(m_input, *observer));
    else m_world.addInputSource(m_input);
}

// Call it once before each frame; after the last line it returns at once. A command that returns
// Continue is resumed by the next call, with the same context.
void Harness::advance() {
    while (true) {
        if (!m_running) {
            if (m_next >= m_script.lines().size()) return;
            // The start time is fixed here, once per command, so waits measure from their first
            // call. It has to be emplace because CommandContext holds references and cannot be
            // assigned.
            m_context.emplace(CommandContext{m_world, *m_input, m_log, {}, m_world.time().unscaledTime(), 0});
            m_running = true;
        }
        const ScriptLine& line = m_script.lines()[m_next];
        // The lookup is not null because Script::parse refused unknown commands.
        const StepResult result = Harness::command(line.command)->step(line, *m_context);
        if (result == StepResult::Continue) {
            ++m_context->frames;
            return;
        }
        // Reported after the step is done, so a line that failed is not passed on. The line is put
        // together again with a single space after the command.
        if (result == StepResult::Done && onActed && Harness::command(line.command)->actsOnGame)
            onActed(line.rest.empty() ? line.command : line.command + " " + line.rest);
        // A failed check is counted and printed, but the script goes on with its next line.
        if (result == StepResult::Failed) {
            ++m_failures;
            m_failureMessages.push_back(
                printable(m_script.fileName() + ":" + std::to_string(line.number) + ": " + m_context->failure));
            std::fprintf(stderr, "%s\n", m_failureMessages.back().c_str());
        }
        // Clearing the flag makes the next pass set up a new context, still within the same frame.
        m_running = false;
        ++m_next;
    }
}

}  // namespace app
