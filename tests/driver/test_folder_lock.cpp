// Two runs into one folder write their file sets one after the other: while one holds the
// folder, a second waits (and says so) before it stages or renames anything.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "driver/pipeline.h"
#include "platform/error.h"
#include "platform/folder_lock.h"
#include "platform/staged_files.h"
#include "support/scratch_dir.h"

using namespace keldo;

namespace {

// Waits until `path` holds `text`; false when it has not after a generous while (a hang).
bool eventually_holds(const std::string& path, const std::string& text) {
    for (int tries = 0; tries < 6000; ++tries) {
        if (read_whole_file(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(FolderLock, SecondRunWaitsUntilTheFirstHasWrittenItsFiles) {
    ScratchDir dir;
    const std::string out = dir.at("out");
    const std::string err = dir.at("err.txt");
    prepare_output_folder(out);
    // The second run starts once the first holds the folder. The first takes its lock after
    // the fork: a descriptor the child inherited would share the lock and never let it go.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(go[1]);
        char byte;
        if (read(go[0], &byte, 1) != 1) _exit(4);
        // The second run: its warning goes to a file the test reads.
        if (std::freopen(err.c_str(), "w", stderr) == nullptr) _exit(3);
        std::setvbuf(stderr, nullptr, _IONBF, 0);  // as the stderr of a process is
        const std::vector<OutputFileWriter> writers = {
            {"KELDO_tree.txt", [](OutputFile& file) { file.stream() << "second run\n"; }}};
        try {
            write_run_files(writers, out);
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    close(go[0]);
    std::optional<FolderLock> first;
    first.emplace(out);
    EXPECT_EQ(write(go[1], "x", 1), 1);
    close(go[1]);
    const bool waiting = eventually_holds(err, "another run is writing into the folder");
    // Nothing of the second run is in the folder while the first holds it.
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "KELDO_tree.txt"));
    std::ofstream(dir / "out" / "KELDO_tree.txt") << "first run\n";
    first.reset();
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(waiting) << read_whole_file(err);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_whole_file(dir / "out" / "KELDO_tree.txt"), "second run\n");
    EXPECT_EQ(read_whole_file(err), "keldo: warning: another run is writing into the folder \"" + out +
                                        "\"; waiting until its files are in place\n");
}

TEST(FolderLock, NamesAFolderItCannotOpen) {
    ScratchDir dir;
    try {
        FolderLock lock(dir.at("missing"));
        ADD_FAILURE() << "locked a missing folder";
    } catch (const KeldoError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot open the folder \"" + dir.at("missing") + "\": No such file or directory");
    }
}
