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

}  // namespace keldo
