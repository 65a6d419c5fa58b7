#include "haplogroups/profile.h"

#include <algorithm>
#include <charconv>

#include "haplogroups/mutation_keys.h"
#include "platform/error.h"
#include "platform/text.h"

namespace keldo {

namespace {

// Sorts the ranges and merges those that overlap or touch.
std::vector<PositionRange> merged(std::vector<PositionRange> ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const PositionRange& a, const PositionRange& b) { return a.first < b.first; });
    std::vector<PositionRange> result;
    for (const PositionRange& range : ranges) {
        if (!result.empty() && range.first <= result.back().last + 1)
            result.back().last = std::max(result.back().last, range.last);
        else
            result.push_back(range);
    }
    return result;
}

bool parse_position(std::string_view text, int& position) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), position);
    return error == std::errc() && end == text.data() + text.size() && position >= 1 && position <= rcrs_length;
}

PositionRange parse_range(std::string_view text, std::string_view context) {
    const std::size_t dash = text.find('-');
    PositionRange range{0, 0};
    const bool ok = dash == std::string_view::npos
                        ? parse_position(text, range.first) && parse_position(text, range.last)
                        : parse_position(text.substr(0, dash), range.first) &&
                              parse_position(text.substr(dash + 1), range.last);
    if (!ok || range.last < range.first)
        throw KeldoError(std::string(context) + ": " + quoted(text) +
                         " is not a range of rCRS positions (first-last, within 1-16569)");
    return range;
}

}  // namespace

SampleProfile::SampleProfile(const std::vector<std::string>& tokens, std::vector<PositionRange> covered, std::string_view context)
    : covered_(merged(std::move(covered))) {
    std::vector<std::string> keys;
    for (const std::string& token : tokens)
        for (std::string& key : mutation_keys(token, context)) keys.push_back(std::move(key));
    add_keys(std::move(keys));
}

namespace {

std::vector<PositionRange> covered_by(const VariantProfile& variants) {
    std::vector<PositionRange> missing;
    missing.reserve(variants.missing.size());
    for (const MissingRange& range : variants.missing) missing.push_back({range.first, range.last});
    return covered_outside(std::move(missing));
}

}  // namespace

SampleProfile::SampleProfile(const VariantProfile& variants) : covered_(covered_by(variants)) {
    std::vector<std::string> keys;
    for (const Difference& difference : variants.differences)
        for (std::string& key : mutation_keys(difference)) keys.push_back(std::move(key));
    add_keys(std::move(keys));
}

void SampleProfile::add_keys(std::vector<std::string> keys) {
    for (std::string& key : keys)
        if (!is_ignored_hotspot(key) && covers(key_position(key))) keys_.push_back(std::move(key));
    std::sort(keys_.begin(), keys_.end(), [](const std::string& a, const std::string& b) { return key_order(a, b); });
    keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
}

bool SampleProfile::covers(int position) const {
    auto after = std::upper_bound(covered_.begin(), covered_.end(), position,
                                  [](int p, const PositionRange& range) { return p < range.first; });
    return after != covered_.begin() && position <= std::prev(after)->last;
}

std::vector<std::string> split_tokens(std::string_view text) {
    std::vector<std::string> tokens;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t begin = text.find_first_not_of(" \t\r\n", start);
        if (begin == std::string_view::npos) break;
        std::size_t end = text.find_first_of(" \t\r\n", begin);
        if (end == std::string_view::npos) end = text.size();
        tokens.emplace_back(text.substr(begin, end - begin));
        start = end;
    }
    return tokens;
}

std::vector<PositionRange> parse_ranges(std::string_view text, std::string_view context) {
    std::string separated(text);
    std::replace(separated.begin(), separated.end(), ';', ' ');
    std::vector<PositionRange> ranges;
    for (const std::string& part : split_tokens(separated)) ranges.push_back(parse_range(part, context));
    return merged(std::move(ranges));
}

std::vector<PositionRange> whole_rcrs() { return {{1, rcrs_length}}; }

std::vector<PositionRange> covered_outside(std::vector<PositionRange> missing) {
    std::vector<PositionRange> covered;
    int next = 1;
    for (const PositionRange& gap : merged(std::move(missing))) {
        if (gap.first > next) covered.push_back({next, gap.first - 1});
        next = std::max(next, gap.last + 1);
    }
    if (next <= rcrs_length) covered.push_back({next, rcrs_length});
    return covered;
}

}  // namespace keldo
