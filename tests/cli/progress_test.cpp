/*
 * Drives a ProgressLine with a clock moved by hand and a temporary file as its terminal, and
 * compares the exact bytes written while it lives and after its destructor has run.
 */
#include "cli/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace varlo::cli
{
namespace
{

// Reads from the start up to EOF, which leaves the position at the end, so the next drawing is
// appended.
std::string Contents(std::FILE *file)
{
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text += static_cast<char>(c);
    return text;
}

TEST(ProgressLine, DrawsAtMostTenTimesASecondAndErasesItself)
{
    std::FILE *terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    ProgressLine::Clock::time_point now{};
    {
        ProgressLine progress(terminal, 1000, [&now] { return now; });
        now += std::chrono::milliseconds(99);
        progress.update(100, 10);
        EXPECT_EQ(Contents(terminal), "") << "drawn before a tenth of a second";
        EXPECT_FALSE(progress.shown());
        now += std::chrono::milliseconds(401);
        // At 500 ms, 50 rows make 100 rows/s. The update at 550 ms comes too soon to be drawn; at
        // 650 ms, 130 rows make 200.
        progress.update(500, 50);
        now += std::chrono::milliseconds(50);
        progress.update(600, 60);
        EXPECT_EQ(Contents(terminal), "\r\x1b[K 50 % read, 100 rows/s");
        EXPECT_TRUE(progress.shown());
        now += std::chrono::milliseconds(100);
        progress.update(1000, 130);
        EXPECT_EQ(Contents(terminal),
                  "\r\x1b[K 50 % read, 100 rows/s\r\x1b[K100 % read, 200 rows/s");
    }
    EXPECT_TRUE(Contents(terminal).ends_with(" rows/s\r\x1b[K"));
    std::fclose(terminal);
}

} // namespace
} // namespace varlo::cli
