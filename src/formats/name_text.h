#pragma once

#include <string>
#include <string_view>

namespace keldo {

// The samples' names, headers and source file names as every exchange file writes them, made
// safe once where they enter (the FASTA headers, a names file), so that the TSV tables, the
// Newick file, the VCF and the pictures all show one sample by one name:
// - bytes that are not valid UTF-8 (a stray Latin-1 byte, a cut sequence) become U+FFFD, the
//   replacement character, which every reader shows;
// - control bytes (NUL, CR, LF, tab, escape, DEL) cannot stand in a name: in a name they
//   become '_'; in a header or file name, where words are separated, white space (tab, CR,
//   LF, vertical tab, form feed) becomes a space and any other control byte '_'.

// A name: one field of every table, one label of the Newick file, one VCF sample.
std::string clean_name(std::string_view text);

// A free text kept beside the name: the whole header, the source file's name.
std::string clean_text(std::string_view text);

}  // namespace keldo
