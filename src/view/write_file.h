#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace keldo {

// Opens `path` as an OutputFile, lets `write` fill its stream and checks that every byte
// arrived; a file that cannot be opened or written throws KeldoError naming it, and a
// half-written file is removed.
void write_file(const std::string& path, const std::function<void(std::ostream&)>& write);

}  // namespace keldo
