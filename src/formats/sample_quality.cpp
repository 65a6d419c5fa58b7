#include "formats/sample_quality.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <optional>
#include <string_view>

#include "formats/node_profiles.h"
#include "formats/run_haplogroups.h"
#include "haplogroups/bundled_phylotree.h"
#include "haplogroups/classifier.h"
#include "haplogroups/mutation_keys.h"
#include "haplogroups/profile.h"
#include "haplogroups/top_level.h"
#include "variants/phylotree_notation.h"

namespace keldo {

namespace {

// The two bases of a two-base ambiguity code (a heteroplasmy), or {0, 0}.
std::pair<char, char> code_bases(char code) {
    switch (code & ~0x20) {
    case 'R': return {'A', 'G'};
    case 'Y': return {'C', 'T'};
    case 'K': return {'G', 'T'};
    case 'M': return {'A', 'C'};
    case 'S': return {'C', 'G'};
    case 'W': return {'A', 'T'};
    default: return {0, 0};
    }
}

struct Heteroplasmy {
    int position;
    char first;
    char second;
};

// One sample as the checks read it.
struct SampleInput {
    int input;
    std::vector<std::string> tokens;           // its differences in PhyloTree notation
    std::vector<PositionRange> missing;        // N and ambiguity codes, as ranges
    std::vector<Heteroplasmy> heteroplasmies;  // the two-base codes among them
};

std::vector<PositionRange> without_positions(const std::vector<PositionRange>& ranges, const std::vector<Heteroplasmy>& het) {
    std::vector<PositionRange> out;
    for (PositionRange r : ranges) {
        for (const Heteroplasmy& h : het) {
            if (h.position < r.first || h.position > r.last) continue;
            if (h.position > r.first) out.push_back({r.first, h.position - 1});
            r.first = h.position + 1;
        }
        if (r.first <= r.last) out.push_back(r);
    }
    return out;
}

class QualityChecker {
public:
    QualityChecker(const std::string& reference) : reference_(reference), classifier_(phylotree_) {}

    HaplogroupId classify(const std::vector<std::string>& tokens, std::vector<PositionRange> covered) const {
        return classifier_.classify(SampleProfile(tokens, std::move(covered), "quality check")).haplogroup;
    }

    bool related(HaplogroupId a, HaplogroupId b) const { return phylotree_.contains(a, b) || phylotree_.contains(b, a); }

    // Splits the heteroplasmies into a major profile (the letters the sample's call without
    // them expects, else rCRS's letter) and a minor one (the other letters), and calls both.
    void check_mixture(const SampleInput& sample, SampleQuality& q) const {
        if (sample.heteroplasmies.size() < 2) return;
        const HaplogroupId without = classify(sample.tokens, covered_outside(sample.missing));
        const std::vector<PositionRange> covered = covered_outside(without_positions(sample.missing, sample.heteroplasmies));
        const HaplogroupId first_minor = split_calls(sample, covered, without, std::nullopt).second;
        // The minor call, once known, tells which letters belong to the minor profile.
        const auto [major_call, minor_call] = split_calls(sample, covered, without, first_minor);
        q.major = phylotree_.name(major_call);
        q.minor = phylotree_.name(minor_call);
        q.mixture = !related(major_call, minor_call);
    }

