/*
 * Builds the archive in memory as one string, appending a header, the data and padding for each
 * entry in turn. Each name is checked before its header is written, and one bad name gives up the
 * whole archive, so the caller gets either every entry or nothing. The checksum comes after the
 * other header fields because it sums them all.
 */
#include "app/TarWriter.h"

#include <cstdio>
#include <cstring>

namespace app {

namespace {

constexpr std::size_t kBlock = 512;

// An octal field of `width` bytes: width - 1 digits, zero-filled, then a NUL.
void octal(char* field, std::size_t width, unsigned long long value) {
    // Digits are filled from the right, so 0644 in an 8-byte field becomes "0000644" and a NUL.
    // The value must fit in width - 1 digits: higher bits are dropped.
    for (std::size_t i = width - 1; i-- > 0;) {
        field[i] = static_cast<char>('0' + (value & 7));
        value >>= 3;
    }
    field[width - 1] = '\0';
}

bool fits(const std::string& name) {
    if (name.empty() || name.size() > 100 || name.front() == '/') return false;
    std::size_t at = 0;
    // The bound is <= so that a trailing slash is seen: in "a/" the last part starts at 2, is
    // empty, and the name is refused.
    while (at <= name.size()) {
        const std::size_t slash = name.find('/', at);
        const std::string part = name.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    return true;
}

}  // namespace

std::optional<std::string> tarArchive(const std::vector<TarEntry>& entries) {
    std::string out;
    for (const TarEntry& entry : entries) {
        if (!fits(entry.name)) return std::nullopt;
        char header[kBlock] = {};
        std::memcpy(header, entry.name.data(), entry.name.size());
        octal(header + 100, 8, 0644);                                      // mode
        octal(header + 108, 8, 0);                                         // owner
        octal(header + 116, 8, 0);                                         // group
        octal(header + 124, 12, entry.data.size());                        // size
        octal(header + 136, 12, static_cast<unsigned long long>(entry.modified < 0 ? 0 : entry.modified));
        header[156] = '0';                                                 // a regular file
        std::memcpy(header + 257, "ustar", 6);                             // magic, with its NUL
        std::memcpy(header + 263, "00", 2);                                // version
        // The checksum is taken with its own field read as spaces.
        std::memset(header + 148, ' ', 8);
        unsigned long sum = 0;
        for (const char c : header) sum += static_cast<unsigned char>(c);
        // The largest possible sum, 512 * 255 = 130560, stays below 8^6 = 262144, so six digits
        // are enough.
        octal(header + 148, 7, sum);  // six digits and a NUL
        header[155] = ' ';
        out.append(header, kBlock);
        out += entry.data;
        // The outer remainder keeps full blocks unpadded: 513 bytes take 511 zeros, 512 bytes take
        // none.
        out.append((kBlock - entry.data.size() % kBlock) % kBlock, '\0');
    }
    out.append(2 * kBlock, '\0');
    return out;
}

}  // namespace app
