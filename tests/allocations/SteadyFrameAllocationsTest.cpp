// A run frame that creates nothing allocates nothing: drawn by the software renderer as the
// headless host draws it, once the course has streamed its first screens. Frames that create
// engine objects (a band of pickups, an effect, an action) allocate by design and are left out.
#include <gtest/gtest.h>

#include <cstdio>

#include "bench/support/DrawnRun.h"
#include "engine/base/Clock.h"
#include "engine/base/Ref.h"
#include "engine/files/FileSystem.h"
#include "engine/render/TextureCache.h"
#include "engine/store/KeyValueStore.h"
#include "tests/support/TestSupport.h"

// Last: it declares the C library's allocation functions as it replaces them.
#include "bench/support/AllocationCounter.h"

namespace {

TEST(SteadyFrameAllocations, RunFramesThatCreateNothingAllocateNothing) {
    test::TempDir dir;
    eng::FileSystem::get().setRoots({test::sourceDir() / "assets"});
    eng::KeyValueStore::get().open((dir / "save.db").string());
    eng::sys::setVirtualClock(1000);
    {
        bench::DrawnRun run;
        ASSERT_TRUE(run.ok());
        while (run.frame() < 600) run.play();

        long steady = 0, allocating = 0;
        for (int i = 0; i < 900; ++i) {
            const long created = eng::Ref::createdCount();
            alloc::captureBacktraces(allocating == 0);
            const long before = alloc::count.load();
            run.play();
            alloc::captureBacktraces(false);
            if (eng::Ref::createdCount() != created) continue;
            ++steady;
            if (const long n = alloc::count.load() - before; n > 0 && allocating++ == 0) {
                std::fprintf(stderr, "frame %lld allocated %ld times:\n",
                             static_cast<long long>(run.frame() - 1), n);
                alloc::printBacktraces();
            }
        }
        EXPECT_GT(steady, 800);  // most frames create nothing
        EXPECT_EQ(allocating, 0) << "of " << steady << " frames that created no engine object";
    }
    eng::KeyValueStore::get().close();
}

}  // namespace
