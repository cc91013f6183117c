#pragma once
// The book goes into the school bag: a second after start the model plays
// "bagenter", and a second later the book is gone (and maybe something else
// shows).

#include "engine/core/Component.h"

namespace game {

class enterinbag : public engine::Component {
public:
    engine::ObjectRef Model;
    engine::ObjectRef book;
    bool on = false;
    engine::ObjectRef on_obj;

    void onStart() override;

private:
    engine::Routine pack();
};

}  // namespace game