    // Calls each quarter and each half of the genome alone; a quarter whose call is of another top level,
    // unrelated to the sample's call, and fits the quarter clearly better than the sample's
    // call does, came from another lineage.
    void check_recombination(const SampleInput& sample, HaplogroupId call, SampleQuality& q) const {
        const std::vector<PositionRange> covered = covered_outside(sample.missing);
        const int quarter = (rcrs_length + 3) / 4;
        std::vector<PositionRange> segments;
        for (int start = 1; start <= rcrs_length; start += quarter)
            segments.push_back({start, std::min(rcrs_length, start + quarter - 1)});
        segments.push_back({1, rcrs_length / 2});
        segments.push_back({rcrs_length / 2 + 1, rcrs_length});
        int first_foreign = 0;
        int last_foreign = 0;
        for (const PositionRange& segment : segments) {
            const std::vector<PositionRange> part = intersect(covered, segment);
            if (length(part) * 2 < segment.last - segment.first + 1) continue;
            const SampleProfile profile(sample.tokens, part, "quality check");
            const HaplogroupCall own = classifier_.classify(profile);
            if (related(own.haplogroup, call) ||
                top_level_haplogroup(phylotree_.name(own.haplogroup)) == top_level_haplogroup(phylotree_.name(call)) ||
                own.score - classifier_.score(profile, call) < foreign_margin)
                continue;
            if (first_foreign == 0 || segment.first < first_foreign) first_foreign = segment.first;
            last_foreign = std::max(last_foreign, segment.last);
            if (q.foreign_call.empty()) q.foreign_call = phylotree_.name(own.haplogroup);
        }
        if (first_foreign == 0) return;
        q.recombinant = true;
        q.foreign_region = std::to_string(first_foreign) + "-" + std::to_string(last_foreign);
    }

private:
    static constexpr double foreign_margin = 0.2;

    // The calls of the major and the minor profile. At each heteroplasmy the minor profile takes
    // the letter `minor_guide` expects; without a minor guide the major profile takes the
    // letter `major_guide` expects, else rCRS's; with one, a letter the minor call does not
    // expect and rCRS does not hold goes to the major profile. The other profile takes the
    // other letter.
    std::pair<HaplogroupId, HaplogroupId> split_calls(const SampleInput& sample, const std::vector<PositionRange>& covered,
                                                      HaplogroupId major_guide, std::optional<HaplogroupId> minor_guide) const {
        std::vector<std::string> major = sample.tokens;
        std::vector<std::string> minor = sample.tokens;
        for (const Heteroplasmy& h : sample.heteroplasmies) {
            const char reference = reference_[h.position - 1];
            bool second_major;
            if (minor_guide && (expects(*minor_guide, h.position, h.first) || expects(*minor_guide, h.position, h.second)))
                second_major = expects(*minor_guide, h.position, h.first);
            else if (minor_guide)  // a letter the minor call does not expect is the major genome's own
                second_major = h.first == reference;
            else
                second_major = expects(major_guide, h.position, h.second) ||
                               (!expects(major_guide, h.position, h.first) && h.second == reference);
            const char major_base = second_major ? h.second : h.first;
            const char minor_base = second_major ? h.first : h.second;
            if (major_base != reference) major.push_back(std::to_string(h.position) + major_base);
            if (minor_base != reference) minor.push_back(std::to_string(h.position) + minor_base);
        }
        return {classify(major, covered), classify(minor, covered)};
    }

    bool expects(HaplogroupId haplogroup, int position, char base) const {
        const auto key = phylotree_.key_index(std::to_string(position) + base);
        if (!key) return false;
        const std::vector<int>& items = phylotree_.expected_items(haplogroup);
        return std::binary_search(items.begin(), items.end(), 2 * *key);
    }

    static std::vector<PositionRange> intersect(const std::vector<PositionRange>& ranges, PositionRange segment) {
        std::vector<PositionRange> out;
        for (const PositionRange& r : ranges) {
            const int first = std::max(r.first, segment.first);
            const int last = std::min(r.last, segment.last);
            if (first <= last) out.push_back({first, last});
        }
        return out;
    }

    static int length(const std::vector<PositionRange>& ranges) {
        int total = 0;
        for (const PositionRange& r : ranges) total += r.last - r.first + 1;
        return total;
    }

