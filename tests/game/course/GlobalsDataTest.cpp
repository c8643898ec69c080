#include <gtest/gtest.h>

#include "game/course/GlobalsData.h"
#include "game/objects/ObjIds.h"

namespace {

// What the course relies on in the stage table, stated as rules rather than retyped: every stage's
// shares make a whole, stages end every 20 screens until the endless last one, kind a gives way
// as the stages rise, kind c only comes in from stage 9 and is all there is at the end.
TEST(GlobalsDataTest, StagesRiseTowardsTheEndlessLastOne) {
    const int last = GlobalsData::kLevelCount - 1;
    for (int i = 0; i < GlobalsData::kLevelCount; ++i) {
        SCOPED_TRACE(i);
        const std::int32_t* row = GlobalsData::LEVEL_DIFFICULTY[i];
        for (int k = 0; k < 3; ++k) EXPECT_GE(row[k], 0);
        EXPECT_EQ(row[0] + row[1] + row[2], 100);
        EXPECT_EQ(row[3], i < last ? 20 * (i + 1) : 0);
        if (i > 0) {
            EXPECT_LE(row[0], GlobalsData::LEVEL_DIFFICULTY[i - 1][0]);
        }
        EXPECT_EQ(row[2] > 0, i >= 9);
    }
    EXPECT_EQ(GlobalsData::LEVEL_DIFFICULTY[0][0], 90);  // the first stage is mostly easy chunks
    EXPECT_EQ(GlobalsData::LEVEL_DIFFICULTY[last][2], 100);
}

// The timed props last 5 s, the two skills 10 s; gravity pulls nothing.
TEST(GlobalsDataTest, PropsLastTheirTimeAndNothingFalls) {
    for (int p : {PropId::kDouble, PropId::kFrozen, PropId::kSprint})
        EXPECT_EQ(GlobalsData::_MaxPropTime[p], 5) << p;
    for (int p : {PropId::kFire, PropId::kShield}) EXPECT_EQ(GlobalsData::_MaxPropTime[p], 10) << p;
    EXPECT_EQ(_GRAVITY, eng::Vec2(0, 0));
}

}  // namespace
