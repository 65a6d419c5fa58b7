#pragma once

namespace keldo {

// Runs keldo with its command line; returns the exit status: 0 on success, 1 after an error
// (one line "keldo: error: ..." on stderr), 2 for a command line keldo cannot take.
int keldo_main(int argc, char** argv);

}  // namespace keldo
