#pragma once
// A drive cutscene: the police car drives itself from one place to another
// while a cutscene camera glides from its start to a final placement. For
// the scene the player's real car is swapped for a double driven by the AI
// car controller; at the end the real car is put where the double stopped
// and control returns to the player, maybe getting her into or out of the
// car, leaving her running or turning the follow camera. It starts when an
// object with the chosen tag enters its volume, or at once.

#include <string>
#include <vector>

#include <glm/ext/quaternion_float.hpp>
#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/scene3d/Camera.h"

namespace game {

class DriveCutscene : public engine::Component {
public:
    bool Ontrigger = true;
    std::string PLayerTag = "Player";
    engine::Ref<engine::Camera> Cam;
    engine::ObjectRef MainCam;
    engine::ObjectRef DriveCam;
    bool IfCarlevel = false;
    glm::vec3 StartPosition{0.0f};
    glm::quat StartRotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::ObjectRef FinalPosition;
    float SceneTime = 0.0f;
    float TimePassed = 0.0f;
    bool Lerp = false;
    engine::ObjectRef ReaLCar;
    engine::ObjectRef AiCar;
    bool Startcheck = false;
    bool endcheck = false;
    float EndWait = 0.0f;
    engine::ObjectRef Next;
    bool EnterCar = false;
    bool ExitCar = false;
    int Position_Index = 0;
    bool PlayerRun = false;
    bool MainCameraAngle = false;
    float camera_x_val = 0.0f;
    std::vector<engine::ObjectRef> EnableStart;
    std::vector<engine::ObjectRef> DisableStart;
    std::vector<engine::ObjectRef> EnableEnd;
    std::vector<engine::ObjectRef> DisableEnd;
    engine::AudioClipAsset Cutscene_sound;
    bool Loop = false;

    float TotalTime() const { return SceneTime; }
    bool startlerp() const { return Lerp; }
    void startlerp(bool value) { Lerp = value; }

    void onStart() override;
    void onUpdate() override;
    void onTriggerEnter(const engine::Contact& other) override;

    void SetStartPosition(engine::ObjectRef pos);
    void EStart();
    void DStart();
    void EEnd();
    void DEnd();

private:
    engine::Routine startSequence();
    engine::Routine endSequence();
};

}  // namespace game
