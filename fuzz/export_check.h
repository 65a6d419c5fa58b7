#pragma once

// Loads arbitrary bytes as a tree file and, when they load, writes every output file of
// keldo-tree from it; then loads the tree file it wrote and writes them all again. The second
// set must equal the first byte for byte: whatever the reader accepts, the writer writes in a
// form that reads back to the same tree. An input the reader refuses must be refused with a
// KeldoError. Shared by the fuzz target and the test that replays its corpus.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "driver/keldo_tree.h"
#include "formats/output_names.h"
#include "platform/error.h"
#include "scratch_folder.h"

namespace keldo {

namespace export_check {

// Empty when the round trip holds (or the input is refused), otherwise what went wrong.
inline std::string check(const uint8_t* data, size_t size) {
    const std::string& scratch = fuzz_files::scratch_folder();
    const std::string input = scratch + "/input.txt", first = scratch + "/first", second = scratch + "/second";
    fuzz_files::write_file(input, std::string(reinterpret_cast<const char*>(data), size));
    try {
        export_tree_files(input, first);
    } catch (const KeldoError&) {
        return "";  // refused: the reader's own fuzz target checks that it refuses cleanly
    }
    try {
        export_tree_files(first + "/" + tree_file_name, second);
    } catch (const KeldoError& error) {
        return std::string("the written tree file is refused: ") + error.what();
    }
    const char* names[] = {tree_file_name, dendrogram_file_name, loci_file_name, alignment_file_name, newick_file_name};
    return fuzz_files::first_difference(first, second, names);
}

}  // namespace export_check

}  // namespace keldo
