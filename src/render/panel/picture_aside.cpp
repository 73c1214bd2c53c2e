/*
 * Decodes a list of pictures in order on one worker thread, which queues each result under a mutex
 * for another thread to take and marks when it has stopped.
 */
#include "render/panel/picture_aside.h"

#include "platform/gfx/decode_stop.h"

namespace orvex::render {

PictureAside::PictureAside(std::vector<Job> jobs)
    : jobs_(std::move(jobs)), thread_([this] { Work(); }) {}

PictureAside::~PictureAside() {
    // The flag goes up before the join, or the destructor would wait for all the jobs left.
    stop_ = true;
    thread_.join();
}

void PictureAside::Work() {
    const platform::gfx::DecodeStopScope stoppable(stop_);
    for (const Job& job : jobs_) {
        if (stop_) break;
        Decoded next{job.tag, {}, nullptr};
        try {
            next.image = job.decode();
        } catch (...) {
            // A failure travels as the job's result, since an exception leaving the thread would
            // end the program.
            next.error = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        decoded_.push_back(std::move(next));
    }
    std::lock_guard lock(mutex_);
    finished_ = true;
    done_.notify_all();
}

std::vector<PictureAside::Decoded> PictureAside::Take() {
    std::lock_guard lock(mutex_);
    std::vector<Decoded> taken;
    taken.swap(decoded_);
    return taken;
}

bool PictureAside::Finished() {
    std::lock_guard lock(mutex_);
    return finished_ && decoded_.empty();
}

bool PictureAside::WaitFor(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, wait, [this] { return finished_; });
}

}  // namespace orvex::render