    const Phylotree& phylotree_ = bundled_phylotree();
    std::string reference_;
    HaplogroupClassifier classifier_;
};

// The samples' inputs, with their heteroplasmies read from their rows.
std::vector<SampleInput> sample_inputs(const RunTree& tree, const ProfileTree& profiles) {
    std::vector<SampleInput> samples;
    std::vector<int> slot(tree.nodes.size(), -1);
    for (int input = 0; input < static_cast<int>(tree.samples.size()); ++input) {
        const int node = tree.node_of_input[input];
        if (node < 0 || tree.role(input) != SampleRole::sample) continue;
        SampleInput sample{input, {}, {}, {}};
        const VariantProfile profile = profiles.profile(node);
        for (const Difference& d : profile.differences) sample.tokens.push_back(phylotree_token(d));
        for (const MissingRange& r : profile.missing) sample.missing.push_back({r.first, r.last});
        slot[node] = static_cast<int>(samples.size());
        samples.push_back(std::move(sample));
    }
    for_each_row(tree, [&](int node, std::string_view row) {
        if (slot[node] < 0) return;
        SampleInput& sample = samples[slot[node]];
        for (std::size_t column = 0; column < row.size(); ++column) {
            const auto [first, second] = code_bases(row[column]);
            if (first != 0 && tree.ref_ins[column] == 0) sample.heteroplasmies.push_back({tree.ref_pos[column], first, second});
        }
    });
    return samples;
}

// Positions where a call is often an artefact rather than the sample's sequence.
struct ArtefactSite {
    int first;
    int last;           // rCRS positions, inclusive
    bool indels_only;   // only insertions and deletions there are suspect
};
constexpr ArtefactSite artefact_sites[] = {
    // Phantom-mutation hotspots of Sanger sequencing (Brandstaetter et al. 2005, "Phantom
    // mutation hotspots in human mitochondrial DNA", Electrophoresis 26:3414-3429).
    {16085, 16085, false},
    {16197, 16197, false},
    // The five length-heteroplasmy regions, where indel calls are unreliable (Weissensteiner
    // et al. 2010, "Quantification of length heteroplasmy in mtDNA control region homopolymeric
    // tracts", Forensic Sci Int Genet; "around ntps 16,189, 310, 460, 573, and the AC-repeat
    // between 514 and 524"), as the C-tracts of rCRS: 16182-16193 (AACCCCCTCCCC, whose As become
    // Cs in 16182C and 16183C), 303-315 (CCCCCCCTCCCCC), 456-463 (CCCCTCCC), 568-573 (CCCCCC),
    // and the AC repeat 514-524. Their length is what reads misjudge; substitutions there, such
    // as 16189C (the change that makes the 16189 tract long), are common and ordinary calls.
    {16182, 16193, true},
    {303, 315, true},
    {456, 463, true},
    {514, 524, true},
    {568, 573, true},
    // rCRS's placeholder N: a call there is an artefact of the reference's numbering.
    {3107, 3107, false},
};

int quantile(std::vector<int> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * (values.size() - 1))];
}

// The most private changes a sample of each top level may carry before it is flagged: far
// above the usual spread (upper quartile + 3 interquartile ranges, at least median + 5), by
// top level when it has at least 10 samples, else over the whole run.
void set_private_limits(std::vector<SampleQuality>& samples, const std::vector<std::string>& tops) {
    auto limit_of = [](const std::vector<int>& counts) {
        const int q1 = quantile(counts, 0.25);
        const int q3 = quantile(counts, 0.75);
        return std::max(q3 + 3 * (q3 - q1), quantile(counts, 0.5) + 5);
    };
    std::map<std::string, std::vector<int>> by_top;
    std::vector<int> all;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        by_top[tops[i]].push_back(samples[i].private_changes);
        all.push_back(samples[i].private_changes);
    }
    if (all.empty()) return;
    std::map<std::string, int> limits;
    for (const auto& [top, counts] : by_top) limits[top] = counts.size() >= 10 ? limit_of(counts) : limit_of(all);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i].private_limit = limits[tops[i]];
        samples[i].many_private = samples[i].private_changes > samples[i].private_limit;
    }
}

