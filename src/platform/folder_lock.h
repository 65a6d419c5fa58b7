#pragma once

#include <string>

namespace keldo {

// An advisory lock (flock) on an output folder, held while a run writes its files into it.
// Two runs into one folder then write their file sets one after the other: the second waits
// (saying so on stderr) until the first has renamed all its files into place, so a folder
// never ends up holding some files of one run and some of the other. The lock goes with the
// process, so a run that is killed never leaves the folder locked. Where no lock can be
// taken (a file system without locks, a folder without read permission) the run goes on
// without it.
class FolderLock {
public:
    // Locks `dir` ("" for the working directory), which must exist, waiting while another
    // process holds it. Throws KeldoError naming the folder when it cannot be opened or locked.
    explicit FolderLock(const std::string& dir);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

}  // namespace keldo
