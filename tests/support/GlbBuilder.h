#pragma once
// Builds small glTF binary files in memory for the model tests: a JSON
// document with buffer views and accessors over one binary chunk. Tests
// write the pieces they need and can break any of them on purpose.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

class GlbBuilder {
public:
    GlbBuilder() {
        doc["asset"] = {{"version", "2.0"}};
        doc["buffers"] = nlohmann::json::array();
        doc["bufferViews"] = nlohmann::json::array();
        doc["accessors"] = nlohmann::json::array();
    }

    // Appends floats as an accessor of `type` ("SCALAR", "VEC3", ...); returns its index.
    int floats(const std::vector<float>& values, const std::string& type) {
        const int comps = type == "SCALAR" ? 1 : type == "VEC2" ? 2 : type == "VEC3" ? 3 : type == "VEC4" ? 4 : 16;
        const int view = addView(values.data(), values.size() * 4);
        doc["accessors"].push_back({{"bufferView", view}, {"componentType", 5126},
                                    {"count", values.size() / std::size_t(comps)}, {"type", type}});
        return int(doc["accessors"].size()) - 1;
    }
    int ushorts(const std::vector<std::uint16_t>& values, const std::string& type) {
        const int comps = type == "SCALAR" ? 1 : 4;
        const int view = addView(values.data(), values.size() * 2);
        doc["accessors"].push_back({{"bufferView", view}, {"componentType", 5123},
                                    {"count", values.size() / std::size_t(comps)}, {"type", type}});
        return int(doc["accessors"].size()) - 1;
    }

    std::vector<std::uint8_t> bytes() const {
        nlohmann::json d = doc;
        d["buffers"] = nlohmann::json::array({{{"byteLength", bin.size()}}});
        for (const auto& extra : extraBuffers) d["buffers"].push_back(extra);
        std::string text = d.dump();
        while (text.size() % 4) text += ' ';
        std::vector<std::uint8_t> data = bin;
        while (data.size() % 4) data.push_back(0);
        std::vector<std::uint8_t> out;
        auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
        };
        u32(0x46546C67);
        u32(2);
        u32(std::uint32_t(12 + 8 + text.size() + 8 + data.size()));
        u32(std::uint32_t(text.size()));
        u32(0x4E4F534A);
        out.insert(out.end(), text.begin(), text.end());
        u32(std::uint32_t(data.size()));
        u32(0x004E4942);
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }

    nlohmann::json doc;
    nlohmann::json extraBuffers = nlohmann::json::array();  // after the file's own binary chunk
    std::vector<std::uint8_t> bin;

private:
    int addView(const void* data, std::size_t size) {
        while (bin.size() % 4) bin.push_back(0);
        const std::size_t offset = bin.size();
        bin.resize(offset + size);
        std::memcpy(bin.data() + offset, data, size);
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
        return int(doc["bufferViews"].size()) - 1;
    }
};

}  // namespace testing_support
