#pragma once
// Pictures decoded on a thread of their own, so that the window's thread
// only makes their textures: a large picture takes seconds to decode, and
// the window must answer meanwhile.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gfx/image.h"

namespace orvex::render {

class PictureAside {
  public:
    // Decodes one picture; an empty image says there was none to decode.
    using Decode = std::function<platform::gfx::Image()>;
    struct Job {
        int32_t tag = 0;
        Decode decode;
    };
    struct Decoded {
        int32_t tag = 0;
        platform::gfx::Image image;
        std::exception_ptr error;
    };

    // Starts decoding the jobs in order at once.
    explicit PictureAside(std::vector<Job> jobs);
    // A picture still decoding is given up where it is.
    ~PictureAside();
    PictureAside(const PictureAside&) = delete;
    PictureAside& operator=(const PictureAside&) = delete;

    // The pictures decoded since the last take, in order.
    std::vector<Decoded> Take();
    // Every job is decoded and taken.
    bool Finished();
    // Waits until every job is decoded or the wait is over; true when done.
    bool WaitFor(std::chrono::milliseconds wait);

  private:
    void Work();

    const std::vector<Job> jobs_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<Decoded> decoded_;
    bool finished_ = false;
    std::atomic<bool> stop_ = false;
    std::thread thread_;  // last: it starts with every member above made
};

}  // namespace orvex::render
