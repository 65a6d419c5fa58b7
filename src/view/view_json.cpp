#include "view/view_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "view/palette.h"
#include "view/text_escape.h"

namespace keldo {

namespace {

// Writes one JSON object's members, a comma before every member but the first.
class ObjectWriter {
public:
    explicit ObjectWriter(std::ostream& out) : out_(out) { out_ << '{'; }
    ~ObjectWriter() { out_ << '}'; }
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    std::ostream& key(const std::string& name) {
        out_ << (first_ ? "" : ",") << json_string(name) << ':';
        first_ = false;
        return out_;
    }
    void text(const char* name, const std::string& value) {
        if (!value.empty()) key(name) << json_string(value);
    }
    // At most `limit` items, then one "+N more" item for the rest.
    void list(const char* name, const std::vector<std::string>& items, size_t limit = SIZE_MAX) {
        if (items.empty()) return;
        key(name) << '[';
        const size_t shown = std::min(items.size(), limit);
        for (size_t i = 0; i < shown; ++i) out_ << (i == 0 ? "" : ",") << json_string(items[i]);
        if (shown < items.size()) out_ << ",\"+" << items.size() - shown << " more\"";
        out_ << ']';
    }
    // A number in the shortest form that reads back closely; JSON has no NaN or infinity.
    void number(const char* name, const std::optional<double>& value) {
        if (!value || !std::isfinite(*value)) return;
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.6g", *value);
        key(name) << buffer;
    }

private:
    std::ostream& out_;
    bool first_ = true;
};

// A sample's lists in the page are cut short: a sample far from every PhyloTree haplogroup
// has a hundred private mutations, and listing them all made the page of a large run ten
// times the size of its tree (KELDO_haplogroups.tsv and KELDO_mutations.tsv hold them whole).
constexpr size_t listed_per_sample = 12;

void write_details(std::ostream& out, const SampleDetails& details) {
    ObjectWriter object(out);
    object.text("h", details.haplogroup);
    object.number("sc", details.score);
    object.list("pm", details.private_mutations, listed_per_sample);
    object.list("mr", details.missing_ranges, listed_per_sample);
}

void write_node(std::ostream& out, const ViewNode& node) {
    ObjectWriter object(out);
    object.key("p") << node.parent;
    object.text("n", node.name);
    if (node.is_sample) object.key("s") << 1;
    if (node.length != 0) object.key("l") << node.length;
    object.list("m", node.mutations);
    object.text("h", node.haplogroup);
    object.text("t", node.top_haplogroup);
    object.number("u", node.support);
    if (node.age) {
        // Whole years, as KELDO_clades.tsv gives them: [age, low, high].
        object.key("a") << '[' << std::lround(node.age->years) << ',' << std::lround(node.age->low) << ','
                        << std::lround(node.age->high) << ']';
    }
    if (node.details) write_details(object.key("d"), *node.details);
}

}  // namespace

void write_view_json(const TreeView& view, std::ostream& out) {
    {
        ObjectWriter object(out);
        object.key("title") << json_string(view.title);
        {
            ObjectWriter colours(object.key("colours"));
            for (const auto& [group, colour] : colours_by_group(view)) colours.text(group.c_str(), colour);
        }
        object.key("nodes") << "[\n";
        for (size_t i = 0; i < view.nodes.size(); ++i) {
            write_node(out, view.nodes[i]);
            out << (i + 1 < view.nodes.size() ? ",\n" : "\n");
        }
        out << ']';
    }
}

}  // namespace keldo
