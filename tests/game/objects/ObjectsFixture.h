// Shared fixture of the object tests: a scene with a gravity-free physics world, tiny armature
// exports standing in for "renzhe", "dj0".."dj6" and "zhudang", and the real sound files (when the
// checkout has them) so that played effects show up in the trace as "sound" events.
#pragma once

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace objtest {

// How the stand-in exports are built.
struct FixtureOptions {
    bool heroFirstMovementHasOverlays = true;  // movement 0 of "renzhe" animates Layer5/6/7
};

class ObjectsTest : public test::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Re-registers the stand-in exports (after clearing the cache).
    void registerExports(const FixtureOptions& options);
    // Files of the "sound" events traced so far, in order.
    std::vector<std::string> sounds() const;
};

}  // namespace objtest
