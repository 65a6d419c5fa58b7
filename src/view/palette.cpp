#include "view/palette.h"

#include <algorithm>
#include <set>

namespace keldo {

const std::vector<GroupColour>& haplogroup_palette() {
    static const std::vector<GroupColour> palette = {
        {"L0", "#882255"}, {"L1", "#AA4499"}, {"L5", "#661100"}, {"L2", "#CC6677"}, {"L6", "#EE99AA"},
        {"L4", "#999933"}, {"L3", "#DDAA33"}, {"M", "#117733"},  {"CZ", "#225555"}, {"C", "#44AA99"},
        {"Z", "#99DDFF"},  {"E", "#004488"},  {"G", "#66CCEE"},  {"Q", "#BBCC33"},  {"D", "#228833"},
        {"N", "#0077BB"},  {"A", "#EE7733"},  {"I", "#997700"},  {"W", "#555555"},  {"X", "#33BBEE"},
        {"Y", "#AAAA00"},  {"S", "#77AADD"},  {"O", "#994455"},  {"R", "#CC3311"},  {"B", "#EE3377"},
        {"F", "#009988"},  {"P", "#884400"},  {"HV", "#EEDD88"}, {"H", "#E69F00"},  {"V", "#F0E442"},
        {"JT", "#6699CC"}, {"J", "#0072B2"},  {"T", "#56B4E9"},  {"U", "#009E73"},  {"K", "#D55E00"},
    };
    return palette;
}

std::string_view colour_of_group(std::string_view group) {
    for (const GroupColour& entry : haplogroup_palette())
        if (entry.group == group) return entry.colour;
    return {};
}

std::vector<GroupColour> colours_by_group(const TreeView& view) {
    std::set<std::string, std::less<>> present;
    for (const ViewNode& node : view.nodes)
        if (!node.top_haplogroup.empty()) present.insert(node.top_haplogroup);
    std::vector<GroupColour> colours;
    for (const GroupColour& entry : haplogroup_palette())
        if (present.contains(entry.group)) colours.push_back(entry);
    return colours;
}

}  // namespace keldo
