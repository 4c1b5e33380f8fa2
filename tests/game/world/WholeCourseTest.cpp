/*
 * Drives the first course from start to finish with CourseDriver and checks that it ends in a
 * single win with fuel left.
 */
#include <gtest/gtest.h>

#include "CourseDriver.h"
#include "WorldFixture.h"
#include "game/world/FinishBox.h"

using namespace worldtest;

TEST(WholeCourse, ASteadyDriverWinsTheFirstCourseWithRoadToSpare) {
    HeadlessGame g({.scene = -1});
    Events events({"win", "gameOver"});
    Load(g, {});
    CourseDriver driver{g};
    ASSERT_TRUE(g.until([] { return PlayerManager::Instance->GetSpeed() > 0; }, 15)) << "the car drives";
    // Stops at either ending, so a lost race fails at the win check below instead of running on
    // for 150 s.
    bool over = driver.Until([&] { return events.count("win") + events.count("gameOver") > 0; }, 150);
    ASSERT_TRUE(over);
    ASSERT_EQ(events.count("win"), 1);
    EXPECT_GT(events.seen.front()["fuel"].get<int>(), 0);
    BackgroundManager& bg = Background(g);
    EXPECT_LT(bg.NextMapIndex(), bg.CourseLength()) << "the run-out was never needed";
    g.seconds(3);
    EXPECT_EQ(events.count("win"), 1);
    EXPECT_EQ(PlayerManager::Instance->GetSpeed(), 0);
}
