#include <gtest/gtest.h>

#include "game/course/GlobalsData.h"

namespace {

TEST(GlobalsDataTest, StagesAndPropTimes) {
    // Stages 0-16 end every 20 screens; the shares add up to 100; kind c only comes in from stage 9
    // and is all there is in the endless stage 17, the only one without an end.
    const int a[] = {90, 85, 80, 70, 60, 50, 40, 30, 20, 20, 20, 20, 20, 20, 20, 10, 0, 0};
    const int b[] = {10, 15, 20, 30, 40, 50, 60, 70, 80, 70, 60, 50, 40, 30, 20, 10, 10, 0};
    for (int i = 0; i < GlobalsData::kLevelCount; ++i) {
        SCOPED_TRACE(i);
        const std::int32_t* row = GlobalsData::LEVEL_DIFFICULTY[i];
        EXPECT_EQ(row[0], a[i]);
        EXPECT_EQ(row[1], b[i]);
        EXPECT_EQ(row[0] + row[1] + row[2], 100);
        EXPECT_EQ(row[3], i < 17 ? 20 * (i + 1) : 0);
    }
    const float seconds[] = {5, 5, 5, 5, 10, 10};
    for (int p = 0; p < 6; ++p) EXPECT_EQ(GlobalsData::_MaxPropTime[p], seconds[p]) << p;
    EXPECT_EQ(_GRAVITY, eng::Vec2(0, 0));
}

}  // namespace
