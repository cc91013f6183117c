#pragma once
// Settings shared by an interface subtree: an alpha multiplied into every
// graphic below it, whether the elements below take input (Interactable),
// and whether its graphics stop the pointer at all (BlocksPointer; off, the
// pointer passes through to what lies beneath). IgnoreParentGroups makes it
// the last group that counts on the way up.

#include "engine/core/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float Alpha = 1.0f;
    bool Interactable = true;
    bool BlocksPointer = true;
    bool IgnoreParentGroups = false;

    float alpha() const;
    void setAlpha(float alpha);
};

}  // namespace engine
