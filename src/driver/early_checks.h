#pragma once

#include <cstddef>
#include <string>

#include "formats/export_options.h"

namespace keldo {

// Checks of the options against the input that keldo and keldo-tree make before any long
// work (aligning, placing, optimising), so that a run that would fail at its end fails at
// once, and without writing anything.

// The haplogroups (--haplogroups, and the pictures, which colour clades by them) are read in
// rCRS positions: the reference must be rCRS-long. `reference_letters` counts the
// reference's letters, gaps aside. Throws KeldoError naming the options and the reference.
void check_reference_for_selection(const ExportSelection& selection, std::size_t reference_letters,
                                   const std::string& reference_name);

// Throws KeldoError naming the folder when no file can be created in it (a read-only folder,
// one without search permission); the folder must exist. "" is the working directory. No
// file is left behind.
void check_folder_writable(const std::string& dir);

}  // namespace keldo
