#pragma once
// A marker for a walking character instead of the player: when the
// patrolling character (tag "AI_Bot") reaches it, it may start running,
// stop, turn, play an action while the player picks something up and switch
// objects on and off; then the patrol moves on to its next waypoint. The
// marker works once; the last of a chain may end the level.

#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"

namespace game {

class AI_bot_checkpoint : public engine::Component {
public:
    engine::ObjectRef bot;
    engine::AnimationClipAsset ActionAnim;
    engine::AudioClipAsset Actionsound;
    engine::ObjectRef Nextchkpoint;
    bool enable_objects = false;
    std::vector<engine::ObjectRef> On_objects;
    float On_time = 1.0f;
    bool disable_objects = false;
    std::vector<engine::ObjectRef> Off_objects;
    float Off_time = 1.0f;
    bool success = false;
    engine::ObjectRef Player;
    bool need_to_change_position = false;
    engine::ObjectRef Bot_spawn_position;
    bool lookat = false;
    engine::ObjectRef lookatobject;
    bool forcestop = false;
    bool rotation = false;
    engine::ObjectRef rot_obj;
    bool runon_checkpoint = false;

    void onTriggerEnter(const engine::Contact& other) override;
    void onLateUpdate() override;

    void CheckPointTask();
    void wait_for_animation();
    void next_waypoint();
    void on();
    void off();
    void succes();

private:
    bool m_reached = false;
};

}  // namespace game
