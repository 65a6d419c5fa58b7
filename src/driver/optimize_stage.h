#pragma once

#include <memory>
#include <vector>

#include "driver/command_line.h"
#include "driver/pipeline.h"

class familytree;

// The optional optimisation stage of keldo and keldo-tree (--optimize, --optimize-seconds S):
// a copy of the finished tree improved by parsimony rearrangements, written as
// KELDO_tree.optimized.txt beside the run's files, which stay as built.

struct OptimizeRequest {
    bool wanted = false;
    double seconds = 0;
};

std::vector<OptionSpec> optimize_options();

// The request of a command line; --optimize-seconds alone asks for the stage too. Throws
// UsageError for a time that is not a number of seconds, 0 or more.
OptimizeRequest optimize_request_from(const CommandLine& line);

// When asked for: optimises a copy of `tree` now (reporting the scores on stderr unless
// warnings are quiet), appends the writer of its tree file and returns the copy, which must
// outlive the writers; otherwise returns null.
std::unique_ptr<familytree> add_optimized_tree_writer(std::vector<OutputFileWriter>& writers, const familytree& tree,
                                                      const OptimizeRequest& request);
