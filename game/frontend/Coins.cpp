/*
 * Changes the stored coin total in one read and one write, holding it within the range of int.
 */
#include "game/frontend/Coins.h"

#include <cstdint>
#include <limits>

#include "engine/core/Log.h"
#include "engine/settings/SettingsStore.h"

namespace game {

int addCoins(engine::SettingsStore& store, int amount) {
    // Added in 64 bits, because 2147483600 + 500 would overflow an int; here it is seen to exceed
    // 2147483647 and is cut to that. A negative amount subtracts, and the total may fall below
    // zero.
    const std::int64_t wanted = std::int64_t{store.getInt("TotalMoney")} + amount;
    constexpr std::int64_t kMost = std::numeric_limits<int>::max();
    constexpr std::int64_t kLeast = std::numeric_limits<int>::min();
    std::int64_t total = wanted;
    if (wanted > kMost || wanted < kLeast) {
        total = wanted > kMost ? kMost : kLeast;
        engine::Log::warning("coins: the total cannot hold " + std::to_string(wanted) + "; kept at " +
                             std::to_string(total));
    }
    store.setInt("TotalMoney", static_cast<int>(total));
    return static_cast<int>(total);
}

std::string coinsText(int total) { return std::to_string(total); }

}  // namespace game
