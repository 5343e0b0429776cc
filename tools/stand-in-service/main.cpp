// The stand-in service as a program, for the demo and for benchmarks:
//   quillmora-stand-in [--port N] [--store DIR | --discard] [--no-hash] [--api-key KEY]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "StandInServer.h"

namespace {
// A volatile sig_atomic_t is a type that a signal handler may portably write while the main loop
// reads it.
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) {
    stopRequested = 1;
}
}  // namespace

int main(int argc, char** argv) {
    quillmora::standin::StandInServer::Options options;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // An option missing its value fails this test and falls through to the usage message and
        // exit code 2.
        if (arg == "--port" && hasValue) {
            port = std::atoi(argv[++i]);
        } else if (arg == "--store" && hasValue) {
            options.storeDir = argv[++i];
        } else if (arg == "--discard") {
            options.discard = true;
        } else if (arg == "--no-hash") {
            options.hashUploads = false;
        } else if (arg == "--api-key" && hasValue) {
            // Adds to the default set, so demo-key keeps working next to the new key.
            options.bearerKeys.insert(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--port N] [--store DIR | --discard] [--no-hash] [--api-key KEY]\n",
                         argv[0]);
            return 2;
        }
    }
    // With no folder given, bodies are discarded. If both --store and --discard are given,
    // discarding wins.
    if (options.storeDir.empty()) {
        options.discard = true;
    }
    quillmora::standin::StandInServer server(options);
    const int bound = server.start(port);
    if (bound <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("QuillMora stand-in listening on %s\n", server.baseUrl().c_str());
    // Output to a pipe is buffered, so without the flush a script waiting for the address would
    // not see it.
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!stopRequested) {
        // The handler only sets the flag, because stop() locks and joins, which a signal handler
        // must not do. This loop notices within about 100 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    server.stop();
    return 0;
}
