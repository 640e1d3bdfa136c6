#include "lot/background.h"

#if defined(__GLIBCXX__) && !defined(_GLIBCXX_HAS_GTHREADS)
#define VARLO_HAS_THREADS 0
#else
#define VARLO_HAS_THREADS 1
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include <utility>

namespace varlo::density
{

#if VARLO_HAS_THREADS

struct Background::Thread {
    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> job;
    std::exception_ptr error;
    bool pending = false;
    bool stopping = false;
    std::thread thread{[this] { run(); }};

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return pending || stopping; });
            if (!pending)
                return;
            std::function<void()> current = std::move(job);
            lock.unlock();
            std::exception_ptr thrown;
            try {
                current();
            } catch (...) {
                thrown = std::current_exception();
            }
            lock.lock();
            error = thrown;
            pending = false;
            changed.notify_all();
        }
    }

    ~Thread()
    {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return !pending; });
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
        m_thread->job = std::move(job);
        m_thread->pending = true;
    }
    m_thread->changed.notify_all();
    m_busy = true;
}

void Background::wait()
{
    if (!m_busy)
        return;
    m_busy = false;
    {
        std::unique_lock lock(m_thread->mutex);
        m_thread->changed.wait(lock, [this] { return !m_thread->pending; });
        m_error = std::exchange(m_thread->error, nullptr);
    }
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
}

#else

struct Background::Thread {
};

Background::Background() = default;

Background::~Background() = default;

void Background::start(std::function<void()> job)
{
    m_busy = true;
    try {
        job();
    } catch (...) {
        m_error = std::current_exception();
    }
}

void Background::wait()
{
    m_busy = false;
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
}

#endif

} // namespace varlo::density
