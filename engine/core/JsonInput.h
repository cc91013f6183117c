#pragma once
// Reading JSON that comes from outside the program: scene, fragment, template,
// data and asset files, the settings file, the services configuration. Every
// such read goes through here, so that no file, however odd, can get past the
// limits below or let a library exception escape.
//
// - parseJson never throws. Bad text, a number too large for a double
//   (`1e999`), nesting deeper than kJsonMaxDepth: each comes back as one short
//   message with the line and column.
// - readTextFile reads regular files only (a FIFO or a device is refused
//   without ever blocking on it) and at most kJsonMaxFileBytes.
// - quoteJson and quoteText quote at most a short prefix of a value for a
//   message; they never walk more of the value than they print.
//
// docs/scene-format.md and docs/settings-store.md give the limits to authors.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Arrays and objects nested deeper than this are refused. The shipped files
// nest 16 levels at most (the level selection); every recursive walk over a
// parsed value stays far from the end of the stack at this depth.
inline constexpr int kJsonMaxDepth = 128;
// Larger files are refused before they are read. The largest shipped file,
// the gameplay scene, is under 400 KB.
inline constexpr std::size_t kJsonMaxFileBytes = std::size_t{16} << 20;
// How much of a value a message quotes.
inline constexpr std::size_t kQuoteChars = 60;

// Parses `text`; on failure returns nothing and sets `error` to
// "line L, column C: what is wrong".
std::optional<nlohmann::json> parseJson(std::string_view text, std::string& error, int maxDepth = kJsonMaxDepth);

// Takes the elements of one long list of a document as they are read (parseJsonStreaming).
class JsonElementSink {
public:
    virtual ~JsonElementSink() = default;
    // The list begins; `documentSoFar` holds what came before it (and its key, with null). True takes
    // its elements.
    virtual bool takeList(const nlohmann::json& documentSoFar) = 0;
    // One element, complete; it is freed when this returns, so it may be taken apart.
    virtual void element(nlohmann::json& element, std::size_t index) = 0;
};

// parseJson for a document whose top-level object holds a long list under
// `listKey`: when the sink takes the list, each element goes to the sink as
// soon as it has been read and is not kept (the document gets an empty list
// there), so a large file never stands in memory whole. The limits and the
// error messages are parseJson's; on an error the sink may have been given
// elements already. `listsSeen` counts the top-level `listKey` entries (a
// document may repeat a key; the last one is what parseJson would keep).
std::optional<nlohmann::json> parseJsonStreaming(std::string_view text, std::string& error, std::string_view listKey,
                                                 JsonElementSink& sink, int& listsSeen, int maxDepth = kJsonMaxDepth);

enum class FileRead { Ok, Missing, NotRegular, Failed };
// Reads a whole regular file. Missing: no such file. NotRegular: it exists but is
// a directory, FIFO, socket or device, and was not read. Failed: it could not be
// opened or read, or it is larger than `maxBytes`. `error` says why.
FileRead readTextFile(const std::filesystem::path& path, std::string& contents, std::string& error,
                      std::size_t maxBytes = kJsonMaxFileBytes);

// A JSON rendering of `value` cut to at most `maxChars` characters ("..." marks a cut).
std::string quoteJson(const nlohmann::json& value, std::size_t maxChars = kQuoteChars);
// `text` as a JSON string literal, cut the same way; invalid UTF-8 shows as U+FFFD.
std::string quoteText(std::string_view text, std::size_t maxChars = kQuoteChars);

}  // namespace engine
