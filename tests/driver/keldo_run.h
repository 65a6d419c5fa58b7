#pragma once

// Runs the real keldo executable in a scratch directory, with stdin from /dev/null and a time
// limit, so that a hang fails a test instead of blocking the suite.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sequences/scratch_dir.h"

namespace keldo_run {

inline const char* const output_files[] = {"KELDO_tree.txt", "KELDO_dendrogram.txt", "KELDO_loci.txt", "KELDO_Alignment.txt"};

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

// Runs keldo in dir with stdin from /dev/null, started through launcher when one is given;
// its console output is kept outside dir. A run that lasts longer than `seconds` is killed
// and reported with status `timed_out`.
inline KeldoRun run_keldo(const ScratchDir& dir, const std::vector<std::string>& args,
                          const std::vector<std::string>& launcher = {}, int seconds = 600) {
    ScratchDir console;
    std::filesystem::permissions(console.path(), std::filesystem::perms::all);
    std::string command = "cd " + shell_quoted(dir.path().string()) + " && timeout -k 5 " + std::to_string(seconds);
    for (const std::string& word : launcher) command += " " + shell_quoted(word);
    command += " " + shell_quoted(KELDO_BINARY);
    for (const std::string& arg : args) command += " " + shell_quoted(arg);
    command += " </dev/null >" + shell_quoted(console.at("out")) + " 2>" + shell_quoted(console.at("err"));
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_whole_file(console.at("out")), read_whole_file(console.at("err"))};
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
