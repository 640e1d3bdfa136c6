/*
 * Checks Extended against fixed bit patterns, so it runs without an x87 unit. Operands are widened
 * from doubles, singles and integers or built from raw fields where no double could hold them;
 * results are compared as bits, either in the extended format or after narrowing. The arithmetic
 * operators and the narrowings called without a status throw on overflow, while the functions that
 * take an FpStatus record the condition and return a value. The tests share no state and can run
 * in any order.
 */
#include "calc/errors.h"
#include "calc/extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using varlo::Extended;
using varlo::FpStatus;

namespace
{

// The value is sig x 2^(exponent field - 0x3FFF - 63), with the sign in the top bit of se. So
// 0x3FFF with 0x8000000000000000 is 1, and 0x4000 with 0xC000000000000000 is 3. Field 0 has the
// scale of field 1 and holds the subnormals.
Extended fields(std::uint16_t se, std::uint64_t sig)
{
    return Extended::fromFields(se, sig);
}

// Compares fields rather than values, because == takes -0 and +0 as equal.
void expectBits(Extended actual, std::uint16_t se, std::uint64_t sig)
{
    EXPECT_EQ(actual.signExponent(), se) << std::hex << actual.signExponent();
    EXPECT_EQ(actual.significand(), sig) << std::hex << actual.significand();
}

std::uint32_t bitsOf(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

std::uint64_t bitsOf(double d)
{
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

TEST(ExtendedWidening, IsExactForDoublesSinglesAndIntegers)
{
    expectBits(Extended::fromDouble(1.0), 0x3FFF, 0x8000000000000000u);
    expectBits(Extended::fromDouble(-0.0), 0x8000, 0);
    // The double's 53 bits move up by 11 places and zeros follow. The rounding error of the double
    // 0.1 is kept, not repaired.
    expectBits(Extended::fromDouble(0.1), 0x3FFB, 0xCCCCCCCCCCCCD000u);
    // The smallest subnormal double, 2^-1074, is a normal extended number.
    expectBits(Extended::fromDouble(std::numeric_limits<double>::denorm_min()), 0x3FFF - 1074,
               0x8000000000000000u);
    expectBits(Extended::fromDouble(std::numeric_limits<double>::max()), 0x43FE,
               0xFFFFFFFFFFFFF800u);
    expectBits(Extended::fromSingle(std::numeric_limits<float>::denorm_min()), 0x3FFF - 149,
               0x8000000000000000u);
    // 1000000 is 0xF4240, 20 bits long, so the exponent is 19: 0x3FFF + 19 = 0x4012, and the sign
    // makes it 0xC012.
    expectBits(Extended::fromInt(-1000000), 0xC012, 0xF424000000000000u);
    expectBits(Extended::fromUInt(~std::uint64_t{0}), 0x403E, ~std::uint64_t{0});
    // The magnitude 2^63 has no positive std::int64_t, so a conversion that negates in signed
    // arithmetic would overflow here.
    expectBits(Extended::fromInt(std::numeric_limits<std::int64_t>::min()), 0xC03E,
               0x8000000000000000u);
    EXPECT_TRUE(Extended::fromDouble(std::numeric_limits<double>::infinity()).isInfinite());
    EXPECT_TRUE(Extended::fromDouble(std::nan("")).isNaN());
}

// The sum just beyond the tie exceeds it by only 2^-127, so an addition that forgets the bits it
// shifts out would round to 1 instead.
TEST(ExtendedArithmetic, RoundsOnceToNearestEven)
{
    const Extended one = Extended::fromInt(1);
    const Extended three = Extended::fromInt(3);
    // 1/3 rounds down, 2/3 rounds up in the last of 64 bits.
    expectBits(one / three, 0x3FFD, 0xAAAAAAAAAAAAAAABu);
    // 2/3 has the digits of 1/3 one exponent higher. In both the part cut off is 0.1010... in
    // binary, more than half a unit, so the last digit A becomes B.
    expectBits(Extended::fromInt(2) / three, 0x3FFE, 0xAAAAAAAAAAAAAAABu);
    // 1 + 2^-64 is a tie between 1 and 1 + 2^-63: even wins.
    const Extended tiny = fields(0x3FFF - 64, 0x8000000000000000u);
    expectBits(one + tiny, 0x3FFF, 0x8000000000000000u);
    // (1 + 2^-63) + 2^-64 is a tie that rounds up to the even neighbour.
    expectBits(fields(0x3FFF, 0x8000000000000001u) + tiny, 0x3FFF, 0x8000000000000002u);
    // Anything beyond the tie rounds up.
    expectBits(one + fields(0x3FFF - 64, 0x8000000000000001u), 0x3FFF, 0x8000000000000001u);
    // Exact cancellation gives +0, even for negative operands.
    expectBits(three.negated() - three.negated(), 0x0000, 0);
    // Zeros of the same sign keep it; this is no cancellation.
    expectBits(Extended::fromDouble(-0.0) + Extended::fromDouble(-0.0), 0x8000, 0);
}

TEST(ExtendedArithmetic, UnderflowIsGradualAndSilent)
{
    const Extended minNormal = fields(0x0001, 0x8000000000000000u);
    FpStatus status;
    // Fields 1 and 0 share one scale, so halving shifts the significand right by one place and
    // loses nothing.
    const Extended half = Extended::div(minNormal, Extended::fromInt(2), status);
    expectBits(half, 0x0000, 0x4000000000000000u);
    // Has to stand before the division by 3, which uses the same status and does set the flag.
    EXPECT_FALSE(status.any(varlo::FpUnderflow)); // exact, so no underflow
    const Extended third = Extended::div(minNormal, Extended::fromInt(3), status);
    expectBits(third, 0x0000, 0x2AAAAAAAAAAAAAABu);
    EXPECT_TRUE(status.any(varlo::FpUnderflow));
    // The operator does not treat underflow as an error, although this quotient is inexact and
    // subnormal.
    EXPECT_NO_THROW(minNormal / Extended::fromInt(3));
    // A subnormal that rounds up to the smallest normal number.
    expectBits(fields(0x0000, 0x7FFFFFFFFFFFFFFFu) + fields(0x0000, 0x0000000000000001u), 0x0001,
               0x8000000000000000u);
    // Far below the smallest subnormal: zero, keeping the sign.
    expectBits(Extended::mul(minNormal, minNormal.negated(), status), 0x8000, 0);
}

TEST(ExtendedArithmetic, TrappedConditionsThrowTheirErrors)
{
    // The largest finite number.
    const Extended huge = fields(0x7FFE, 0xFFFFFFFFFFFFFFFFu);
    const Extended zero;
    const Extended one = Extended::fromInt(1);
    EXPECT_THROW(huge * Extended::fromInt(2), varlo::EOverflow);
    EXPECT_THROW(huge + huge, varlo::EOverflow);
    EXPECT_THROW(one / zero, varlo::EZeroDivide);
    // Zero by zero is an invalid operation, so the dividend matters before a zero divisor is
    // reported.
    EXPECT_THROW(zero / zero, varlo::EInvalidOp);
    // 1 lies far below the last place of huge, so the sum rounds back to huge.
    EXPECT_NO_THROW(huge + one); // inexact only

    FpStatus status;
    EXPECT_TRUE(Extended::mul(huge, huge, status).isInfinite());
    EXPECT_TRUE(status.any(varlo::FpOverflow));

    // Caught through the base class, which shows that callers can handle all of these as
    // EMathError. The texts are compared whole, so a change of wording fails here.
    try {
        (void)(huge * huge);
        FAIL();
    } catch (const varlo::EMathError &e) {
        EXPECT_STREQ(e.what(), "Floating point overflow");
    }
    EXPECT_EQ(varlo::EZeroDivide().message(), "Floating point division by zero");
    EXPECT_EQ(varlo::EInvalidOp().message(), "Invalid floating point operation");
}

// Serves both narrowing tests; a single's 32-bit pattern is widened for the comparison.
struct NarrowingCase {
    const char *name;
    Extended value;
    bool overflows;
    std::uint64_t bits; // the expected pattern when it does not overflow
};

TEST(ExtendedNarrowing, SingleOverflowsExactlyFromTwoTo128MinusTwoTo103)
{
    // 2^128 - 2^103 is the midpoint between the largest single and 2^128.
    const Extended threshold = fields(0x3FFF + 127, 0xFFFFFF8000000000u);
    // The threshold has 24 ones and then the tie bit, and the even neighbour of that tie is 2^128,
    // out of range. One unit less in the 64th bit rounds down to the largest single.
    const Extended below = fields(0x3FFF + 127, 0xFFFFFF7FFFFFFFFFu);
    // In the odd tie, 1 + 3 x 2^-24 lies between the patterns 0x3F800001 and 0x3F800002, and the
    // even one wins. In the last row the carry runs out of the subnormal fraction into the
    // exponent.
    const NarrowingCase cases[] = {
        {"threshold", threshold, true, 0},
        {"just below", below, false, 0x7F7FFFFF},
        {"negative threshold", threshold.negated(), true, 0},
        {"negative just below", below.negated(), false, 0xFF7FFFFF},
        {"tie to even", Extended::fromDouble(1.0 + std::ldexp(1.0, -24)), false, 0x3F800000},
        {"tie to odd rounds up", Extended::fromDouble(1.0 + 3 * std::ldexp(1.0, -24)), false,
         0x3F800002},
        {"subnormal", Extended::fromDouble(std::ldexp(3.0, -149)), false, 0x00000003},
        {"half the smallest subnormal", Extended::fromDouble(std::ldexp(1.0, -150)), false, 0},
        {"above half the smallest", Extended::fromDouble(std::ldexp(1.5, -150)), false, 1},
        {"rounds up to smallest normal",
         Extended::fromDouble(std::ldexp(1.0, -126) * (1 - 0x1p-30)), false, 0x00800000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.overflows) {
            EXPECT_THROW((void)c.value.toSingle(), varlo::EOverflow);
        } else {
            // The inexact subnormal rows also show that underflow does not throw when narrowing.
            EXPECT_EQ(bitsOf(c.value.toSingle()), c.bits);
        }
    }
}

TEST(ExtendedNarrowing, DoubleOverflowsExactlyFromTwoTo1024MinusTwoTo970)
{
    // 53 ones and then the tie bit, the same situation as for singles.
    const Extended threshold = fields(0x3FFF + 1023, 0xFFFFFFFFFFFFFC00u);
    const Extended below = fields(0x3FFF + 1023, 0xFFFFFFFFFFFFFBFFu);
    // 1.5 x 2^-1074 is halfway between the patterns 1 and 2 and goes to 2; 2^-1075 is halfway
    // between 0 and 1 and goes to 0.
    const NarrowingCase cases[] = {
        {"threshold", threshold, true, 0},
        {"just below", below, false, 0x7FEFFFFFFFFFFFFF},
        {"negative threshold", threshold.negated(), true, 0},
        {"subnormal", fields(0x3FFF - 1074, 0xC000000000000000u), false, 2}, // 1.5 x 2^-1074
        {"tie at the bottom", fields(0x3FFF - 1075, 0x8000000000000000u), false, 0},
        {"far below", fields(0x0001, 0x8000000000000000u), false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.overflows) {
            EXPECT_THROW((void)c.value.toDouble(), varlo::EOverflow);
        } else {
            EXPECT_EQ(bitsOf(c.value.toDouble()), c.bits);
        }
    }
}

// Covers ties, values that are already whole, and 2^63 - 0.5, whose rounding carries out of the 64
// bits and raises the exponent by one.
TEST(ExtendedRounding, ToIntegerTiesToEven)
{
    const struct {
        double in;
        double out;
    } cases[] = {
        {0.5, 0.0},   {1.5, 2.0},       {2.5, 2.0},
        {-2.5, -2.0}, {2.5000001, 3.0}, {-0.3, -0.0},
        {0.75, 1.0},  {1e300, 1e300},   {123456789012345678.0, 123456789012345678.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        const double got = Extended::fromDouble(c.in).roundToInteger().toDouble();
        // The bits are compared because -0.3 must give -0, which would equal +0 as a value.
        EXPECT_EQ(bitsOf(got), bitsOf(c.out));
    }
    // Halves a double cannot hold, built from the fields: the half is the lowest
    // set bits of the significand, so only the exact tie rule gets them right.
    const struct {
        const char *name;
        // With exponent 52 the last place is worth 2^-11, so 0x400 is 0.5, 0xC00 is 1.5 and 0x1000
        // is 2. With exponent 62 it is worth 0.5, so 1 is 0.5 and 3 is 1.5.
        Extended in;
        Extended out;
    } wideTies[] = {
        {"2^52 + 0.5 -> 2^52", fields(0x3FFF + 52, 0x8000000000000400u),
         fields(0x3FFF + 52, 0x8000000000000000u)},
        {"2^52 + 1.5 -> 2^52 + 2", fields(0x3FFF + 52, 0x8000000000000C00u),
         fields(0x3FFF + 52, 0x8000000000001000u)},
        {"-(2^52 + 1.5) -> -(2^52 + 2)", fields(0x8000 | (0x3FFF + 52), 0x8000000000000C00u),
         fields(0x8000 | (0x3FFF + 52), 0x8000000000001000u)},
        {"2^62 + 0.5 -> 2^62", fields(0x3FFF + 62, 0x8000000000000001u),
         fields(0x3FFF + 62, 0x8000000000000000u)},
        {"2^62 + 1.5 -> 2^62 + 2", fields(0x3FFF + 62, 0x8000000000000003u),
         fields(0x3FFF + 62, 0x8000000000000004u)},
    };
    for (const auto &c : wideTies) {
        SCOPED_TRACE(c.name);
        expectBits(c.in.roundToInteger(), c.out.signExponent(), c.out.significand());
    }
    // The same tie reached by arithmetic: 2^52 + 1 + 0.5 is exact in 64 bits.
    const Extended sum = Extended::fromDouble(4503599627370497.0) + Extended::fromDouble(0.5);
    // Doubles at 2^52 are 1 apart, so checking the fields first proves that the half survived the
    // addition.
    expectBits(sum, 0x3FFF + 52, 0x8000000000000C00u);
    EXPECT_EQ(sum.roundToInteger().toDouble(), 4503599627370498.0);
    // Above 2^63 the value is already whole; just below, the last fraction bit counts.
    expectBits(fields(0x3FFF + 62, 0xFFFFFFFFFFFFFFFFu).roundToInteger(), 0x3FFF + 63,
               0x8000000000000000u);
}

TEST(ExtendedComparison, OrdersNumbersAndTreatsZerosAlike)
{
    const Extended minusTwo = Extended::fromInt(-2);
    const Extended one = Extended::fromInt(1);
    // The smallest positive number, 2^-16445, which must still compare above zero.
    const Extended subnormal = fields(0x0000, 1);
    EXPECT_LT(minusTwo, one);
    EXPECT_GT(one, subnormal);
    EXPECT_GT(subnormal, Extended());
    EXPECT_EQ(Extended::fromDouble(-0.0), Extended());
    EXPECT_LT(minusTwo, minusTwo.negated());
    // Among negative numbers the larger magnitude is the smaller number, so the order of the
    // magnitudes has to be reversed.
    EXPECT_LT(Extended::fromInt(-3), minusTwo);
    // A NaN equals nothing, not even another NaN, and asking does not throw.
    EXPECT_FALSE(Extended::fromDouble(std::nan("")) == Extended::fromDouble(std::nan("")));
    EXPECT_LT(Extended::fromDouble(-INFINITY), minusTwo);
}

} // namespace
