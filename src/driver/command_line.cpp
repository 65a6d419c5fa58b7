#include "driver/command_line.h"

#include <getopt.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "driver/version.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/signal_cleanup.h"
#include "platform/text.h"

namespace keldo {

namespace {

const OptionSpec help_option{'h', "help", nullptr, "show this help and exit"};
const OptionSpec version_option{'V', "version", nullptr, "show the version and exit"};

std::vector<OptionSpec> all_options(const ProgramSpec& program) {
    std::vector<OptionSpec> options = program.options;
    options.push_back(help_option);
    options.push_back(version_option);
    return options;
}

// getopt_long's tables for the options; an option without a short form is known by a code
// above every byte value.
constexpr int long_only_base = 256;

struct GetoptTables {
    std::string short_options = ":";  // ':' first: a missing value is told apart from an unknown option
    std::vector<option> long_options;
};

GetoptTables getopt_tables(const std::vector<OptionSpec>& options) {
    GetoptTables tables;
    for (std::size_t k = 0; k < options.size(); ++k) {
        const OptionSpec& spec = options[k];
        const bool takes_value = spec.value_name != nullptr;
        const int code = spec.short_name != 0 ? spec.short_name : long_only_base + static_cast<int>(k);
        if (spec.short_name != 0) {
            tables.short_options += spec.short_name;
            if (takes_value) tables.short_options += ':';
        }
        tables.long_options.push_back({spec.long_name, takes_value ? required_argument : no_argument, nullptr, code});
    }
    tables.long_options.push_back({nullptr, 0, nullptr, 0});
    return tables;
}

const OptionSpec* option_with_code(const std::vector<OptionSpec>& options, int code) {
    for (std::size_t k = 0; k < options.size(); ++k) {
        const int own = options[k].short_name != 0 ? options[k].short_name : long_only_base + static_cast<int>(k);
        if (own == code) return &options[k];
    }
    return nullptr;
}

// The option as the user wrote it, for a message: "-x", or "--name" without any "=value".
std::string option_as_written(char** argv, int short_code) {
    if (short_code != 0) return std::string("-") + static_cast<char>(short_code);
    std::string text = argv[optind - 1];
    return text.substr(0, text.find('='));
}

CommandLine parse(const std::vector<OptionSpec>& options, int argc, char** argv) {
    const GetoptTables tables = getopt_tables(options);
    CommandLine line;
    optind = 0;  // glibc: start afresh, so that a program can parse more than once
    opterr = 0;  // the messages are ours
    int code;
    while ((code = getopt_long(argc, argv, tables.short_options.c_str(), tables.long_options.data(), nullptr)) != -1) {
        if (code == '?') throw UsageError("unknown option " + quoted(option_as_written(argv, optopt)));
        if (code == ':') {
            const std::string written = option_as_written(argv, optopt);
            throw UsageError("option " + quoted(written) + " needs a value");
        }
        const OptionSpec* spec = option_with_code(options, code);
        line.options.emplace_back(spec->long_name, optarg != nullptr ? optarg : "");
    }
    for (int k = optind; k < argc; ++k) line.arguments.emplace_back(argv[k]);
    return line;
}

std::string option_label(const OptionSpec& spec) {
    std::string label = spec.short_name != 0 ? std::string("-") + spec.short_name + ", " : std::string("    ");
    label += std::string("--") + spec.long_name;
    if (spec.value_name != nullptr) label += std::string(" ") + spec.value_name;
    return label;
}

void print_usage_error(const ProgramSpec& program, const std::string& message) {
    std::fflush(stdout);
    if (!message.empty()) std::fprintf(stderr, "%s: error: %s\n", program.name, escaped(message).c_str());
    std::fprintf(stderr, "usage: %s %s\nRun \"%s --help\" for the arguments and options.\n", program.name, program.usage,
                 program.name);
}

void print_error(const char* program, const std::string& message) {
    std::fflush(stdout);  // the console lines so far come before the error
    std::fprintf(stderr, "%s: error: %s\n", program, escaped(message).c_str());
}

int parse_and_run(const ProgramSpec& program, int argc, char** argv) {
    const std::vector<OptionSpec> options = all_options(program);
    const CommandLine line = parse(options, argc, argv);
    if (line.has("help")) {
        std::fputs(help_text(program).c_str(), stdout);
        return 0;
    }
    if (line.has("version")) {
        std::printf("%s %s\n", program.name, keldo_version());
        return 0;
    }
    return program.run(line);
}

}  // namespace

bool CommandLine::has(const std::string& long_name) const {
    return std::any_of(options.begin(), options.end(), [&](const auto& option) { return option.first == long_name; });
}

std::string CommandLine::value(const std::string& long_name, const std::string& fallback) const {
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->first == long_name) return it->second;
    return fallback;
}

std::string help_text(const ProgramSpec& program) {
    const std::vector<OptionSpec> options = all_options(program);
    std::size_t width = 0;
    for (const OptionSpec& spec : options) width = std::max(width, option_label(spec).size());
    std::string text = std::string("usage: ") + program.name + " " + program.usage + "\n\n" + program.description;
    text += "\nOptions:\n";
    for (const OptionSpec& spec : options) {
        const std::string label = option_label(spec);
        text += "  " + label + std::string(width - label.size() + 2, ' ') + spec.help + "\n";
    }
    return text;
}

int run_program(const ProgramSpec& program, int argc, char** argv) {
    set_program_name(program.name);
    signal(SIGXFSZ, SIG_IGN);  // a file-size limit then fails the write, which is reported
    install_signal_cleanup();
    try {
        return parse_and_run(program, argc, argv);
    } catch (const UsageError& error) {
        print_usage_error(program, error.what());
        return 2;
    } catch (const KeldoError& error) {
        print_error(program.name, error.what());
    } catch (const std::bad_alloc&) {
        print_error(program.name, "out of memory");
    } catch (const std::exception& fault) {
        // A broken internal rule (for example an edit script that does not cover both
        // sequences): reported rather than aborting, and nothing more is written.
        print_error(program.name, std::string("internal error: ") + fault.what());
    }
    return 1;
}

OptionSpec threads_option() {
    return {'\0', "threads", "N", "use N threads (default: every core); the output is the same for every N"};
}

OptionSpec alignment_files_option() {
    return {'\0', "no-alignment-files", nullptr,
            "leave out KELDO_loci.txt and KELDO_Alignment.txt, which grow as genomes times columns"};
}

int thread_count_from(const std::string& text) {
    std::size_t used = 0;
    long long count = 0;
    try {
        count = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || count < 1 || count > 4096)
        throw UsageError("option \"--threads\" needs a whole number from 1 to 4096, not " + keldo::quoted(text));
    return static_cast<int>(count);
}

}  // namespace keldo
