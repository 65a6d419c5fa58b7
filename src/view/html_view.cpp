#include "view/html_view.h"

#include <string_view>

#include "view/page/page_assets.h"
#include "view/text_escape.h"
#include "view/view_json.h"
#include "view/write_file.h"

namespace keldo {

namespace {

// Writes the markup with each {{PLACE}} replaced by what `fill` writes for it.
template <typename Fill>
void expand_template(std::string_view markup, std::ostream& out, Fill fill) {
    size_t at = 0;
    for (size_t open; (open = markup.find("{{", at)) != std::string_view::npos;) {
        const size_t close = markup.find("}}", open);
        if (close == std::string_view::npos) break;
        out << markup.substr(at, open - at);
        fill(markup.substr(open + 2, close - open - 2));
        at = close + 2;
    }
    out << markup.substr(at);
}

}  // namespace

void write_html_view(const TreeView& view, std::ostream& out) {
    check_tree_view(view);
    expand_template(tree_page_markup, out, [&](std::string_view place) {
        if (place == "TITLE") out << xml_text(view.title.empty() ? "keldo tree" : view.title);
        else if (place == "STYLE") out << tree_page_style;
        else if (place == "DATA") write_view_json(view, out);
        else if (place == "SCRIPT") out << tree_page_script;
    });
}

void write_html_view(const TreeView& view, const std::string& path) {
    write_file(path, [&](std::ostream& out) { write_html_view(view, out); });
}

}  // namespace keldo
