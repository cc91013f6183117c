#pragma once
// A marker the player drives into: the car stops, a short camera shot shows
// the station's roller door opening with the car placed in front of it (or,
// at a school stop, children getting into or out of the car), then the car
// is freed and the next marker lights up.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene3d/Camera.h"

namespace game {

class PoliceStationDoor : public engine::Component {
public:
    engine::ObjectRef NextParticle;
    engine::ObjectRef StationDoor;  // animator flag "Open"
    engine::Ref<engine::Camera> DoorCamera;
    engine::ObjectRef carposition;
    engine::ObjectRef Car;  // may be unset
    bool School = false;
    engine::Ref<engine::Camera> Schoolcamera;
    bool Drop = false;
    std::vector<engine::ObjectRef> Dropchilds;
    bool Pick = false;
    std::vector<engine::ObjectRef> Pickchilds;
    bool onpolice = false;
    engine::ObjectRef ps;

    void onTriggerEnter(const engine::Contact& other) override;

    void HideThisParticle();
    void f_NextParticle();

private:
    engine::Routine doorSequence();
    engine::Routine schoolSequence();
    void setKinematic(bool kinematic) const;
    void showChildren(bool shown) const;

    bool m_stopped = false;  // the car has been stopped here; the stop runs once
};

}  // namespace game
