#pragma once

#include <string>

#include "formats/run_tree.h"

// Which exchange files a run writes besides its own four.
struct ExportSelection {
    bool samples = false;
    bool newick = false;
    bool mutations = false;
    bool hsd = false;
    bool vcf = false;
    std::string names_file;  // keldo-tree: names from an earlier run's KELDO_samples.tsv

    bool any() const { return samples || newick || mutations || hsd || vcf; }
};

// File names of the exchange files.
inline constexpr const char* samples_file_name = "KELDO_samples.tsv";
inline constexpr const char* named_newick_file_name = "KELDO_tree.nwk";
inline constexpr const char* mutations_file_name = "KELDO_mutations.tsv";
inline constexpr const char* hsd_file_name = "KELDO_haplogrep.hsd";
inline constexpr const char* vcf_file_name = "KELDO.vcf";

// Reads the options at argv[first..]: --all-outputs, --samples, --newick, --mutations,
// --hsd, --vcf, and with `allow_names` --names FILE. Stops at the first argument that is
// not one; returns its index. Throws KeldoError for an unknown option starting with "--".
int parse_export_options(int argc, char** argv, int first, bool allow_names, ExportSelection& selection);

// The usage lines of the options.
const char* export_options_usage();

// Writes the selected files into `dir` ("" for the working directory). Throws KeldoError
// when a file cannot be written.
void write_exports(const RunTree& tree, const ExportSelection& selection, const std::string& dir);
