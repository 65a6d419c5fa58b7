#include "driver/added_outputs.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <utility>

#include "driver/optimize_stage.h"
#include "driver/picture_outputs.h"
#include "formats/collapse_branches.h"
#include "formats/output_names.h"
#include "formats/run_haplogroups.h"
#include "formats/run_tree_from_familytree.h"
#include "formats/writers.h"
#include "platform/error.h"
#include "platform/text.h"
#include "tree/familytree.h"

namespace keldo {

namespace {

AgeClock age_clock_from(const std::string& name) {
    if (name == "whole-genome") return AgeClock::whole_genome;
    if (name == "synonymous") return AgeClock::synonymous;
    throw UsageError("option \"--clock\" is whole-genome or synonymous, not " + keldo::quoted(name));
}

}  // namespace

std::vector<OptionSpec> added_output_options(bool with_names_file) {
    std::vector<OptionSpec> rows = {
        {0, "all-outputs", nullptr, "write every file below"},
        {0, "samples", nullptr, "KELDO_samples.tsv: index, name, header, role, source, length, N and other letters"},
        {0, "newick", nullptr, "KELDO_tree.nwk: the tree with sample names and each branch's mutations"},
        {0, "mutations", nullptr, "KELDO_mutations.tsv: every sample's and node's differences from the reference"},
        {0, "hsd", nullptr, "KELDO_haplogrep.hsd: the same profiles as HaploGrep input"},
        {0, "vcf", nullptr, "KELDO.vcf: the samples' variants as VCF 4.2 (contig chrM)"},
        {0, "haplogroups", nullptr,
         "KELDO_haplogroups.tsv: every sample's PhyloTree 17 haplogroup; names the clades in the files above"},
        {0, "quality", nullptr, "KELDO_quality.tsv: samples that may be mixed, recombined, of poor quality or partial"},
        {0, "ages", nullptr, "KELDO_clades.tsv: every named clade's age (rho, whole-genome clock); ages in the Newick file"},
        {0, "clock", "NAME", "the clock of --ages (which it implies): whole-genome (default) or synonymous"},
    };
    for (const OptionSpec& row : picture_options()) rows.push_back(row);
    if (with_names_file)
        rows.push_back({0, "names", "FILE", "sample names from the KELDO_samples.tsv of the run (else indices)"});
    return rows;
}

ExportSelection added_outputs_from(const CommandLine& line) {
    ExportSelection selection;
    if (line.has("all-outputs")) selection.select_all();
    selection.samples |= line.has("samples");
    selection.newick |= line.has("newick");
    selection.mutations |= line.has("mutations");
    selection.hsd |= line.has("hsd");
    selection.vcf |= line.has("vcf");
    selection.haplogroups |= line.has("haplogroups");
    selection.ages |= line.has("ages") || line.has("clock");
    if (line.has("clock")) selection.age_clock = age_clock_from(line.value("clock"));
    selection.quality |= line.has("quality");
    pictures_from(line, selection);
    selection.names_file = line.value("names");
    if (line.has("names") && selection.names_file.empty()) throw UsageError("option \"--names\" needs a file name");
    return selection;
}

std::shared_ptr<RunExports> add_output_writers(std::vector<OutputFileWriter>& writers, const familytree& tree,
                                               std::vector<RunSample> samples, const ExportSelection& selection,
                                               const OptimizedRun* optimized, double min_support) {
    if (!selection.any()) return nullptr;
    RunTree taken = snapshot_run(tree, std::move(samples), tree.nseq - 2, tree.nseq - 1,
                                 optimized != nullptr ? &optimized->supports : nullptr);
    if (optimized != nullptr) taken = collapse_weak_branches(taken, min_support);
    auto snapshot = std::make_shared<const RunTree>(std::move(taken));
    auto run = std::make_shared<RunExports>(snapshot);
    run->haplogroups_summary_wanted = selection.haplogroups;
    run->age_clock = selection.age_clock;
    for (ExportFile& file : export_files(run, selection))
        writers.push_back({file.name, [file](OutputFile& out) { file.write(out.stream()); }});
    add_picture_writers(writers, run, selection);
    // The pictures classify the run too, but the summary belongs to --haplogroups.
    return selection.haplogroups || selection.quality ? run : nullptr;
}

std::shared_ptr<RunExports> add_output_writers(std::vector<OutputFileWriter>& writers, const familytree& built,
                                               const OptimizedRun& optimized, std::vector<RunSample> samples,
                                               const ExportSelection& selection, double min_support) {
    if (!optimized.tree) return add_output_writers(writers, built, std::move(samples), selection);
    return add_output_writers(writers, *optimized.tree, std::move(samples), selection, &optimized, min_support);
}

void add_index_newick_writer(std::vector<OutputFileWriter>& writers, const familytree& tree) {
    auto snapshot = std::make_shared<const RunTree>(snapshot_run(tree, {}, tree.nseq - 2, tree.nseq - 1));
    const ExportFile file{newick_file_name, [snapshot](std::ostream& out) { write_index_newick(*snapshot, out); }};
    writers.push_back({file.name, [file](OutputFile& out) { file.write(out.stream()); }});
}

void report_added_outputs(const RunExports* run, bool quiet) {
    if (quiet || run == nullptr) return;
    const RunQuality* quality = run->quality_if_checked();
    // --quality classifies the run too; the haplogroup summary belongs to --haplogroups.
    const RunHaplogroups* haplogroups = run->haplogroups_if_classified();
    if (haplogroups != nullptr && (quality == nullptr || run->haplogroups_summary_wanted)) {
        std::fputc('\n', stderr);
        for (const std::string& line : haplogroups->summary) std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (quality == nullptr) return;
    std::fputc('\n', stderr);
    for (const std::string& line : quality->summary) std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace keldo
