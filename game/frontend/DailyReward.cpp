/*
 * Offers at most one reward per start and keeps its progress in the settings store. onStart fixes
 * the current day and, after a delay, showPanel repairs the stored state, asks nextRewardDate
 * whether a reward is due, and either shows the locked object or arms a single day button. That
 * button's listener leads to CollectReward, which pays through addCoins and writes the next due
 * day and the advanced day count. Both steps use the day taken at start, so they agree even if
 * midnight passes in between.
 */
#include "game/frontend/DailyReward.h"

#include <ctime>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/frontend/Coins.h"

namespace game {

namespace {
// Holds the replacement clock for the whole program; it starts empty, which today() takes to mean
// the device's date.
DailyReward::Clock& clockSlot() {
    static DailyReward::Clock clock;
    return clock;
}
constexpr int kFirstYear = 1970;
constexpr int kLastYear = 9999;
}  // namespace

int CalendarDay::daysInYear(int year) {
    // So 2024 and 2000 have 366 days, while 1900 and 2023 have 365.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 366 : 365;
}

CalendarDay CalendarDay::next() const {
    // Day 365 of 2023 leads to day 1 of 2024, but day 365 of 2024 leads to day 366.
    if (dayOfYear >= daysInYear(year)) return {year + 1, 1};
    return {year, dayOfYear + 1};
}

// Setting an empty clock brings the local date back.
void DailyReward::setClock(Clock clock) { clockSlot() = std::move(clock); }

CalendarDay DailyReward::today() { return clockSlot() ? clockSlot()() : localToday(); }

CalendarDay DailyReward::localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_yday from 0, while CalendarDay holds the full year and
    // counts days from 1.
    return {local.tm_year + 1900, local.tm_yday + 1};
}

// Turns whatever the store holds into a day no later than tomorrow, so the wait is never longer
// than one day. A result of today or earlier means the reward is due.
CalendarDay DailyReward::nextRewardDate(int storedNextDay, bool hasYear, int storedYear, CalendarDay today) {
    const CalendarDay tomorrow = today.next();
    if (hasYear) {
        // The year is checked first, so daysInYear only sees a plausible one; day 366 passes for
        // 2024 but not for 2023.
        if (storedYear < kFirstYear || storedYear > kLastYear || storedNextDay < 1 ||
            storedNextDay > CalendarDay::daysInYear(storedYear)) {
            engine::Log::warning("DailyReward: the stored next day " + std::to_string(storedNextDay) + " of year " +
                                 std::to_string(storedYear) + " is not a day; the reward is offered today");
            return today;
        }
        const CalendarDay next{storedYear, storedNextDay};
        // Taking a reward always sets tomorrow. A later day means the device's
        // clock went back (or the store was edited): wait one day, not months.
        if (next > tomorrow) {
            engine::Log::warning("DailyReward: the stored next day is after tomorrow (the clock went back?); "
                                 "the reward is offered from tomorrow");
            return tomorrow;
        }
        return next;
    }
    // A day without its year. One day past today at most can be this year's
    // (that is what taking a reward writes); a later one was written in an
    // earlier year, before the turn of the year, and has passed.
    if (storedNextDay > CalendarDay::daysInYear(today.year) + 1) {
        engine::Log::warning("DailyReward: the stored next day " + std::to_string(storedNextDay) +
                             " is not a day of the year; the reward is offered today");
        return today;
    }
    // On day 1 a stored 366 is more than one day ahead, so it dates from an earlier year and the
    // reward is due. On day 40 a stored 41 is tomorrow and still has to wait.
    if (storedNextDay > today.dayOfYear + 1) return today;
    return {today.year, storedNextDay};
}

void DailyReward::onStart() {
    m_today = today();
    startRoutine(openPanel());
}

engine::Routine DailyReward::openPanel() {
    co_await engine::waitSeconds(_WaitBeforeActivating);
    showPanel();
}

