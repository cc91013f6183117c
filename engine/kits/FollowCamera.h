#pragma once
// The on-foot camera: orbits the followed character at a yaw, a height and a
// distance, looking at a point TargetHeight above her feet. The look pad
// writes how far the finger moved this frame to the axes "LookX" and "LookY"
// (within -1..1; right and up positive); the camera turns by that times
// LookSensitivity degrees and lowers by it times HeightSensitivity; while the look pad turns the camera,
// the character is turned to face the same way, so pushing the stick
// forward walks her away from the camera.
//
// With AvoidWalls, a static solid collider (one without a Rigidbody)
// between the looked-at point and the camera's place pulls the camera in to
// just short of it, on the same line, so the view keeps its direction. Besides
// the line itself, four rays from the looked-at point to WallMargin right,
// left, above and below the camera's place find a wall that passes beside the
// line (a door jamb's edge) and would stand in the camera's near plane. The
// camera comes in at once; it goes back out at ReturnSpeed, so an edge that a
// side ray touches one frame and misses the next cannot make it jump to and fro.
//
// Game code sets Yaw and TargetHeight directly (a close-up, a cutscene's
// end). Setting Yaw from code orbits the camera but leaves the character's
// facing alone. Disabled, the camera stays wherever game code puts it.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

class FollowCamera : public Component {
public:
    // The follow camera enabled last; it stays set while that one is disabled
    // (a camera cut) and reads as unset once its object is destroyed.
    static Ref<FollowCamera> Instance;

    ObjectRef Target;           // the followed object
    float Yaw = 0.0f;           // degrees about +Y; 0 looks along +Z
    float TargetHeight = 1.5f;  // the looked-at point above the target's origin
    float Height = 2.5f;        // the camera above the target's origin
    float Distance = 4.0f;      // behind the target, measured flat
    // A full swipe across half a 1920-wide canvas turns the view about 180 degrees.
    float LookSensitivity = 4.0f;     // yaw degrees per unit of "LookX"
    float HeightSensitivity = 0.08f;  // height units per unit of "LookY"
    float MinHeight = 0.5f;
    float MaxHeight = 6.0f;
    bool TurnTarget = true;     // the look pad turns the character too
    // Indoors a wall between her and the camera would fill the view: the camera comes in
    // along its line to her head, to just this side of the nearest static solid in the way.
    bool AvoidWalls = false;
    float WallMargin = 0.3f;    // metres kept between the camera and that wall
    float ReturnSpeed = 3.0f;   // metres a second the camera goes back out once a wall is passed

    void onEnable() override;
    void onLateUpdate() override;

    // Puts the camera where the current settings say, now (also done every frame),
    // as far out as the walls let it at once.
    void snap();
    // Faces the camera the way the followed object faces (bound in scenes as "setcam").
    void alignWithTarget();
    // The yaw last applied by the look pad this frame (0 when it did not turn).
    float lastLookTurn() const { return m_lastTurn; }
    // How many metres short of its place the walls keep the camera now.
    float pulledIn() const { return m_pull; }

private:
    // The camera's place, `easeSeconds` of easing back out allowed (0: all the way at once).
    void place(float easeSeconds);
    // How far from the looked-at point, along the line to `place`, the camera may stand.
    float clearReach(const glm::vec3& look, const glm::vec3& place) const;

    float m_lastTurn = 0.0f;
    float m_pull = 0.0f;
};

}  // namespace engine
