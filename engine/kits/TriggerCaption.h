#pragma once
// Names the task on a shared button: when an object of `Tag` enters this
// object's trigger volume, `Label` takes `Caption`. A marker that offers the
// action button carries one, so the button says what it will do ("Get in",
// "Wash hands", "Arrest") instead of a bare "Action".
//
//   {"type": "TriggerCaption", "Label": "@actionlabel:Text", "Caption": "Open the door"}

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

class Text;

class TriggerCaption : public Component {
public:
    Ref<Text> Label;
    std::string Caption;
    std::string Tag = "Player";

    void onTriggerEnter(const Contact& contact) override;
};

}  // namespace engine
