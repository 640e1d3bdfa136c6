// Checks Extended bit for bit against the x87 unit, where the compiler's long
// double is the 80-bit format (x86 with 64-bit precision control). The number of
// random pairs per operation comes from VARLO_DIFFERENTIAL_PAIRS.
#include "calc/extended.h"
#include "tests/calc/x87.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

using varlo::Extended;
using varlo::FpStatus;

namespace
{

// Unset gives 100000 rounds. The text is read as decimal up to the first character that is not a
// digit, so a text without a leading number counts as 0 and the loops then compare nothing. The
// narrowing checks use the same count for single operands.
std::uint64_t pairCount()
{
    const char *env = std::getenv("VARLO_DIFFERENTIAL_PAIRS");
    return env ? std::strtoull(env, nullptr, 10) : 100000;
}

// Operands drawn to reach every range: ordinary numbers, subnormals, both ends
// of the exponent range, operands that cancel, and operands whose exact result
// lies on a rounding tie.
class OperandSource
{
public:
    // The seed fixes the generator's sequence, so a failure comes back on the next run of the same
    // build. Every draw uses up that sequence, so an added or removed draw changes all operands
    // after it.
    explicit OperandSource(std::uint64_t seed) : m_random(seed) {}

    // The eight ways are equally likely. Exponent fields are biased by 0x3FFF, so the first case
    // spans 2^-80 to 2^80, close enough for two operands to overlap in a sum, while the second
    // spans all normal exponents.
    Extended any()
    {
        switch (pick(8)) {
        case 0:
            return normal(0x3FFF - 80, 0x3FFF + 80);
        case 1:
            return normal(1, 0x7FFE);
        case 2:
            return subnormal();
        case 3:
            return normal(1, 80);
        case 4:
            return normal(0x7FFE - 80, 0x7FFE);
        case 5:
            return fewBits(0x3FFF - 70, 0x3FFF + 70);
        case 6:
            return fromDoubleish();
        default:
            return normal(0x3FFF - 10000, 0x3FFF + 10000);
        }
    }

    // A second operand related to the first, for cancellation and ties.
    Extended relatedTo(Extended a)
    {
        const std::uint64_t sig = a.significand();
        const int exp = a.signExponent() & 0x7FFF;
        switch (pick(5)) {
        case 0: // nearly equal: cancellation
            // The mask covers the lowest 0 to 63 bits, so the top bit never flips and a normal
            // number stays normal. The sign flips half the time, which makes both add and sub meet
            // cancellation.
            return Extended::fromFields(a.signExponent() ^ (pick(2) << 15),
                                        sig ^ (bits() & ((std::uint64_t{1} << pick(64)) - 1)));
        case 1: // a power of two 64 or 65 places below: sums land on ties
            // With a 64-bit significand, 64 places below the leading bit is half a unit in the
            // last place. 65 places is the tie when subtracting from a power of two, because the
            // numbers just below it lie twice as dense. For exponent fields up to 66 the
            // subtraction could leave the normal range, so those get field 1.
            return Extended::fromFields(
                static_cast<std::uint16_t>((exp > 66 ? exp - 64 - pick(2) : 1) | (pick(2) << 15)),
                0x8000000000000000u | (pick(2) ? 0 : bits() >> 40 << 40));
        case 2: // few significant bits: exact products, ties in division
            // The clamps keep the range inside the normal fields 1 to 0x7FFE, also when the first
            // operand is subnormal (field 0) or infinite (field 0x7FFF).
            return fewBits(exp > 40 ? exp - 32 : 1, exp + 32 < 0x7FFE ? exp + 32 : 0x7FFE);
        default:
            return any();
        }
    }

private:
    std::uint64_t bits() { return m_random(); }
    // Gives 0 to n - 1; n must not be 0.
    unsigned pick(unsigned n) { return static_cast<unsigned>(m_random() % n); }
    std::uint16_t sign() { return static_cast<std::uint16_t>(pick(2) << 15); }

    // Both bounds are exponent fields and inclusive. The format stores the leading 1 explicitly,
    // so it has to be set here for the number to be normal.
    Extended normal(int lo, int hi)
    {
        const int exp = lo + static_cast<int>(pick(static_cast<unsigned>(hi - lo + 1)));
        return Extended::fromFields(static_cast<std::uint16_t>(exp) | sign(),
                                    bits() | 0x8000000000000000u);
    }
    // A shift by 1 to 63 always clears the top bit, as field 0 requires; a long shift can also
    // leave a zero of either sign.
    Extended subnormal() { return Extended::fromFields(sign(), bits() >> (1 + pick(63))); }
    Extended fewBits(int lo, int hi)
    {
        const int exp = lo + static_cast<int>(pick(static_cast<unsigned>(hi - lo + 1)));
        // The right shift decides how many random bits remain, the left shift where they sit.
        // Shifted right by 61 and left by 39, three bits end up at positions 39 to 41 below the
        // leading 1.
        const std::uint64_t sig = 0x8000000000000000u | (bits() >> (1 + pick(63)) << pick(40));
        return Extended::fromFields(static_cast<std::uint16_t>(exp) | sign(),
                                    sig | 0x8000000000000000u);
    }
    Extended fromDoubleish()
    {
        double d;
        std::uint64_t b = bits();
        std::memcpy(&d, &b, sizeof d);
        // Only a NaN differs from itself. Infinities pass, and this is the one source that can
        // produce them.
        if (d != d)
            d = 1.0;
        return Extended::fromDouble(d);
    }

