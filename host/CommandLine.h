#pragma once

#include <optional>

namespace quillmora {

// The command line, read before any GUI exists, so that it works without a display: --help and
// --version print and end (a terminal, a package check, a man page generator), and an option the app
// does not know is refused with the usage error. Qt's own options (-platform, -style, …) pass.
class CommandLine {
public:
    static constexpr int kUsageError = 2;

    // The exit code when the process should end now (after printing); nothing to go on.
    static std::optional<int> answerBeforeGui(int argc, char* argv[]);
};

}  // namespace quillmora
