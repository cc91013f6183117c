/*
 * Holds the journal that recorders append to, and registers the test components' fields and
 * methods under string names. Members left out of the registration, such as Counter's updates and
 * Recorder's two callbacks, are set or read directly by the C++ tests.
 */
#include "support/TestComponents.h"

#include "engine/core/Registration.h"

namespace testing_support {

// Built on the first call and kept for the whole process, so entries carry over from one test to
// the next until clearJournal() runs.
std::vector<std::string>& journal() {
    static std::vector<std::string> entries;
    return entries;
}

void clearJournal() { journal().clear(); }

}  // namespace testing_support

using testing_support::Counter;
using testing_support::EarlyRecorder;
using testing_support::Everything;
using testing_support::Recorder;

VELMORRA_REGISTER(Recorder) {
    type.field("label", &Recorder::label);
    type.field("Target", &Recorder::Target);
    type.field("Targets", &Recorder::Targets);
    type.method("Ping", &Recorder::Ping);
    type.method("PingWith", &Recorder::PingWith);
}

// The class adds no members to Recorder; only its order sets it apart.
VELMORRA_REGISTER(EarlyRecorder) {
    type.inherits<Recorder>();
    type.order(-100);
}

VELMORRA_REGISTER(Counter) {
    type.field("Value", &Counter::Value);
    type.method("Add", &Counter::Add);
}

VELMORRA_REGISTER(Everything) {
    type.field("Flag", &Everything::Flag);
    type.field("Count", &Everything::Count);
    type.field("Speed", &Everything::Speed);
    type.field("Text", &Everything::Text);
    type.field("Offset", &Everything::Offset);
    type.field("Turn", &Everything::Turn);
    type.field("Tint", &Everything::Tint);
    type.field("Other", &Everything::Other);
    type.field("CounterRef", &Everything::CounterRef);
    type.field("Items", &Everything::Items);
    type.field("Numbers", &Everything::Numbers);
    type.field("OnClick", &Everything::OnClick);
    type.field("Spawn", &Everything::Spawn);
}
