// Heap allocations per frame of a run, drawn by the software renderer as the headless host draws
// it. Every malloc, calloc, realloc and aligned allocation of the process is counted (the game, the
// engine, SDL and the C++ runtime alike); the count starts once the course has streamed its first
// screens (600 frames in).
//
// Counters: allocs_per_frame (mean), frames_allocating (share of frames with at least one),
// max_in_a_frame; building_frames, the frames that create engine objects (the course creating the
// pickups of a new band, an effect, an action, a new run after a death), which allocate by design;
// steady_allocating, the frames that allocate without creating any (goal: 0; tests/allocations
// holds it). BC_ALLOC_BACKTRACES=1 prints where the first 40 such frames allocated.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/support/DrawnRun.h"
#include "engine/base/Clock.h"
#include "engine/base/Ref.h"
#include "engine/files/FileSystem.h"
#include "engine/store/KeyValueStore.h"

// Last: it declares the C library's allocation functions as it replaces them.
#include "bench/support/AllocationCounter.h"

namespace {

namespace fs = std::filesystem;

void BM_RunFrameAllocations(benchmark::State& state) {
    eng::FileSystem::get().setRoots({fs::path(BC_SOURCE_DIR) / "assets"});
    const fs::path save = fs::temp_directory_path() / "bc-bench-allocations.db";
    fs::remove(save);
    eng::KeyValueStore::get().open(save.string());
    eng::sys::setVirtualClock(1000);

    {
        bench::DrawnRun run;
        if (!run.ok()) {
            state.SkipWithError("no software renderer");
            return;
        }
        while (run.frame() < 600) run.play();

        const bool backtraces = std::getenv("BC_ALLOC_BACKTRACES") != nullptr;
        int printed = 0;
        long total = 0, most = 0, allocating = 0, steadyAllocating = 0, building = 0;
        for (auto _ : state) {
            const long createdBefore = eng::Ref::createdCount();
            alloc::captureBacktraces(backtraces);
            const long before = alloc::count.load(std::memory_order_relaxed);
            run.play();
            alloc::captureBacktraces(false);
            const long n = alloc::count.load(std::memory_order_relaxed) - before;
            if (backtraces && n > 0 && eng::Ref::createdCount() == createdBefore && printed++ < 40) {
                std::fprintf(stderr, "frame %lld: %ld allocations\n", static_cast<long long>(run.frame() - 1),
                             n);
                alloc::printBacktraces();
            }
            total += n;
            most = std::max(most, n);
            if (n > 0) ++allocating;
            if (eng::Ref::createdCount() != createdBefore) ++building;
            // Frames that create engine objects (a band of pickups, an effect, an action) build things.
            if (n > 0 && eng::Ref::createdCount() == createdBefore) ++steadyAllocating;
        }
        const double frames = static_cast<double>(state.iterations());
        state.counters["allocs_per_frame"] = static_cast<double>(total) / frames;
        state.counters["frames_allocating"] = static_cast<double>(allocating) / frames;
        state.counters["steady_allocating"] = static_cast<double>(steadyAllocating);
        state.counters["max_in_a_frame"] = static_cast<double>(most);
        state.counters["building_frames"] = static_cast<double>(building);
    }
    eng::KeyValueStore::get().close();
    fs::remove(save);
}

BENCHMARK(BM_RunFrameAllocations)->Iterations(3600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
