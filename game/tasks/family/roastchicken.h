#pragma once
// The roast: dresses the chicken's material raw or roasted, and when it is
// roasted lights the next marker and sends the two children to the table.

#include "engine/core/Asset.h"
#include "engine/core/Component.h"

namespace game {

class roastchicken : public engine::Component {
public:
    engine::ObjectRef Nextcheckpoint;
    engine::MaterialAsset chicken_m;
    engine::TextureAsset Roaset_texture;
    engine::TextureAsset normal_texture;
    engine::ObjectRef Girl;
    engine::ObjectRef boy;
    engine::ObjectRef Girl_p;
    engine::ObjectRef boy_p;
    bool startcheck = false;

    void onStart() override;

    void roast();

private:
    void dress(const engine::TextureAsset& texture);
};

}  // namespace game
