#pragma once

#include <stdexcept>
#include <string>

namespace keldo {

// An error the user can cause (a file that cannot be read or written, input beyond the
// program's limits). Library code throws it with a message naming the file and the
// problem; only the executables print it and choose the exit status.
class KeldoError : public std::runtime_error {
public:
    explicit KeldoError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace keldo
