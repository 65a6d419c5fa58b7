#include "driver/picture_outputs.h"

#include <limits>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "formats/node_profiles.h"
#include "formats/output_names.h"
#include "platform/text.h"
#include "view/auspice_json.h"
#include "view/html_view.h"
#include "view/run_view.h"
#include "view/svg_view.h"

namespace keldo {

namespace {

// The picture's title: the name of the file the samples came from (without .fasta or
// .fasta.gz), or of their folder when they came from several files; "" when unknown. The
// reference and the root may come from files of their own and do not count.
std::string title_of(const RunTree& tree) {
    std::string source;
    for (int i = 0; i < static_cast<int>(tree.samples.size()); ++i) {
        if (tree.role(i) != SampleRole::sample || tree.samples[i].source.empty()) continue;
        if (source.empty()) source = tree.samples[i].source;
        if (tree.samples[i].source != source)
            return std::filesystem::path(source).parent_path().filename().string();
    }
    std::string name = std::filesystem::path(source).filename().string();
    for (const std::string ending : {".gz", ".fasta", ".FASTA"})
        if (name.size() > ending.size() && name.ends_with(ending)) name.resize(name.size() - ending.size());
    return name;
}

// The model both pictures draw, made once for whichever is written first, from the profiles
// and haplogroups the exchange files use too: a picture without haplogroup colours says less.
// With --ages the pictures show the clades' ages as KELDO_clades.tsv lists them.
class SharedPicture {
public:
    SharedPicture(std::shared_ptr<RunExports> run, std::string title, bool dated)
        : run_(std::move(run)), title_(std::move(title)), dated_(dated) {}

    const TreeView& view() {
        const std::lock_guard<std::mutex> lock(drawing_);
        if (!view_) {
            view_ = view_from_run(run_->tree(), run_->profiles(), &run_->haplogroups(), dated_ ? &run_->ages() : nullptr);
            view_->title = title_.empty() ? title_of(run_->tree()) : title_;
        }
        return *view_;
    }

    // The reference's length, the extent of the genome in the Auspice dataset.
    int genome_length() const { return static_cast<int>(ungapped_reference(reference_row(run_->tree())).size()); }

private:
    std::shared_ptr<RunExports> run_;
    std::string title_;  // given by the run (its source folder), else from the samples' files
    bool dated_;
    std::optional<TreeView> view_;
    std::mutex drawing_;
};

// Any whole number from 1 up: a limit beyond every tree's rows (99999999999, past the range
// of long even) collapses nothing, as any limit above the tree's rows does.
int collapse_rows_from(const std::string& text) {
    const bool digits_only = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    const std::size_t first = digits_only ? text.find_first_not_of('0') : std::string::npos;
    if (!digits_only || first == std::string::npos)
        throw UsageError("option \"--svg-collapse\" needs a number of rows, 1 or more, not " + keldo::quoted(text));
    const std::string significant = text.substr(first);
    const std::string most = std::to_string(std::numeric_limits<int>::max());
    if (significant.size() > most.size() || (significant.size() == most.size() && significant > most))
        return std::numeric_limits<int>::max();
    return std::stoi(significant);
}

}  // namespace

std::vector<OptionSpec> picture_options() {
    return {
        {0, "html", nullptr, "KELDO_tree.html: the tree to explore in a browser (one file, no network)"},
        {0, "svg", nullptr, "KELDO_tree.svg: the tree as a figure for print, every leaf labelled"},
        {0, "svg-collapse", "N", "KELDO_tree.svg with clades drawn as their haplogroup, at most N rows"},
        {0, "svg-time", nullptr, "KELDO_tree.svg drawn against time, dated clades at their age (implies --ages)"},
        {0, "auspice", nullptr, "KELDO_auspice.json: the tree as an Auspice v2 dataset (Nextstrain's viewer)"},
    };
}

void pictures_from(const CommandLine& line, ExportSelection& selection) {
    const bool all = line.has("all-outputs");
    selection.html = all || line.has("html");
    selection.svg = all || line.has("svg") || line.has("svg-collapse") || line.has("svg-time");
    selection.svg_time = line.has("svg-time");
    selection.ages |= selection.svg_time;
    selection.auspice = all || line.has("auspice");
    if (line.has("svg-collapse")) selection.svg_collapse_rows = collapse_rows_from(line.value("svg-collapse"));
}

void add_picture_writers(std::vector<OutputFileWriter>& writers, std::shared_ptr<RunExports> run,
                         const ExportSelection& selection) {
    if (!selection.html && !selection.svg && !selection.auspice) return;
    auto picture = std::make_shared<SharedPicture>(std::move(run), selection.picture_title, selection.ages);
    if (selection.html)
        writers.push_back({html_view_file_name, [picture](OutputFile& out) { write_html_view(picture->view(), out.stream()); }});
    if (selection.svg) {
        const SvgOptions options{.collapse_to_rows = selection.svg_collapse_rows, .time_axis = selection.svg_time};
        writers.push_back({svg_view_file_name, [picture, options](OutputFile& out) {
                               write_svg_view(picture->view(), out.stream(), options);
                           }});
    }
    if (selection.auspice)
        writers.push_back({auspice_file_name, [picture](OutputFile& out) {
                               write_auspice_json(picture->view(), picture->genome_length(), out.stream());
                           }});
}

}  // namespace keldo
