#include "formats/export_options.h"

#include "formats/node_profiles.h"
#include "formats/writers.h"

std::vector<ExportFile> export_files(std::shared_ptr<const RunTree> tree, const ExportSelection& s) {
    auto profiles = std::make_shared<RunProfiles>(*tree);  // computed lazily, once per end
    using ProfileWriter = void (*)(const RunTree&, RunProfiles&, std::ostream&);
    auto with_profiles = [&](ProfileWriter writer) {
        return [tree, profiles, writer](std::ostream& out) { writer(*tree, *profiles, out); };
    };
    std::vector<ExportFile> files;
    if (s.samples) files.push_back({samples_file_name, [tree](std::ostream& out) { write_samples_tsv(*tree, out); }});
    if (s.newick) files.push_back({named_newick_file_name, with_profiles(write_newick)});
    if (s.mutations) files.push_back({mutations_file_name, with_profiles(write_mutations_tsv)});
    if (s.hsd) files.push_back({hsd_file_name, with_profiles(write_hsd)});
    if (s.vcf) files.push_back({vcf_file_name, with_profiles(write_vcf)});
    return files;
}
