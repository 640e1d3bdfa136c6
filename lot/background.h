#pragma once

#include <exception>
#include <functional>
#include <memory>

namespace varlo::density
{

// Runs one job at a time beside the thread that starts it, so that a large lot
// keeps both cores busy. Where the standard library has no threads (a MinGW
// build with win32 threads), the job runs at once on the calling thread.
class Background
{
public:
    Background();
    ~Background(); // waits for a running job
    Background(const Background &) = delete;
    Background &operator=(const Background &) = delete;

    // Starts `job`; the previous one must have been waited for.
    void start(std::function<void()> job);
    // Waits for the job started last, and throws what it threw.
    void wait();
    bool busy() const { return m_busy; }

private:
    struct Thread;
    std::unique_ptr<Thread> m_thread;
    std::exception_ptr m_error;
    bool m_busy = false;
};

} // namespace varlo::density
