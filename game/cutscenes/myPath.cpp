/*
 * Runs each flight as a coroutine: PlayPath starts flight, which every unpaused frame adds that
 * frame's share of timePerSegment to currentTimeInWaypoint and lets placeCamera evaluate the
 * segment that starts at currentWaypointIndex. Those two members are the whole position on the
 * path, so pausing and the setters act through shared state and never touch the coroutine. onStart
 * has to come first, because it settles the camera, the look-at flag and the preset curves that
 * placement reads. A flight that runs out ends in StopPath, which applies the end lists and
 * switches the object off.
 */
#include "game/cutscenes/myPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"

namespace game {

namespace {

// Stands in for a zero or negative flight time, so that timePerSegment stays above zero and flight
// can divide by it.
constexpr float kShortestFlight = 0.001f;

void setAll(const std::vector<engine::ObjectRef>& objects, bool active) {
    for (const auto& o : objects) o->setActive(active);
}

}  // namespace

void myPath::onStart() {
    // useMainCamera wins over an assigned selectedCamera; with it off, the active camera is only
    // the fallback for an empty reference.
    if (useMainCamera) {
        selectedCamera = engine::Camera::active(world());
    } else if (!selectedCamera) {
        selectedCamera = engine::Camera::active(world());
        engine::Log::error("No camera selected for following path, defaulting to main camera");
    }
    // placeCamera dereferences target whenever lookAtTarget is set, so the flag is dropped here
    // when there is nothing to look at.
    if (lookAtTarget && !target) {
        lookAtTarget = false;
        engine::Log::error("No target selected to look at, defaulting to normal rotation");
    }
    // The two preset types overwrite the curve stored in the point, while Custom keeps it. This
    // happens only here, so a curve type changed after the start has no effect on the curve.
    for (Vorl_Point& point : points) {
        if (point.curveTypeRotation == Vorl_ECurveType::EaseInAndOut)
            point.rotationCurve = engine::AnimationCurve::easeInOut();
        else if (point.curveTypeRotation == Vorl_ECurveType::Linear)
            point.rotationCurve = engine::AnimationCurve::linear();
        if (point.curveTypePosition == Vorl_ECurveType::EaseInAndOut)
            point.positionCurve = engine::AnimationCurve::easeInOut();
        else if (point.curveTypePosition == Vorl_ECurveType::Linear)
            point.positionCurve = engine::AnimationCurve::linear();
    }
    if (playOnAwake) PlayPath(playOnAwakeTime);
    // The start lists are switched on whole; the second one switches its objects off, as its name says.
    if (Enable_Start) setAll(enabelStart, true);
    if (Disable_Start) setAll(disableStart, false);
}

void myPath::PlayPath(float time) {
    paused = false;
    playing = true;
    // A running flight is stopped first; two of them would both advance the same index and time.
    // The new one begins again at the first point.
    stopRoutine(m_flight);
    m_flight = startRoutine(flight(time > 0.0f ? time : kShortestFlight));
}

// Shares the time equally among segments, whatever their length. Four points make 3 segments when
// open and 4 when looped, so 12 seconds give 4 or 3 seconds each. flight reads the result every
// frame, so a call during a flight changes the speed of what remains.
void myPath::UpdateTimeInSeconds(float seconds) {
    const int segments = pointCount() + (looped ? 1 : 0) - 1;
    // A single point of an open path has no segment: the camera holds on it for the flight's time.
    timePerSegment = seconds / static_cast<float>(std::max(segments, 1));
}

engine::Routine myPath::flight(float time) {
    UpdateTimeInSeconds(time);
    currentWaypointIndex = 0;
    if (points.empty()) {
        StopPath();
        co_return;
    }
    currentTimeInWaypoint = 0.0f;
    // The count is read once, so points must keep its size while a flight runs.
    const int count = pointCount();
    for (;;) {
        // This check comes before the time step, so the frame that reaches 1 still shows the
        // segment's end and the move to the next segment, or the stop, follows one frame later.
        while (currentTimeInWaypoint >= 1.0f) {
            ++currentWaypointIndex;
            // An open path ends on its last point (a single point is its own last point).
            if (!looped && currentWaypointIndex >= count - 1) {
                StopPath();
                co_return;
            }
            // On a looped path of 4 points, index 3 is the closing segment back to point 0.
            // Passing it gives index 4, which Continue turns into 0 and Stop leaves for the check
            // below to end the flight.
            if (currentWaypointIndex == count && afterLoop == Vorl_EAfterLoop::Continue) currentWaypointIndex = 0;
            if (currentWaypointIndex >= count) {
                StopPath();
                co_return;
            }
            // Starting at exactly 0 also ends the inner loop, so at most one point is passed in a
            // frame, however long that frame was.
            currentTimeInWaypoint = 0.0f;
        }
        // A paused flight keeps waiting frame by frame without moving the time or the camera, so
        // clearing the flag is enough to carry on from the same spot.
        if (!paused) {
            currentTimeInWaypoint += world().time().deltaTime() / timePerSegment;
            placeCamera();
        }
        co_await engine::nextFrame();
    }
}

void myPath::placeCamera() {
    if (points.empty()) return;
    engine::Transform& camera = selectedCamera->transform();
    camera.setPosition(GetBezierPosition(currentWaypointIndex, currentTimeInWaypoint));
    if (lookAtTarget) {
        // With the camera on the target there is no direction to look along; it keeps its rotation.
        const glm::vec3 towards = target->transform().position() - camera.position();
        if (glm::length(towards) > 1e-5f) camera.lookAt(target->transform().position());
    } else {
        camera.setRotation(GetLerpRotation(currentWaypointIndex, currentTimeInWaypoint));
    }
}

// Applies the current index and time without advancing them, so a position set through the setters
// shows at once, even while paused. The index must lie within points, because the lookups use
// at(), which throws otherwise.
void myPath::RefreshTransform() { placeCamera(); }

// Wraps the last point to the first: with 4 points, 2 gives 3 and 3 gives 0. This is what closes a
// looped path.
int myPath::nextIndex(int index) const { return index + 1 < pointCount() ? index + 1 : 0; }

glm::vec3 myPath::GetBezierPosition(int index, float time) const {
    const Vorl_Point& from = points.at(static_cast<std::size_t>(index));
    const Vorl_Point& to = points.at(static_cast<std::size_t>(nextIndex(index)));
    // Easing changes how fast s runs, not the shape of the path. The clamp keeps a custom curve
    // from carrying the camera beyond either end point.
    const float s = std::clamp(from.positionCurve.evaluate(time), 0.0f, 1.0f);
    const glm::vec3 p0 = from.position;
    // Handles are offsets from their own point, so moving a point takes its handles along. With
    // points at z 0 and 10 and handles of +1 and -1, the control points lie at z 1 and 9, and s =
    // 0.5 gives 0.375 + 3.375 + 1.25 = 5.
    const glm::vec3 p1 = p0 + from.handlenext;
    const glm::vec3 p3 = to.position;
    const glm::vec3 p2 = p3 + to.handleprev;
    const float u = 1.0f - s;
    return u * u * u * p0 + 3.0f * u * u * s * p1 + 3.0f * u * s * s * p2 + s * s * s * p3;
}

glm::quat myPath::GetLerpRotation(int index, float time) const {
    const Vorl_Point& from = points.at(static_cast<std::size_t>(index));
    const Vorl_Point& to = points.at(static_cast<std::size_t>(nextIndex(index)));
    const float r = from.rotationCurve.evaluate(time);  // not clamped: a custom curve may overshoot
    glm::quat a = glm::normalize(from.rotation);
    glm::quat b = glm::normalize(to.rotation);
    // The short way round; blending towards the opposite sign could pass through zero.
    if (glm::dot(a, b) < 0.0f) b = -b;
    // A weighted sum of two unit quaternions is generally shorter than 1, so it is scaled back
    // before use. For rotations a quarter turn apart, r = 0.5 gives a length of about 0.92.
    const glm::quat blended = a * (1.0f - r) + b * r;
    const float length = glm::length(blended);
    return length > 1e-6f ? blended / length : a;
}

void myPath::PausePath() {
    paused = true;
    playing = false;
}

void myPath::ResumePath() {
    // Without a pause before it, a resume leaves playing as it was and so does not mark an idle
    // path as playing.
    if (paused) playing = true;
    paused = false;
}

// Serves both as the natural end of a flight and as an outside call to cut one short; either way
// the end lists are applied and the object goes inactive last.
void myPath::StopPath() {
    paused = false;
    playing = false;
    stopRoutine(m_flight);
    m_flight = {};
    if (Enable_End) setAll(enabelend, true);
    if (Disable_End) setAll(disableend, false);
    GameManager::Instance->ShowInfoBox();
    object().setActive(false);
}

}  // namespace game

