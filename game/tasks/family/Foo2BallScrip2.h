#pragma once
// Football with the two children: she kicks the ball to the first child,
// who kicks it back, then to the second, who kicks it back, and once more to
// each; after the fourth return the level ends.

#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"

namespace game {

class Foo2BallScrip2 : public engine::Component {
public:
    engine::Ref<GameManager> GM;
    engine::Ref<engine::Button> ActionButton;
    engine::ObjectRef PlayerKickPosition;
    engine::ObjectRef Player;
    engine::AnimationClipAsset KickAnim;
    engine::ObjectRef Ball;
    std::vector<engine::ObjectRef> KidsPlayer;
    int girlwait = 5;
    int successcount = 0;
    std::vector<engine::ObjectRef> Camera;

    void onTriggerEnter(const engine::Contact& other) override;

    void KickBall();
    void KickBall1();

private:
    engine::Routine KickAgain();
    engine::Routine KickAgain1();
    void kickTo(engine::Object& child);
    void stopBall();
    void offerKick(void (Foo2BallScrip2::*kick)());
    bool m_started = false;
    bool m_ballAway = false;
    bool m_finished = false;
};

}  // namespace game
