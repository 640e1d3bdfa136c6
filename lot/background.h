#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace varlo::lot
{

// Runs jobs one after another, in the order they are started, beside the
// thread that starts them, so that a large lot keeps both cores busy. Every
// build has threads: the Windows one takes MinGW's posix thread model.
class Background
{
public:
    Background();
    ~Background(); // waits for the jobs started
    Background(const Background &) = delete;
    Background &operator=(const Background &) = delete;

    void start(std::function<void()> job);
    // Jobs started and not yet waited for.
    std::uint64_t pending() const { return m_started - m_waited; }
    // Whether the oldest pending job has ended.
    bool oldestDone() const;
    // Waits for the oldest pending job, and throws what it threw.
    void waitOldest();

private:
    struct Thread;
    std::unique_ptr<Thread> m_thread;
    std::uint64_t m_started = 0;
    std::uint64_t m_waited = 0;
};

} // namespace varlo::lot
