#pragma once

// Runs keldo with its command line; returns the exit status. Errors a user can cause are
// reported here, on stderr, as one line "keldo: error: ...".
int keldo_main(int argc, char** argv);
