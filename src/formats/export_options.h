#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "formats/clade_ages.h"
#include "formats/node_profiles.h"
#include "formats/run_haplogroups.h"
#include "formats/run_tree.h"
#include "formats/sample_quality.h"

namespace keldo {

// Which exchange files a run writes besides its own four.
struct ExportSelection {
    bool samples = false;
    bool newick = false;
    bool mutations = false;
    bool hsd = false;
    bool vcf = false;
    bool haplogroups = false;  // KELDO_haplogroups.tsv, and the calls in the files above
    bool ages = false;         // KELDO_clades.tsv, and the clades' ages in the Newick file
    AgeClock age_clock = AgeClock::whole_genome;
    bool quality = false;      // KELDO_quality.tsv
    std::string names_file;    // keldo-tree: names from an earlier run's KELDO_samples.tsv
    // Pictures of the tree, drawn by the view layer: KELDO_tree.html and KELDO_tree.svg.
    bool html = false;
    bool svg = false;
    int svg_collapse_rows = 0;  // 0: every leaf in the figure; else clades collapse to fit
    bool svg_time = false;      // the figure drawn against time (needs the ages)
    std::string picture_title;  // "" for the samples' file (or folder); keldo's mode d: the folder
    bool auspice = false;       // KELDO_auspice.json, the same model for Nextstrain's viewer

    bool any() const { return samples || newick || mutations || hsd || vcf || haplogroups || ages || quality || html || svg || auspice; }
    // Whether a selected file shows the tree's shape (the others list samples only).
    bool shows_tree() const { return newick || mutations || haplogroups || ages || html || svg || auspice; }
    void select_all() { samples = newick = mutations = hsd = vcf = haplogroups = ages = quality = html = svg = auspice = true; }
};

// One exchange file: its name and the function that writes its text to a stream.
struct ExportFile {
    std::string name;
    std::function<void(std::ostream&)> write;
};

// What the writers of one run share: the snapshot, the nodes' profiles and the haplogroups,
// each computed once, when first asked for (also by writers on several threads).
class RunExports {
public:
    explicit RunExports(std::shared_ptr<const RunTree> tree) : tree_(std::move(tree)), profiles_(*tree_) {}
    RunExports(const RunExports&) = delete;
    RunExports& operator=(const RunExports&) = delete;

    const RunTree& tree() const { return *tree_; }
    RunProfiles& profiles() { return profiles_; }
    const RunHaplogroups& haplogroups();
    // The haplogroups when they have been computed, else null.
    const RunHaplogroups* haplogroups_if_classified() const {
        const std::lock_guard<std::mutex> lock(classifying_);
        return haplogroups_ ? &*haplogroups_ : nullptr;
    }
    const CladeAges& ages();  // the named clades' ages by `age_clock`, from the haplogroups
    AgeClock age_clock = AgeClock::whole_genome;
    bool haplogroups_summary_wanted = true;  // false when only other files classified the run
    const RunQuality& quality();  // the samples' checks, from the haplogroups
    // By input index, what the run's alignment found a poorly anchored sequence to be
    // ("reversed", "rotated", "unrelated"; "" or missing: nothing), for the quality file.
    std::vector<std::string> alignment_flags;
    // The checks when they have been made, else null.
    const RunQuality* quality_if_checked() const {
        const std::lock_guard<std::mutex> lock(checking_);
        return quality_ ? &*quality_ : nullptr;
    }

private:
    std::shared_ptr<const RunTree> tree_;
    RunProfiles profiles_;
    std::optional<RunHaplogroups> haplogroups_;
    mutable std::mutex classifying_;
    std::optional<CladeAges> ages_;
    std::mutex dating_;
    std::optional<RunQuality> quality_;
    mutable std::mutex checking_;
};

// The selected files of a run, in a fixed order. The writers share `run` and keep it alive as
// long as any writer is. With haplogroups selected, the Newick, mutations and HSD files carry
// the calls too.
std::vector<ExportFile> export_files(std::shared_ptr<RunExports> run, const ExportSelection& selection);
std::vector<ExportFile> export_files(std::shared_ptr<const RunTree> tree, const ExportSelection& selection);

}  // namespace keldo
