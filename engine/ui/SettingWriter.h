#pragma once
// Writes one key of the settings store from interface listeners, for
// settings screens whose controls need no code of their own: a slider's
// OnValueChanged bound to SetFloat stores the volume, a button bound to
// SetInt stores a choice, a hold button's press bound to AddInt counts.

#include <string>

#include "engine/core/Component.h"

namespace engine {

class SettingWriter : public Component {
public:
    std::string Key;

    void SetInt(int value);
    void AddInt(int amount);
    void SetFloat(float value);
};

}  // namespace engine
