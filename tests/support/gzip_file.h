#pragma once

#include <zlib.h>

#include <cstdlib>
#include <string>

namespace keldo {

// Writes bytes to path compressed with gzip, as gzip(1) would.
inline void write_gzip_file(const std::string& path, const std::string& bytes) {
    gzFile file = gzopen(path.c_str(), "wb");
    if (file == nullptr || gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())) != static_cast<int>(bytes.size()) ||
        gzclose(file) != Z_OK)
        std::abort();
}

}  // namespace keldo
