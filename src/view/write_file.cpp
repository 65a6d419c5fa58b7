#include "view/write_file.h"

#include "platform/files.h"

namespace keldo {

void write_file(const std::string& path, const std::function<void(std::ostream&)>& write) {
    OutputFile out(path.c_str());
    write(out.stream());
    out.finish();
}

}  // namespace keldo
