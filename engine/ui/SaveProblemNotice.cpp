#include "engine/ui/SaveProblemNotice.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"

namespace engine {

void SaveProblemNotice::onUpdate() {
    const double now = world().time().unscaledTime();
    if (showing()) {
        if (now < m_hideAt) return;
        m_hideAt = -1.0;
        if (Object* panel = Panel.get()) panel->setActive(false);
        return;
    }
    // Claimed only by a notice that can show it, so a scene without a panel leaves it to the next one.
    Object* panel = Panel.get();
    if (!panel || !world().settings().claimSaveProblemNotice()) return;
    if (Text* label = Label.get()) label->setText(kMessage);
    panel->setActive(true);
    m_hideAt = now + std::max(Seconds, 0.0f);
}

VELMORRA_REGISTER(SaveProblemNotice) {
    type.field("Panel", &SaveProblemNotice::Panel);
    type.field("Label", &SaveProblemNotice::Label);
    type.field("Seconds", &SaveProblemNotice::Seconds);
}

}  // namespace engine
