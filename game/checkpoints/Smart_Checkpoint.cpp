#include "game/checkpoints/Smart_Checkpoint.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/Rigidbody.h"
#include "engine/settings/SettingsStore.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerCar.h"
#include "game/core/TriggerScript.h"
#include "game/player/PlayerAnimationC.h"

namespace game {

engine::Ref<Smart_Checkpoint> Smart_Checkpoint::Instance;

namespace {
void setAll(const std::vector<engine::ObjectRef>& objects, bool active) {
    for (const auto& o : objects) o->setActive(active);
}
}  // namespace

void Smart_Checkpoint::onStart() { Instance = this; }

void Smart_Checkpoint::onTriggerEnter(const engine::Contact& other) {
    if (!other.compareTag("Player")) return;
    Player = other.object;
    if (!ActionButton) {
        CheckPointTask();
        return;
    }
    ActionButton->object().setActive(true);
    // Standing in the volume offers one binding; coming back does not stack a second one.
    if (!m_bound) {
        engine::Ref<Smart_Checkpoint> self = this;
        m_binding = ActionButton->OnClick.addListener([self] { self->CheckPointTask(); });
        m_bound = true;
    }
}

void Smart_Checkpoint::onTriggerExit(const engine::Contact& other) {
    if (!other.compareTag("Player") || !ActionButton) return;
    ActionButton->object().setActive(false);
    if (m_bound) {
        ActionButton->OnClick.removeListener(m_binding);
        m_bound = false;
    }
}

engine::Animator* Smart_Checkpoint::modelAnimator() const {
    return Player->getComponent<PlayerAnimationC>()->mainModel->getComponent<engine::Animator>();
}

void Smart_Checkpoint::playOnController(const engine::AudioClipAsset& sound) const {
    if (auto* source = GameManager::Instance->object().getComponent<engine::AudioSource>())
        source->playOneShot(sound, 1.0f);
}

void Smart_Checkpoint::CheckPointTask() {
    if (endontime) {
        invoke("camerachange", endtime);
        invoke("checkpoint_status", endtime);
    }
    if (sound && world().settings().getInt("sounds") == 0) {
        sound = false;
        invoke("audio", stime);
    }
    if (Canvas) Canvas->setActive(false);
    if (ActionButton) ActionButton->object().setActive(false);
    if (ActionSound) playOnController(ActionSound);
    if (holdwalkdoublearm_player) modelAnimator()->setBool("holdwalk", true);
    if (holdwalkfalse) holdwalkstop_obj->getComponent<engine::Animator>()->setBool("holdwalk", false);
    if (lookatcam) {
        GameManager::Instance->ImageFade();
        startRoutine(stillShot());
        if (ofobject_imidiaitely) ItemChange();
        else invoke("ItemChange", time);
        if (changepositiom) startRoutine(changePosition());
    } else {
        invoke("ItemChange", 0.3f);
        invoke("checkpoint_status", 0.3f);
        if (animation) modelAnimator()->play(animation_name);
    }
    if (openspikes) invoke("task_function", open_time);
}

engine::Routine Smart_Checkpoint::stillShot() {
    co_await engine::waitSeconds(1.2f);
    if (holdwalk) modelAnimator()->setBool("holdsinglwarm", true);
    if (animation) modelAnimator()->play(animation_name);
    if (setpositionandrotation) {
        Player->transform().setPosition(spawnpoint->transform().position());
        Player->transform().setRotation(spawnpoint->transform().rotation());
    }
    Stillcam->object().setActive(true);
    Maincamera->setEnabled(false);
    if (!endonbutton) {
        invoke("camerachange", time);
        invoke("checkpoint_status", time);
    }
}

engine::Routine Smart_Checkpoint::changePosition() {
    co_await engine::waitSeconds(1.0f);
    Player->transform().setPosition(spawnposition->transform().position());
    Player->transform().setRotation(spawnposition->transform().rotation());
    // Only a car has these; a player on foot skips them.
    disableCarController(*Player);
    if (auto* body = Player->getComponent<engine::Rigidbody>()) {
        body->Drag = 40.0f;
        body->setConstraints(engine::RigidbodyConstraints::FreezeAll);
    }
}

void Smart_Checkpoint::ItemChange() {
    setAll(OffItems, false);
    setAll(OnItems, true);
}

void Smart_Checkpoint::camerachange() {
    Maincamera->setEnabled(true);
    Stillcam->object().setActive(false);
}

void Smart_Checkpoint::checkpoint_status() {
    if (NextParticle) {
        NextParticle->setActive(true);
        if (enable_end) setAll(enables, true);
        if (disable_end) setAll(disables, false);
        world().destroy(object());
    } else if (success_wait) {
        invoke("comp", 2.0f);
    } else {
        GameManager::Instance->object().getComponent<TriggerScript>()->StayinParking();
        world().destroy(object());
    }
}

void Smart_Checkpoint::showcanvas() {
    Canvas->setActive(true);
    world().destroy(object());
}

void Smart_Checkpoint::task_function() { spikes->setActive(true); }

void Smart_Checkpoint::comp() { GameManager::Instance->object().getComponent<TriggerScript>()->StayinParking(); }

void Smart_Checkpoint::audio() { playOnController(clip); }

}  // namespace game

