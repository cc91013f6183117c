#pragma once
// The daily coin reward of the main menu: a cycle of day buttons (day 1 pays
// 500 coins, up to day 7 with 3500). A moment after the menu starts it opens
// the reward panel with only the next day's button enabled, or, when today's
// reward has already been taken, shows the locked-reward object instead.
//
// Days are days of the year on the device's local calendar. "NextDay" holds
// the day from which the next reward may be taken, and "NextDayYear" the year
// of that day, so that a reward taken on 31 December is offered again on
// 1 January. A store written without the year (or a day that cannot be one)
// is read so that no player is ever locked out for a year, nor paid twice on
// one day: see nextRewardDate().

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace game {

// A day on the device's calendar.
struct CalendarDay {
    int year = 1970;
    int dayOfYear = 1;  // 1 for 1 January

    static int daysInYear(int year);
    CalendarDay next() const;
    bool operator==(const CalendarDay&) const = default;
    auto operator<=>(const CalendarDay&) const = default;
};

class DailyReward : public engine::Component {
public:
    // Where "today" comes from: the device's local date unless a test sets its own.
    using Clock = std::function<CalendarDay()>;
    static void setClock(Clock clock);
    static CalendarDay today();
    static CalendarDay localToday();

    engine::ObjectRef Unlockui;
    float _WaitBeforeActivating = 2.0f;
    engine::Ref<engine::Image> RewardsPanel;
    std::vector<engine::Ref<engine::Button>> dayRewardButton;
    engine::Ref<engine::Image> RewardCollectedPanel;
    engine::Ref<engine::Image> black;
    int _Today = 0;
    int _NextDay = 0;

    static constexpr int kCoinsPerDay = 500;
    static constexpr int kPaidDays = 7;

    void onStart() override;

    void CollectReward(int dayToGet);
    void HideTarget(engine::ObjectRef Target);
    void ShowTarget(engine::ObjectRef Target);

    // The day from which the stored state lets the next reward be taken, as
    // read on `today`. Exposed for the tests of the day rules.
    static CalendarDay nextRewardDate(int storedNextDay, bool hasYear, int storedYear, CalendarDay today);

private:
    engine::Routine openPanel();
    void showPanel();
    void setAllButtons(bool interactable);

    CalendarDay m_today;
    bool m_collected = false;  // this start's reward has been paid
};

}  // namespace game
