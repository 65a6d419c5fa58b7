#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "formats/node_profiles.h"
#include "formats/writers.h"

namespace {

struct Allele {
    int pos;
    std::string ref;
    std::string alt;
    bool operator<(const Allele& o) const { return std::tie(pos, ref, alt) < std::tie(o.pos, o.ref, o.alt); }
};

// The VCF form of one difference (indels already at their 5' end): an indel carries the
// reference letter before it, or after it when it starts at position 1.
Allele vcf_allele(const Difference& d, const std::string& reference) {
    auto letters = [&](int first, int last) { return reference.substr(first - 1, last - first + 1); };
    const int length = static_cast<int>(d.bases.size());
    switch (d.kind) {
    case Difference::Kind::substitution:
        return {d.position, letters(d.position, d.position), d.bases};
    case Difference::Kind::insertion:
        if (d.position == 0) return {1, letters(1, 1), d.bases + letters(1, 1)};
        return {d.position, letters(d.position, d.position), letters(d.position, d.position) + d.bases};
    case Difference::Kind::deletion:
        break;
    }
    const int last = d.position + length - 1;
    if (d.position == 1) return {1, letters(1, last + 1), letters(last + 1, last + 1)};
    return {d.position - 1, letters(d.position - 1, last), letters(d.position - 1, d.position - 1)};
}

bool misses(const std::vector<MissingRange>& missing, int first, int last) {
    for (const MissingRange& r : missing)
        if (r.first <= last && first <= r.last) return true;
    return false;
}

void write_header(std::ostream& out, const RunTree& tree, const std::vector<int>& columns, int length) {
    out << "##fileformat=VCFv4.2\n"
           "##source=keldo\n"
           "##reference=rCRS\n"
           "##contig=<ID=chrM,length="
        << length
        << ">\n"
           "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
           "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    for (int input : columns) out << '\t' << tree.samples[input].name;
    out << '\n';
}

}  // namespace

// One record per distinct allele; several records may share a position. A sample whose
// letters under a record's reference letters are N or an ambiguity code gets "." there.
void write_vcf(const RunTree& tree, RunProfiles& run_profiles, std::ostream& out) {
    const std::vector<VariantProfile>& profiles = run_profiles.at(IndelPlacement::five_prime);
    const std::string reference = ungapped_reference(reference_row(tree));
    std::vector<int> columns;  // input indices with a node, in input order
    for (int input = 0; input < static_cast<int>(tree.samples.size()); ++input)
        if (tree.node_of_input[input] >= 0) columns.push_back(input);

    std::map<Allele, std::vector<int>> carriers;  // allele -> column numbers
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        for (const Difference& d : profiles[tree.node_of_input[columns[c]]].differences) {
            if (d.kind == Difference::Kind::deletion && d.position + static_cast<int>(d.bases.size()) > static_cast<int>(reference.size()) &&
                d.position == 1)
                continue;  // the whole reference deleted: nothing to anchor it to
            carriers[vcf_allele(d, reference)].push_back(c);
        }

    write_header(out, tree, columns, static_cast<int>(reference.size()));
    // Most genotypes are 0: each record starts from a line of 0s, and only the carriers and
    // the samples with missing data are looked at. Column c's genotype is at 2 * c + 1.
    const std::string zeros = [&] {
        std::string text;
        for (std::size_t c = 0; c < columns.size(); ++c) text += "\t0";
        return text + '\n';
    }();
    std::vector<int> with_missing;  // column numbers
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        if (!profiles[tree.node_of_input[columns[c]]].missing.empty()) with_missing.push_back(c);
    std::string genotypes;
    for (const auto& [allele, who] : carriers) {
        genotypes = zeros;
        const int last = allele.pos + static_cast<int>(allele.ref.size()) - 1;
        for (const int c : with_missing)
            if (misses(profiles[tree.node_of_input[columns[c]]].missing, allele.pos, last)) genotypes[2 * c + 1] = '.';
        for (const int c : who) genotypes[2 * c + 1] = '1';
        out << "chrM\t" << allele.pos << "\t.\t" << allele.ref << '\t' << allele.alt << "\t.\tPASS\t.\tGT" << genotypes;
    }
}

void write_vcf(const RunTree& tree, std::ostream& out) {
    RunProfiles profiles(tree);
    write_vcf(tree, profiles, out);
}
