#include "view/write_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/error.h"

void write_file(const std::string& path, const std::function<void(std::ostream&)>& write) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw KeldoError("cannot write \"" + path + "\": " + std::strerror(errno));
    write(out);
    out.close();
    if (!out) {
        std::remove(path.c_str());
        throw KeldoError("cannot write \"" + path + "\": the write failed (disk full?)");
    }
}
