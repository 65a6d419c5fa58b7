#pragma once

// A Python interpreter that can import a given module, for the tests that check keldo's files
// with the readers people use (dendropy, ete3, Bio.Phylo). Debian's python3-* packages
// install for the system interpreter, which may not be the first python3 on the PATH (a
// virtual environment, a second version); so every interpreter in reach is asked in turn.

#include <cstdlib>
#include <string>
#include <vector>

#include "support/keldo_run.h"

namespace keldo {

namespace python {

// The interpreters to ask, first the one named by $KELDO_PYTHON. Warnings (a library's
// SyntaxWarning on first import) are silenced: a check compares what the script prints.
inline std::vector<std::string> candidates() {
    std::vector<std::string> found;
    if (const char* chosen = std::getenv("KELDO_PYTHON"); chosen != nullptr && *chosen != '\0') found.push_back(chosen);
    for (const char* name : {"python3", "/usr/bin/python3", "/usr/local/bin/python3", "python3.13", "python3.12",
                             "python3.11", "python3.10", "python"})
        found.push_back(name);
    return found;
}

// A command that starts an interpreter able to import `module` (e.g. "Bio.Phylo"), or "" when
// none is.
inline std::string with_module(const std::string& module) {
    for (const std::string& interpreter : candidates()) {
        const std::string command = keldo_run::shell_quoted(interpreter) + " -W ignore";
        if (keldo_run::command_works(command + " -c " + keldo_run::shell_quoted("import " + module))) return command;
    }
    return "";
}

// The reason a test names when it skips for want of the module.
inline std::string missing(const std::string& module, const std::string& package) {
    return "no Python interpreter here can import " + module + " (Debian: apt-get install " + package +
           "; or set KELDO_PYTHON to an interpreter that can)";
}

}  // namespace python

}  // namespace keldo
