#pragma once
// A level that ends when all its enemies are down; enemies report each death.

#include <vector>

#include "engine/core/Component.h"

namespace game {

struct QuestID {
    std::vector<engine::ObjectRef> Enemies;
    template <class B>
    static void reflect(B& r) {
        r.field("Enemies", &QuestID::Enemies);
    }
};

class QuestGame : public engine::Component {
public:
    int LevelID = 0;
    std::vector<QuestID> QID;
    int value = 0;

    void onStart() override;
    // One enemy fewer; the last one completes the level.
    void RemaningEnemies();
};

}  // namespace game
