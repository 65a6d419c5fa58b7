#pragma once

namespace keldo {

// The HTML view's page, compiled in from the files beside this header: the markup with the
// places {{TITLE}}, {{STYLE}}, {{DATA}} and {{SCRIPT}}, the style sheet and the script.
extern const char* const tree_page_markup;
extern const char* const tree_page_style;
extern const char* const tree_page_script;

}  // namespace keldo
