#pragma once

// Runs the real keldo and keldo-tree executables in a scratch directory, with a time limit, so
// that a hang fails a test instead of blocking the suite.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/output_names.h"
#include "support/scratch_dir.h"

namespace keldo {

namespace keldo_run {

// The four files of a keldo run.
inline const char* const output_files[] = {tree_file_name, dendrogram_file_name, loci_file_name, alignment_file_name};

// Exit status given when the time limit ends the run.
constexpr int timed_out = 124;

struct KeldoRun {
    int status;
    std::string out;
    std::string err;
};

inline std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell script in dir, its stdout and stderr kept outside dir. The script names the
// programs itself (see program_command); the status is the script's exit status, -1 when it
// did not exit normally.
inline KeldoRun run_shell(const ScratchDir& dir, const std::string& script) {
    ScratchDir console;
    std::filesystem::permissions(console.path(), std::filesystem::perms::all);
    const std::string command = "cd " + shell_quoted(dir.path().string()) + " && { " + script + "\n} >" +
                                shell_quoted(console.at("out")) + " 2>" + shell_quoted(console.at("err"));
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_whole_file(console.at("out")), read_whole_file(console.at("err"))};
}

// A shell command running `binary` with args under a time limit, started through launcher
// when one is given. A run that lasts longer than `seconds` is killed and ends with status
// `timed_out`.
inline std::string program_command(const std::string& binary, const std::vector<std::string>& args,
                                   const std::vector<std::string>& launcher = {}, int seconds = 600) {
    std::string command = "timeout -k 5 " + std::to_string(seconds);
    for (const std::string& word : launcher) command += " " + shell_quoted(word);
    command += " " + shell_quoted(binary);
    for (const std::string& arg : args) command += " " + shell_quoted(arg);
    return command;
}

// Runs keldo in dir with stdin from /dev/null; see run_shell and program_command.
inline KeldoRun run_keldo(const ScratchDir& dir, const std::vector<std::string>& args,
                          const std::vector<std::string>& launcher = {}, int seconds = 600) {
    return run_shell(dir, program_command(KELDO_BINARY, args, launcher, seconds) + " </dev/null");
}

// True when the shell command succeeds; its output is dropped. For asking whether a tool is
// installed before a test uses it.
inline bool command_works(const std::string& command) {
    return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

// What a shell command writes to stdout; empty when it cannot be started.
inline std::string output_of(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    pclose(pipe);
    return text;
}

// Permissions do not bind the superuser: under root, the launcher that runs keldo as an
// ordinary user, when that works here. Returns false when it does not.
inline bool ordinary_user_launcher(std::vector<std::string>& launcher) {
    launcher.clear();
    if (geteuid() != 0) return true;
    launcher = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    ScratchDir probe;
    std::filesystem::permissions(probe.path(), std::filesystem::perms::all);
    std::string command;
    for (const std::string& word : launcher) command += shell_quoted(word) + " ";
    command += "sh -c " + shell_quoted("cd " + shell_quoted(probe.path().string()) + " && test -x " + shell_quoted(KELDO_BINARY));
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace keldo_run

}  // namespace keldo
