#include "driver/early_checks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "haplogroups/mutation_keys.h"
#include "platform/error.h"
#include "platform/text.h"

namespace keldo {

namespace {

// "--haplogroups", "--html and --svg", "--haplogroups, --html and --svg".
std::string options_needing_haplogroups(const ExportSelection& selection) {
    std::vector<std::string> names;
    if (selection.haplogroups) names.push_back("--haplogroups");
    if (selection.html) names.push_back("--html");
    if (selection.svg) names.push_back("--svg");
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k)
        text += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
    return text;
}

// Creates and removes a file in `dir`; returns 0 or the reason it failed. An unnamed file
// (O_TMPFILE) never shows in the folder; where the file system lacks it, a named one is
// removed at once.
int probe_file_creation(const std::string& dir) {
    const int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        close(fd);
        return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    std::string pattern = dir + "/.keldo-probe-XXXXXX";
    const int named = mkstemp(pattern.data());
    if (named < 0) return errno;
    close(named);
    unlink(pattern.c_str());
    return 0;
}

}  // namespace

void check_reference_for_selection(const ExportSelection& selection, std::size_t reference_letters,
                                   const std::string& reference_name) {
    if (!selection.haplogroups && !selection.html && !selection.svg) return;
    if (reference_letters == static_cast<std::size_t>(rcrs_length)) return;
    throw KeldoError("haplogroups (for " + options_needing_haplogroups(selection) + ") need rCRS (" +
                     std::to_string(rcrs_length) + " bases) as the reference; reference " + quoted(reference_name) +
                     " has " + std::to_string(reference_letters));
}

void check_folder_writable(const std::string& dir) {
    const std::string shown = dir.empty() ? "." : dir;
    if (const int error_number = probe_file_creation(shown); error_number != 0)
        throw KeldoError("cannot write into the folder " + quoted(shown) + ": " + std::strerror(error_number));
}

}  // namespace keldo