void DailyReward::showPanel() {
    auto& store = world().settings();
    const int buttons = static_cast<int>(dayRewardButton.size());
    const int collected = store.getInt("CollectedDay");
    // With 7 buttons, a stored count of 7 means the cycle is complete and starts over at 0. The
    // reset also keeps the count usable as an index into dayRewardButton further down.
    if (collected >= buttons || collected < 0) {
        if (collected < 0)
            engine::Log::warning("DailyReward: the stored collected day " + std::to_string(collected) +
                                 " is negative; the cycle starts again at day 1");
        store.setInt("CollectedDay", 0);
    }
    // With no day stored, the reward is due at once. Day and year are written together so that
    // they describe the same date.
    if (!store.hasKey("NextDay")) {
        store.setInt("NextDay", m_today.dayOfYear);
        store.setInt("NextDayYear", m_today.year);
    }
    _NextDay = store.getInt("NextDay");
    _Today = m_today.dayOfYear;

    const CalendarDay next =
        nextRewardDate(_NextDay, store.hasKey("NextDayYear"), store.getInt("NextDayYear"), m_today);
    // CalendarDay's defaulted comparison goes by member order, year before dayOfYear, so day 365
    // of 2023 comes before day 1 of 2024. Swapping those members would break this test.
    if (m_today < next) {
        if (engine::Object* locked = Unlockui.get()) locked->setActive(true);
        return;
    }
    if (buttons == 0) {
        engine::Log::warning("DailyReward on \"" + object().path() + "\": no day buttons; no reward to offer");
        return;
    }
    RewardsPanel->object().setActive(true);
    // Everything is disabled first, so the one button enabled at the end is the only one that can
    // be tapped.
    setAllButtons(false);
    const int day = store.getInt("CollectedDay");
    engine::Button* button = dayRewardButton[static_cast<std::size_t>(day)].get();
    if (!button) {
        engine::Log::warning("DailyReward on \"" + object().path() + "\": day button " + std::to_string(day) +
                             " is not set; no reward to offer");
        return;
    }
    // The listener holds a reference that it checks on each tap, not a bare this, because the
    // button may outlive this component.
    engine::Ref<DailyReward> self = this;
    button->OnClick.addListener([self, day] {
        if (DailyReward* reward = self.get()) reward->CollectReward(day);
    });
    button->setInteractable(true);
}

void DailyReward::CollectReward(int dayToGet) {
    // One reward per start of the panel: a second tap (or a second listener) pays nothing.
    if (m_collected) return;
    m_collected = true;
    auto& store = world().settings();
    // Days count from 0 here: day 0 pays 500 and day 6 pays 3500. Any other day pays nothing but
    // still uses up the reward and advances the cycle.
    if (dayToGet >= 0 && dayToGet < kPaidDays) {
        const int coins = kCoinsPerDay * (dayToGet + 1);
        addCoins(store, coins);
        if (engine::Image* panel = RewardCollectedPanel.get())
            if (auto* label = panel->object().getComponentInChildren<engine::Text>(true))
                label->setText("You Got " + std::to_string(coins) + " Coins");
    }
    setAllButtons(false);
    if (engine::Image* panel = RewardCollectedPanel.get()) panel->object().setActive(true);
    if (engine::Image* backdrop = black.get()) backdrop->object().setActive(true);
    const CalendarDay tomorrow = m_today.next();
    // Both keys must change together: a reward taken on 31 December 2023 stores day 1 with year
    // 2024, and day 1 beside the old year would count as long past.
    store.setInt("NextDay", tomorrow.dayOfYear);
    store.setInt("NextDayYear", tomorrow.year);
    // May reach the number of buttons after the last day; showPanel turns that back into 0 at the
    // next start.
    store.setInt("CollectedDay", store.getInt("CollectedDay") + 1);
}

void DailyReward::HideTarget(engine::ObjectRef Target) {
    if (engine::Object* target = Target.get()) target->setActive(false);
}

void DailyReward::ShowTarget(engine::ObjectRef Target) {
    if (engine::Object* target = Target.get()) target->setActive(true);
}

void DailyReward::setAllButtons(bool interactable) {
    // Empty slots in the list are skipped, so a missing button does not stop the others from being
    // set.
    for (auto& button : dayRewardButton)
        if (engine::Button* b = button.get()) b->setInteractable(interactable);
}

}  // namespace game

using game::DailyReward;
// Only the scene references, the delay and the callable methods are registered; _Today, _NextDay
// and the collected flag are run state that showPanel and CollectReward fill in.
VELMORRA_REGISTER(DailyReward) {
    type.field("Unlockui", &DailyReward::Unlockui);
    type.field("_WaitBeforeActivating", &DailyReward::_WaitBeforeActivating);
    type.field("RewardsPanel", &DailyReward::RewardsPanel);
    type.field("dayRewardButton", &DailyReward::dayRewardButton);
    type.field("RewardCollectedPanel", &DailyReward::RewardCollectedPanel);
    type.field("black", &DailyReward::black);
    type.method("CollectReward", &DailyReward::CollectReward);
    type.method("HideTarget", &DailyReward::HideTarget);
    type.method("ShowTarget", &DailyReward::ShowTarget);
}
