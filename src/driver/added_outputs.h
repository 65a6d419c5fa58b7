#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/pipeline.h"
#include "formats/export_options.h"

namespace keldo {

class DNAdata;
class familytree;

// The files a run writes beside its own four when asked by an option (--all-outputs, or one
// option per file), shared by keldo and keldo-tree.

// The option rows; keldo-tree also takes --names FILE.
std::vector<OptionSpec> added_output_options(bool with_names_file);

// The selection the options of a command line ask for.
ExportSelection added_outputs_from(const CommandLine& line);

// Appends to `writers` one writer per selected file, from a finished tree (in reference
// coordinates) whose sequence names are `samples` ("" names: the input indices). The writers
// share one snapshot of the tree, taken now, so the tree may change afterwards, and its
// profiles and haplogroups, each computed once. Returns what they share when the haplogroups
// are selected, for their summary after writing; else null. With `optimized` the tree is an
// optimised one: the files show its supports and leave out its splits below `min_support`.
struct OptimizedRun;
std::shared_ptr<RunExports> add_output_writers(std::vector<OutputFileWriter>& writers, const familytree& tree,
                                               std::vector<RunSample> samples, const ExportSelection& selection,
                                               const OptimizedRun* optimized = nullptr, double min_support = 0);

// The same for a run that may have been optimised: the files describe the optimised tree,
// its weak splits collapsed, when there is one, else the built tree.
std::shared_ptr<RunExports> add_output_writers(std::vector<OutputFileWriter>& writers, const familytree& built,
                                               const OptimizedRun& optimized, std::vector<RunSample> samples,
                                               const ExportSelection& selection, double min_support);

// keldo-tree's KELDO_tree.nwk when the named one is not asked for: the tree with leaves
// labelled by input index and branch lengths only, from a snapshot taken now.
void add_index_newick_writer(std::vector<OutputFileWriter>& writers, const familytree& tree);

// After the files are written: the haplogroup summary on stderr, when haplogroups were
// computed and `quiet` is not set.
void report_added_outputs(const RunExports* run, bool quiet);

}  // namespace keldo
