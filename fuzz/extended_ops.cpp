// Extended against the x87 unit on arbitrary encodings: every operation gives
// the same bits (any NaN counting as equal to any NaN) and raises the same
// overflow, division-by-zero and invalid conditions.
#include "fuzz/fuzz_support.h"
#include "tests/calc/x87.h"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

using namespace varlo;

namespace
{

// Takes ten bytes: eight for the significand, then two for sign and exponent, in the machine's own
// byte order. Copying with memcpy puts no alignment demand on the input.
Extended extendedFrom(const std::uint8_t *bytes)
{
    std::uint64_t sig;
    std::uint16_t se;
    std::memcpy(&sig, bytes, 8);
    std::memcpy(&se, bytes + 8, 2);
    return Extended::fromFields(se, sig);
}

// Translates the sticky floating-point flags into FpStatus bits. They accumulate until cleared, so
// the caller has to clear them just before the operation it measures.
unsigned hardwareConditions()
{
    unsigned raised = 0;
    if (std::fetestexcept(FE_INVALID))
        raised |= FpInvalid;
    if (std::fetestexcept(FE_DIVBYZERO))
        raised |= FpZeroDivide;
    if (std::fetestexcept(FE_OVERFLOW))
        raised |= FpOverflow;
    return raised;
}

// Masks the software status down to the conditions hardwareConditions() reports, so that no other
// raised bit can count as a difference.
constexpr unsigned Trapped = FpInvalid | FpZeroDivide | FpOverflow;

// The hardware's rounding to an integer in the current mode: glibc's
// nearbyintl is the x87's frndint, while MinGW's handles unnormal operands in
// its own way, so there the instruction itself is the reference.
long double HardwareRoundToInteger(long double x)
{
#if defined(__MINGW32__) && (defined(__x86_64__) || defined(__i386__))
    long double rounded;
    asm volatile("frndint" : "=t"(rounded) : "0"(x));
    return rounded;
#else
    return std::nearbyint(x);
#endif
}

void compare(Extended soft, long double hard, const FpStatus &status, const char *what)
{
    const Extended expected = x87::FromHardware(hard);
    if (!(soft.isNaN() && expected.isNaN()))
        fuzz::check(soft.sameBits(expected), what);
    fuzz::check((status.raised() & Trapped) == hardwareConditions(), "conditions differ");
}

// The software conversion runs before the flags are cleared, so nothing it raises on the hardware
// is counted. The volatile target keeps the hardware conversion from being dropped or folded away,
// as its flags are read afterwards.
template <typename Float>
void compareNarrowing(Extended a, Float (Extended::*narrow)(FpStatus &) const, const char *what)
{
    FpStatus status;
    const Float soft = (a.*narrow)(status);
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile Float hard = static_cast<Float>(x87::ToHardware(a));
    const Float h = hard;
    // A NaN is the one value unequal to itself, so this skips the comparison only when both
    // results are NaN. memcmp also tells -0 from +0, which == would not.
    if (!(soft != soft && h != h))
        fuzz::check(std::memcmp(&soft, &h, sizeof soft) == 0, what);
    fuzz::check((status.raised() & Trapped) == hardwareConditions(), "narrowing conditions differ");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if constexpr (!x87::Available) {
        return 0;
    } else {
        // One byte picks the operation and two operands take ten each: a from bytes 1 to 10, b
        // from 11 to 20.
        if (size < 21)
            return 0;
        const Extended a = extendedFrom(data + 1);
        const Extended b = extendedFrom(data + 11);
        const long double ha = x87::ToHardware(a);
        const long double hb = x87::ToHardware(b);
        FpStatus status;
        // Volatile, so that the hardware operation is really carried out and its flags are there
        // for compare() to read.
        volatile long double hard = 0;
        std::feclearexcept(FE_ALL_EXCEPT);
        // A first byte of 9 gives 9 % 7 = 2, a multiplication; the default case is remainder 6.
        // compare() takes status by reference and so sees what the software operation raised while
        // the arguments were evaluated.
        switch (data[0] % 7) {
        case 0:
            hard = ha + hb;
            compare(Extended::add(a, b, status), hard, status, "add");
            break;
        case 1:
            hard = ha - hb;
            compare(Extended::sub(a, b, status), hard, status, "sub");
            break;
        case 2:
            hard = ha * hb;
            compare(Extended::mul(a, b, status), hard, status, "mul");
            break;
        case 3:
            hard = ha / hb;
            compare(Extended::div(a, b, status), hard, status, "div");
            break;
        case 4:
            hard = HardwareRoundToInteger(ha);
            compare(a.roundToInteger(status), hard, status, "round to integer");
            break;
        case 5:
            compareNarrowing<float>(a, &Extended::toSingle, "to single");
            break;
        default:
            compareNarrowing<double>(a, &Extended::toDouble, "to double");
            break;
        }
        return 0;
    }
}
