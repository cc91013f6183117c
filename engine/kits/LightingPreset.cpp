/*
 * Swaps a set of scene values on enable and puts the saved ones back on disable. onEnable records
 * each value just before overwriting it, and onDisable writes the records back through the same
 * handles, with m_applied pairing the two calls. Sun and TurnSun are read again on disable, so
 * restoring relies on them being unchanged in between.
 */
#include "engine/kits/LightingPreset.h"

#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"

namespace engine {

void LightingPreset::onEnable() {
    // A second enable without a disable would save the preset's own values as the originals.
    if (m_applied) return;
    m_applied = true;
    if (Light* sun = Sun.get()) {
        m_sunColour = sun->LightColour;
        m_sunIntensity = sun->Intensity;
        m_ambient = sun->Ambient;
        m_sunRotation = sun->transform().rotation();
        sun->LightColour = SunColour;
        sun->Intensity = SunIntensity;
        sun->Ambient = Ambient;
        if (TurnSun) sun->transform().setRotation(Transform::eulerToQuat(SunRotation));
    }
    m_skies.clear();
    for (const auto& ref : Cameras) {
        if (Camera* camera = ref.get()) {
            m_skies.emplace_back(ref, camera->Background);
            camera->Background = Sky;
        }
    }
    m_shown.clear();
    for (const ObjectRef& ref : Show) {
        if (Object* o = ref.get()) {
            // The earlier flag is recorded rather than assumed, so an object that was already
            // active stays active after onDisable. Show and Hide share this one list, since
            // undoing either is the same setActive call.
            m_shown.emplace_back(ref, o->activeSelf());
            o->setActive(true);
        }
    }
    for (const ObjectRef& ref : Hide) {
        if (Object* o = ref.get()) {
            m_shown.emplace_back(ref, o->activeSelf());
            o->setActive(false);
        }
    }
}

void LightingPreset::onDisable() {
    if (!m_applied) return;
    m_applied = false;
    if (Light* sun = Sun.get()) {
        sun->LightColour = m_sunColour;
        sun->Intensity = m_sunIntensity;
        sun->Ambient = m_ambient;
        if (TurnSun) sun->transform().setRotation(m_sunRotation);
    }
    // Each handle is resolved again, so a camera or object that has gone since onEnable is
    // skipped.
    for (const auto& [ref, sky] : m_skies)
        if (Camera* camera = ref.get()) camera->Background = sky;
    for (const auto& [ref, was] : m_shown)
        if (Object* o = ref.get()) o->setActive(was);
}

VELMORRA_REGISTER(LightingPreset) {
    type.field("Sun", &LightingPreset::Sun);
    type.field("SunColour", &LightingPreset::SunColour);
    type.field("SunIntensity", &LightingPreset::SunIntensity);
    type.field("Ambient", &LightingPreset::Ambient);
    type.field("TurnSun", &LightingPreset::TurnSun);
    type.field("SunRotation", &LightingPreset::SunRotation);
    type.field("Sky", &LightingPreset::Sky);
    type.field("Cameras", &LightingPreset::Cameras);
    type.field("Show", &LightingPreset::Show);
    type.field("Hide", &LightingPreset::Hide);
}

}  // namespace engine
