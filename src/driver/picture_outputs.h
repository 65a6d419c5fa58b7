#pragma once

#include <memory>
#include <vector>

#include "driver/command_line.h"
#include "driver/pipeline.h"
#include "formats/export_options.h"
#include "formats/run_haplogroups.h"

namespace keldo {

// The pictures of the tree (KELDO_tree.html to explore, KELDO_tree.svg to print) and the
// tree for Nextstrain's viewer (KELDO_auspice.json), written beside a run's files when asked
// for, by keldo and keldo-tree alike.

// The option rows: --html, --svg, --svg-collapse N, --auspice.
std::vector<OptionSpec> picture_options();

// Reads those options into `selection` (--all-outputs selects all three files). Throws
// UsageError for a --svg-collapse value that is not a whole number of at least 1.
void pictures_from(const CommandLine& line, ExportSelection& selection);

// Appends the selected pictures' writers. All draw one model of the tree, made when the
// first of them is written, with haplogroup colours, clade labels and each sample's call;
// it shares the profiles and the haplogroups of `run` with the exchange files.
void add_picture_writers(std::vector<OutputFileWriter>& writers, std::shared_ptr<RunExports> run,
                         const ExportSelection& selection);

}  // namespace keldo
