#pragma once

#include <string>
#include <string_view>

// A label as Newick writes it: unquoted when it holds only letters that need no quoting
// (no blank, underscore, parenthesis, bracket, quote, colon, semicolon or comma), otherwise
// in single quotes with every quote doubled. An underscore is quoted because readers turn an
// unquoted one into a blank.
std::string newick_label(std::string_view label);