    std::mt19937_64 m_random;
};

struct Operation {
    const char *name;
    // This form reports conditions through the status instead of throwing, so overflows and
    // divisions by zero can be compared like other results.
    Extended (*soft)(Extended, Extended, FpStatus &);
    long double (*hard)(long double, long double);
};

class ExtendedDifferential : public ::testing::TestWithParam<Operation>
{
};

TEST_P(ExtendedDifferential, AgreesWithX87)
{
    // The test body is no template, so the other branch is compiled even where it is discarded;
    // the x87 helpers have to be declared on such platforms too.
    if constexpr (!varlo::x87::Available) {
        GTEST_SKIP() << "long double is not the x87 format here";
    } else {
        const Operation op = GetParam();
        // The four names start with different letters, so each operation gets its own sequence.
        OperandSource source(0x5eed0000u + static_cast<unsigned>(op.name[0]));
        const std::uint64_t count = pairCount();
        std::uint64_t failures = 0;
        // Ten failures end the loop, so that a systematic error does not flood the log.
        for (std::uint64_t i = 0; i < count && failures < 10; ++i) {
            const Extended a = source.any();
            const Extended b = (i & 1) ? source.relatedTo(a) : source.any();
            FpStatus status;
            const Extended soft = op.soft(a, b, status);
            const long double hard = op.hard(varlo::x87::ToHardware(a), varlo::x87::ToHardware(b));
            const Extended expected = varlo::x87::FromHardware(hard);
            // Two NaNs count as agreement whatever their sign and payload.
            if (!soft.sameBits(expected) && !(soft.isNaN() && expected.isNaN())) {
                ++failures;
                ADD_FAILURE() << op.name << std::hex << " a=" << a.signExponent() << ":"
                              << a.significand() << " b=" << b.signExponent() << ":"
                              << b.significand() << " soft=" << soft.signExponent() << ":"
                              << soft.significand() << " x87=" << expected.signExponent() << ":"
                              << expected.significand();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ExtendedDifferential,
    ::testing::Values(
        Operation{"add", &Extended::add, [](long double a, long double b) { return a + b; }},
        Operation{"sub", &Extended::sub, [](long double a, long double b) { return a - b; }},
        Operation{"mul", &Extended::mul, [](long double a, long double b) { return a * b; }},
        Operation{"div", &Extended::div, [](long double a, long double b) { return a / b; }}),
    [](const auto &info) { return std::string(info.param.name); });

template <typename Float>
void checkNarrowing(const char *name, Float (Extended::*narrow)(FpStatus &) const)
{
    OperandSource source(0xd0b1e);
    const std::uint64_t count = pairCount();
    int failures = 0;
    for (std::uint64_t i = 0; i < count && failures < 10; ++i) {
        Extended a = source.any();
        // The exponent is 0 to 6 below the format's largest, for a single 2^121 to 2^127, where
        // rounding up can still overflow.
        if (i % 3 == 0) // near the target format's range ends
            a = Extended::fromFields(
                static_cast<std::uint16_t>(
                    (a.signExponent() & 0x8000) |
                    (0x3FFF + (sizeof(Float) == 4 ? 127 : 1023) - static_cast<int>(i % 7))),
                a.significand());
        // Here i % 60 runs from 1 to 58 in steps of 3. For a single that gives 2^-127 down to
        // 2^-184, through the subnormals and past 2^-150, half the smallest one, where results
        // become zero.
        if (i % 3 == 1)
            a = Extended::fromFields(
                static_cast<std::uint16_t>(
                    (a.signExponent() & 0x8000) |
                    (0x3FFF - (sizeof(Float) == 4 ? 126 : 1022) - static_cast<int>(i % 60))),
                a.significand());
        FpStatus status;
        const Float soft = (a.*narrow)(status);
        // The volatile store forces the value into the narrow format, so no wider register value
        // reaches the comparison.
        volatile Float hard = static_cast<Float>(varlo::x87::ToHardware(a));
        const Float h = hard;
        // Comparing bytes tells -0 from +0, which == would not.
        if (std::memcmp(&soft, &h, sizeof soft) != 0 && !(soft != soft && h != h)) {
            ++failures;
            ADD_FAILURE() << name << std::hex << " a=" << a.signExponent() << ":" << a.significand()
                          << " soft=" << soft << " x87=" << h;
        }
    }
}

TEST(ExtendedDifferentialNarrowing, AgreesWithX87)
{
    if constexpr (!varlo::x87::Available) {
        GTEST_SKIP() << "long double is not the x87 format here";
    } else {
        checkNarrowing<float>("single", &Extended::toSingle);
        checkNarrowing<double>("double", &Extended::toDouble);
    }
}

} // namespace
