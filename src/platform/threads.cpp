#include "platform/threads.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace keldo {

int default_thread_count() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

void run_on_threads(std::size_t count, const std::function<void()>& work) {
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < count; ++t) helpers.emplace_back(work);
    work();
}  // the helpers join as they go out of scope

}  // namespace keldo
