#pragma once
// A label that shows an integer of the settings store and follows it: the
// coin total of the in-play bar. `Text` on the same object gets `Prefix`,
// the number in decimal, then `Suffix`, whenever the number changes.
//
//   {"type": "SettingLabel", "Key": "TotalMoney"}

#include <optional>
#include <string>

#include "engine/core/Component.h"

namespace engine {

class SettingLabel : public Component {
public:
    std::string Key;
    std::string Prefix;
    std::string Suffix;

    void onEnable() override;
    void onUpdate() override;

private:
    void refresh();
    std::optional<int> m_shown;
};

}  // namespace engine
