// Where a run's files go and that they appear all together or not at all: -o to new, existing
// and unwritable folders, failures while writing (a file-size limit, a name taken by a
// folder), runs killed while they work, and a closing read that never waits on a pipe.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "formats/output_names.h"
#include "support/example_files.h"
#include "support/keldo_run.h"
#include "support/scratch_dir.h"
#include "support/fasta_records.h"

using namespace keldo;

extern char** environ;

namespace {

using keldo_run::KeldoRun;
using keldo_run::output_files;
using keldo_run::program_command;
using keldo_run::run_keldo;
using keldo_run::run_shell;
namespace fs = std::filesystem;

using example_files::reference;
using example_files::root;

// Three real genomes: a run of seconds whose loci table is some 300 kB.
void write_samples(const ScratchDir& dir) {
    std::vector<FastaRecord> all = read_fasta_file(example_files::genomes);
    std::string text;
    for (int k = 0; k < 3; ++k) text += all.at(k).name + "\n" + all.at(k).text + "\n";
    dir.write("samples.fasta", text);
}
const std::vector<std::string> run_args = {"f", "samples.fasta", reference, root};

std::vector<std::string> with_out_dir(const std::string& out_dir) {
    std::vector<std::string> args = {"-o", out_dir};
    args.insert(args.end(), run_args.begin(), run_args.end());
    return args;
}

std::string earlier_text(const std::string& name) { return "earlier run's " + name + "\n"; }

// Files of an earlier run, one line each, in `folder` (made when missing).
void write_earlier_run(const ScratchDir& dir, const std::string& folder) {
    fs::create_directories(dir.path() / folder);
    for (const char* name : output_files) dir.write(folder + "/" + name, earlier_text(name));
}

// Names in the folder other than the inputs; temporary files of a run would show here.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "samples.fasta" && name != "stdin") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> sorted_outputs(std::vector<std::string> extra = {}) {
    std::vector<std::string> names(std::begin(output_files), std::end(output_files));
    names.insert(names.end(), extra.begin(), extra.end());
    std::sort(names.begin(), names.end());
    return names;
}

enum class Expect { new_files, earlier_files, no_files };

void expect_files(const fs::path& folder, Expect expect) {
    for (const char* name : output_files) {
        SCOPED_TRACE(name);
        const fs::path file = folder / name;
        if (expect == Expect::no_files) {
            EXPECT_FALSE(fs::exists(file));
        } else if (expect == Expect::earlier_files) {
            EXPECT_EQ(read_whole_file(file.string()), earlier_text(name));
        } else {
            ASSERT_TRUE(fs::exists(file));
            EXPECT_NE(read_whole_file(file.string()), earlier_text(name));
            EXPECT_GT(fs::file_size(file), 0u);
        }
    }
}

