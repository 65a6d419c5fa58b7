#pragma once

// The text of one exchange file of a run, written in memory, for tests of what a writer says.

#include <memory>
#include <sstream>
#include <string>

#include "formats/export_options.h"
#include "formats/run_tree.h"

namespace keldo {

inline std::string written(const RunTree& tree, const ExportSelection& selection, const char* name) {
    for (const ExportFile& file : export_files(std::make_shared<const RunTree>(tree), selection)) {
        if (file.name != name) continue;
        std::ostringstream out;
        file.write(out);
        return out.str();
    }
    return "(not written)";
}

}  // namespace keldo