std::vector<std::string> summary_lines(const std::vector<SampleQuality>& samples) {
    int mixtures = 0, recombinants = 0, many = 0, partial = 0, misaligned = 0, flagged = 0, noted = 0;
    for (const SampleQuality& s : samples) {
        noted += !s.artefact_changes.empty();
        misaligned += !s.alignment.empty();
        mixtures += s.mixture;
        recombinants += s.recombinant;
        many += s.many_private;
        partial += s.partial;
        flagged += s.flagged();
    }
    return {"quality: " + std::to_string(flagged) + " of " + std::to_string(samples.size()) +
                " samples need a look (KELDO_quality.tsv)",
            "possible mixture " + std::to_string(mixtures) + ", possible artificial recombinant " +
                std::to_string(recombinants) + ", many private changes " + std::to_string(many) + ", partial " +
                std::to_string(partial) + ", reversed, rotated or unrelated " + std::to_string(misaligned) +
                "; noted, not flagged: private changes at artefact-prone positions " + std::to_string(noted)};
}

}  // namespace

bool artefact_prone_change(std::string_view key) {
    const int position = key_position(key);
    const bool insertion = key.find('.') != std::string_view::npos;
    const bool indel = insertion || key.ends_with('d');
    for (const ArtefactSite& site : artefact_sites) {
        if (site.indels_only && !indel) continue;
        if (position <= site.last && (position >= site.first || (insertion && position == site.first - 1))) return true;
    }
    return false;
}

RunQuality check_samples(const RunTree& tree, RunProfiles& profiles, const RunHaplogroups& haplogroups,
                         const std::vector<std::string>& alignment_flags) {
    const std::vector<SampleInput> inputs = sample_inputs(tree, profiles.at(IndelPlacement::three_prime));
    const QualityChecker checker(ungapped_reference(reference_row(tree)));
    const Phylotree& phylotree = bundled_phylotree();
    RunQuality run;
    std::vector<std::string> tops;
    for (const SampleInput& sample : inputs) {
        SampleQuality q;
        q.input = sample.input;
        q.ambiguous = static_cast<int>(sample.heteroplasmies.size());
        const auto& call = haplogroups.by_input[sample.input];
        q.haplogroup = call ? call->haplogroup : "";
        q.private_changes = call ? static_cast<int>(call->private_found.size()) : 0;
        if (call)
            for (const std::string& change : call->private_found)
                if (artefact_prone_change(change)) q.artefact_changes.push_back(change);
        q.covered = rcrs_length;
        for (const PositionRange& r : sample.missing) q.covered -= r.last - r.first + 1;
        q.partial = q.covered * 10 < rcrs_length * 9;
        if (sample.input < static_cast<int>(alignment_flags.size())) q.alignment = alignment_flags[sample.input];
        checker.check_mixture(sample, q);
        if (const auto id = phylotree.find(q.haplogroup)) checker.check_recombination(sample, *id, q);
        tops.push_back(call ? call->top_level : "");
        run.samples.push_back(std::move(q));
    }
    set_private_limits(run.samples, tops);
    run.summary = summary_lines(run.samples);
    return run;
}

void write_quality_tsv(const RunTree& tree, const RunQuality& quality, std::ostream& out) {
    out << "index\tsample\thaplogroup\tflags\tambiguous\tmajor\tminor\tforeign_region\tforeign_call\tprivate\t"
           "private_limit\tcovered\tartefact_changes\n";
    for (const SampleQuality& s : quality.samples) {
        std::string flags;
        for (const auto& [on, name] : {std::pair{s.mixture, "mixture"}, std::pair{s.recombinant, "recombinant"},
                                       std::pair{s.many_private, "many_private"}, std::pair{s.partial, "partial"}})
            if (on) flags += (flags.empty() ? "" : ",") + std::string(name);
        if (!s.alignment.empty()) flags += (flags.empty() ? "" : ",") + s.alignment;
        out << s.input << '\t' << tree.samples[s.input].name << '\t' << s.haplogroup << '\t' << flags << '\t'
            << s.ambiguous << '\t' << s.major << '\t' << s.minor << '\t' << s.foreign_region << '\t' << s.foreign_call
            << '\t' << s.private_changes << '\t' << s.private_limit << '\t' << s.covered << '\t';
        for (std::size_t k = 0; k < s.artefact_changes.size(); ++k) out << (k == 0 ? "" : " ") << s.artefact_changes[k];
        out << '\n';
    }
}

}  // namespace keldo
