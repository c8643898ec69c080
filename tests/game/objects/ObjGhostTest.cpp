#include "game/objects/ObjGhost.h"

#include <gtest/gtest.h>

#include "tests/game/objects/ObjectsFixture.h"

namespace {

class GhostTest : public objtest::ObjectsTest {
protected:
    // A ghost in the scene on a straight climb of `n` frames, 10 px a frame from (50, 400).
    ObjGhost* addGhost(int n) {
        std::vector<replay::HeroFrame> track;
        for (int i = 0; i < n; ++i) track.push_back({.x = 50, .y = 400.0f + 10.0f * static_cast<float>(i)});
        ObjGhost* g = ObjGhost::create(std::move(track));
        EXPECT_NE(g, nullptr);
        scene()->addChild(g, 1);
        return g;
    }
};

TEST_F(GhostTest, ItFadesWhereItStandsOnTheHeroAndIsGoneOnceTheRunEnds) {
    // How far from the player's hero it stands, and the opacity it shows its parts at.
    const struct {
        float apart;
        int opacity;
    } cases[] = {{0, 0}, {ObjGhost::kApart / 2, 127}, {ObjGhost::kApart, 255}, {300, 255}};
    ObjGhost* g = addGhost(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.apart);
        const float nextY = 400.0f + 10.0f * static_cast<float>(g->shown());
        g->step({50 + c.apart, nextY});
        EXPECT_NEAR(g->getOpacity(), c.opacity, 1);
        EXPECT_EQ(g->getPositionY(), nextY);
    }
    // The player's run ends: it fades out, and going on through its track does not bring it back.
    g->leave();
    for (int i = 0; i < 60 && !g->ended(); ++i) {
        g->step({400, 0});
        frames(1);
    }
    frames(40);
    EXPECT_EQ(g->getOpacity(), 0);
    EXPECT_EQ(g->shown(), 20u);
}

}  // namespace
