// A fresh player on the game's own assets: an empty save store, the record re-read from it, sound
// on, and touches delivered to whatever widget a test names by its tag.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "tests/support/TestSupport.h"

namespace eng {
class Node;
}

namespace test {

class MenuFixture : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets coins and the eight distances in the store and re-reads the record.
    void setCoins(int coins);
    void setRanking(const std::vector<int>& distances);

    // The first node below `root` (depth first) with `tag`, or null.
    static eng::Node* find(eng::Node* root, int tag);
    // The centre of a node's box, in design points.
    static eng::Vec2 centre(eng::Node* node);
    // A touch that begins and ends at the centre of `node`.
    void tap(eng::Node* node);
    // The text a label node shows ("" when it is none).
    static std::string text(eng::Node* node);

    TempDir save;
};

}  // namespace test