TEST(OutputFolder, WhereTheFilesGo) {
    std::vector<std::string> nobody;
    const bool can_drop_root = keldo_run::ordinary_user_launcher(nobody);
    const struct {
        const char* what;
        std::function<void(const ScratchDir&)> prepare;
        std::vector<std::string> args;
        bool as_ordinary_user;
        int status;
        std::string err;
        std::string folder;  // where the files are looked for
        Expect expect;
    } cases[] = {
        {"working directory", {}, run_args, false, 0, "", ".", Expect::new_files},
        {"new nested folder", {}, with_out_dir("new/nested"), false, 0, "", "new/nested", Expect::new_files},
        {"existing folder of an earlier run", [](const ScratchDir& d) { write_earlier_run(d, "old"); },
         with_out_dir("old"), false, 0, "", "old", Expect::new_files},
        {"folder that cannot be made", {}, with_out_dir("samples.fasta/out"), false, 1,
         "keldo: error: cannot create the folder \"samples.fasta/out\": Not a directory\n", ".", Expect::no_files},
        {"a file in place of the folder", {}, with_out_dir("samples.fasta"), false, 1,
         "keldo: error: cannot write into \"samples.fasta\": it is not a folder\n", ".", Expect::no_files},
        {"folder without write permission", [](const ScratchDir& d) { write_earlier_run(d, "locked");
             fs::permissions(d.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                                   fs::perms::others_exec); },
         with_out_dir("locked"), true, 1, "keldo: error: cannot write into the folder \"locked\": Permission denied\n",
         "locked", Expect::earlier_files},
    };
    std::string not_run;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.as_ordinary_user && !can_drop_root) {
            not_run += std::string(not_run.empty() ? "" : ", ") + "\"" + c.what + "\"";
            continue;
        }
        ScratchDir dir;
        fs::permissions(dir.path(), fs::perms::all);
        write_samples(dir);
        if (c.prepare) c.prepare(dir);
        const KeldoRun run = run_keldo(dir, c.args, c.as_ordinary_user ? nobody : std::vector<std::string>{});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        // A folder that cannot take the files is refused before any sequence is read.
        if (c.status != 0) {
            EXPECT_EQ(run.out, "");
        }
        expect_files(dir.path() / c.folder, c.expect);
        if (c.expect == Expect::new_files) {
            EXPECT_EQ(run.out.substr(0, 19), "\n5 sequences read.\n");
            EXPECT_EQ(names_in(dir.path() / c.folder), sorted_outputs());
        }
    }
    // The other cases ran; the test reports itself skipped so that the missing ones show.
    if (!not_run.empty())
        GTEST_SKIP() << "not run here: " << not_run << " (running as root, and keldo cannot be run as an ordinary user)";
}

// A run that fails while it writes leaves the earlier run's files as they were and no
// temporary file, for keldo and for keldo-tree.
TEST(OutputFolder, FailedRunKeepsTheEarlierFiles) {
    const std::string earlier_tree_file = "earlier/" + std::string(tree_file_name);
    const struct {
        const char* what;
        std::function<void(const ScratchDir&)> prepare;  // after the earlier run's files are in "earlier"
        std::string script;
        std::string err;
        std::vector<std::string> extra_names;  // names in "earlier" besides the four files
    } cases[] = {
        {"input error", {}, program_command(KELDO_BINARY, {"-o", "earlier", "f", "samples.fasta", reference, "none.fasta"}),
         "keldo: error: cannot open \"none.fasta\": No such file or directory\n", {}},
        // The tree file is written; the loci table, at some 300 kB, is not.
        {"file-size limit", {}, "ulimit -f 100; " + program_command(KELDO_BINARY, with_out_dir("earlier")),
         "keldo: error: cannot write \"earlier/KELDO_loci.txt\": File too large\n", {}},
        {"last file's name taken by a folder",
         [](const ScratchDir& d) {
             fs::remove(d.path() / "earlier" / alignment_file_name);
             fs::create_directory(d.path() / "earlier" / alignment_file_name);
             d.write(std::string("earlier/") + alignment_file_name + "/inside", "");
         },
         program_command(KELDO_BINARY, with_out_dir("earlier")),
         "keldo: error: cannot create \"earlier/KELDO_Alignment.txt\": Is a directory\n", {}},
        {"keldo-tree under a file-size limit", [](const ScratchDir& d) {
             // A real tree file to export, beside the earlier run's files.
             const KeldoRun first = run_keldo(d, with_out_dir("first"));
             ASSERT_EQ(first.status, 0) << first.err;
             d.write("earlier/KELDO_tree.nwk", earlier_text(newick_file_name));
         },
         "ulimit -f 100; " + program_command(KELDO_TREE_BINARY, {"first/KELDO_tree.txt", "earlier"}),
         "keldo-tree: error: cannot write \"earlier/KELDO_loci.txt\": File too large\n", {newick_file_name}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        write_samples(dir);
        write_earlier_run(dir, "earlier");
        if (c.prepare) c.prepare(dir);
        const KeldoRun run = run_shell(dir, c.script + " </dev/null");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
        for (const char* name : output_files) {
            const fs::path file = dir.path() / "earlier" / name;
            if (fs::is_regular_file(file)) {
                EXPECT_EQ(read_whole_file(file.string()), earlier_text(name)) << name;
            }
        }
        EXPECT_EQ(names_in(dir.path() / "earlier"), sorted_outputs(c.extra_names));
    }
}

// Starts keldo in dir without waiting; returns its process id.
pid_t start_keldo(const ScratchDir& dir, const std::vector<std::string>& args) {
    const std::string script = "cd " + keldo_run::shell_quoted(dir.path().string()) + " && exec " +
                               keldo_run::shell_quoted(KELDO_BINARY) + [&] {
                                   std::string words;
                                   for (const std::string& a : args) words += " " + keldo_run::shell_quoted(a);
                                   return words;
                               }() + " </dev/null >/dev/null 2>/dev/null";
    const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    return pid;
}

bool holds_temporary_file(const fs::path& folder) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (entry.path().filename().string().find(".partial-") != std::string::npos) return true;
    return false;
}

