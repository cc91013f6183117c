#pragma once
// The world's clock. Game time advances by frame time × time scale; the
// unscaled clock runs beside it. Inside a fixed step deltaTime() is the
// fixed step, as components expect.

#include <cstdint>

namespace engine {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr double kFixedStep = 0.02;  // the same step, kept exact for the clock
    static constexpr float kDefaultHeadlessFrameTime = 1.0f / 60.0f;

    double time() const { return m_inFixedStep ? m_fixedTime : m_time; }
    double unscaledTime() const { return m_unscaledTime; }
    float deltaTime() const { return m_inFixedStep ? kFixedDeltaTime : m_deltaTime; }
    float unscaledDeltaTime() const { return m_unscaledDeltaTime; }
    float fixedDeltaTime() const { return kFixedDeltaTime; }
    float timeScale() const { return m_timeScale; }
    // Negative or non-finite scales are refused; 0 stops game time.
    void setTimeScale(float scale);
    std::uint64_t frameCount() const { return m_frameCount; }
    bool inFixedStep() const { return m_inFixedStep; }
    // The longest frame a window run may advance by; longer frames are clamped.
    float maximumDeltaTime() const { return m_maximumDeltaTime; }
    void setMaximumDeltaTime(float seconds) { m_maximumDeltaTime = seconds; }

private:
    friend class World;
    double m_time = 0.0;
    double m_fixedTime = 0.0;
    double m_unscaledTime = 0.0;
    float m_deltaTime = 0.0f;
    float m_unscaledDeltaTime = 0.0f;
    float m_timeScale = 1.0f;
    float m_maximumDeltaTime = 0.1f;
    std::uint64_t m_frameCount = 0;
    bool m_inFixedStep = false;
};

}  // namespace engine
