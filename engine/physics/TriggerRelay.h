#pragma once
// Passes the trigger events of its object's volume on to scene-bound
// listeners, for scenes that need a volume to switch something without a
// component of their own: on enter and on exit of an object whose tag is
// `Tag` (any tag when empty) it calls the bound methods and, when set, writes
// a line to the log.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MethodBinding.h"

namespace engine {

class TriggerRelay : public Component {
public:
    std::string Tag;
    std::vector<MethodBinding> OnEnter;
    std::vector<MethodBinding> OnExit;
    std::string EnterLog;
    std::string ExitLog;

    void onTriggerEnter(const Contact& contact) override;
    void onTriggerExit(const Contact& contact) override;

    int enters() const { return m_enters; }
    int exits() const { return m_exits; }

private:
    int m_enters = 0;
    int m_exits = 0;
};

}  // namespace engine
