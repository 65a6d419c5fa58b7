#include <htslib/kstring.h>
#include <htslib/vcf.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "formats/node_profiles.h"
#include "platform/error.h"
#include "formats/writers.h"

namespace keldo {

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

// htslib frees what it allocates; these own its header, record and text buffer.
struct HeaderDeleter {
    void operator()(bcf_hdr_t* h) const { bcf_hdr_destroy(h); }
};
struct RecordDeleter {
    void operator()(bcf1_t* r) const { bcf_destroy(r); }
};
using Header = std::unique_ptr<bcf_hdr_t, HeaderDeleter>;
using Record = std::unique_ptr<bcf1_t, RecordDeleter>;

class Text {
public:
    Text() = default;
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text() { ks_free(&text_); }
    kstring_t* get() { return &text_; }
    void clear() { text_.l = 0; }
    std::string_view view() const { return {text_.s ? text_.s : "", text_.l}; }

private:
    kstring_t text_ = KS_INITIALIZE;
};

void check(bool ok, const char* what) {
    if (!ok) throw KeldoError(std::string("the VCF library could not ") + what);
}

Header make_header(const RunTree& tree, const std::vector<int>& columns, int length) {
    Header header(bcf_hdr_init("w"));
    check(header != nullptr, "start a header");
    const std::string contig = "##contig=<ID=chrM,length=" + std::to_string(length) + ">";
    check(bcf_hdr_append(header.get(), "##source=keldo") == 0 && bcf_hdr_append(header.get(), "##reference=rCRS") == 0 &&
              bcf_hdr_append(header.get(), contig.c_str()) == 0 &&
              bcf_hdr_append(header.get(), "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">") == 0,
          "write the header");
    for (int input : columns) check(bcf_hdr_add_sample(header.get(), tree.samples[input].name.c_str()) == 0, "add a sample");
    check(bcf_hdr_sync(header.get()) == 0, "finish the header");
    return header;
}

}  // namespace

// One record per distinct allele; several records may share a position. htslib, the field's
// own library, builds the header and the records and formats them as text. A sample whose
// letters under a record's reference letters are N or an ambiguity code gets "." there.
void write_vcf(const RunTree& tree, RunProfiles& run_profiles, std::ostream& out) {
    const ProfileTree& profiles = run_profiles.at(IndelPlacement::five_prime);
    const std::string reference = ungapped_reference(reference_row(tree));
    std::vector<int> columns;  // input indices with a node, in input order
    for (int input = 0; input < static_cast<int>(tree.samples.size()); ++input)
        if (tree.node_of_input[input] >= 0) columns.push_back(input);

    std::map<Allele, std::vector<int>> carriers;  // allele -> column numbers
    std::vector<std::pair<int, std::vector<MissingRange>>> with_missing;  // column number, its missing ranges
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        VariantProfile profile = profiles.profile(tree.node_of_input[columns[c]]);
        for (const Difference& d : profile.differences) {
            if (d.kind == Difference::Kind::deletion && d.position + static_cast<int>(d.bases.size()) > static_cast<int>(reference.size()) &&
                d.position == 1)
                continue;  // the whole reference deleted: nothing to anchor it to
            carriers[vcf_allele(d, reference)].push_back(c);
        }
        if (!profile.missing.empty()) with_missing.emplace_back(c, std::move(profile.missing));
    }

    const Header header = make_header(tree, columns, static_cast<int>(reference.size()));
    Text text;
    check(bcf_hdr_format(header.get(), 0, text.get()) == 0, "write the header");
    out << text.view();

    const Record record(bcf_init());
    check(record != nullptr, "start a record");
    const int chrM = bcf_hdr_name2id(header.get(), "chrM");
    int pass = bcf_hdr_id2int(header.get(), BCF_DT_ID, "PASS");
    // Haploid genotypes: most are 0, so each record starts from 0s and only the carriers and
    // the samples with missing data are looked at.
    std::vector<std::int32_t> genotypes(columns.size());
    for (const auto& [allele, who] : carriers) {
        std::fill(genotypes.begin(), genotypes.end(), bcf_gt_unphased(0));
        const int last = allele.pos + static_cast<int>(allele.ref.size()) - 1;
        for (const auto& [c, missing] : with_missing)
            if (misses(missing, allele.pos, last)) genotypes[c] = bcf_gt_missing;
        for (const int c : who) genotypes[c] = bcf_gt_unphased(1);
        bcf_clear(record.get());
        record->rid = chrM;
        record->pos = allele.pos - 1;
        bcf_float_set_missing(record->qual);
        const std::string alleles = allele.ref + "," + allele.alt;
        check(bcf_update_alleles_str(header.get(), record.get(), alleles.c_str()) == 0 &&
                  bcf_update_filter(header.get(), record.get(), &pass, 1) == 0 &&
                  bcf_update_genotypes(header.get(), record.get(), genotypes.data(), static_cast<int>(genotypes.size())) == 0,
              "build a record");
        text.clear();
        check(vcf_format(header.get(), record.get(), text.get()) == 0, "write a record");
        out << text.view();
    }
}

void write_vcf(const RunTree& tree, std::ostream& out) {
    RunProfiles profiles(tree);
    write_vcf(tree, profiles, out);
}

}  // namespace keldo
