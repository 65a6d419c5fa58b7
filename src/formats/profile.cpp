#include "formats/profile.h"

#include <algorithm>
#include <utility>

namespace {

// One column of the pairwise view: the reference's letter (or '-') and the sequence's.
struct Pair {
    char ref;
    char seq;
};

bool is_base(char c) { return c == 'A' || c == 'C' || c == 'G' || c == 'T'; }
// ASCII upper case without the locale lookup of toupper, which costs more than the comparison.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_match(const Pair& p) { return is_base(p.ref) && p.ref == p.seq; }
bool is_deletion(const Pair& p) { return p.ref != '-' && p.seq == '-'; }
bool is_insertion(const Pair& p) { return p.ref == '-' && p.seq != '-'; }

std::vector<Pair> pairwise(std::string_view reference_row, std::string_view row) {
    std::vector<Pair> pairs;
    pairs.reserve(reference_row.size());
    for (std::size_t c = 0; c < reference_row.size() && c < row.size(); ++c) {
        Pair p{upper(reference_row[c]), upper(row[c])};
        if (p.ref == '-' && p.seq == '-') continue;
        // The reference's placeholder letter: whatever the sequence holds there is no difference.
        if (p.ref == 'N') p.seq = 'N';
        pairs.push_back(p);
    }
    return pairs;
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

// Global alignment of two short texts (match 0, mismatch 1, gap 1): a mismatch costs less
// than an insertion with a deletion, so letters that differ pair up as substitutions.
std::vector<Pair> realign(const std::string& ref, const std::string& seq) {
    const std::size_t n = ref.size(), m = seq.size();
    std::vector<int> cost((n + 1) * (m + 1));
    auto at = [&](std::size_t i, std::size_t j) -> int& { return cost[i * (m + 1) + j]; };
    for (std::size_t i = 0; i <= n; ++i) at(i, 0) = static_cast<int>(i);
    for (std::size_t j = 0; j <= m; ++j) at(0, j) = static_cast<int>(j);
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j)
            at(i, j) = std::min({at(i - 1, j - 1) + (ref[i - 1] == seq[j - 1] ? 0 : 1), at(i - 1, j) + 1, at(i, j - 1) + 1});
    std::vector<Pair> out;
    std::size_t i = n, j = m;
    while (i > 0 || j > 0) {
        if (i > 0 && j > 0 && at(i, j) == at(i - 1, j - 1) + (ref[i - 1] == seq[j - 1] ? 0 : 1)) {
            out.push_back({ref[--i], seq[--j]});
        } else if (i > 0 && at(i, j) == at(i - 1, j) + 1) {
            out.push_back({ref[--i], '-'});
        } else {
            out.push_back({'-', seq[--j]});
        }
    }
    return {out.rbegin(), out.rend()};
}

// The aligner may write one stretch as an insertion beside a deletion (the rows of two
// sequences that are identical there can differ in a repeat). A run of unmatched columns
// holding both is aligned again on its own letters.
void realign_mixed_runs(std::vector<Pair>& pairs) {
    constexpr std::size_t longest_run = 2000;
    std::vector<Pair> out;
    out.reserve(pairs.size());
    for (std::size_t a = 0; a < pairs.size();) {
        if (is_match(pairs[a]) || pairs[a].ref == 'N') {
            out.push_back(pairs[a++]);
            continue;
        }
        std::size_t b = a;
        bool insertion = false, deletion = false;
        std::string ref, seq;
        for (; b < pairs.size() && !is_match(pairs[b]) && pairs[b].ref != 'N'; ++b) {
            insertion |= is_insertion(pairs[b]);
            deletion |= is_deletion(pairs[b]);
            if (pairs[b].ref != '-') ref += pairs[b].ref;
            if (pairs[b].seq != '-') seq += pairs[b].seq;
        }
        if (insertion && deletion && b - a <= longest_run) {
            for (const Pair& p : realign(ref, seq)) out.push_back(p);
        } else {
            out.insert(out.end(), pairs.begin() + a, pairs.begin() + b);
        }
        a = b;
    }
    pairs = std::move(out);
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
        } else if (p.ref == 'N' || p.ref == p.seq) {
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

// Moving indels to one end first brings an insertion next to a deletion of the same letters,
// which the new alignment of that run then cancels.
std::vector<Pair> placed_pairs(std::string_view reference_row, std::string_view row, IndelPlacement placement) {
    std::vector<Pair> pairs = pairwise(reference_row, row);
    place_indels(pairs, IndelPlacement::three_prime);
    realign_mixed_runs(pairs);
    place_indels(pairs, placement);
    return pairs;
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

// Whether the stretch compared would end in a column that is no match of bases, where an
// indel might have moved on: its first (or last) column that is not gapped in both rows.
bool open_edge(std::string_view reference_row, std::string_view row, const Segment& s, bool at_start) {
    for (std::size_t k = 0; k < s.end - s.first; ++k) {
        const std::size_t c = at_start ? s.first + k : s.end - 1 - k;
        const Pair p{upper(reference_row[c]), upper(row[c])};
        if (p.ref == '-' && p.seq == '-') continue;
        return !is_match(p);
    }
    return false;
}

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

VariantProfile whole_rows(std::string_view reference_row, std::string_view row, IndelPlacement placement) {
    VariantProfile whole;
    read_differences(placed_pairs(reference_row, row, placement), 0, whole);
    return whole;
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

VariantProfile compare_to_reference(std::string_view reference_row, std::string_view row, IndelPlacement placement) {
    const ReferenceRow reference{std::string(reference_row)};
    std::vector<int> unplain;
    for (std::size_t c = 0; c < reference_row.size() && c < row.size(); ++c)
        if (!is_plain_column(reference_row[c], row[c])) unplain.push_back(static_cast<int>(c));
    return compare_to_reference(reference, row, unplain, placement);
}

// Most columns are plain, so only the stretches around the others are compared; a stretch
// without an indel is read column by column. An indel that moves to the edge of its stretch
// might have moved further: then the whole rows are compared instead.
VariantProfile compare_to_reference(const ReferenceRow& reference, std::string_view row, const std::vector<int>& unplain,
                                    IndelPlacement placement) {
    constexpr std::size_t margin = 24;
    const std::string_view reference_row = reference.row();
    const std::size_t n = std::min(reference_row.size(), row.size());
    VariantProfile profile;
    for (const Segment& s : segments_of(unplain, n, margin)) {
        if (!holds_indel(reference_row, row, unplain, s)) {
            if ((s.first > 0 && open_edge(reference_row, row, s, true)) || (s.end < n && open_edge(reference_row, row, s, false)))
                return whole_rows(reference_row.substr(0, n), row.substr(0, n), placement);
            read_columns(reference, row, unplain, s, profile);
            continue;
        }
        const auto pairs = placed_pairs(reference_row.substr(s.first, s.end - s.first), row.substr(s.first, s.end - s.first), placement);
        const bool open_start = s.first > 0 && !pairs.empty() && !is_match(pairs.front());
        const bool open_end = s.end < n && !pairs.empty() && !is_match(pairs.back());
        if (open_start || open_end) return whole_rows(reference_row.substr(0, n), row.substr(0, n), placement);
        read_differences(pairs, reference.letters_before(s.first), profile);
    }
    return profile;
}

std::string ungapped_reference(std::string_view reference_row) {
    std::string letters;
    letters.reserve(reference_row.size());
    for (char c : reference_row)
        if (c != '-') letters += upper(c);
    return letters;
}
