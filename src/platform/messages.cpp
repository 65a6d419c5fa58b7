#include "platform/messages.h"

#include <cstdio>

#include "platform/text.h"

namespace keldo {

namespace {
std::string name_of_program = "keldo";
bool quiet = false;
}  // namespace

void set_program_name(const char* name) { name_of_program = name; }
const char* program_name() { return name_of_program.c_str(); }
void set_warnings_quiet(bool on) { quiet = on; }
bool warnings_quiet() { return quiet; }

void warn(const std::string& message) {
    if (quiet) return;
    std::fflush(stdout);  // keeps the order of console lines and warnings in a shared terminal
    // Escaped as a whole, so that a control byte a caller left in the text cannot split the line.
    std::fprintf(stderr, "%s: warning: %s\n", name_of_program.c_str(), escaped(message).c_str());
}

}  // namespace keldo
