#include "view/svg_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "view/palette.h"
#include "view/text_escape.h"
#include "view/tree_layout.h"
#include "view/write_file.h"

namespace keldo {

namespace {

// Figure geometry in user units; 800 units are 180 mm, so a 10-unit font prints at 6.4 pt.
constexpr double figure_width = 800;
constexpr double width_mm = 180;
constexpr double margin = 20;
constexpr double row_height = 12;
constexpr double font_size = 10;
constexpr double char_width = 0.6 * font_size;   // a generous average for sans-serif
constexpr double max_label_width = 320;
// Branches below this support are drawn faint: their split is uncertain.
constexpr double weak_support = 0.9;

std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    std::string text = buffer;
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    return text;
}

std::string leaf_label(const TreeView& view, const TreeLayout& layout, const std::vector<char>& collapsed, int i) {
    const ViewNode& node = view.nodes[i];
    if (!collapsed[i]) return node.name.empty() ? node.haplogroup : node.name;
    return node.haplogroup + " (" + std::to_string(layout.leaves[i]) + ")";
}

// A round length for the scale bar near a fifth of the tree's depth.
int scale_bar_events(double depth) {
    const double target = std::max(1.0, depth / 5);
    const double power = std::pow(10, std::floor(std::log10(target)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= target * 0.7) return std::max(1, static_cast<int>(factor * power));
    return std::max(1, static_cast<int>(power));
}

struct Frame {
    double tree_left;
    double tree_top;
    double events_to_units;
};

class SvgFigure {
public:
    SvgFigure(const TreeView& view, const SvgOptions& options)
        : view_(view),
          collapsed_(options.collapse_to_rows > 0 ? collapse_to_haplogroups(view, options.collapse_to_rows)
                                                  : std::vector<char>(view.nodes.size(), 0)),
          layout_(layout_tree(view, collapsed_)),
          colours_(colours_by_group(view)) {
        if (options.time_axis) place_by_age();
    }

    void write(std::ostream& out) {
        double label_width = 0;
        for (size_t i = 0; i < view_.nodes.size(); ++i)
            if (is_row(i)) label_width = std::max(label_width, leaf_label(view_, layout_, collapsed_, i).size() * char_width);
        label_width = std::min(label_width + 6, max_label_width);
        const double legend_height = colours_.empty() ? 0 : legend_rows() * 14 + 6;
        const double depth = view_.nodes.empty() ? 0 : layout_.deepest[0];
        frame_ = {margin, margin + 22 + legend_height + row_height / 2,
                  (figure_width - 2 * margin - label_width) / std::max(1.0, depth)};
        const double height = frame_.tree_top + layout_.rows * row_height + 30;
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width_mm << "mm\" height=\""
            << number(height * width_mm / figure_width) << "mm\" viewBox=\"0 0 " << figure_width << ' ' << number(height)
            << "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"" << font_size << "\">\n"
            << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
            << "<text x=\"" << margin << "\" y=\"" << margin + 8 << "\" font-size=\"14\" font-weight=\"bold\">"
            << xml_text(view_.title.empty() ? "keldo tree" : view_.title) << "</text>\n";
        write_legend(out);
        write_branches(out);
        write_labels(out);
        if (root_age_ > 0) write_time_axis(out, height - 22);
        else write_scale_bar(out, height - 14, depth);
        out << "</svg>\n";
    }

private:
    // x in thousand years after the root's age, so that the present is on the right.
    void place_by_age() {
        const std::vector<double> ages = ages_for_drawing(view_);
        if (ages.empty() || ages[0] <= 0) return;
        root_age_ = ages[0];
        for (size_t i = 0; i < ages.size(); ++i) layout_.x[i] = layout_.deepest[i] = (root_age_ - ages[i]) / 1000;
        for (size_t i = ages.size(); i-- > 1;) {
            double& up = layout_.deepest[view_.nodes[i].parent];
            up = std::max(up, layout_.deepest[i]);
        }
    }

    // Ticks at a round number of thousand years, six to fifteen of them, the present (0) on the
    // right; the caption above the axis's left end.
    void write_time_axis(std::ostream& out, double y) const {
        const double span = root_age_ / 1000;
        const double power = std::pow(10, std::floor(std::log10(std::max(1e-3, span / 8))));
        double step = power;
        for (double factor : {1.0, 2.0, 5.0, 10.0})
            if (factor * power >= span / 8) { step = factor * power; break; }
        const double left = x_of(0), right = x_of(span);
        out << "<g stroke=\"#000000\" fill=\"none\"><path d=\"M" << number(left) << ' ' << number(y) << "H"
            << number(right);
        const int ticks = static_cast<int>(std::floor(span / step + 1e-9));
        for (int k = 0; k <= ticks; ++k) out << "M" << number(x_of(span - k * step)) << ' ' << number(y) << "v4";
        out << "\"/></g>\n<g text-anchor=\"middle\">";
        for (int k = 0; k <= ticks; ++k)
            out << "<text x=\"" << number(x_of(span - k * step)) << "\" y=\"" << number(y + 14) << "\">" << number(k * step)
                << "</text>";
        out << "</g>\n<text x=\"" << number(left) << "\" y=\"" << number(y - 5) << "\">thousand years ago</text>\n";
    }

    bool is_row(size_t i) const { return layout_.shown[i] && (layout_.children[i].empty() || collapsed_[i]); }
    double x_of(double events) const { return frame_.tree_left + events * frame_.events_to_units; }
    double y_of(int i) const { return frame_.tree_top + layout_.row[i] * row_height; }
    std::string colour(int i) const {
        const std::string_view found = colour_of_group(view_.nodes[i].top_haplogroup);
        return found.empty() ? "#333333" : std::string(found);
    }
    int legend_per_row() const { return 8; }
    int legend_rows() const { return (static_cast<int>(colours_.size()) + legend_per_row() - 1) / legend_per_row(); }

    void write_legend(std::ostream& out) const {
        int k = 0;
        for (const auto& [group, colour] : colours_) {
            const double x = margin + (k % legend_per_row()) * 95;
            const int row = k / legend_per_row();
            const double y = margin + 22 + row * 14;
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"9\" height=\"9\" fill=\"" << colour << "\"/>"
                << "<text x=\"" << x + 13 << "\" y=\"" << y + 8 << "\">" << xml_text(group) << "</text>\n";
            ++k;
        }
    }

    // The end of a branch's path: a weakly supported branch is drawn faint, and a branch with
    // a support, or one that starts a dated clade, shows them on hover.
    std::string support_marks(size_t node) const {
        const std::optional<double>& support = view_.nodes[node].support;
        const std::string age = age_text(view_.nodes[node]);
        if (!support && age.empty()) return "/>";
        char text[96] = "";
        if (support) std::snprintf(text, sizeof text, "support %.2f", *support);
        const std::string tip = std::string(text) + (support && !age.empty() ? ", " : "") + age;
        return std::string(support && *support < weak_support ? " stroke-opacity=\"0.35\"" : "") + "><title>" + tip +
               "</title></path>";
    }

    // A dated clade's age in thousands of years, with its 95% interval.
    static std::string age_text(const ViewNode& node) {
        if (!node.age) return "";
        char text[96];
        std::snprintf(text, sizeof text, "age %.1f ky (%.1f-%.1f)", node.age->years / 1000, node.age->low / 1000,
                      node.age->high / 1000);
        return text;
    }

    void write_branches(std::ostream& out) const {
        out << "<g fill=\"none\" stroke-width=\"1\" stroke-linecap=\"square\">\n";
        for (size_t i = 0; i < view_.nodes.size(); ++i) {
            if (!layout_.shown[i]) continue;
            const double x = x_of(layout_.x[i]);
            const double y = y_of(i);
            std::string path;
            if (i > 0) path += "M" + number(x_of(layout_.x[view_.nodes[i].parent])) + " " + number(y) + "H" + number(x);
            if (!layout_.children[i].empty() && !collapsed_[i])
                path += "M" + number(x) + " " + number(y_of(layout_.children[i].front())) + "V" +
                        number(y_of(layout_.children[i].back()));
            if (!path.empty()) out << "<path d=\"" << path << "\" stroke=\"" << colour(i) << "\"" << support_marks(i) << "\n";
            if (collapsed_[i]) {
                const double tip = x_of(layout_.deepest[i]);
                out << "<path d=\"M" << number(x) << ' ' << number(y) << "L" << number(tip) << ' ' << number(y - 4.5)
                    << "V" << number(y + 4.5) << "Z\" stroke=\"" << colour(i) << "\" fill=\"" << colour(i)
                    << "\" fill-opacity=\"0.3\"/>\n";
            }
        }
        out << "</g>\n";
    }

    void write_labels(std::ostream& out) const {
        for (size_t i = 0; i < view_.nodes.size(); ++i) {
            if (!layout_.shown[i]) continue;
            const double y = y_of(i);
            if (is_row(i)) {
                const double tip = x_of(collapsed_[i] ? layout_.deepest[i] : layout_.x[i]);
                out << "<text x=\"" << number(tip + 3) << "\" y=\"" << number(y + 3.5) << "\" fill=\"" << colour(i)
                    << "\">" << xml_text(leaf_label(view_, layout_, collapsed_, i)) << "</text>\n";
            } else if (!view_.nodes[i].haplogroup.empty()) {
                out << "<text x=\"" << number(x_of(layout_.x[i]) - 2) << "\" y=\"" << number(y - 2.5)
                    << "\" font-size=\"8\" font-style=\"italic\" fill=\"#555555\" text-anchor=\"end\">"
                    << xml_text(view_.nodes[i].haplogroup) << "</text>\n";
            }
        }
    }

    void write_scale_bar(std::ostream& out, double y, double depth) const {
        const int events = scale_bar_events(depth);
        const double x = margin, end = x_of(events);
        out << "<path d=\"M" << number(x) << ' ' << number(y) << "H" << number(end) << "M" << number(x) << ' '
            << number(y - 3) << "V" << number(y + 3) << "M" << number(end) << ' ' << number(y - 3) << "V"
            << number(y + 3) << "\" stroke=\"#000000\" fill=\"none\"/>\n"
            << "<text x=\"" << number(end + 4) << "\" y=\"" << number(y + 3.5) << "\">" << events
            << (events == 1 ? " mutation event" : " mutation events") << "</text>\n";
    }

    const TreeView& view_;
    std::vector<char> collapsed_;
    TreeLayout layout_;
    std::vector<GroupColour> colours_;
    double root_age_ = 0;   // years; 0: drawn against mutation events
    Frame frame_{};
};

}  // namespace

void write_svg_view(const TreeView& view, std::ostream& out, const SvgOptions& options) {
    check_tree_view(view);
    SvgFigure(view, options).write(out);
}

void write_svg_view(const TreeView& view, const std::string& path, const SvgOptions& options) {
    write_file(path, [&](std::ostream& out) { write_svg_view(view, out, options); });
}

}  // namespace keldo
