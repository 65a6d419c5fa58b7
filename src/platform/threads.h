#pragma once

#include <cstddef>
#include <functional>

namespace keldo {

// The number of threads a run uses when none is asked for: every core the system reports,
// at least one.
int default_thread_count();

// Runs `work` on `count` threads at once (the calling thread being one of them) and returns
// when every one has returned. The work shares its data among the threads itself.
void run_on_threads(std::size_t count, const std::function<void()>& work);

// Lets freed memory stay with the process for the next allocation instead of going back to
// the system at once. The alignment helpers free and request their matrices for every genome;
// with the C library's defaults a helper thread's arena is trimmed and large blocks are mapped
// afresh, so each genome paid page faults on new memory. Call once at the start of a program.
void keep_freed_memory();

}  // namespace keldo
