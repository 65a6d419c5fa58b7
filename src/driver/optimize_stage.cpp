#include "driver/optimize_stage.h"

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <string>

#include "formats/output_names.h"
#include "optimize/optimize_tree.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "tree/familytree.h"
#include "treeio/tree_writer.h"

namespace keldo {

std::vector<OptionSpec> optimize_options() {
    return {
        {0, "optimize", nullptr,
         "also write KELDO_tree.optimized.txt, the tree improved by parsimony rearrangements; done by default "
         "with --newick, --mutations, --haplogroups, --html or --svg, whose files then show that tree"},
        {0, "no-optimize", nullptr, "those files show the tree as built, and no optimisation runs"},
        {0, "optimize-seconds", "S", "time budget of the optimisation (default 600 s)"},
        {0, "min-support", "X",
         "the added files show the optimised tree without its splits of support below X, 0 to 1 (default 0.5)"},
    };
}

namespace {

// The number an option gives, within [low, high]; else a UsageError naming the option.
double number_option(const CommandLine& line, const char* name, double low, double high, const char* wanted) {
    const std::string text = line.value(name);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(value >= low && value <= high))
        throw UsageError(std::string("option \"--") + name + "\" needs " + wanted + ", not " + quoted(text));
    return value;
}

}  // namespace

OptimizeRequest optimize_request_from(const CommandLine& line, bool added_files) {
    OptimizeRequest request;
    const bool asked = line.has("optimize") || line.has("optimize-seconds") || line.has("min-support");
    if (line.has("no-optimize")) {
        if (asked) throw UsageError("option \"--no-optimize\" cannot be combined with --optimize, --optimize-seconds or --min-support");
        return request;
    }
    request.wanted = asked || added_files;
    request.seconds = default_optimize_seconds;
    request.min_support = default_min_support;
    if (line.has("optimize-seconds"))
        request.seconds = number_option(line, "optimize-seconds", 0, HUGE_VAL, "a number of seconds, 0 or more");
    if (line.has("min-support"))
        request.min_support = number_option(line, "min-support", 0, 1, "a number from 0 to 1");
    return request;
}

OptimizedRun add_optimized_tree_writer(std::vector<OutputFileWriter>& writers, const familytree& tree,
                                       const OptimizeRequest& request) {
    if (!request.wanted) return {};
    OptimizeSummary summary;
    OptimizedRun optimized;
    optimized.tree = optimized_copy(tree, request.seconds, &summary, &optimized.supports);
    if (!warnings_quiet()) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: optimize: %s\n", program_name(), summary_line(summary).c_str());
    }
    const familytree* result = optimized.tree.get();
    writers.push_back({optimized_tree_file_name, [result](OutputFile& out) { save_tree(*result, out); }});
    return optimized;
}

}  // namespace keldo
