#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "ProcessFigures.h"

namespace quillmora::bench {

// This process's private dirty memory at its highest while the peak is taken, sampled on a thread of
// its own, over what it was when taking began.
class DirtyPeak {
public:
    explicit DirtyPeak(std::chrono::milliseconds period)
        : idleKiB_(privateDirtyKiB()), highestKiB_(idleKiB_), sampler_([this, period] {
              while (sampling_) {
                  highestKiB_ = std::max(highestKiB_.load(), privateDirtyKiB());
                  std::this_thread::sleep_for(period);
              }
          }) {}
    ~DirtyPeak() { stop(); }
    DirtyPeak(const DirtyPeak&) = delete;
    DirtyPeak& operator=(const DirtyPeak&) = delete;

    // Ends the sampling; the highest reading over the first, in MiB.
    double stop() {
        sampling_ = false;
        if (sampler_.joinable()) {
            sampler_.join();
        }
        return static_cast<double>(highestKiB_ - idleKiB_) / 1024.0;
    }
    long idleKiB() const { return idleKiB_; }

private:
    const long idleKiB_;
    std::atomic<long> highestKiB_;
    std::atomic<bool> sampling_{true};
    std::thread sampler_;
};

}  // namespace quillmora::bench
