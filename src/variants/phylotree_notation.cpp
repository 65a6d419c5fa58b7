#include "variants/phylotree_notation.h"

namespace keldo {

namespace {

std::string range_text(int first, int last, const char* separator) {
    return first == last ? std::to_string(first) : std::to_string(first) + separator + std::to_string(last);
}

}  // namespace

std::string phylotree_token(const Difference& d) {
    switch (d.kind) {
    case Difference::Kind::substitution:
        return std::to_string(d.position) + d.bases;
    case Difference::Kind::insertion:
        return std::to_string(d.position) + ".1" + d.bases;
    case Difference::Kind::deletion:
        break;
    }
    return range_text(d.position, d.position + static_cast<int>(d.bases.size()) - 1, "-") + "d";
}

std::vector<std::string> per_position_tokens(const Difference& d) {
    if (d.kind != Difference::Kind::deletion) return {phylotree_token(d)};
    std::vector<std::string> tokens;
    for (int i = 0; i < static_cast<int>(d.bases.size()); ++i) tokens.push_back(std::to_string(d.position + i) + "d");
    return tokens;
}

std::string missing_text(const std::vector<MissingRange>& missing) {
    std::string text;
    for (const MissingRange& r : missing) {
        if (!text.empty()) text += ',';
        text += range_text(r.first, r.last, "-");
    }
    return text;
}

std::string covered_range(const std::vector<MissingRange>& missing, int length) {
    std::string text;
    int next = 1;
    auto add = [&](int first, int last) {
        if (first > last) return;
        if (!text.empty()) text += ';';
        text += std::to_string(first) + "-" + std::to_string(last);
    };
    for (const MissingRange& r : missing) {
        add(next, r.first - 1);
        next = r.last + 1;
    }
    add(next, length);
    return text;
}

}  // namespace keldo
