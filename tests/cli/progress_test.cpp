#include "cli/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

namespace varlo::density
{
namespace
{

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
    {
        ProgressLine progress(terminal, 1000);
        progress.update(100, 10);
        EXPECT_EQ(Contents(terminal), "") << "drawn before a tenth of a second";
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        progress.update(500, 50);
        progress.update(600, 60);
        const std::string drawn = Contents(terminal);
        EXPECT_TRUE(drawn.starts_with("\r\x1b[K 50 % read, ")) << drawn;
        EXPECT_TRUE(drawn.ends_with(" rows/s")) << drawn;
        EXPECT_EQ(drawn.find('\r', 1), std::string::npos) << "drawn twice: " << drawn;
    }
    EXPECT_TRUE(Contents(terminal).ends_with(" rows/s\r\x1b[K"));
    std::fclose(terminal);
}

} // namespace
} // namespace varlo::density
