#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace keldo {

// The command-line frame both executables share: options from a table, --help and --version,
// usage errors (exit status 2), and the one place that turns an exception into one error line
// on stderr (exit status 1).

// One option: -x and --long-name, with or without a value.
struct OptionSpec {
    char short_name;         // 0 when the option has only its long form
    const char* long_name;   // without the leading "--"
    const char* value_name;  // nullptr for a switch; else the value's name in --help ("DIR")
    const char* help;        // what the option does, for --help
};

// The command line as given: options in order (by long name, with their values) and the
// other arguments.
struct CommandLine {
    std::vector<std::pair<std::string, std::string>> options;  // a switch has the value ""
    std::vector<std::string> arguments;

    bool has(const std::string& long_name) const;
    // The value of the last occurrence; `fallback` when the option was not given.
    std::string value(const std::string& long_name, const std::string& fallback = "") const;
};

// A program as the frame runs it. --help prints "usage: <name> <usage>", the description
// and the options; -h/--help and -V/--version are added to `options` by the frame.
struct ProgramSpec {
    const char* name;
    const char* usage;
    const char* description;
    std::vector<OptionSpec> options;
    // Does the work; returns the exit status. Throws UsageError for a command line that does
    // not fit, KeldoError for an error the user can cause.
    std::function<int(const CommandLine&)> run;
};

// A command line the program cannot take: reported with the usage line, exit status 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// Parses the command line (options may stand anywhere; "--" ends them), answers --help and
// --version on stdout, runs the program and reports its errors. Also sets the program name
// of warnings, ignores SIGXFSZ (a file-size limit then gives a write error that is
// reported) and installs the removal of temporary files on ending signals.
int run_program(const ProgramSpec& program, int argc, char** argv);

// The text --help prints.
std::string help_text(const ProgramSpec& program);

// The --threads option row, shared by keldo and keldo-tree.
OptionSpec threads_option();

// The --no-alignment-files option row, shared by keldo and keldo-tree.
OptionSpec alignment_files_option();

// The value of --threads: a whole number from 1 to 4096. Throws UsageError for any other.
int thread_count_from(const std::string& text);

}  // namespace keldo
