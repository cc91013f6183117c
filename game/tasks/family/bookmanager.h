#pragma once
// The drag-and-drop screen game: items lie on a panel; one finger drags the
// selected item, which snaps onto its own slot when it meets it; let go
// anywhere else, it goes back to where it lay. When every item is placed
// the level ends, or, in the washing variant, the wash button comes up.

#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"

namespace game {

class InputTouch;

class bookmanager : public engine::Component {
public:
    static engine::Ref<bookmanager> Instance;

    engine::ObjectRef book;
    bool dragging = false;
    int totalBooks = 0;
    std::vector<engine::ObjectRef> OnItems;
    std::vector<engine::ObjectRef> OffItems;
    bool washing = false;
    engine::AudioClipAsset DropSound;
    bool No_success_on_numbbers = false;
    engine::ObjectRef Wash_btn;
    engine::ObjectRef effect1;
    engine::ObjectRef effect2;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

    void remaining_Books();
    void ItemChange();
    void wash();
    void success();

private:
    void showHighlights(InputTouch& item, bool shown) const;
    int Counter = 0;
    bool m_finished = false;
};

}  // namespace game
