#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "formats/run_tree.h"

// Which exchange files a run writes besides its own four.
struct ExportSelection {
    bool samples = false;
    bool newick = false;
    bool mutations = false;
    bool hsd = false;
    bool vcf = false;
    std::string names_file;  // keldo-tree: names from an earlier run's KELDO_samples.tsv
    // Pictures of the tree, drawn by the view layer: KELDO_tree.html and KELDO_tree.svg.
    bool html = false;
    bool svg = false;
    int svg_collapse_rows = 0;  // 0: every leaf in the figure; else clades collapse to fit

    bool any() const { return samples || newick || mutations || hsd || vcf || html || svg; }
    void select_all() { samples = newick = mutations = hsd = vcf = true; }
};

// File names of the exchange files.
inline constexpr const char* samples_file_name = "KELDO_samples.tsv";
inline constexpr const char* named_newick_file_name = "KELDO_tree.nwk";
inline constexpr const char* mutations_file_name = "KELDO_mutations.tsv";
inline constexpr const char* hsd_file_name = "KELDO_haplogrep.hsd";
inline constexpr const char* vcf_file_name = "KELDO.vcf";

// One exchange file: its name and the function that writes its text to a stream.
struct ExportFile {
    std::string name;
    std::function<void(std::ostream&)> write;
};

// The selected files of a run, in a fixed order. The writers share the snapshot and the
// profiles they compute (each profile once), and keep them alive as long as any writer is.
std::vector<ExportFile> export_files(std::shared_ptr<const RunTree> tree, const ExportSelection& selection);
