// An object held in a character's hand: at the hand node of the holder's
// active model, moved by the offset in the hand's axes, following the
// holder, moving to whichever model is active, left alone without one.

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/kits/HoldInHand.h"
#include "engine/scene3d/ModelRenderer.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Holding {
    engine::World world;
    engine::Object* holder = nullptr;
    engine::ModelRenderer* plain = nullptr;
    engine::ModelRenderer* uniform = nullptr;
    engine::Object* item = nullptr;
    engine::HoldInHand* hold = nullptr;

    Holding() {
        holder = &world.createObject("Mother");
        holder->transform().setPosition({3, 0, -2});
        plain = &model("Model 0", "people/mother");
        uniform = &model("Model 1", "people/mother_police");
        uniform->object().setActive(false);
        item = &world.createObject("Trophy");
        item->transform().setPosition({0, 5, 0});
        hold = &item->addComponent<engine::HoldInHand>();
        hold->Holder = holder;
        hold->Offset = {0, -0.1f, 0};
        world.step(kFrame);
    }
    engine::ModelRenderer& model(const char* name, const char* file) {
        engine::Object& o = world.createObject(name, holder);
        auto& r = o.addComponent<engine::ModelRenderer>();
        r.setModel(engine::ModelAsset{file});
        return r;
    }
    // Where the item should be for a model: its hand, then the offset in the hand's axes.
    glm::vec3 expected(engine::ModelRenderer& r) {
        const glm::mat4 m = r.nodeWorldMatrix(r.node("hand.R"));
        return glm::vec3(m[3]) + glm::mat3(glm::normalize(glm::vec3(m[0])), glm::normalize(glm::vec3(m[1])),
                                           glm::normalize(glm::vec3(m[2]))) * hold->Offset;
    }
};

TEST(HoldInHand, TheItemSitsInTheHandOfTheActiveModelAndFollowsIt) {
    Holding h;
    ASSERT_TRUE(h.plain->model()) << "the shipped mother";
    EXPECT_EQ(h.hold->hand(), h.plain);
    EXPECT_LT(glm::distance(h.item->transform().position(), h.expected(*h.plain)), 1e-3f);
    const float handHeight = h.plain->nodePosition("hand.R").y;
    EXPECT_GT(handHeight, 0.5f);
    EXPECT_LT(handHeight, 1.5f) << "a hand at a standing woman's side";
    // She walks on: the item goes with her.
    h.holder->transform().setPosition({10, 0, 4});
    h.world.step(kFrame);
    EXPECT_LT(glm::distance(h.item->transform().position(), h.expected(*h.plain)), 1e-3f);
    EXPECT_GT(h.item->transform().position().x, 9.0f);
    // She changes into uniform: the other model's hand holds it.
    h.plain->object().setActive(false);
    h.uniform->object().setActive(true);
    h.world.step(kFrame);
    EXPECT_EQ(h.hold->hand(), h.uniform);
    EXPECT_LT(glm::distance(h.item->transform().position(), h.expected(*h.uniform)), 1e-3f);
}

TEST(HoldInHand, WithoutAModelWithThatHandTheItemStaysPut) {
    Holding h;
    h.hold->Node = "no such hand";
    h.item->transform().setPosition({0, 5, 0});
    h.world.step(kFrame);
    EXPECT_EQ(h.hold->hand(), nullptr);
    EXPECT_FALSE(h.hold->place());
    EXPECT_EQ(h.item->transform().position(), glm::vec3(0, 5, 0));
    h.hold->Node = "hand.R";
    h.hold->Holder = nullptr;
    h.world.step(kFrame);
    EXPECT_EQ(h.item->transform().position(), glm::vec3(0, 5, 0));
}

}  // namespace
