#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace varlo::cli
{

// One line on a terminal that tells how far a long read has come: the share of
// the file's bytes read and the rows per second, redrawn at most ten times a
// second and erased at the end.
class ProgressLine
{
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    ProgressLine(std::FILE *terminal, std::uint64_t totalBytes, Now now = Clock::now);
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    void update(std::uint64_t bytesRead, std::uint64_t rows);
    // Erases the line, so that what follows starts on a clean one.
    void clear();
    bool shown() const { return m_shown; }

private:
    std::FILE *m_terminal;
    std::uint64_t m_totalBytes;
    Now m_now;
    Clock::time_point m_start;
    Clock::time_point m_lastDrawn;
    bool m_shown = false;
};

} // namespace varlo::cli
