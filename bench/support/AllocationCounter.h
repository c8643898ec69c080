// Counts every heap allocation of the process (malloc, calloc, realloc and the aligned ones: the
// game, the engine, SDL and the C++ runtime alike) by taking the C library's public names and
// passing each call on to its internal ones. Include it in exactly one source file of a program,
// and never in a sanitizer build (the sanitizers take these names themselves).
//
// With backtraces switched on (`alloc::captureBacktraces`), the first allocations of each counted
// span keep their call stacks, in fixed storage (the hook itself allocates nothing), for
// `printBacktraces` to show where a frame allocated.
#pragma once

#include <execinfo.h>

#include <atomic>
#include <cstddef>
#include <cstdio>

namespace alloc {

inline std::atomic<long> count{0};

constexpr int kDepth = 24, kKept = 16;
inline void* stacks[kKept][kDepth];
inline int depths[kKept];
inline int kept = 0;
inline bool capturing = false;
inline thread_local bool inHook = false;

inline void note() {
    count.fetch_add(1, std::memory_order_relaxed);
    if (!capturing || inHook || kept >= kKept) return;
    inHook = true;
    depths[kept] = backtrace(stacks[kept], kDepth);
    ++kept;
    inHook = false;
}

// Starts keeping the call stacks of the allocations that follow (up to kKept), forgetting older ones.
inline void captureBacktraces(bool on) {
    if (on) {
        void* warm[2];
        backtrace(warm, 2);  // the first call loads the unwinder, which allocates
    }
    kept = 0;
    capturing = on;
}

// Writes the kept call stacks to stderr (addresses with the nearest exported name; `addr2line -f -C
// -e PROGRAM OFFSET` names the rest).
inline void printBacktraces() {
    for (int i = 0; i < kept; ++i) {
        std::fprintf(stderr, "  allocation %d:\n", i + 1);
        backtrace_symbols_fd(stacks[i] + 1, depths[i] - 1, 2);
    }
}

}  // namespace alloc

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t n) {
    alloc::note();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    alloc::note();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
    alloc::note();
    return __libc_realloc(p, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
    alloc::note();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
    alloc::note();
    *out = __libc_memalign(alignment, n);
    return *out ? 0 : 12;  // ENOMEM
}
}