// Whatever files a run is asked for, a run that fails while writing or is interrupted leaves
// no file in a new output folder, not even a temporary one, and its error names the file by
// its final name.
TEST(OutputFolder, FailedOrInterruptedRunLeavesNoFileWhateverTheOptions) {
    const std::vector<std::vector<std::string>> option_sets = {
        {}, {"--all-outputs"}, {"--newick", "--vcf", "--no-optimize"}, {"--html", "--svg", "--auspice", "--mutations"}};
    auto args_with = [](const std::vector<std::string>& options) {
        std::vector<std::string> args = options;
        for (const std::string& a : with_out_dir("out")) args.push_back(a);
        return args;
    };
    auto leaves_nothing = [](const fs::path& folder) {
        EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder)) << testing::PrintToString(names_in(folder));
    };
    std::string not_interrupted;
    for (const auto& options : option_sets) {
        SCOPED_TRACE(testing::PrintToString(options));
        {
            SCOPED_TRACE("file-size limit");
            ScratchDir dir;
            write_samples(dir);
            const KeldoRun run = run_shell(dir, "ulimit -f 40; " + program_command(KELDO_BINARY, args_with(options)) + " </dev/null");
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find("keldo: error: cannot write \"out/KELDO"), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find(".partial"), std::string::npos) << run.err;
            leaves_nothing(dir.path() / "out");
        }
        {
            SCOPED_TRACE("interrupted");
            ScratchDir dir;
            write_samples(dir);
            const pid_t pid = start_keldo(dir, args_with(options));
            ASSERT_GT(pid, 0);
            int status = 0;
            bool interrupted = false;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
            while (waitpid(pid, &status, WNOHANG) == 0) {
                if (!interrupted && fs::exists(dir.path() / "out") && holds_temporary_file(dir.path() / "out")) {
                    kill(pid, SIGINT);
                    interrupted = true;
                }
                if (std::chrono::steady_clock::now() > deadline) kill(pid, SIGKILL);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (interrupted && WIFSIGNALED(status)) {
                EXPECT_EQ(WTERMSIG(status), SIGINT);
                leaves_nothing(dir.path() / "out");
            } else {
                not_interrupted += testing::PrintToString(options) + " ";
            }
        }
    }
    if (!not_interrupted.empty()) GTEST_SKIP() << "runs that ended before the interrupt reached them: " << not_interrupted;
}

// A run killed while it writes: the earlier files stay as they were. The kill is sent when
// the first temporary file appears; a run that ends before that must have replaced all four.
// SIGTERM also removes the temporary files; SIGKILL cannot, but leaves no final name touched.
TEST(OutputFolder, KilledRunKeepsTheEarlierFiles) {
    std::string not_killed;
    for (int signal_number : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal_number);
        ScratchDir dir;
        write_samples(dir);
        write_earlier_run(dir, "earlier");
        const pid_t pid = start_keldo(dir, with_out_dir("earlier"));
        ASSERT_GT(pid, 0);
        int status = 0;
        bool killed = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (!killed && holds_temporary_file(dir.path() / "earlier")) {
                kill(pid, signal_number);
                killed = true;
            }
            if (std::chrono::steady_clock::now() > deadline) kill(pid, SIGKILL);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (killed && WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), signal_number);
            expect_files(dir.path() / "earlier", Expect::earlier_files);
            if (signal_number == SIGTERM) {
                EXPECT_FALSE(holds_temporary_file(dir.path() / "earlier"));
            }
        } else {
            not_killed += std::string(not_killed.empty() ? "" : ", ") + strsignal(signal_number);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            expect_files(dir.path() / "earlier", Expect::new_files);
        }
    }
    if (!not_killed.empty()) GTEST_SKIP() << "the run ended before the kill reached it: " << not_killed;
}

