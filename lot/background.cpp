/*
 * Runs queued jobs on one worker thread, which is created by the first start(). The worker counts
 * the jobs it has finished, and the owner compares that count with its own count of jobs waited
 * for. The queue, the finished count and the stored exception are shared under the mutex;
 * m_started and m_waited are not, so the calls on one Background must not overlap.
 */
#include "lot/background.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace varlo::lot
{

struct Background::Thread {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
    std::uint64_t finished = 0;
    // The first job that threw, counted from 1, and what it threw.
    std::uint64_t errorJob = 0;
    std::exception_ptr error;
    bool stopping = false;
    // Declared last, so that the members run() uses are initialised before the thread starts.
    std::thread thread{[this] { run(); }};

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return !jobs.empty() || stopping; });
            // Empty here means stopping was set; jobs still queued at that point are run first.
            if (jobs.empty())
                return;
            std::function<void()> job = std::move(jobs.front());
            // The job runs unlocked, so start() and oldestDone() need not wait for it to end.
            lock.unlock();
            std::exception_ptr thrown;
            try {
                job();
            } catch (...) {
                thrown = std::current_exception();
            }
            lock.lock();
            jobs.pop_front();
            ++finished;
            if (thrown && !error) {
                error = thrown;
                errorJob = finished;
            }
            changed.notify_all();
        }
    }

    ~Thread()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }
};

Background::Background() = default;

Background::~Background() = default;

void Background::start(std::function<void()> job)
{
    if (!m_thread)
        m_thread = std::make_unique<Thread>();
    {
        const std::lock_guard lock(m_thread->mutex);
        m_thread->jobs.push_back(std::move(job));
    }
    m_thread->changed.notify_all();
    ++m_started;
}

bool Background::oldestDone() const
{
    // Also covers a null m_thread, as nothing has been started then.
    if (pending() == 0)
        return false;
    const std::lock_guard lock(m_thread->mutex);
    return m_thread->finished > m_waited;
}

void Background::waitOldest()
{
    if (pending() == 0)
        return;
    // Counted before waiting, so a job that threw is no longer pending after the rethrow.
    const std::uint64_t job = ++m_waited;
    std::exception_ptr error;
    {
        std::unique_lock lock(m_thread->mutex);
        m_thread->changed.wait(lock, [this, job] { return m_thread->finished >= job; });
        if (m_thread->errorJob == job)
            error = std::exchange(m_thread->error, nullptr);
    }
    if (error)
        std::rethrow_exception(error);
}

} // namespace varlo::lot
