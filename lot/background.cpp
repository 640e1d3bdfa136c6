#include "lot/background.h"

#if defined(__GLIBCXX__) && !defined(_GLIBCXX_HAS_GTHREADS)
#define VARLO_HAS_THREADS 0
#else
#define VARLO_HAS_THREADS 1
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#endif

#include <utility>

namespace varlo::lot
{

#if VARLO_HAS_THREADS

struct Background::Thread {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
    std::uint64_t finished = 0;
    // The first job that threw, counted from 1, and what it threw.
    std::uint64_t errorJob = 0;
    std::exception_ptr error;
    bool stopping = false;
    std::thread thread{[this] { run(); }};

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return !jobs.empty() || stopping; });
            if (jobs.empty())
                return;
            std::function<void()> job = std::move(jobs.front());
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
    if (pending() == 0)
        return false;
    const std::lock_guard lock(m_thread->mutex);
    return m_thread->finished > m_waited;
}

void Background::waitOldest()
{
    if (pending() == 0)
        return;
    const std::uint64_t job = ++m_waited;
    {
        std::unique_lock lock(m_thread->mutex);
        m_thread->changed.wait(lock, [this, job] { return m_thread->finished >= job; });
        if (m_thread->errorJob == job) {
            m_error = std::exchange(m_thread->error, nullptr);
            m_errorJob = job;
        }
    }
    if (m_errorJob == job && m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
}

#else

struct Background::Thread {
};

Background::Background() = default;

Background::~Background() = default;

void Background::start(std::function<void()> job)
{
    ++m_started;
    try {
        job();
    } catch (...) {
        if (!m_error) {
            m_error = std::current_exception();
            m_errorJob = m_started;
        }
    }
}

bool Background::oldestDone() const
{
    return pending() > 0;
}

void Background::waitOldest()
{
    if (pending() == 0)
        return;
    const std::uint64_t job = ++m_waited;
    if (m_errorJob == job && m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
}

#endif

} // namespace varlo::lot
