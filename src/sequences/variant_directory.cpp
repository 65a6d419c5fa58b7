#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "sequences/dna_data.h"
#include "sequences/variant_input.h"

namespace keldo {

namespace {

std::string lower_case(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

VariantFileKind variant_file_kind(const std::string& name) {
    const std::string lower = lower_case(name);
    if (ends_with(lower, ".vcf") || ends_with(lower, ".vcf.gz") || ends_with(lower, ".bcf")) return VariantFileKind::vcf;
    if (ends_with(lower, ".hsd") || ends_with(lower, ".hsd.gz")) return VariantFileKind::hsd;
    return VariantFileKind::none;
}

std::vector<std::string> list_variant_files(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (variant_file_kind(name) != VariantFileKind::none && entry.is_regular_file(error)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

int read_mixed_directory(DNAdata& store, const std::string& dir, const ReferenceSequence& reference) {
    const FastaListing fasta = list_fasta_files(dir.c_str());
    std::vector<std::string> names = list_variant_files(dir);
    names.insert(names.end(), fasta.read.begin(), fasta.read.end());
    std::sort(names.begin(), names.end());
    int total = 0;
    for (const std::string& name : names) {
        const std::string path = join_path(dir.c_str(), name.c_str());
        switch (variant_file_kind(name)) {
            case VariantFileKind::vcf:
                total += read_vcf_samples(store, path, reference);
                break;
            case VariantFileKind::hsd:
                total += read_hsd_samples(store, path, reference);
                break;
            case VariantFileKind::none:
                total += store.SequenceFileOpen(path.c_str());
                break;
        }
    }
    if (!fasta.skipped.empty())
        warn("directory " + keldo::quoted(dir) + ": " + std::to_string(fasta.skipped.size()) + " FASTA-looking file(s) skipped (such as " +
             keldo::quoted(fasta.skipped.front()) + "): only names ending in .fasta or .fasta.gz are read");
    if (total == 0) throw KeldoError("directory " + keldo::quoted(dir) + " yields no sequence");
    return total;
}

}  // namespace keldo
