#include <climits>

#include "engine/text/LabelTTF.h"
#include "game/app/Race.h"
#include "game/app/ReplayFormat.h"
#include "game/menu/LayerRank.h"
#include "tests/game/menu/MenuFixture.h"

namespace {

class LayerRankTest : public test::MenuFixture {
protected:
    LayerRank* board() {
        auto* rank = LayerRank::create();
        EXPECT_NE(rank, nullptr);
        scene()->addChild(rank, 12);
        return rank;
    }
    struct Row {
        std::string distance;
        eng::Vec2 at;
        std::string title;  // "" when none
    };
    // Looks the row up by tag 100 + i under the board's first child and tells the label from the
    // image by type, so the order of a row's children does not matter. A row that is not found
    // fails the test and comes back with empty strings, which avoids using the null pointer.
    Row row(LayerRank* rank, int i) {
        eng::Node* r = rank->getChildren()[0]->getChildByTag(100 + i);
        Row out;
        EXPECT_NE(r, nullptr);
        if (!r) return out;
        // What the board added: a label, then (with a record) a title image.
        const auto& kids = r->getChildren();
        for (eng::Node* k : kids) {
            if (dynamic_cast<eng::LabelTTF*>(k)) {
                out.distance = text(k);
                out.at = k->getPosition();
                EXPECT_EQ(k->getColor(), (eng::Color3B{0, 0, 0}));
            }
            if (std::string(k->kind()) == "Sprite") {
                nlohmann::ordered_json d;
                k->describe(d);
                out.title = d.value("texture", "");
                EXPECT_EQ(k->getPosition(), eng::Vec2(200, 70));
            }
        }
        return out;
    }
};

TEST_F(LayerRankTest, TitlesByDistance) {
    struct Case {
        int distance, title;
    };
    // Each title covers 200 of distance: 399 / 200 gives 1 and 3399 / 200 gives 16. From 3400 on
    // the result stays at 17, so even INT_MAX gets the last title.
    for (Case c : {Case{1, 0}, Case{199, 0}, Case{200, 1}, Case{399, 1}, Case{400, 2}, Case{3200, 16},
                   Case{3399, 16}, Case{3400, 17}, Case{100000, 17}, Case{INT_MAX, 17}}) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(LayerRank::getLeve(c.distance), c.title);
    }
}

TEST_F(LayerRankTest, RowsShowDistancesAndTitles) {
    setRanking({3400, 3399, 200, 199});
    LayerRank* rank = board();
    const struct {
        const char* distance;
        const char* title;
    } want[] = {{"3400", "chenghao/ch17.png"},
                {"3399", "chenghao/ch16.png"},
                {"200", "chenghao/ch1.png"},
                {"199", "chenghao/ch0.png"}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        Row r = row(rank, i);
        // Four records are set for eight rows, and the check also keeps i inside want, which has
        // four entries.
        if (i < 4) {
            EXPECT_EQ(r.distance, want[i].distance);
            EXPECT_EQ(r.at, eng::Vec2(330, 70));
            EXPECT_NE(r.title.find(want[i].title), std::string::npos) << r.title;
        } else {
            // No record: "0" further left, and no title.
            EXPECT_EQ(r.distance, "0");
            EXPECT_EQ(r.at, eng::Vec2(230, 70));
            EXPECT_EQ(r.title, "");
        }
    }
    EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST_F(LayerRankTest, FilledOnceAtCreation) {
    LayerRank* rank = board();
    // The board already exists here, so neither the new ranking nor refreshData changes its row; a
    // second board picks up the 500.
    setRanking({500});
    rank->refreshData();
    EXPECT_EQ(row(rank, 0).distance, "0");
    EXPECT_EQ(row(board(), 0).distance, "500");
}

TEST_F(LayerRankTest, ShowAndClose) {
    LayerRank* rank = board();
    rank->setVisible(false);
    rank->setShowHide(true);
    EXPECT_TRUE(rank->isVisible());
    frames(20);
    EXPECT_FLOAT_EQ(rank->getScale(), 1.0f);
    tap(find(rank, 64));
    frames(13);
    EXPECT_FALSE(rank->isVisible());
    auto panels = events("panel");
    ASSERT_EQ(panels.size(), 2u);
    // The frame number is copied from the event itself, so any value passes there while the other
    // fields must match.
    EXPECT_EQ(panels[0],
              (nlohmann::ordered_json{
                  {"frame", panels[0]["frame"]}, {"event", "panel"}, {"name", "rank"}, {"show", true}}));
    EXPECT_EQ(panels[1]["show"], false);
    EXPECT_EQ(events("sound").size(), 1u);  // the close button's click
}

TEST_F(LayerRankTest, AMissingTitleImageLeavesTheNumber) {
    // A folder that hides the title by holding a file that is not an image.
    assets.write("chenghao/ch3.png", "not a png");
    // 600 / 200 is title 3, the image just spoiled; the file must be in place before board() loads
    // it.
    setRanking({600});
    LayerRank* rank = board();
    Row r = row(rank, 0);
    EXPECT_EQ(r.distance, "600");
    EXPECT_EQ(r.title, "");
    EXPECT_EQ(problems.size(), 1u);
}

}  // namespace

namespace {

// The race button shows only with a race to start and a best run that can be raced: a replay that
// reads and holds its hero's track.
TEST_F(LayerRankTest, TheRaceButtonShowsOnlyWithABestRunToRace) {
    replay::Run best;
    best.seeds = {5, 9};
    best.courseDraws = {true, false};
    best.distance = 12;
    best.frames = 10;
    best.track = {{50, 400, 0, true, false, false}, {50, 408, 0, true, false, false}};
    replay::File withTrack;
    withTrack.runs = {best};
    replay::File layoutOne = withTrack;  // written without the track
    layoutOne.format = 1;
    struct Case {
        std::string standIn;
        bool onRace;
        bool shows;
    };
    const Case cases[] = {
        {"", true, false},                                       // the record keeps no replay
        {replay::encode(withTrack), true, true},                 // a best run to race
        {replay::encode(withTrack), false, false},               // nothing to start it
        {replay::encode(layoutOne), true, false},                // no track: no ghost to race
        {replay::encode(withTrack).substr(0, 30), true, false},  // a damaged replay
    };
    for (const Case& c : cases) {
        race::setStandIn(c.standIn);
        LayerRank* rank = board();
        if (c.onRace) rank->setOnRace([] {});
        EXPECT_EQ(rank->showsRace(), c.shows) << c.standIn.size() << " " << c.onRace;
        scene()->removeChild(rank);
    }
    race::setStandIn("");
}

}  // namespace
