#pragma once
// A level's cutscene: a camera glides towards a point (or holds still, maybe
// turning to watch something) while a caption is typed letter by letter in a
// panel; then the screen fades and the cutscene hands over to the next one in
// its chain, to the player with the level's instruction box, or back to the
// level in the middle of play. The level controller's skip button cuts the
// whole chain short and always ends on foot with the instruction box. Each
// cutscene is one object; it starts when that object becomes active and
// destroys the object when it is done.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"
#include "game/core/GameManager.h"

namespace game {

class UpdatedCutScene : public engine::Component {
public:
    engine::Ref<GameManager> GM;
    engine::ObjectRef Camera;
    engine::ObjectRef FinalPoint;
    engine::ObjectRef CameraLookAt;
    float SceneTime = 0.0f;
    bool StillCamera = false;
    bool MergeScene = false;
    engine::ObjectRef MergedScene;
    bool StartSceneInstruction = false;
    bool MiddleScene = false;
    bool PersonCam = false;
    bool CarCam = false;
    bool ShowInfo = false;
    std::vector<engine::ObjectRef> EnableSt;
    std::vector<engine::ObjectRef> DisableSt;
    std::vector<engine::ObjectRef> EnableEnd;
    std::vector<engine::ObjectRef> DisableEnd;
    engine::Ref<engine::Image> CutScenePanel;
    engine::Ref<engine::Text> CutSceneText;
    std::string TextString;
    engine::Ref<engine::Button> skip;
    bool noskip = false;
    bool startFade = false;

    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

    void StartAfterFade();
    void SkipAllScenes();
    void EnableStart();
    void DisableStart();
    void EnableLast();
    void DisableLast();
    void forall();

private:
    engine::Routine sceneSequence();
    engine::Routine skipSequence();
    void applyStartLists();
    void applyEndLists();
    void letScreenSleep();
    bool endsInTheCar() const;

    engine::UiEvent<>::ListenerId m_skipBinding = 0;
    bool m_skipBound = false;
    bool m_skipping = false;
    bool m_endListsApplied = false;
};

}  // namespace game
