/*
 * Sets the label's text when a contact with the right tag enters. Nothing here restores the old
 * text on leaving, so the caption stays until something else replaces it.
 */
#include "engine/kits/TriggerCaption.h"

#include "engine/core/Registration.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/ui/Text.h"

namespace engine {

void TriggerCaption::onTriggerEnter(const Contact& contact) {
    if (!contact.compareTag(Tag)) return;
    if (Text* label = Label.get()) label->setText(Caption);
}

VELMORRA_REGISTER(TriggerCaption) {
    type.field("Label", &TriggerCaption::Label);
    type.field("Caption", &TriggerCaption::Caption);
    type.field("Tag", &TriggerCaption::Tag);
}

}  // namespace engine
