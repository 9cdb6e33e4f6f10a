/*
 * Checks the model's defaults, its notices to observers and the timed clearing of feedback, then
 * the observer list on its own. The model gets a main loop built on a simulated queue and clock,
 * so its delayed work runs when a test advances the queue.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/app_model.h"
#include "app/model/observers.h"
#include "sim/sim_clock.h"
#include "sim/sim_main_loop.h"
#include "sim/sim_main_queue.h"

namespace tolva::app {
namespace {

class AppModelTest : public testing::Test {
protected:
    // The order of these members matters: each is built from the one before it, and the model,
    // declared last, is destroyed first.
    sim::SimClock clock{1000.0};
    sim::SimMainQueue mainQueue{clock};
    sim::SimMainLoop loop{mainQueue};
    std::shared_ptr<AppModel> model = AppModel::make(loop);
};

TEST_F(AppModelTest, StartsWithTheDefaults) {
    EXPECT_TRUE(model->autoConvert());
    EXPECT_FALSE(model->pauseOnIdle());
    EXPECT_EQ(model->pauseSeconds(), 0.7);
    EXPECT_TRUE(model->switchToChineseIME());
    EXPECT_FALSE(model->openAtLogin());
    EXPECT_FALSE(model->isTrusted());
    EXPECT_FALSE(model->isTapRunning());
    EXPECT_FALSE(model->isLive());
    EXPECT_FALSE(model->imeBlocked());
    EXPECT_FALSE(model->canUndo());
    EXPECT_EQ(model->feedback(), std::nullopt);
    EXPECT_FALSE(model->feedbackIsError());
}

TEST_F(AppModelTest, EveryWriteNotifiesEvenWithoutAChange) {
    std::vector<AppModelProperty> seen;
    Subscription subscription = model->observe([&](AppModelProperty property) { seen.push_back(property); });
    // True is already the default, and so is false for `canUndo` below; only the pause length
    // really changes, yet all three writes must be reported.
    model->setAutoConvert(true);
    model->setPauseSeconds(1.5);
    model->setCanUndo(false);
    EXPECT_EQ(seen, (std::vector<AppModelProperty>{AppModelProperty::autoConvert, AppModelProperty::pauseSeconds,
                                                   AppModelProperty::canUndo}));
    subscription.reset();
    model->setAutoConvert(false);
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(AppModelTest, FeedbackClearsAfter2point4Seconds) {
    model->showFeedback("已開啟雙空白轉換", false);
    EXPECT_EQ(model->feedback(), "已開啟雙空白轉換");
    EXPECT_FALSE(model->feedbackIsError());
    mainQueue.advance(2.39);
    EXPECT_EQ(model->feedback(), "已開啟雙空白轉換");
    mainQueue.advance(0.01);
    EXPECT_EQ(model->feedback(), std::nullopt);
    EXPECT_FALSE(model->hasPendingFeedbackClearing());
}

TEST_F(AppModelTest, NewerFeedbackKeepsItsTextAFull2point4Seconds) {
    model->showFeedback("目前沒有可還原的轉換", true);
    mainQueue.advance(2.0);
    model->showFeedback("已送出手動轉換", false);
    // The first call would clear at 2.4 seconds and the time is now 2.5. The second call came at
    // 2.0, so its text stays until 4.4: 4.39 still shows it and 4.40 does not.
    mainQueue.advance(0.5);  // past the first call's clearing time
    EXPECT_EQ(model->feedback(), "已送出手動轉換");
    EXPECT_FALSE(model->feedbackIsError());
    mainQueue.advance(1.89);
    EXPECT_EQ(model->feedback(), "已送出手動轉換");
    mainQueue.advance(0.01);
    EXPECT_EQ(model->feedback(), std::nullopt);
}

TEST_F(AppModelTest, ClearingLeavesTheErrorFlag) {
    std::vector<AppModelProperty> seen;
    Subscription subscription = model->observe([&](AppModelProperty property) { seen.push_back(property); });
    model->showFeedback("無法改登入時啟動", true);
    mainQueue.advance(2.4);
    EXPECT_EQ(model->feedback(), std::nullopt);
    EXPECT_TRUE(model->feedbackIsError());
    // The last entry is the clearing. It writes the text alone, so no second notice for the error
    // flag follows.
    EXPECT_EQ(seen, (std::vector<AppModelProperty>{AppModelProperty::feedback, AppModelProperty::feedbackIsError,
                                                   AppModelProperty::feedback}));
}

TEST_F(AppModelTest, PendingClearingOfAGoneModelDoesNothing) {
    model->showFeedback("已送出手動轉換", false);
    // Drops the test's reference while the clearing is still queued; the queued work must neither
    // need the model nor keep it alive.
    model.reset();
    mainQueue.advance(3.0);
    EXPECT_EQ(mainQueue.pending(), 0u);
}

TEST(ObserverList, ObserverMayRemoveOthersAndItselfWhileNotified) {
    ObserverList<int> list;
    std::vector<std::string> calls;
    // Declared ahead of the first subscription, because that one's callback resets both.
    Subscription second;
    Subscription first = list.add([&](int value) {
        calls.push_back("first " + std::to_string(value));
        // The second observer is removed before its turn in the same round, so it is never called.
        // The first then removes itself while its own callback runs, which leaves nobody for
        // notify(2).
        second.reset();
        first.reset();
    });
    second = list.add([&](int value) { calls.push_back("second " + std::to_string(value)); });
    list.notify(1);
    list.notify(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1"}));
    EXPECT_EQ(list.size(), 0u);
}

TEST(ObserverList, SubscriptionMayOutliveTheList) {
    Subscription subscription;
    {
        ObserverList<> list;
        subscription = list.add([] {});
    }
    // The list is already destroyed here, so the subscription must notice that and not reach into
    // it.
    subscription.reset();
}

}  // namespace
}  // namespace tolva::app
