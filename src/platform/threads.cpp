#include "platform/threads.h"

#include <algorithm>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace keldo {

int default_thread_count() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

void run_on_threads(std::size_t count, const std::function<void()>& work) {
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < count; ++t) helpers.emplace_back(work);
    work();
}  // the helpers join as they go out of scope

void keep_freed_memory() {
#if defined(__GLIBC__)
    // Blocks up to 32 MB (the most a thread's arena can serve) come from the arenas, and an
    // arena keeps up to 1 GB free at its top; a run's peak stays what it was.
    constexpr int largest_arena_block = 32 << 20;
    constexpr int kept_at_top = 1 << 30;
    mallopt(M_MMAP_THRESHOLD, largest_arena_block);
    mallopt(M_TRIM_THRESHOLD, kept_at_top);
#endif
}

}  // namespace keldo
