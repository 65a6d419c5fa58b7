#pragma once

#include <memory>
#include <vector>

#include "driver/command_line.h"
#include "driver/pipeline.h"
#include "optimize/optimize_tree.h"

namespace keldo {

class familytree;

// The optimisation stage of keldo and keldo-tree: a copy of the finished tree improved by
// parsimony rearrangements, written as KELDO_tree.optimized.txt beside the run's files, which
// stay as built. The added exchange files and pictures show the optimised tree without its
// weakly supported splits; --no-optimize keeps them on the built tree.

struct OptimizeRequest {
    bool wanted = false;
    double seconds = 0;
    double min_support = 0;  // the exchange files drop the optimised tree's splits below this
};

// The optimised copy and the support of its inner branches.
struct OptimizedRun {
    std::unique_ptr<familytree> tree;
    NodeSupports supports;
};

// The default of --min-support, chosen on simulated sets with a known tree (bench/README.md).
inline constexpr double default_min_support = 0.5;

std::vector<OptionSpec> optimize_options();

// The request of a command line: the stage runs when asked for (--optimize, and
// --optimize-seconds or --min-support alone) and, unless --no-optimize is given, whenever
// `added_files` (a file showing the tree's shape is asked for: the Newick file, the mutations
// or haplogroups table or a picture). Throws UsageError for a time that
// is not a number of seconds, 0 or more, a support outside 0 to 1, or --no-optimize with an
// option of the stage.
OptimizeRequest optimize_request_from(const CommandLine& line, bool added_files);

// When asked for: optimises a copy of `tree` now (reporting the scores on stderr unless
// warnings are quiet), appends the writer of its tree file and returns the copy with its
// supports, which must outlive the writers; otherwise returns an empty run (null tree).
OptimizedRun add_optimized_tree_writer(std::vector<OutputFileWriter>& writers, const familytree& tree,
                                       const OptimizeRequest& request);

}  // namespace keldo
