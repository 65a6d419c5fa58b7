#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/error.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace keldo {

namespace {

int lock_or_wait(int fd) {
    int status;
    do status = flock(fd, LOCK_EX);
    while (status != 0 && errno == EINTR);
    return status;
}

}  // namespace

FolderLock::FolderLock(const std::string& dir) {
    const std::string shown = dir.empty() ? "." : dir;
    fd_ = open(shown.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be written but not listed (write and search permission only) cannot
    // be opened for the lock: the run goes on without the guard, as on a file system
    // without locks.
    if (fd_ < 0 && errno == EACCES) return;
    if (fd_ < 0) throw KeldoError("cannot open the folder " + quoted(shown) + ": " + std::strerror(errno));
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    int error_number = errno;
    if (error_number == EWOULDBLOCK) {
        warn("another run is writing into the folder " + quoted(shown) + "; waiting until its files are in place");
        if (lock_or_wait(fd_) == 0) return;
        error_number = errno;
    }
    close(fd_);
    // A file system without locks (some network mounts) only loses the guard against a
    // second run at the same time; it is no reason to refuse the run.
    if (error_number == ENOLCK || error_number == EOPNOTSUPP || error_number == ENOSYS) {
        fd_ = -1;
        return;
    }
    throw KeldoError("cannot lock the folder " + quoted(shown) + ": " + std::strerror(error_number));
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace keldo
