#pragma once
// The checkpoint that stages the small everyday tasks without a task
// component of their own: at the action button her model plays the task's
// animation (eating, brushing teeth, picking something up, the wardrobe or
// the oven), items come and go, something may glide into her hand, the
// screen may fade with a caption while she is moved, and then the next
// marker lights up. The same marker reacts to the police car on the road: it
// can stop the car for a moment, fade and switch items, let her out, or end
// the level. Every behaviour is a switch set per marker in the scene.

#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "game/core/ActionButtonOffer.h"
#include "game/core/GameManager.h"

namespace game {

class DirectionCheckpoint : public engine::Component {
public:
    engine::Ref<GameManager> GM;
    bool FadeOn = false;
    bool Fadetextbool = false;
    bool OnObject = false;
    bool Justtrigger = false;
    bool oven = false;
    bool Justtrigger_on_off = false;
    bool Success = false;
    bool JustStop = false;
    bool ChangeAnimatorLayer = false;
    bool singlehand = false;
    bool eat = false;
    bool EnterCar = false;
    bool ExitCar = false;
    float dropWait = 1.0f;
    bool OpenStationDoor = false;
    bool CloseStationDoor = false;
    bool SetRotation = false;
    bool SetPosition = false;
    engine::ObjectRef pos;
    bool JoystickOff = false;
    bool Run = false;
    bool Almari = false;
    bool runingfalse = false;
    engine::ObjectRef ps;
    bool needcomp = false;
    float needcomptime = 4.0f;
    int DropValue = 0;
    engine::ObjectRef NextParticle;
    engine::ObjectRef Player;
    engine::ObjectRef mainModel;
    engine::ObjectRef ChangePlayerPosition;
    std::vector<engine::ObjectRef> OnItems;
    std::vector<engine::ObjectRef> OffItems;
    engine::AnimationClipAsset ActionAnim;
    engine::AnimationClipAsset BrushAnim;
    engine::Ref<engine::Button> ActionButton;
    std::string FadetextStatment;
    engine::AudioClipAsset EatSound;
    engine::AudioClipAsset WashSound;
    bool NeedLerp = false;
    bool Startlerp = false;
    engine::ObjectRef Item;
    glm::vec3 Startp{0.0f};
    engine::ObjectRef Endp;
    glm::quat StartR{1.0f, 0.0f, 0.0f, 0.0f};
    float TotalTime = 0.0f;
    float TimePassed = 0.0f;
    bool forexercise = false;
    float camera_x_val = 0.0f;
    bool changeangle_on_action = false;
    bool Cameralerp = false;
    engine::ObjectRef endp;
    float time_for_lerp = 0.0f;
    bool otherModel = false;
    float TIME = 0.0f;
    engine::AnimationClipAsset otherAnim;
    engine::ObjectRef Model;

    void onTriggerEnter(const engine::Contact& other) override;
    void onTriggerExit(const engine::Contact& other) override;
    void onUpdate() override;
    void onDisable() override;

    void CheckPointTask();
    void Task();
    void ItemChange();
    void f_FadeOn();
    void f_FadeOff();
    void f_NextParticle();
    void ShowFadetext();
    void DropWait();
    void Againunfreeze();
    void DrivingControlsBack();
    void OffFadeText();
    void p();

private:
    void playerEntered(engine::Object& player);
    void carEntered();
    void plainTask();
    void fadeTask();
    void brushTask();
    void endOfMarkerLook();
    void setFollowYaw(float yaw) const;
    engine::Object& taskModel();

    ActionButtonOffer m_offer;
    bool check = true;
    bool m_tasked = false;
    bool m_carHandled = false;
};

}  // namespace game