// With a pipe on stdin that stays open, keldo ends as soon as its work is done: the closing
// read waits only for a person at a terminal.
TEST(OutputFolder, ClosingReadDoesNotWaitOnAPipe) {
    ScratchDir dir;
    write_samples(dir);
    // A named pipe whose writer holds it open until keldo has ended (the file "ended", or the
    // shell gone: the writer must not outlive the test's folder and hold its output pipe). A
    // keldo that waited for a line would never end: its time limit would stop it instead.
    const KeldoRun run = run_shell(dir, "mkfifo stdin && { (until [ -e ended ] || ! kill -0 $$ 2>/dev/null; do sleep 0.1; done; echo) >stdin 2>/dev/null & } && " +
                                            program_command(KELDO_BINARY, run_args, {}, 300) + " <stdin; status=$?; touch ended; exit $status");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    expect_files(dir.path(), Expect::new_files);
}

// keldo run in dir with a new pseudo-terminal as its controlling terminal, stdin and stderr,
// and stdout in a file. Once the closing prompt appears on the terminal, the run is checked to
// be still waiting and is then sent Enter. Everything is bounded by a deadline, so a run that
// never prompts or never ends fails the test instead of hanging it.
struct TerminalRun {
    int status = -1;
    std::string out;
    std::string terminal;
    bool waited_for_enter = false;
};

pid_t start_on_terminal(const ScratchDir& dir, const char* terminal_name, const std::vector<std::string>& args) {
    const std::string out_path = dir.at("stdout.txt");
    std::vector<std::string> words = {KELDO_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Child: only async-signal-safe calls until exec.
    setsid();
    const int terminal = open(terminal_name, O_RDWR);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (terminal < 0 || out < 0 || chdir(dir.path().c_str()) != 0) _exit(127);
    dup2(terminal, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(terminal, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
}

// Reads what is ready on the terminal's master side into text, waiting at most 100 ms.
void read_terminal(int master, std::string& text) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) return;
    char buffer[4096];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) text.append(buffer, static_cast<size_t>(got));
}

TerminalRun run_on_terminal(const ScratchDir& dir, const std::vector<std::string>& args) {
    TerminalRun run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
    const pid_t pid = start_on_terminal(dir, ptsname(master), args);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    const char* prompt = "Press Enter to close.";
    int status = 0;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        read_terminal(master, run.terminal);
        if (!run.waited_for_enter && run.terminal.find(prompt) != std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            run.waited_for_enter = waitpid(pid, &status, WNOHANG) == 0;
            if (!run.waited_for_enter) ended = true;
            else if (write(master, "\n", 1) != 1) break;
        }
        if (!ended) ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(master);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = read_whole_file(dir.at("stdout.txt"));
    return run;
}

bool pseudo_terminals_available() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return false;
    close(master);
    return true;
}

// On a terminal keldo prompts on stderr and waits for Enter before it ends.
TEST(OutputFolder, ClosingReadWaitsForEnterOnATerminal) {
    if (!pseudo_terminals_available()) GTEST_SKIP() << "no pseudo-terminal can be opened here";
    ScratchDir dir;
    write_samples(dir);
    const TerminalRun run = run_on_terminal(dir, run_args);
    EXPECT_EQ(run.status, 0) << run.terminal;
    EXPECT_NE(run.out.find("Running time = "), std::string::npos) << run.out;
    EXPECT_NE(run.terminal.find("\nPress Enter to close."), std::string::npos) << run.terminal;
    EXPECT_TRUE(run.waited_for_enter);
    expect_files(dir.path(), Expect::new_files);
}

}  // namespace
