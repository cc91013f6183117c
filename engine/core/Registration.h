#pragma once
// What a .cpp file includes to write a component's registration block (see
// Reflection.h for the table it fills in):
//
//   VELMORRA_REGISTER(Smart_Checkpoint) {
//       type.order(game::order::kLevelController);
//       VELMORRA_FIELD(NextParticle);          // scene key "NextParticle"
//       type.field("next", &Smart_Checkpoint::NextParticle);  // a scene key of its own
//       VELMORRA_METHOD(AfterFade);
//   }
//
// VELMORRA_FIELD and VELMORRA_METHOD take the member once and use its name as
// the scene key; the explicit form is for the few whose key differs and for
// overloaded methods.
//
// The block needs the codec of every field kind, and with them the JSON
// reader and glm's quaternions; keeping the block in the .cpp file keeps
// those out of everything that merely includes the component's header.

#include <type_traits>

#include "engine/core/FieldCodecs.h"
#include "engine/core/Reflection.h"

#define VELMORRA_REGISTER(Type)                                                                          \
    static void velmorraDescribe_##Type(::engine::TypeBuilder<Type>& type);                             \
    [[maybe_unused]] static const ::engine::TypeRegistrar<Type> velmorraRegistrar_##Type(#Type,          \
                                                                                       &velmorraDescribe_##Type); \
    static void velmorraDescribe_##Type([[maybe_unused]] ::engine::TypeBuilder<Type>& type)

// Inside a registration block: a field or method whose scene key is the member's name.
#define VELMORRA_FIELD(member) type.field(#member, &std::remove_reference_t<decltype(type)>::Class::member)
#define VELMORRA_METHOD(member) type.method(#member, &std::remove_reference_t<decltype(type)>::Class::member)
