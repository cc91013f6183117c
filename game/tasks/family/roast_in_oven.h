#pragma once
// The oven's popup: 2 s after its object comes on the popup asks to start
// the oven; its OK button (bound in the scene) starts the oven's sound, shows
// the waiting picture and lights the next marker.

#include "engine/core/Asset.h"
#include "engine/core/Component.h"

namespace game {

class roast_in_oven : public engine::Component {
public:
    engine::ObjectRef Popup;
    engine::AudioClipAsset OvenSOund;
    engine::ObjectRef waiting_Img;
    engine::ObjectRef Next_checkpoint;

    void onStart() override;

    void showpopup();
    void ok();

private:
    bool m_started = false;
};

}  // namespace game
