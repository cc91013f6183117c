#pragma once
// A conversation at a marker: when the player walks in, the controls go and
// the dialogue panel shows the first line; each press of the panel's button
// (the level controller's DialogueCheck) shows the next line, may make the
// other character act and may cut the camera to a fixed angle. After the
// last line the controls return and the next marker lights up, or the level
// ends.

#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "game/core/GameManager.h"

namespace game {

// One line of a conversation.
struct DialogueControl {
    std::string DialogueStatment;
    bool SecondPerson = false;
    engine::ObjectRef Model;
    engine::AnimationClipAsset anim;
    bool changeAngle = false;
    engine::ObjectRef CameraAngle;

    template <class B>
    static void reflect(B& r) {
        r.field("DialogueStatment", &DialogueControl::DialogueStatment);
        r.field("SecondPerson", &DialogueControl::SecondPerson);
        r.field("Model", &DialogueControl::Model);
        r.field("anim", &DialogueControl::anim);
        r.field("changeAngle", &DialogueControl::changeAngle);
        r.field("CameraAngle", &DialogueControl::CameraAngle);
    }
};

class PickCheckPoint : public engine::Component {
public:
    engine::Ref<GameManager> GameManage;
    engine::ObjectRef NectCheckPoint;
    engine::ObjectRef MainCamera;
    std::vector<DialogueControl> dialogue;
    engine::Ref<engine::Image> DialoguePanel;
    engine::ObjectRef DialogueText;
    int i = 0;
    engine::AnimationClipAsset AnimationPlay;
    bool positionset = false;
    bool Run = false;
    bool forexercise = false;
    float camera_x_val = 0.0f;
    std::vector<engine::ObjectRef> OnItems;
    std::vector<engine::ObjectRef> OffItems;
    bool anothermodel = false;
    engine::ObjectRef model;
    bool nocontrolson = false;

    void onTriggerEnter(const engine::Contact& other) override;

    void NextDialogue();
    void ItemChange();
    void change_Angle(engine::ObjectRef Angle);

private:
    void showLine(bool withCameraCut);
    void endConversation();
    engine::Object& talkingModel() const;
    bool m_over = false;
};

}  // namespace game
