#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace keldo {

// Creates the output folder `dir` when missing ("" stands for the working directory). Throws
// KeldoError when it cannot be created or is not a folder. A run calls it before its long
// work, so that a mistyped folder fails at once.
void prepare_output_folder(const std::string& dir);

// The files of one run, each written under a temporary name in its folder and all renamed
// onto their final names together once every one has been written and closed. A run that
// fails or is stopped by a signal before that leaves the files of an earlier run as they
// were and no partial file under a final name. Temporary files not committed are removed
// when the object ends, and by the signal handlers of install_signal_cleanup().
class StagedFiles {
public:
    // The folder is prepared as by prepare_output_folder().
    explicit StagedFiles(std::string dir);
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // The path a file of this name ends up at, as messages name it: "name" in the working
    // directory, "dir/name" otherwise.
    std::string final_path(const std::string& name) const;

    // Creates an empty temporary file that stands for `name` and returns its path. Throws
    // KeldoError, naming the final path, when the folder is not writable or the final path
    // is a folder (which a rename could not replace).
    const std::string& stage(const std::string& name);

    // Stages `name` and opens its temporary file for writing, named in every message by the
    // final path.
    std::unique_ptr<OutputFile> open(const std::string& name);

    // Renames every staged file onto its final name, with ending signals held back so that
    // the renames are not cut in half.
    void commit();

private:
    struct Entry;
    std::string dir_;
    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace keldo
