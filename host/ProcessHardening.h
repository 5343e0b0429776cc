#pragma once

#include <QString>

namespace quillmora {

// What the process does about its own secrets before anything else runs: the API key it holds in
// memory stays out of core dumps and away from other processes of the user, and the files it makes
// are its user's alone.
class ProcessHardening {
public:
    // Whether this build drops core dumps (NDEBUG builds do), and the switch that keeps them for a
    // developer chasing a crash.
    static bool releaseBuild();
    static constexpr const char* kAllowCoreDumps = "QUILLMORA_ALLOW_CORE_DUMPS";

    // New files 0600 and folders 0700 (umask 077); on Linux, in a release build and unless
    // QUILLMORA_ALLOW_CORE_DUMPS=1, the process is made not dumpable (no core file, no ptrace by
    // the user's other processes, /proc/PID/mem closed to them).
    static void apply(bool release = releaseBuild());
    // The app's data and settings folders, made 0700 with 0600 files when an earlier version left
    // them readable to others.
    static void tightenFolders(const QStringList& folders);
};

}  // namespace quillmora
