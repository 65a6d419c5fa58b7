#include "platform/signal_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace keldo {

namespace {

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Read by the handler, so plain atomic pointers: no allocation, no lock.
constexpr int slot_count = 64;
std::atomic<const char*> slots[slot_count];

void remove_registered_and_end(int signal_number) {
    for (auto& slot : slots)
        if (const char* path = slot.load()) unlink(path);
    // The default action ends the process with this signal, as the caller expects.
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

sigset_t ending_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : ending_signals) sigaddset(&set, s);
    return set;
}

}  // namespace

void install_signal_cleanup() {
    for (int s : ending_signals) {
        struct sigaction previous{};
        if (sigaction(s, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
        struct sigaction action{};
        action.sa_handler = remove_registered_and_end;
        sigemptyset(&action.sa_mask);
        sigaction(s, &action, nullptr);
    }
}

bool register_for_signal_cleanup(const char* path) {
    for (auto& slot : slots) {
        const char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, path)) return true;
    }
    return false;
}

void withdraw_from_signal_cleanup(const char* path) {
    for (auto& slot : slots) {
        const char* expected = path;
        slot.compare_exchange_strong(expected, nullptr);
    }
}

SignalsHeld::SignalsHeld() {
    const sigset_t set = ending_set();
    sigprocmask(SIG_BLOCK, &set, &saved_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace keldo
