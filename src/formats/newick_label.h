#pragma once

#include <string>
#include <string_view>

namespace keldo {

// A label as Newick writes it: unquoted when it holds only letters, digits, UTF-8 text and
// the signs . - + / | (accession numbers such as gi|1|gb|A.1|), otherwise in single quotes
// with every quote doubled. An underscore is quoted because readers turn an unquoted one
// into a blank.
std::string newick_label(std::string_view label);

}  // namespace keldo
