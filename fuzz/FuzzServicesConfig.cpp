// libFuzzer target: any bytes as the services configuration load or give one error naming
// the file, never crash.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/services/ServicesConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto config = engine::services::ServicesConfig::parse(text, "services.json", error);
    if (!config && error.rfind("services.json: ", 0) != 0) __builtin_trap();
    return 0;
}
