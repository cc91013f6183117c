#pragma once
// A camera flight along a path of points joined by cubic Bezier segments.
// The camera turns either by blending the rotations stored at the points or
// by keeping a target in view; each segment eases its position and rotation
// by the curves of the point it starts from. A closed path flies back to the
// first point and may go round again. When the flight ends the level's
// instruction box is shown and the path's object switches itself off.

#include <vector>

#include <glm/ext/quaternion_float.hpp>
#include <glm/glm.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Colour.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/scene3d/Camera.h"

namespace game {

enum class Vorl_ECurveType { EaseInAndOut = 0, Linear = 1, Custom = 2 };
enum class Vorl_EAfterLoop { Continue = 0, Stop = 1 };

struct Vorl_Point {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 handleprev{0.0f, 0.0f, -1.0f};
    glm::vec3 handlenext{0.0f, 0.0f, 1.0f};
    Vorl_ECurveType curveTypeRotation = Vorl_ECurveType::EaseInAndOut;
    engine::AnimationCurve rotationCurve = engine::AnimationCurve::easeInOut();
    Vorl_ECurveType curveTypePosition = Vorl_ECurveType::Linear;
    engine::AnimationCurve positionCurve = engine::AnimationCurve::linear();
    bool chained = true;  // for scene-editing tools

    Vorl_Point() = default;
    Vorl_Point(const glm::vec3& at, const glm::quat& turn) : position(at), rotation(turn) {}

    template <class B>
    static void reflect(B& r) {
        r.field("position", &Vorl_Point::position);
        r.field("rotation", &Vorl_Point::rotation);
        r.field("handleprev", &Vorl_Point::handleprev);
        r.field("handlenext", &Vorl_Point::handlenext);
        r.field("curveTypeRotation", &Vorl_Point::curveTypeRotation);
        r.field("rotationCurve", &Vorl_Point::rotationCurve);
        r.field("curveTypePosition", &Vorl_Point::curveTypePosition);
        r.field("positionCurve", &Vorl_Point::positionCurve);
        r.field("chained", &Vorl_Point::chained);
    }
};

// Display colours for scene-editing tools; nothing reads them in play.
struct Vorl_Visual {
    engine::Colour pathColor{0.0f, 1.0f, 0.0f, 1.0f};
    engine::Colour inactivePathColor{0.5f, 0.5f, 0.5f, 1.0f};
    engine::Colour frustrumColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Colour handleColor{1.0f, 0.92f, 0.016f, 1.0f};

    template <class B>
    static void reflect(B& r) {
        r.field("pathColor", &Vorl_Visual::pathColor);
        r.field("inactivePathColor", &Vorl_Visual::inactivePathColor);
        r.field("frustrumColor", &Vorl_Visual::frustrumColor);
        r.field("handleColor", &Vorl_Visual::handleColor);
    }
};

class myPath : public engine::Component {
public:
    bool useMainCamera = true;
    engine::Ref<engine::Camera> selectedCamera;
    bool lookAtTarget = false;
    engine::ObjectRef target;
    bool playOnAwake = false;
    float playOnAwakeTime = 10.0f;
    std::vector<Vorl_Point> points;
    Vorl_Visual visual;
    bool looped = false;
    bool alwaysShow = true;
    Vorl_EAfterLoop afterLoop = Vorl_EAfterLoop::Continue;
    int currentWaypointIndex = 0;
    float currentTimeInWaypoint = 0.0f;
    float timePerSegment = 0.0f;
    bool paused = false;
    bool playing = false;
    bool Enable_Start = false;
    std::vector<engine::ObjectRef> enabelStart;
    bool Disable_Start = false;
    std::vector<engine::ObjectRef> disableStart;
    bool Enable_End = false;
    std::vector<engine::ObjectRef> enabelend;
    bool Disable_End = false;
    std::vector<engine::ObjectRef> disableend;

    void onStart() override;

    void PlayPath(float time);
    void StopPath();
    void UpdateTimeInSeconds(float seconds);
    void PausePath();
    void ResumePath();
    bool IsPaused() const { return paused; }
    bool IsPlaying() const { return playing; }
    int GetCurrentWayPoint() const { return currentWaypointIndex; }
    void SetCurrentWayPoint(int index) { currentWaypointIndex = index; }
    float GetCurrentTimeInWaypoint() const { return currentTimeInWaypoint; }
    void SetCurrentTimeInWaypoint(float time) { currentTimeInWaypoint = time; }
    void RefreshTransform();

    glm::vec3 GetBezierPosition(int index, float time) const;
    glm::quat GetLerpRotation(int index, float time) const;

private:
    engine::Routine flight(float time);
    void placeCamera();
    int nextIndex(int index) const;
    int pointCount() const { return static_cast<int>(points.size()); }

    engine::RoutineRef m_flight;
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::Vorl_ECurveType> {
    static const std::vector<std::pair<std::string, game::Vorl_ECurveType>>& values();
};
template <>
struct EnumNames<game::Vorl_EAfterLoop> {
    static const std::vector<std::pair<std::string, game::Vorl_EAfterLoop>>& values();
};
}  // namespace engine
