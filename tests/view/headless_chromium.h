#pragma once

// Runs Debian's chromium headless on a local page with the network cut off (every request
// goes to a proxy on a closed port), for the end-to-end tests of the HTML view.

#include <cstdlib>
#include <string>
#include <vector>

#include "support/keldo_run.h"
#include "support/scratch_dir.h"

namespace keldo {

namespace headless_chromium {

inline bool available() { return keldo_run::command_works("command -v chromium"); }

using Result = keldo_run::KeldoRun;

// Runs chromium on `page` with `action` flags (e.g. "--dump-dom" or "--screenshot=FILE"),
// in a window of 1200 x 900 pixels and with a fresh profile.
inline Result run(const std::string& page, const std::vector<std::string>& action, int seconds = 90) {
    ScratchDir profile;
    std::vector<std::string> args = {"--headless", "--no-sandbox", "--disable-gpu", "--proxy-server=127.0.0.1:9",
                                     "--proxy-bypass-list=<-loopback>", "--no-first-run", "--allow-file-access-from-files",
                                     "--enable-logging=stderr", "--v=0", "--window-size=1200,900", "--hide-scrollbars",
                                     "--virtual-time-budget=20000", "--user-data-dir=" + profile.path().string()};
    args.insert(args.end(), action.begin(), action.end());
    args.push_back("file://" + page);
    return keldo_run::run_shell(profile, keldo_run::program_command("chromium", args, {}, seconds));
}

// The console messages chromium logged for the page (lines holding "CONSOLE").
inline std::vector<std::string> console_lines(const std::string& err) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < err.size()) {
        size_t end = err.find('\n', start);
        if (end == std::string::npos) end = err.size();
        std::string line = err.substr(start, end - start);
        if (line.find("CONSOLE") != std::string::npos) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace headless_chromium

}  // namespace keldo
