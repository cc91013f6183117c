#pragma once
// Opens the drag-and-drop game under a fade: the controls and top buttons go
// and, a second later, the game's panel comes up.

#include <vector>

#include "engine/core/Component.h"

namespace game {

class OnBookArrangments : public engine::Component {
public:
    std::vector<engine::ObjectRef> EnableSt;
    std::vector<engine::ObjectRef> DisableSt;

    void onStart() override;

    void StartSetup();
    void EnableStart();
    void DisableStart();
};

}  // namespace game
