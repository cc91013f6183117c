#pragma once
// The arrest of a running suspect. While the player stands next to him the
// arrest button is shown (without a button the arrest happens at once); the
// screen fades, he stops and raises his hands, and the level ends 2 s after
// the press. The component sits on the suspect or on a child of his.

#include "engine/core/Component.h"

namespace game {

class arrest : public engine::Component {
public:
    engine::ObjectRef arrest_btn;
    bool updated = false;
    engine::ObjectRef cylender;

    void onTriggerStay(const engine::Contact& other) override;
    void onTriggerExit(const engine::Contact& other) override;

    void arrest_him();
    void after_fade();
    void succes();

private:
    bool onetime = true;
    bool m_arresting = false;
};

}  // namespace game
