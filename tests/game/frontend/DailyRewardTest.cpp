// The daily reward: the day rules (a table of stored states read on a given
// day, the turn of the year and bad stored values among them), and the panel
// on a small fixture: its delay, the one enabled day, paying once, the
// locked day after, the cycle, and tampered values.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "FrontServicesWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/frontend/DailyReward.h"

using game::CalendarDay;
using game::DailyReward;

namespace {

// --- The day rules ------------------------------------------------------------

struct DayCase {
    // The name becomes the suffix of the generated test's name, so it must be unique in the table
    // and made of letters, digits or underscores.
    const char* name;
    int storedNextDay;
    // False stands for a store that holds the day without its year. The rows then pass 0 as the
    // stored year.
    bool hasYear;
    int storedYear;
    CalendarDay today;
    bool available;
};

class DayRules : public ::testing::TestWithParam<DayCase> {};

TEST_P(DayRules, TheRewardIsOfferedExactlyWhenThePlayerExpectsIt) {
    const DayCase& c = GetParam();
    // The rule is a pure function of the stored values and a given day, so the table needs neither
    // a world nor the device's clock.
    const CalendarDay next = DailyReward::nextRewardDate(c.storedNextDay, c.hasYear, c.storedYear, c.today);
    // The reward is open from the next reward day onwards, that day included. With next at day
    // 151, day 150 is locked; with next at day 150 or 143, day 150 is open.
    EXPECT_EQ(!(c.today < next), c.available) << "next reward day " << next.year << "/" << next.dayOfYear;
}

// A day without a year is judged by its distance from today. Stored 366 on day 365 is one day
// ahead and locks. Stored 366 on day 1 is 365 days ahead, so it is taken as last year's and the
// reward is open.
INSTANTIATE_TEST_SUITE_P(
    DailyReward, DayRules,
    ::testing::Values(
        // Within one year, with the year stored beside the day.
        DayCase{"CollectedToday", 151, true, 2026, {2026, 150}, false},
        DayCase{"CollectedYesterday", 150, true, 2026, {2026, 150}, true},
        DayCase{"CollectedLastWeek", 143, true, 2026, {2026, 150}, true},
        DayCase{"FirstStart", 150, true, 2026, {2026, 150}, true},
        // The turn of the year: taken on 31 December, offered on 1 January.
        DayCase{"TakenOn31DecemberSeenThatEvening", 1, true, 2027, {2026, 365}, false},
        DayCase{"TakenOn31DecemberSeenOn1January", 1, true, 2027, {2027, 1}, true},
        DayCase{"TakenOn31DecemberOfALeapYear", 1, true, 2029, {2028, 366}, false},
        DayCase{"TakenInDecemberSeenInMarch", 340, true, 2026, {2027, 70}, true},
        // A store written with the day alone (no year): one day ahead at most is this year's.
        DayCase{"DayOnlyCollectedToday", 151, false, 0, {2026, 150}, false},
        DayCase{"DayOnlyCollectedYesterday", 150, false, 0, {2026, 150}, true},
        DayCase{"DayOnlyTakenOn31December", 366, false, 0, {2026, 365}, false},
        DayCase{"DayOnlyTakenOn31DecemberSeenOn1January", 366, false, 0, {2027, 1}, true},
        DayCase{"DayOnlyTakenInDecemberSeenInJanuary", 350, false, 0, {2027, 5}, true},
        // Values no collection writes: never a lock of months, never a second reward today.
        DayCase{"ClockWentBackAWeek", 158, true, 2026, {2026, 150}, false},
        DayCase{"NegativeDay", -40, false, 0, {2026, 150}, true},
        DayCase{"HugeDay", 2000000000, false, 0, {2026, 150}, true},
        DayCase{"HugeDayWithYear", 2000000000, true, 2026, {2026, 150}, true},
        DayCase{"ZeroDayWithYear", 0, true, 2026, {2026, 150}, true},
        DayCase{"YearOutOfRange", 151, true, 99999, {2026, 150}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DailyRewardDays, AStoredDayAfterTomorrowWaitsOneDayNotMore) {
    // Day 300 is 150 days ahead of day 150, yet the answer is tomorrow, day 151. A clock that was
    // set forward and then back thus costs the player one day of waiting at most.
    const CalendarDay next = DailyReward::nextRewardDate(300, true, 2026, {2026, 150});
    EXPECT_EQ(next, (CalendarDay{2026, 151}));
    // The same limit holds across years: a stored 2031 is brought back to tomorrow in 2026.
    const CalendarDay farYear = DailyReward::nextRewardDate(10, true, 2031, {2026, 150});
    EXPECT_EQ(farYear, (CalendarDay{2026, 151}));
}

TEST(DailyRewardDays, TomorrowCrossesTheYearAndLeapDays) {
    EXPECT_EQ((CalendarDay{2026, 365}).next(), (CalendarDay{2027, 1}));
    EXPECT_EQ((CalendarDay{2028, 365}).next(), (CalendarDay{2028, 366}));
    EXPECT_EQ((CalendarDay{2028, 366}).next(), (CalendarDay{2029, 1}));
    // A century year is a leap year when 400 divides it: 2100 ends at day 365, while 2000 goes on
    // to day 366.
    EXPECT_EQ((CalendarDay{2100, 365}).next(), (CalendarDay{2101, 1}));
    EXPECT_EQ((CalendarDay{2000, 365}).next(), (CalendarDay{2000, 366}));
}

TEST(DailyRewardDays, TheDeviceDateIsADayOfTheYear) {
    // This reads the device's real clock, so the result differs from run to run and just its range
    // can be checked.
    const CalendarDay local = DailyReward::localToday();
    EXPECT_GE(local.dayOfYear, 1);
    EXPECT_LE(local.dayOfYear, CalendarDay::daysInYear(local.year));
}

// --- The panel ------------------------------------------------------------------

class DailyPanel : public fronttest::FrontServices {
protected:
    // install comes first, because build creates its objects in the world that it sets up.
    void SetUp() override {
        install();
        build(7);
    }

    // The reward object, its panel with `days` buttons, the confirmation panel and the backdrop.
    void build(int days) {
        engine::Object& canvas = world->createObject("Canvas");
        canvas.addComponent<engine::Canvas>();
        // Makes a child of the canvas, or of the given parent, with a size and an image. The image
        // matters for the panels, since the reward's fields take them by their Image component.
        auto element = [&](const std::string& name, engine::Object* parent, bool active) -> engine::Object& {
            engine::Object& o = world->createObject(name, parent ? parent : &canvas);
            o.setActive(active);
            o.addComponent<engine::RectTransform>().SizeDelta = {200, 100};
            o.addComponent<engine::Image>();
            return o;
        };
        panel = &element("Panel", nullptr, false);
        // build can run a second time in one test, and buttons of the earlier panel must not be
        // wired to the new reward.
        buttons.clear();
        for (int d = 0; d < days; ++d) {
            engine::Object& b = element("Day " + std::to_string(d + 1), panel, true);
            buttons.push_back(&b.addComponent<engine::Button>());
        }
        collected = &element("Collected", nullptr, false);
        engine::Object& message = world->createObject("Message", collected);
        message.addComponent<engine::RectTransform>();
        messageText = &message.addComponent<engine::Text>();
        // A known starting text lets a test tell a label that was left alone from one that was
        // written.
        messageText->setText("scene text");
        black = &element("Black", nullptr, false);
        locked = &element("Locked", nullptr, false);

        rewardObject = &world->createObject("DailyReward");
        // The object is switched off before the component is added, so the component does not
        // start until its fields are wired and start() switches it on. The two-second wait is then
        // counted from a moment the test controls.
        rewardObject->setActive(false);
        reward = &rewardObject->addComponent<DailyReward>();
        reward->Unlockui = locked->ref();
        reward->RewardsPanel = panel->getComponent<engine::Image>();
        // The position in this list is the day's index: entry 0 is day one.
        for (auto* b : buttons) reward->dayRewardButton.push_back(b);
        reward->RewardCollectedPanel = collected->getComponent<engine::Image>();
        reward->black = black->getComponent<engine::Image>();
    }
    // A menu start: the reward object appears, and the panel logic runs after its wait.
    void start() {
        rewardObject->setActive(true);
        // 2.1 s is just past the 2 s wait, so on return the panel or the locked notice has been
        // decided.
        stepSeconds(2.1);
    }
    // The next start of the menu: a fresh component over the same store.
    void restart() {
        // The store is left as it is, so the new component knows about earlier days through the
        // stored values alone. A frame runs before the replacement is made.
        world->destroy(*rewardObject);
        step();
        // The scene objects are reused, so what the last run left open is closed by hand.
        // Otherwise a panel that is still open would look like one the new run opened.
        for (auto* o : {panel, collected, black, locked}) o->setActive(false);
        for (auto* b : buttons) {
            b->setInteractable(true);
            // The component binds its own listeners to these shared buttons. Left in place, the
            // old binding would still fire on the next tap beside the new one.
            b->OnClick.removeAllListeners();
        }
        rewardObject = &world->createObject("DailyReward");
        rewardObject->setActive(false);
        reward = &rewardObject->addComponent<DailyReward>();
        reward->Unlockui = locked->ref();
        reward->RewardsPanel = panel->getComponent<engine::Image>();
        for (auto* b : buttons) reward->dayRewardButton.push_back(b);
        reward->RewardCollectedPanel = collected->getComponent<engine::Image>();
        reward->black = black->getComponent<engine::Image>();
        start();
    }
    // The result holds zero-based indexes, so {0} means that day one is enabled and no other.
    std::vector<int> enabledDays() const {
        std::vector<int> on;
        for (std::size_t d = 0; d < buttons.size(); ++d)
            if (buttons[d]->interactable()) on.push_back(static_cast<int>(d));
        return on;
    }
    // Read from the store and not from a label, so it is the amount that was actually saved.
    int coins() { return store().getInt("TotalMoney"); }

    engine::Object* panel = nullptr;
    engine::Object* collected = nullptr;
    engine::Object* black = nullptr;
    engine::Object* locked = nullptr;
    // The world owns these objects. The reward object and its component are replaced by restart(),
    // so a copy of either pointer kept across a restart would dangle.
    engine::Object* rewardObject = nullptr;
    engine::Text* messageText = nullptr;
    std::vector<engine::Button*> buttons;
    DailyReward* reward = nullptr;
};

TEST_F(DailyPanel, AFirstStartOpensThePanelAfterTwoSecondsWithDayOneAlone) {
    rewardObject->setActive(true);
    stepSeconds(1.9);
    EXPECT_FALSE(panel->activeSelf()) << "the panel waits 2 s after the menu starts";
    stepSeconds(0.2);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(enabledDays(), std::vector<int>{0});
    EXPECT_FALSE(locked->activeSelf());
    // With nothing stored, the first start writes today, day 150 of 2026, as the next reward day,
    // which is why day one is open at once.
    EXPECT_EQ(store().getInt("NextDay"), 150);
    EXPECT_EQ(store().getInt("NextDayYear"), 2026);
}

TEST_F(DailyPanel, DayOnePaysFiveHundredOnceAndLocksUntilTomorrow) {
    start();
    // The rest of the test depends on this payment, so a refused tap ends it here.
    ASSERT_TRUE(buttons[0]->click());
    EXPECT_EQ(coins(), 500);
    EXPECT_EQ(messageText->text(), "You Got 500 Coins");
    EXPECT_TRUE(collected->activeSelf());
    EXPECT_TRUE(black->activeSelf());
    EXPECT_TRUE(enabledDays().empty()) << "no day takes a second tap";
    // A button that is not interactable refuses the click and returns false.
    EXPECT_FALSE(buttons[0]->click());
    reward->CollectReward(0);  // a stray second binding pays nothing either
    EXPECT_EQ(coins(), 500);
    EXPECT_EQ(store().getInt("NextDay"), 151);
    // The stored count of days taken is also the index of the next button: 1 leads to buttons[1],
    // the second day.
    EXPECT_EQ(store().getInt("CollectedDay"), 1);

    restart();
    EXPECT_FALSE(panel->activeSelf()) << "the same day the reward is locked";
    EXPECT_TRUE(locked->activeSelf());
    EXPECT_EQ(coins(), 500);

    // Moving the fixture's date by one day reaches the stored next day, so the lock opens.
    today = {2026, 151};
    restart();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(enabledDays(), std::vector<int>{1});
    ASSERT_TRUE(buttons[1]->click());
    // 500 from day one plus 1000 from day two.
    EXPECT_EQ(coins(), 1500);
    EXPECT_EQ(messageText->text(), "You Got 1000 Coins");
}

TEST_F(DailyPanel, EveryDayOfTheCyclePaysItsRowAndTheCycleStartsAgain) {
    int expected = 0;
    for (int d = 0; d < 7; ++d) {
        today = {2026, 150 + d};
        // restart also works on the first pass: the reward that SetUp made was never switched on
        // and is simply replaced.
        restart();
        ASSERT_EQ(enabledDays(), std::vector<int>{d}) << "day " << d + 1;
        ASSERT_TRUE(buttons[static_cast<std::size_t>(d)]->click());
        // Day d + 1 pays 500 times its number, from 500 to 3500, so a full cycle adds up to 14000.
        expected += 500 * (d + 1);
        EXPECT_EQ(coins(), expected);
        EXPECT_EQ(messageText->text(), "You Got " + std::to_string(500 * (d + 1)) + " Coins");
    }
    // The count stays at 7 after the last tap. It goes back to 0 at the next start, when it has
    // reached the number of buttons.
    EXPECT_EQ(store().getInt("CollectedDay"), 7);
    today = {2026, 157};
    restart();
    EXPECT_EQ(store().getInt("CollectedDay"), 0);
    EXPECT_EQ(enabledDays(), std::vector<int>{0}) << "after day 7 comes day 1 again";
}

TEST_F(DailyPanel, APlayerBackAfterDaysGetsTheNextDayInOrder) {
    start();
    ASSERT_TRUE(buttons[0]->click());
    // Twenty days pass after the first reward. The day offered follows the stored count and not
    // the calendar, so missed days neither skip a reward nor restart the cycle.
    today = {2026, 170};
    restart();
    EXPECT_EQ(enabledDays(), std::vector<int>{1});
}

TEST_F(DailyPanel, TakenOn31DecemberItIsOfferedOn1January) {
    today = {2026, 365};
    start();
    ASSERT_TRUE(buttons[0]->click());
    // The day after day 365 of 2026 is stored as day 1 together with the year 2027. The year is
    // what keeps the reward locked for the rest of that evening, as day 1 alone is smaller than
    // 365.
    EXPECT_EQ(store().getInt("NextDay"), 1);
    EXPECT_EQ(store().getInt("NextDayYear"), 2027);
    restart();
    EXPECT_TRUE(locked->activeSelf()) << "still 31 December";
    today = {2027, 1};
    restart();
    EXPECT_TRUE(panel->activeSelf()) << "1 January: the next day of the cycle";
    EXPECT_EQ(enabledDays(), std::vector<int>{1});
}

TEST_F(DailyPanel, AStoreFromBeforeTheYearKeyIsReadWithoutALockOfAYear) {
    // Written on 31 December by a build that stored the day alone: the day after the last of the year.
    store().setInt("NextDay", 366);
    // Two days were taken, so the third button, index 2, is expected. NextDayYear is deliberately
    // not written.
    store().setInt("CollectedDay", 2);
    today = {2027, 1};
    start();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(enabledDays(), std::vector<int>{2});
}

TEST_F(DailyPanel, TamperedValuesGiveALogLineAndAUsablePanel) {
    store().setInt("NextDay", -5);
    store().setInt("CollectedDay", -3);
    // This leaves room for 100 more coins while day one pays 500, so the addition has to stop at
    // INT_MAX.
    store().setInt("TotalMoney", INT_MAX - 100);
    start();
    EXPECT_TRUE(loggedContaining("collected day -3 is negative"));
    EXPECT_EQ(enabledDays(), std::vector<int>{0});
    ASSERT_TRUE(buttons[0]->click());
    EXPECT_EQ(coins(), INT_MAX) << "the total never wraps to a negative number";
    EXPECT_TRUE(loggedContaining("coins: the total cannot hold"));
    // The stored -3 was treated as 0 and not counted up from, so one reward makes it 1.
    EXPECT_EQ(store().getInt("CollectedDay"), 1);
}

TEST_F(DailyPanel, AHugeStoredDayIsIgnoredWithAWarning) {
    // No year is stored beside the day, so this takes the path of an old store. The value is far
    // beyond the days of a year, and the panel opens instead of locking.
    store().setInt("NextDay", 2000000000);
    start();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(loggedContaining("is not a day of the year"));
}

TEST_F(DailyPanel, MoreButtonsThanCoinRowsAdvanceTheCycleWithoutPay) {
    // The second build adds a new canvas with objects of the same names, so the first set of
    // buttons is hidden and its reward removed beforehand.
    for (auto* b : buttons) b->object().setActive(false);
    world->destroy(*rewardObject);
    step();
    build(8);
    // With eight buttons a count of 7 is not yet the end of the cycle. It selects index 7, which
    // is one past the seven amounts that are paid.
    store().setInt("CollectedDay", 7);
    start();
    EXPECT_EQ(enabledDays(), std::vector<int>{7});
    ASSERT_TRUE(buttons[7]->click());
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(messageText->text(), "scene text") << "the label keeps its scene text";
    // The day still counts as taken although it paid nothing, so the cycle can move on and does
    // not get stuck here.
    EXPECT_EQ(store().getInt("CollectedDay"), 8);
}

TEST_F(DailyPanel, NoDayButtonsIsAWarningNotACrash) {
    // The list is emptied after the wiring but before the start, which is when the component looks
    // at it.
    reward->dayRewardButton.clear();
    start();
    EXPECT_TRUE(loggedContaining("no day buttons"));
    EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
