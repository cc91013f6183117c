/*
 * Lets listeners write one setting by its key; with an empty Key a call logs an error naming the
 * object and leaves the store alone.
 */
#include "engine/ui/SettingWriter.h"

#include "engine/core/Log.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"

namespace engine {

namespace {
bool haveKey(const SettingWriter& writer) {
    if (!writer.Key.empty()) return true;
    Log::error("SettingWriter on \"" + writer.object().path() + "\" has no Key to write");
    return false;
}
}  // namespace

void SettingWriter::SetInt(int value) {
    if (haveKey(*this)) world().settings().setInt(Key, value);
}

// Reads the stored integer and writes back the sum: 40 with an amount of 5 stores 45, and a
// negative amount takes away.
void SettingWriter::AddInt(int amount) {
    if (haveKey(*this)) world().settings().setInt(Key, world().settings().getInt(Key) + amount);
}

void SettingWriter::SetFloat(float value) {
    if (haveKey(*this)) world().settings().setFloat(Key, value);
}

VELMORRA_REGISTER(SettingWriter) {
    type.field("Key", &SettingWriter::Key);
    type.method("SetInt", &SettingWriter::SetInt);
    type.method("AddInt", &SettingWriter::AddInt);
    type.method("SetFloat", &SettingWriter::SetFloat);
}

}  // namespace engine
