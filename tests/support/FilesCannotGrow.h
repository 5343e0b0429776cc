#pragma once

#include <sys/resource.h>

#include <csignal>

namespace quillmora::test {

// While it lives (or until lift()), no file of this process may grow, as on a full disk: a write past
// the end fails (SIGXFSZ is ignored, so it fails instead of ending the process). Root is not spared.
class FilesCannotGrow {
public:
    FilesCannotGrow() {
        std::signal(SIGXFSZ, SIG_IGN);
        engaged_ = ::getrlimit(RLIMIT_FSIZE, &before_) == 0;
        rlimit full = before_;
        full.rlim_cur = 1;
        engaged_ = engaged_ && ::setrlimit(RLIMIT_FSIZE, &full) == 0;
    }
    ~FilesCannotGrow() { lift(); }
    FilesCannotGrow(const FilesCannotGrow&) = delete;
    FilesCannotGrow& operator=(const FilesCannotGrow&) = delete;

    bool engaged() const { return engaged_; }
    void lift() {
        if (engaged_) {
            ::setrlimit(RLIMIT_FSIZE, &before_);
            engaged_ = false;
        }
    }

private:
    rlimit before_{};
    bool engaged_ = false;
};

}  // namespace quillmora::test
