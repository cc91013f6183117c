#pragma once
// The coin total "TotalMoney", shared by every screen that pays or shows it.

#include <string>

namespace engine {
class SettingsStore;
}

namespace game {

// Adds `amount` coins and returns the new total. The total never wraps: a
// store already near the largest number keeps the largest number (logged).
int addCoins(engine::SettingsStore& store, int amount);
// The total as the menus show it.
std::string coinsText(int total);

}  // namespace game
