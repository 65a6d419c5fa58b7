#include "variants/profile.h"

#include "variants/canonical_alignment.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

namespace keldo {

namespace {

using Pair = ColumnPair;

// A sequence letter for a reference position the sequence does not cover: before its first
// letter, after its last, or in a gap too long to be a deletion.
constexpr char uncovered = '?';
// The longest run of reference letters a sequence may lack and still be read as a deletion;
// human mitogenomes carry deletions of a few letters (the 9-bp deletion is the best known),
// so a longer gap is missing sequence: a partial genome or a masked stretch.
constexpr int longest_deletion = 100;

bool is_base(char c) { return c == 'A' || c == 'C' || c == 'G' || c == 'T'; }
// ASCII upper case without the locale lookup of toupper, which costs more than the comparison.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_match(const Pair& p) { return is_base(p.ref) && p.ref == p.seq; }
bool is_deletion(const Pair& p) { return p.ref != '-' && p.seq == '-'; }
bool is_insertion(const Pair& p) { return p.ref == '-' && p.seq != '-'; }

// The columns of the sequence's first and last letter in its row.
struct Coverage {
    std::size_t first;
    std::size_t last;
};

Coverage coverage_of(std::string_view row) {
    const std::size_t first = row.find_first_not_of('-');
    if (first == std::string_view::npos) return {1, 0};
    return {first, row.find_last_not_of('-')};
}

// The pairwise view of columns [first, end) of the two rows.
std::vector<Pair> pairwise(std::string_view reference_row, std::string_view row, std::size_t first, std::size_t end,
                           const Coverage& coverage) {
    std::vector<Pair> pairs;
    pairs.reserve(end - first);
    for (std::size_t c = first; c < end; ++c) {
        Pair p{upper(reference_row[c]), upper(row[c])};
        if (p.ref == '-' && p.seq == '-') continue;
        if (p.seq == '-' && (c < coverage.first || c > coverage.last)) p.seq = uncovered;
        pairs.push_back(p);
    }
    return pairs;
}

// Gaps longer than any deletion a genome carries are missing sequence.
void mark_long_gaps_uncovered(std::vector<Pair>& pairs) {
    for (std::size_t a = 0; a < pairs.size();) {
        if (pairs[a].seq != '-') {
            ++a;
            continue;
        }
        std::size_t b = a;
        while (b < pairs.size() && pairs[b].seq == '-') ++b;
        if (b - a > static_cast<std::size_t>(longest_deletion))
            for (std::size_t k = a; k < b; ++k) pairs[k].seq = uncovered;
        a = b;
    }
}

// An indel block [a, b] moves one column towards the 3' end while the column after it
// matches with the block's first letter; only the two end columns change.
// Returns the block's last column after the move.
std::size_t shift_to_three_prime(std::vector<Pair>& pairs, std::size_t a, std::size_t b) {
    const bool deletion = is_deletion(pairs[a]);
    while (b + 1 < pairs.size() && is_match(pairs[b + 1])) {
        const char first = deletion ? pairs[a].ref : pairs[a].seq;
        if (pairs[b + 1].ref != first) break;
        if (deletion) {
            pairs[a].seq = pairs[a].ref;
            pairs[b + 1].seq = '-';
        } else {
            pairs[a] = pairs[b + 1];
            pairs[b + 1] = {'-', first};
        }
        ++a;
        ++b;
    }
    return b;
}

void shift_to_five_prime(std::vector<Pair>& pairs, std::size_t a, std::size_t b) {
    const bool deletion = is_deletion(pairs[a]);
    while (a > 0 && is_match(pairs[a - 1])) {
        const char last = deletion ? pairs[b].ref : pairs[b].seq;
        if (pairs[a - 1].ref != last) break;
        if (deletion) {
            pairs[b].seq = pairs[b].ref;
            pairs[a - 1].seq = '-';
        } else {
            pairs[b] = pairs[a - 1];
            pairs[a - 1] = {'-', last};
        }
        --a;
        --b;
    }
}

std::size_t block_end(const std::vector<Pair>& pairs, std::size_t a) {
    const bool deletion = is_deletion(pairs[a]);
    std::size_t b = a;
    while (b + 1 < pairs.size() && (deletion ? is_deletion(pairs[b + 1]) : is_insertion(pairs[b + 1]))) ++b;
    return b;
}

void place_indels(std::vector<Pair>& pairs, IndelPlacement placement) {
    for (std::size_t a = 0; a < pairs.size();) {
        if (!is_deletion(pairs[a]) && !is_insertion(pairs[a])) {
            ++a;
            continue;
        }
        std::size_t b = block_end(pairs, a);
        if (placement == IndelPlacement::three_prime) b = shift_to_three_prime(pairs, a, b);
        else shift_to_five_prime(pairs, a, b);
        a = b + 1;
    }
}

void add_missing(VariantProfile& profile, int position) {
    if (!profile.missing.empty() && profile.missing.back().last == position - 1) {
        profile.missing.back().last = position;
    } else {
        profile.missing.push_back({position, position});
    }
}

// Extends the last difference when it is the same kind of indel directly before this one.
void add_indel(VariantProfile& profile, Difference::Kind kind, int position, char base) {
    if (!profile.differences.empty()) {
        Difference& last = profile.differences.back();
        const bool extends = last.kind == kind &&
                             (kind == Difference::Kind::insertion ? last.position == position
                                                                  : last.position + static_cast<int>(last.bases.size()) == position);
        if (extends) {
            last.bases += base;
            return;
        }
    }
    profile.differences.push_back({kind, position, std::string(1, base)});
}

// Appends the differences of `pairs`, whose first column follows reference position
// `position`.
void read_differences(const std::vector<Pair>& pairs, int position, VariantProfile& profile) {
    for (const Pair& p : pairs) {
        const bool insertion = is_insertion(p);
        if (!insertion) ++position;
        if (insertion) {
            // Letters other than ACGT inserted are unknown: they are no part of an insertion.
            if (is_base(p.seq)) add_indel(profile, Difference::Kind::insertion, position, p.seq);
        } else if (p.ref == 'N') {
            // The placeholder is no difference, but a sequence may not cover it.
            if (p.seq == uncovered) add_missing(profile, position);
        } else if (p.ref == p.seq) {
            // no difference
        } else if (p.seq == '-') {
            add_indel(profile, Difference::Kind::deletion, position, p.ref);
        } else if (is_base(p.seq)) {
            profile.differences.push_back({Difference::Kind::substitution, position, std::string(1, p.seq)});
        } else {
            add_missing(profile, position);
        }
    }
}

// canonical_alignment, kept per thread: the nodes of a tree share most of their stretches
// (the hotspots, the placeholder, the changes of their clade), so most are found again.
const std::vector<Pair>& canonical_alignment_kept(const std::string& ref, const std::string& seq, int position,
                                                  const NamedVariants& named) {
    constexpr std::size_t most_kept = 1 << 16;
    thread_local std::unordered_map<std::string, std::vector<Pair>> kept;
    std::string key = std::to_string(position) + ':' + std::to_string(named.fingerprint()) + ':' + ref + ':' + seq;
    if (const auto found = kept.find(key); found != kept.end()) return found->second;
    if (kept.size() >= most_kept) kept.clear();
    return kept.emplace(std::move(key), canonical_alignment(ref, seq, position, named)).first->second;
}

bool is_unknown(char seq) { return seq != '-' && !is_base(seq); }

bool is_edit(const Pair& p) { return !is_match(p) && p.ref != 'N' && !is_unknown(p.seq); }

// Re-describes pairs[a, b), a stretch free of unknown letters that starts at reference
// position `position`, in the one way canonical_alignment gives. A stretch too large to
// re-align (unrelated or damaged sequence) keeps the aligner's columns, indels moved 3'.
void canonicalise_stretch(const std::vector<Pair>& pairs, std::size_t a, std::size_t b, int position, const NamedVariants& named,
                          std::vector<Pair>& out) {
    std::size_t edits = 0;
    bool indel = false;
    std::string ref, seq;
    for (std::size_t k = a; k < b; ++k) {
        edits += is_edit(pairs[k]);
        indel |= pairs[k].ref == '-' || pairs[k].seq == '-';
        if (pairs[k].ref != '-') ref += pairs[k].ref;
        if (pairs[k].seq != '-') seq += pairs[k].seq;
    }
    if (!indel && edits < 2) {
        out.insert(out.end(), pairs.begin() + a, pairs.begin() + b);
        return;
    }
    if (static_cast<long long>(ref.size()) * static_cast<long long>(seq.size()) > canonical_alignment_cell_limit) {
        std::vector<Pair> kept(pairs.begin() + a, pairs.begin() + b);
        place_indels(kept, IndelPlacement::three_prime);
        out.insert(out.end(), kept.begin(), kept.end());
        return;
    }
    const std::vector<Pair>& aligned = canonical_alignment_kept(ref, seq, position, named);
    out.insert(out.end(), aligned.begin(), aligned.end());
}

// The canonical description of a stretch of pairs whose first column follows reference
// position `position`: unknown letters (N, ambiguity codes, uncovered positions) stay where
// the aligner put them, and every stretch between them is re-described on its own, so no
// indel moves across a letter that is not known.
std::vector<Pair> canonical_pairs(const std::vector<Pair>& pairs, int position, IndelPlacement placement, const NamedVariants& named) {
    std::vector<Pair> out;
    out.reserve(pairs.size());
    for (std::size_t a = 0; a < pairs.size();) {
        if (is_unknown(pairs[a].seq)) {
            position += pairs[a].ref != '-';
            out.push_back(pairs[a++]);
            continue;
        }
        std::size_t b = a;
        int letters = 0;
        while (b < pairs.size() && !is_unknown(pairs[b].seq)) letters += pairs[b++].ref != '-';
        canonicalise_stretch(pairs, a, b, position + 1, named, out);
        position += letters;
        a = b;
    }
    if (placement == IndelPlacement::five_prime) place_indels(out, placement);
    return out;
}

// A stretch of columns [first, end) and the entries [first_unplain, end_unplain) of the
// list of columns that are not plain which lie in it.
struct Segment {
    std::size_t first;
    std::size_t end;
    std::size_t first_unplain;
    std::size_t end_unplain;
};

// The stretches of columns around every column that is not plain, with `margin` plain columns
// on each side (less at the ends of the frame), so that an indel can move inside them.
std::vector<Segment> segments_of(const std::vector<int>& unplain, std::size_t columns, std::size_t margin) {
    std::vector<Segment> segments;
    for (std::size_t i = 0; i < unplain.size(); ++i) {
        const auto c = static_cast<std::size_t>(unplain[i]);
        const std::size_t first = c > margin ? c - margin : 0;
        const std::size_t end = std::min(columns, c + margin + 1);
        if (!segments.empty() && first <= segments.back().end) {
            segments.back().end = end;
            segments.back().end_unplain = i + 1;
        } else {
            segments.push_back({first, end, i, i + 1});
        }
    }
    return segments;
}

bool is_indel_column(char ref, char seq) { return (ref == '-') != (seq == '-'); }

// A stretch whose columns that are not plain hold no gap on one side only: nothing in it can
// move, so its columns are read one by one, as read_differences would read their pairs.
void read_columns(const ReferenceRow& reference, std::string_view row, const std::vector<int>& unplain, const Segment& s,
                  VariantProfile& profile) {
    for (std::size_t i = s.first_unplain; i < s.end_unplain; ++i) {
        const auto c = static_cast<std::size_t>(unplain[i]);
        const Pair p{upper(reference.row()[c]), upper(row[c])};
        if (p.ref == 'N' || p.ref == p.seq) continue;
        const int position = reference.letters_before(c) + 1;
        if (is_base(p.seq)) profile.differences.push_back({Difference::Kind::substitution, position, std::string(1, p.seq)});
        else add_missing(profile, position);
    }
}

bool holds_indel(std::string_view reference_row, std::string_view row, const std::vector<int>& unplain, const Segment& s) {
    for (std::size_t i = s.first_unplain; i < s.end_unplain; ++i)
        if (is_indel_column(reference_row[unplain[i]], row[unplain[i]])) return true;
    return false;
}

int count_substitutions(std::string_view reference_row, std::string_view row, const std::vector<int>& unplain, const Segment& s) {
    int count = 0;
    for (std::size_t i = s.first_unplain; i < s.end_unplain; ++i) {
        const char ref = upper(reference_row[unplain[i]]), seq = upper(row[unplain[i]]);
        count += is_base(ref) && is_base(seq) && ref != seq;
    }
    return count;
}

}  // namespace

bool is_plain_column(char ref, char seq) {
    if (ref != seq) return false;
    switch (ref) {
    case '-': case 'A': case 'C': case 'G': case 'T': case 'a': case 'c': case 'g': case 't':
        return true;
    default:
        return false;
    }
}

ReferenceRow::ReferenceRow(std::string row) : row_(std::move(row)), letters_before_(row_.size() + 1, 0) {
    for (std::size_t c = 0; c < row_.size(); ++c) letters_before_[c + 1] = letters_before_[c] + (row_[c] != '-');
}

VariantProfile compare_to_reference(std::string_view reference_row, std::string_view row, IndelPlacement placement,
                                    const NamedVariants& named) {
    const ReferenceRow reference{std::string(reference_row)};
    std::vector<int> unplain;
    for (std::size_t c = 0; c < reference_row.size() && c < row.size(); ++c)
        if (!is_plain_column(reference_row[c], row[c])) unplain.push_back(static_cast<int>(c));
    return compare_to_reference(reference, row, unplain, placement, named);
}

namespace {

bool is_open(const Pair& p) { return !is_match(p); }

// One pass with stretches of `margin` plain columns around the others; false when a
// re-described stretch ends in a column that is no match inside the frame, where an indel
// might have moved on with more room.
bool compare_with_margin(const ReferenceRow& reference, std::string_view row, const std::vector<int>& unplain,
                         IndelPlacement placement, const NamedVariants& named, std::size_t margin, VariantProfile& profile) {
    const std::string_view reference_row = reference.row();
    const std::size_t n = std::min(reference_row.size(), row.size());
    const Coverage coverage = coverage_of(row.substr(0, n));
    for (const Segment& s : segments_of(unplain, n, margin)) {
        if (!holds_indel(reference_row, row, unplain, s) && count_substitutions(reference_row, row, unplain, s) < 2) {
            read_columns(reference, row, unplain, s, profile);
            continue;
        }
        std::vector<Pair> pairs = pairwise(reference_row, row, s.first, s.end, coverage);
        mark_long_gaps_uncovered(pairs);
        pairs = canonical_pairs(pairs, reference.letters_before(s.first), placement, named);
        if (pairs.empty()) continue;
        if ((s.first > 0 && is_open(pairs.front())) || (s.end < n && is_open(pairs.back()))) return false;
        read_differences(pairs, reference.letters_before(s.first), profile);
    }
    return true;
}

}  // namespace

// Most columns are plain, so only the stretches around the others are compared; a stretch
// without an indel and with at most one substitution is read column by column. When an indel
// reaches the edge of its stretch, the comparison is made again with wider stretches.
VariantProfile compare_to_reference(const ReferenceRow& reference, std::string_view row, const std::vector<int>& unplain,
                                    IndelPlacement placement, const NamedVariants& named) {
    const std::size_t n = std::min(reference.row().size(), row.size());
    for (std::size_t margin = 24;; margin *= 4) {
        VariantProfile profile;
        if (compare_with_margin(reference, row, unplain, placement, named, margin, profile) || margin >= n) return profile;
    }
}

std::string ungapped_reference(std::string_view reference_row) {
    std::string letters;
    letters.reserve(reference_row.size());
    for (char c : reference_row)
        if (c != '-') letters += upper(c);
    return letters;
}

}  // namespace keldo
