#pragma once

#include <signal.h>

namespace keldo {

// Files to remove when the process is ended by a signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT),
// so that an interrupted run leaves no temporary file behind. A signal that the process
// ignored when it started (SIGHUP under nohup) stays ignored.
void install_signal_cleanup();

// Adds a path to remove on such a signal. The text must stay valid and unchanged until the
// path is withdrawn; returns false when the fixed table of paths is full.
bool register_for_signal_cleanup(const char* path);
void withdraw_from_signal_cleanup(const char* path);

// Holds SIGINT, SIGTERM, SIGHUP and SIGQUIT back while it lives: a step that must not be cut
// in half (renaming a run's files into place) runs inside one.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved_;  // the mask before, restored at the end
};

}  // namespace keldo
