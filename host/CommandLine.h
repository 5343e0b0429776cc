#pragma once

namespace quillmora {

// The options that print and exit (--help, --help-all, --version). They are answered before any GUI
// exists, so they work without a display: from a terminal, a package check, a man page generator.
class CommandLine {
public:
    // Prints and ends the process when argv asks for one of them; returns otherwise.
    static void answerInfoOptions(int argc, char* argv[]);
};

}  // namespace quillmora
