/*
 * Shows progress by rewriting one terminal line in place. update() draws only once the redraw
 * interval has passed since the last drawing, or since construction for the first, so a short read
 * shows nothing. clear() relies on m_shown to erase only a line that was drawn, and the destructor
 * calls it as well.
 */
#include "cli/progress.h"

#include <utility>

namespace varlo::cli
{

namespace
{

constexpr auto RedrawInterval = std::chrono::milliseconds(100);

} // namespace

ProgressLine::ProgressLine(std::FILE *terminal, std::uint64_t totalBytes, Now now)
    : m_terminal(terminal), m_totalBytes(totalBytes), m_now(std::move(now)), m_start(m_now()),
      m_lastDrawn(m_start)
{
}

ProgressLine::~ProgressLine()
{
    clear();
}

void ProgressLine::update(std::uint64_t bytesRead, std::uint64_t rows)
{
    const Clock::time_point now = m_now();
    if (now - m_lastDrawn < RedrawInterval)
        return;
    m_lastDrawn = now;
    const double seconds = std::chrono::duration<double>(now - m_start).count();
    // A total of zero counts as fully read, which avoids dividing by zero.
    const double share = m_totalBytes > 0 ? 100.0 * static_cast<double>(bytesRead) /
                                                static_cast<double>(m_totalBytes)
                                          : 100.0;
    std::fprintf(m_terminal, "\r\x1b[K%3.0f %% read, %.0f rows/s", share > 100.0 ? 100.0 : share,
                 seconds > 0.0 ? static_cast<double>(rows) / seconds : 0.0);
    std::fflush(m_terminal);
    m_shown = true;
}

void ProgressLine::clear()
{
    if (!m_shown)
        return;
    std::fputs("\r\x1b[K", m_terminal);
    std::fflush(m_terminal);
    m_shown = false;
}

} // namespace varlo::cli
