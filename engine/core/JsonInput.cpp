#include "engine/core/JsonInput.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

using nlohmann::json;

// How much of the library's own description of a parse error a message keeps;
// it can quote the offending token, which may be a whole (huge) string.
constexpr std::size_t kDescriptionChars = 160;

// Line and column (both from 1) of the byte at `offset`, counted the way the
// parser counts them: the column is the number of bytes read on that line.
std::string lineAndColumn(std::string_view text, std::size_t offset) {
    if (offset > text.size()) offset = text.size();
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart);
}

// Where nesting first goes deeper than `maxDepth`: the offset just past the
// bracket that opens level maxDepth + 1. The parser has accepted everything up
// to that point, so counting brackets outside strings is exact.
std::size_t offsetOfDepth(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i + 1;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

// The library's message without its "[json.exception.parse_error.101] parse error at line 1, column 2: " prefix.
std::string describe(const std::exception& e) {
    std::string_view what = e.what();
    if (!what.empty() && what.front() == '[') {
        if (auto close = what.find("] "); close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    if (what.rfind("parse error", 0) == 0) {
        if (auto colon = what.find(": "); colon != std::string_view::npos) what.remove_prefix(colon + 2);
    }
    if (what.size() <= kDescriptionChars) return std::string(what);
    std::size_t cut = kDescriptionChars - 3;
    while (cut > 0 && (static_cast<unsigned char>(what[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 sequences only
    return std::string(what.substr(0, cut)) + "...";
}

// What both handlers share: the nesting limit, and the first parse error kept
// instead of thrown, so the caller can say where the text went wrong.
class SaxLimits {
public:
    explicit SaxLimits(int maxDepth) : m_maxDepth(maxDepth) {}

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        m_errorOffset = position;
        m_error = describe(e);
        return false;
    }

    bool tooDeep() const { return m_tooDeep; }
    const std::optional<std::string>& error() const { return m_error; }
    std::size_t errorOffset() const { return m_errorOffset; }

protected:
    // An array or object opens: false (which stops the parser) past the limit.
    bool deeper() {
        if (++m_depth <= m_maxDepth) return true;
        m_tooDeep = true;
        return false;
    }
    void shallower() { --m_depth; }
    // Arrays and objects open around the current event; 1 inside the top-level one.
    int depth() const { return m_depth; }

private:
    int m_maxDepth;
    int m_depth = 0;
    bool m_tooDeep = false;
    std::optional<std::string> m_error;
    std::size_t m_errorOffset = 0;
};

// Builds the document like the library's own parser, within the limits.
class LimitedSax : public SaxLimits {
public:
    LimitedSax(json& root, int maxDepth) : SaxLimits(maxDepth), m_dom(root, false) {}

    bool null() { return m_dom.null(); }
    bool boolean(bool value) { return m_dom.boolean(value); }
    bool number_integer(json::number_integer_t value) { return m_dom.number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return m_dom.number_unsigned(value); }
    bool number_float(json::number_float_t value, const json::string_t& text) { return m_dom.number_float(value, text); }
    bool string(json::string_t& value) { return m_dom.string(value); }
    bool binary(json::binary_t& value) { return m_dom.binary(value); }
    bool key(json::string_t& value) { return m_dom.key(value); }
    bool start_object(std::size_t elements) { return deeper() && m_dom.start_object(elements); }
    bool end_object() {
        shallower();
        return m_dom.end_object();
    }
    bool start_array(std::size_t elements) { return deeper() && m_dom.start_array(elements); }
    bool end_array() {
        shallower();
        return m_dom.end_array();
    }

private:
    nlohmann::detail::json_sax_dom_parser<json> m_dom;
};

// LimitedSax with one list of the top-level object handed to a sink element
// by element: those events go to a builder of the current element instead of
// the document's.
class StreamingSax : public SaxLimits {
public:
    StreamingSax(json& root, int maxDepth, std::string_view listKey, JsonElementSink& sink)
        : SaxLimits(maxDepth),
          m_dom(root, false),
          m_elementDom(m_current, false),
          m_root(root),
          m_listKey(listKey),
          m_sink(sink) {}

    bool null() { return value([](Dom& dom) { return dom.null(); }); }
    bool boolean(bool v) { return value([&](Dom& dom) { return dom.boolean(v); }); }
    bool number_integer(json::number_integer_t v) { return value([&](Dom& dom) { return dom.number_integer(v); }); }
    bool number_unsigned(json::number_unsigned_t v) { return value([&](Dom& dom) { return dom.number_unsigned(v); }); }
    bool number_float(json::number_float_t v, const json::string_t& text) {
        return value([&](Dom& dom) { return dom.number_float(v, text); });
    }
    bool string(json::string_t& v) { return value([&](Dom& dom) { return dom.string(v); }); }
    bool binary(json::binary_t& v) { return value([&](Dom& dom) { return dom.binary(v); }); }
    bool key(json::string_t& k) {
        if (m_inElement) return m_elementDom.key(k);
        if (depth() == 1) m_topKey = k;
        return m_dom.key(k);
    }
    bool start_object(std::size_t elements) {
        if (!deeper()) return false;
        beginElement();
        return m_inElement ? m_elementDom.start_object(elements) : m_dom.start_object(elements);
    }
    bool end_object() {
        shallower();
        if (!m_inElement) return m_dom.end_object();
        return m_elementDom.end_object() && endElement();
    }
    bool start_array(std::size_t elements) {
        if (!deeper()) return false;
        beginElement();
        if (m_inElement) return m_elementDom.start_array(elements);
        if (depth() == 2 && m_topKey == m_listKey) {
            ++m_listsSeen;
            m_index = 0;
            m_listDepth = m_sink.takeList(m_root) ? 2 : 0;
        }
        return m_dom.start_array(elements);
    }
    bool end_array() {
        shallower();
        if (m_inElement) return m_elementDom.end_array() && endElement();
        if (m_listDepth && depth() == 1) m_listDepth = 0;  // the list ends
        return m_dom.end_array();
    }

    int listsSeen() const { return m_listsSeen; }

private:
    using Dom = nlohmann::detail::json_sax_dom_parser<json>;

    // A value directly in the taken list starts an element (for an array or
    // object depth() already counts it).
    bool atListLevel(int level) const { return m_listDepth && !m_inElement && level == m_listDepth; }
    // One builder serves every element: each leaves it with nothing open,
    // having built into m_current, which is emptied in between.
    void beginElement() {
        if (atListLevel(depth() - 1)) m_inElement = true;
    }
    bool endElement() {
        if (depth() != m_listDepth) return true;
        m_inElement = false;
        handOver();
        return true;
    }
    void handOver() {
        m_sink.element(m_current, m_index++);
        m_current = json();  // whatever the sink left of it is freed now
    }
    template <class Event>
    bool value(Event event) {
        if (atListLevel(depth())) {
            event(m_elementDom);
            handOver();
            return true;
        }
        return m_inElement ? event(m_elementDom) : event(m_dom);
    }

    Dom m_dom;
    json m_current;  // the element being read
    Dom m_elementDom;
    json& m_root;
    std::string_view m_listKey;
    JsonElementSink& m_sink;
    std::string m_topKey;
    int m_listDepth = 0;  // 2 while inside the taken list, else 0
    int m_listsSeen = 0;
    bool m_inElement = false;
    std::size_t m_index = 0;
};

void appendText(std::string_view text, std::string& out, std::size_t limit) {
    // Only as much of the string as can still be shown is escaped.
    const std::size_t room = limit > out.size() ? limit - out.size() : 0;
    std::size_t take = std::min(text.size(), room + 1);
    while (take < text.size() && take > 0 && (static_cast<unsigned char>(text[take]) & 0xC0) == 0x80) --take;
    out += json(std::string(text.substr(0, take))).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Appends the compact rendering of `value` (as dump() writes it) until `out` reaches `limit`. Every level
// opened writes a bracket first, so the recursion is no deeper than `limit`.
void appendBounded(const json& value, std::string& out, std::size_t limit) {
    if (out.size() > limit) return;
    switch (value.type()) {
        case json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = value.begin(); it != value.end() && out.size() <= limit; ++it) {
                if (!first) out += ',';
                first = false;
                appendText(it.key(), out, limit);
                out += ':';
                appendBounded(it.value(), out, limit);
            }
            out += '}';
            return;
        }
        case json::value_t::array: {
            out += '[';
            bool first = true;
            for (auto it = value.begin(); it != value.end() && out.size() <= limit; ++it) {
                if (!first) out += ',';
                first = false;
                appendBounded(*it, out, limit);
            }
            out += ']';
            return;
        }
        case json::value_t::string: appendText(value.get_ref<const std::string&>(), out, limit); return;
        default: out += value.dump(-1, ' ', false, json::error_handler_t::replace); return;
    }
}

std::string cut(std::string text, std::size_t maxChars) {
    if (text.size() <= maxChars) return text;
    std::size_t keep = maxChars > 3 ? maxChars - 3 : 0;
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    text.resize(keep);
    return text + "...";
}

std::string errnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// Runs the parser over the text through a limiting SAX handler; on failure, says where and why in error.
template <class Sax>
bool parseThrough(Sax& sax, std::string_view text, int maxDepth, std::string& error) {
    try {
        const bool ok = json::sax_parse(text.begin(), text.end(), &sax);
        if (ok && !sax.error() && !sax.tooDeep()) return true;
    } catch (const std::exception& e) {
        // The parser reports through the SAX interface; this is for anything it throws past it.
        error = "cannot be read as JSON: " + describe(e);
        return false;
    }
    if (sax.tooDeep()) {
        error = lineAndColumn(text, offsetOfDepth(text, maxDepth)) + ": nested deeper than " +
                std::to_string(maxDepth) + " levels of arrays and objects";
    } else if (sax.error()) {
        error = lineAndColumn(text, sax.errorOffset()) + ": " + *sax.error();
    } else {
        error = lineAndColumn(text, text.size()) + ": incomplete JSON";
    }
    return false;
}

}  // namespace

std::optional<json> parseJson(std::string_view text, std::string& error, int maxDepth) {
    json document;
    LimitedSax sax(document, maxDepth);
    if (!parseThrough(sax, text, maxDepth, error)) return std::nullopt;
    return document;
}

std::optional<json> parseJsonStreaming(std::string_view text, std::string& error, std::string_view listKey,
                                       JsonElementSink& sink, int& listsSeen, int maxDepth) {
    json document;
    StreamingSax sax(document, maxDepth, listKey, sink);
    const bool ok = parseThrough(sax, text, maxDepth, error);
    listsSeen = sax.listsSeen();
    if (!ok) return std::nullopt;
    return document;
}

FileRead readTextFile(const std::filesystem::path& path, std::string& contents, std::string& error,
                      std::size_t maxBytes) {
    contents.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return FileRead::Missing;
        error = "cannot be opened: " + errnoText(errno);
        return FileRead::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = "cannot be read: " + errnoText(errno);
        ::close(fd);
        return FileRead::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? "is a directory, not a file" : "is not a regular file";
        ::close(fd);
        return FileRead::NotRegular;
    }
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        error = "is larger than the limit of " + std::to_string(maxBytes) + " bytes";
        ::close(fd);
        return FileRead::Failed;
    }
    // The read itself stays blocking: a regular file never waits, and a short read is retried.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    contents.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            error = "cannot be read: " + errnoText(errno);
            ::close(fd);
            contents.clear();
            return FileRead::Failed;
        }
        if (got == 0) break;
        // A file growing while it is read is still held to the limit.
        if (contents.size() + static_cast<std::size_t>(got) > maxBytes) {
            error = "is larger than the limit of " + std::to_string(maxBytes) + " bytes";
            ::close(fd);
            contents.clear();
            return FileRead::Failed;
        }
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return FileRead::Ok;
}

std::string quoteJson(const json& value, std::size_t maxChars) {
    std::string out;
    appendBounded(value, out, maxChars);
    return cut(std::move(out), maxChars);
}

std::string quoteText(std::string_view text, std::size_t maxChars) {
    std::string out;
    appendText(text, out, maxChars);
    return cut(std::move(out), maxChars);
}

}  // namespace engine
