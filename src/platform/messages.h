#pragma once

#include <string>

namespace keldo {

// Warnings on stderr, one line each, prefixed with the program's name ("keldo: warning: ...").
// The executables set the name at start and switch warnings off for --quiet; errors are not
// printed here but thrown as KeldoError and printed by the executable's main.
void set_program_name(const char* name);
const char* program_name();
void set_warnings_quiet(bool quiet);
bool warnings_quiet();
void warn(const std::string& message);

}  // namespace keldo
