#include "formats/export_options.h"

#include "formats/output_names.h"
#include "formats/writers.h"

namespace keldo {

const RunHaplogroups& RunExports::haplogroups() {
    const std::lock_guard<std::mutex> lock(classifying_);
    if (!haplogroups_) haplogroups_ = classify_run(*tree_, profiles_);
    return *haplogroups_;
}

const CladeAges& RunExports::ages() {
    const RunHaplogroups& named = haplogroups();
    const std::lock_guard<std::mutex> lock(dating_);
    if (!ages_) ages_ = date_clades(*tree_, profiles_, named, age_clock);
    return *ages_;
}

const RunQuality& RunExports::quality() {
    const RunHaplogroups& called = haplogroups();
    const std::lock_guard<std::mutex> lock(checking_);
    if (!quality_) quality_ = check_samples(*tree_, profiles_, called, alignment_flags);
    return *quality_;
}

std::vector<ExportFile> export_files(std::shared_ptr<RunExports> run, const ExportSelection& s) {
    using ProfileWriter = void (*)(const RunTree&, RunProfiles&, std::ostream&);
    auto with_profiles = [&](ProfileWriter writer) {
        return [run, writer](std::ostream& out) { writer(run->tree(), run->profiles(), out); };
    };
    // A writer that shows the haplogroups when they are selected.
    using CallsWriter = void (*)(const RunTree&, RunProfiles&, std::ostream&, const RunHaplogroups*);
    const bool calls = s.haplogroups;
    auto with_calls = [&](CallsWriter writer) {
        return [run, writer, calls](std::ostream& out) {
            writer(run->tree(), run->profiles(), out, calls ? &run->haplogroups() : nullptr);
        };
    };
    std::vector<ExportFile> files;
    if (s.samples)
        files.push_back({samples_file_name, [run](std::ostream& out) { write_samples_tsv(run->tree(), out); }});
    if (s.newick)
        files.push_back({newick_file_name, [run, calls, ages = s.ages](std::ostream& out) {
                             write_newick(run->tree(), run->profiles(), out, calls ? &run->haplogroups() : nullptr,
                                          ages ? &run->ages() : nullptr);
                         }});
    if (s.mutations) files.push_back({mutations_file_name, with_calls(write_mutations_tsv)});
    if (s.hsd) files.push_back({hsd_file_name, with_calls(write_hsd)});
    if (s.vcf) files.push_back({vcf_file_name, with_profiles(write_vcf)});
    if (s.haplogroups)
        files.push_back({haplogroups_file_name,
                         [run](std::ostream& out) { write_haplogroups_tsv(run->tree(), run->haplogroups(), out); }});
    if (s.ages)
        files.push_back({clades_file_name, [run](std::ostream& out) { write_clades_tsv(run->tree(), run->ages(), out); }});
    if (s.quality)
        files.push_back({quality_file_name, [run](std::ostream& out) { write_quality_tsv(run->tree(), run->quality(), out); }});
    return files;
}

std::vector<ExportFile> export_files(std::shared_ptr<const RunTree> tree, const ExportSelection& selection) {
    return export_files(std::make_shared<RunExports>(std::move(tree)), selection);
}

}  // namespace keldo