namespace engine {
const std::vector<std::pair<std::string, game::Vorl_ECurveType>>& EnumNames<game::Vorl_ECurveType>::values() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. A new enumerator needs its own entry here.
    static const std::vector<std::pair<std::string, game::Vorl_ECurveType>> names = {
        {"EaseInAndOut", game::Vorl_ECurveType::EaseInAndOut},
        {"Linear", game::Vorl_ECurveType::Linear},
        {"Custom", game::Vorl_ECurveType::Custom}};
    return names;
}
const std::vector<std::pair<std::string, game::Vorl_EAfterLoop>>& EnumNames<game::Vorl_EAfterLoop>::values() {
    static const std::vector<std::pair<std::string, game::Vorl_EAfterLoop>> names = {
        {"Continue", game::Vorl_EAfterLoop::Continue}, {"Stop", game::Vorl_EAfterLoop::Stop}};
    return names;
}
}  // namespace engine

using game::myPath;
// Run state such as currentWaypointIndex is registered beside the settings, but flight resets the
// index and time when it begins, whatever values they were given.
VELMORRA_REGISTER(myPath) {
    type.field("useMainCamera", &myPath::useMainCamera);
    type.field("selectedCamera", &myPath::selectedCamera);
    type.field("lookAtTarget", &myPath::lookAtTarget);
    type.field("target", &myPath::target);
    type.field("playOnAwake", &myPath::playOnAwake);
    type.field("playOnAwakeTime", &myPath::playOnAwakeTime);
    type.field("points", &myPath::points);
    type.field("visual", &myPath::visual);
    type.field("looped", &myPath::looped);
    type.field("alwaysShow", &myPath::alwaysShow);
    type.field("afterLoop", &myPath::afterLoop);
    type.field("currentWaypointIndex", &myPath::currentWaypointIndex);
    type.field("currentTimeInWaypoint", &myPath::currentTimeInWaypoint);
    type.field("timePerSegment", &myPath::timePerSegment);
    type.field("paused", &myPath::paused);
    type.field("playing", &myPath::playing);
    type.field("Enable_Start", &myPath::Enable_Start);
    type.field("enabelStart", &myPath::enabelStart);
    type.field("Disable_Start", &myPath::Disable_Start);
    type.field("disableStart", &myPath::disableStart);
    type.field("Enable_End", &myPath::Enable_End);
    type.field("enabelend", &myPath::enabelend);
    type.field("Disable_End", &myPath::Disable_End);
    type.field("disableend", &myPath::disableend);
    type.method("PlayPath", &myPath::PlayPath);
    type.method("StopPath", &myPath::StopPath);
    type.method("UpdateTimeInSeconds", &myPath::UpdateTimeInSeconds);
    type.method("PausePath", &myPath::PausePath);
    type.method("ResumePath", &myPath::ResumePath);
    type.method("RefreshTransform", &myPath::RefreshTransform);
}
