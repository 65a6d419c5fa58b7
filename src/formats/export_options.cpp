#include "formats/export_options.h"

#include <cstring>
#include <fstream>

#include "formats/node_profiles.h"
#include "formats/writers.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/text.h"

int parse_export_options(int argc, char** argv, int first, bool allow_names, ExportSelection& s) {
    int i = first;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        const char* option = argv[i];
        if (std::strcmp(option, "--all-outputs") == 0) s.samples = s.newick = s.mutations = s.hsd = s.vcf = true;
        else if (std::strcmp(option, "--samples") == 0) s.samples = true;
        else if (std::strcmp(option, "--newick") == 0) s.newick = true;
        else if (std::strcmp(option, "--mutations") == 0) s.mutations = true;
        else if (std::strcmp(option, "--hsd") == 0) s.hsd = true;
        else if (std::strcmp(option, "--vcf") == 0) s.vcf = true;
        else if (allow_names && std::strcmp(option, "--names") == 0) {
            if (++i == argc) throw KeldoError("--names needs a file (a KELDO_samples.tsv)");
            s.names_file = argv[i];
        } else {
            throw KeldoError("unknown option " + quoted(option));
        }
    }
    return i;
}

const char* export_options_usage() {
    return "Options (before the other arguments) write exchange files besides the usual ones:\n"
           "  --all-outputs  all of the files below\n"
           "  --samples      KELDO_samples.tsv    names, headers, roles and sources of the sequences\n"
           "  --newick       KELDO_tree.nwk       the tree with sample names and branch mutations\n"
           "  --mutations    KELDO_mutations.tsv  every sample's differences from the reference\n"
           "  --hsd          KELDO_haplogrep.hsd  the same profiles as HaploGrep input\n"
           "  --vcf          KELDO.vcf            the samples' variants as VCF 4.2\n";
}

namespace {

template <typename Writer>
void write_file(const RunTree& tree, const std::string& dir, const char* name, Writer writer) {
    const std::string path = dir.empty() ? std::string(name) : join_path(dir.c_str(), name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw KeldoError("cannot write " + quoted(path));
    writer(tree, out);
    out.flush();
    if (!out) throw KeldoError("cannot write " + quoted(path) + " (disk full?)");
}

}  // namespace

void write_exports(const RunTree& tree, const ExportSelection& s, const std::string& dir) {
    RunProfiles profiles(tree);  // shared by the files that need them
    auto with_profiles = [&profiles](auto writer) {
        return [&profiles, writer](const RunTree& t, std::ostream& out) { writer(t, profiles, out); };
    };
    using Writer = void (*)(const RunTree&, RunProfiles&, std::ostream&);
    if (s.samples) write_file(tree, dir, samples_file_name, write_samples_tsv);
    if (s.newick) write_file(tree, dir, named_newick_file_name, with_profiles(static_cast<Writer>(write_newick)));
    if (s.mutations) write_file(tree, dir, mutations_file_name, with_profiles(static_cast<Writer>(write_mutations_tsv)));
    if (s.hsd) write_file(tree, dir, hsd_file_name, with_profiles(static_cast<Writer>(write_hsd)));
    if (s.vcf) write_file(tree, dir, vcf_file_name, with_profiles(static_cast<Writer>(write_vcf)));
}
