#include "view/palette.h"

#include <array>

std::map<std::string, std::string> colours_by_group(const TreeView& view) {
    static constexpr std::array<const char*, 18> palette = {
        "#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b", "#e377c2", "#17becf", "#bcbd22",
        "#393b79", "#637939", "#843c39", "#7b4173", "#3182bd", "#e6550d", "#31a354", "#756bb1", "#636363"};
    std::map<std::string, std::string> colours;
    for (const ViewNode& node : view.nodes)
        if (!node.top_haplogroup.empty()) colours.emplace(node.top_haplogroup, "");
    size_t k = 0;
    for (auto& [group, colour] : colours) colour = palette[k++ % palette.size()];
    return colours;
}