using game::Smart_Checkpoint;
VELMORRA_REGISTER(Smart_Checkpoint) {
    type.field("NextParticle", &Smart_Checkpoint::NextParticle);
    type.field("Player", &Smart_Checkpoint::Player);
    type.field("OnItems", &Smart_Checkpoint::OnItems);
    type.field("OffItems", &Smart_Checkpoint::OffItems);
    type.field("Canvas", &Smart_Checkpoint::Canvas);
    type.field("ActionButton", &Smart_Checkpoint::ActionButton);
    type.field("ActionSound", &Smart_Checkpoint::ActionSound);
    type.field("lookatcam", &Smart_Checkpoint::lookatcam);
    type.field("Maincamera", &Smart_Checkpoint::Maincamera);
    type.field("Stillcam", &Smart_Checkpoint::Stillcam);
    type.field("time", &Smart_Checkpoint::time);
    type.field("ofobject_imidiaitely", &Smart_Checkpoint::ofobject_imidiaitely);
    type.field("setpositionandrotation", &Smart_Checkpoint::setpositionandrotation);
    type.field("spawnpoint", &Smart_Checkpoint::spawnpoint);
    type.field("endontime", &Smart_Checkpoint::endontime);
    type.field("endtime", &Smart_Checkpoint::endtime);
    type.field("endonbutton", &Smart_Checkpoint::endonbutton);
    type.field("changepositiom", &Smart_Checkpoint::changepositiom);
    type.field("spawnposition", &Smart_Checkpoint::spawnposition);
    type.field("animation", &Smart_Checkpoint::animation);
    type.field("animation_name", &Smart_Checkpoint::animation_name);
    type.field("holdwalk", &Smart_Checkpoint::holdwalk);
    type.field("holdwalkfalse", &Smart_Checkpoint::holdwalkfalse);
    type.field("holdwalkdoublearm_player", &Smart_Checkpoint::holdwalkdoublearm_player);
    type.field("holdwalkstop_obj", &Smart_Checkpoint::holdwalkstop_obj);
    type.field("openspikes", &Smart_Checkpoint::openspikes);
    type.field("open_time", &Smart_Checkpoint::open_time);
    type.field("spikes", &Smart_Checkpoint::spikes);
    type.field("enable_end", &Smart_Checkpoint::enable_end);
    type.field("enables", &Smart_Checkpoint::enables);
    type.field("disable_end", &Smart_Checkpoint::disable_end);
    type.field("disables", &Smart_Checkpoint::disables);
    type.field("success_wait", &Smart_Checkpoint::success_wait);
    type.field("sound", &Smart_Checkpoint::sound);
    type.field("clip", &Smart_Checkpoint::clip);
    type.field("stime", &Smart_Checkpoint::stime);
    for (auto [name, method] : std::initializer_list<std::pair<const char*, void (Smart_Checkpoint::*)()>>{
             {"CheckPointTask", &Smart_Checkpoint::CheckPointTask}, {"ItemChange", &Smart_Checkpoint::ItemChange},
             {"camerachange", &Smart_Checkpoint::camerachange}, {"checkpoint_status", &Smart_Checkpoint::checkpoint_status},
             {"showcanvas", &Smart_Checkpoint::showcanvas}, {"task_function", &Smart_Checkpoint::task_function},
             {"comp", &Smart_Checkpoint::comp}, {"audio", &Smart_Checkpoint::audio}})
        type.method(name, method);
}
