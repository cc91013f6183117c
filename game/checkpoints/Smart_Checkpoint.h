#pragma once
// The general-purpose checkpoint of a level's chain: a glowing marker with a
// trigger volume. When the player reaches it (directly, or by pressing its
// action button) it switches objects on and off, may play a sound, an
// animation or a still-camera shot behind a fade, may move the player or
// freeze a car, then activates the next marker or ends the level.

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/Button.h"
#include "game/core/ActionButtonOffer.h"

namespace engine {
class Animator;
}

namespace game {

class Smart_Checkpoint : public engine::Component {
public:
    static engine::Ref<Smart_Checkpoint> Instance;

    engine::ObjectRef NextParticle;
    engine::ObjectRef Player;
    std::vector<engine::ObjectRef> OnItems;
    std::vector<engine::ObjectRef> OffItems;
    engine::ObjectRef Canvas;
    engine::Ref<engine::Button> ActionButton;
    engine::AudioClipAsset ActionSound;
    bool lookatcam = false;
    engine::Ref<engine::Camera> Maincamera;
    engine::Ref<engine::Camera> Stillcam;
    float time = 5.0f;
    bool ofobject_imidiaitely = false;
    bool setpositionandrotation = false;
    engine::ObjectRef spawnpoint;
    bool endontime = false;
    float endtime = 0.0f;
    bool endonbutton = false;
    bool changepositiom = false;
    engine::ObjectRef spawnposition;
    bool animation = false;
    std::string animation_name;
    bool holdwalk = false;
    bool holdwalkfalse = false;
    bool holdwalkdoublearm_player = false;
    engine::ObjectRef holdwalkstop_obj;
    bool openspikes = false;
    float open_time = 0.0f;
    engine::ObjectRef spikes;
    bool enable_end = false;
    std::vector<engine::ObjectRef> enables;
    bool disable_end = false;
    std::vector<engine::ObjectRef> disables;
    bool success_wait = false;
    bool sound = false;
    engine::AudioClipAsset clip;
    float stime = 0.0f;

    void onStart() override;
    void onTriggerEnter(const engine::Contact& other) override;
    void onTriggerExit(const engine::Contact& other) override;
    void onDisable() override;

    void CheckPointTask();
    void ItemChange();
    void camerachange();
    void checkpoint_status();
    void showcanvas();
    void task_function();
    void comp();
    void audio();

private:
    engine::Routine stillShot();
    engine::Routine changePosition();
    engine::Animator& modelAnimator() const;
    void playOnController(const engine::AudioClipAsset& oneShot) const;

    // The action button, bound to CheckPointTask while the player stands here.
    ActionButtonOffer m_offer;
};

}  // namespace game
