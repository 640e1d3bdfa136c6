/*
 * Runs the density calculation from typed field texts to the shown result, for cylinders of four
 * fields and cones of six. A table of cases goes through twice, in point and in comma notation,
 * and both the status and the formatted density are compared. Two further tests fix the order of
 * steps inside the calculation: numbers out of range throw EOverflow, yet a weight stays unread
 * once the other fields leave no room for yarn.
 */
#include "calc/errors.h"
#include "calc/package_calculation.h"

#include "tests/calc/both_locales.h"
#include "tests/worked_examples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varlo
{
namespace
{

using namespace varlo::both_locales;

// Texts in the fields' tab order, written with a point as decimal separator.
template <typename Example> std::vector<FieldText> TextsOf()
{
    return {Example::texts.begin(), Example::texts.end()};
}

// Texts and result are in point notation; result is empty for a status other than Density.
struct WindowCase {
    std::vector<FieldText> texts;
    CalculationStatus status;
    FieldText result;
};

// Four texts select the cylinder. With another count six elements are indexed unchecked, so a
// conical case must supply six.
CalculationOutcome Calculate(const std::vector<FieldText> &t, const Separators &separators)
{
    if (t.size() == 4)
        return CalculateCylindrical({t[0], t[1], t[2], t[3]}, separators);
    return CalculateConical({t[0], t[1], t[2], t[3], t[4], t[5]}, separators);
}

TEST(PackageCalculation, WorkedExamplesOfBothWindowsInBothLocales)
{
    using enum CalculationStatus;
    // An empty tube counts as 0: 180, none, 150 give 3.817 dm3, and 1250 g in it 327.5. A cone's
    // tube may be wider than the package at one end (110 against 100) as long as its whole volume
    // is smaller.
    const std::vector<WindowCase> cases = {
        {TextsOf<varlo::CylindricalWorkedExample>(), Density,
         FieldText(varlo::CylindricalWorkedExample::shown)},
        {{u"152.9", u"60", u"155", u"1129.6"}, Density, u"469.1"},
        {{u"180", u"", u"150", u"1250"}, Density, u"327.5"},
        {{u"180.0", u"60.0", u"150.0", u"1,250.0"}, Density, u"368.4"},
        {{u"180", u"180", u"150", u"1250"}, NoRoomForYarn, u""},
        {{u"180", u"200", u"150", u"1250"}, NoRoomForYarn, u""},
        {{u"180", u"60", u"", u"1250"}, NoRoomForYarn, u""},
        {{u"180", u"60", u"150", u""}, NoYarnWeight, u""},
        {{u"180", u"60", u"150", u"0.0"}, NoYarnWeight, u""},
        {{u"", u"", u"", u""}, NoRoomForYarn, u""},
        {TextsOf<varlo::ConicalWorkedExample>(), Density,
         FieldText(varlo::ConicalWorkedExample::shown)},
        {{u"200.5", u"169.8", u"145", u"68", u"50", u"1553.1"}, Density, u"442.0"},
        {{u"160", u"200", u"150", u"52", u"72", u"1500"}, Density, u"444.3"},
        {{u"200", u"160", u"150", u"", u"", u"1500"}, Density, u"391.4"},
        {{u"100", u"100", u"150", u"110", u"10", u"1000"}, Density, u"1524.8"},
        // A tube filling the package leaves no room, whatever the roundings.
        {{u"100", u"80", u"150", u"100", u"80", u"1000"}, NoRoomForYarn, u""},
        {{u"100", u"100", u"150", u"100", u"100", u"1000"}, NoRoomForYarn, u""},
        {{u"80", u"60", u"150", u"110", u"90", u"1000"}, NoRoomForYarn, u""},
        {{u"200", u"160", u"150", u"72", u"52", u""}, NoYarnWeight, u""},
    };
    for (const WindowCase &c : cases) {
        // The comma pass swaps inputs and expectation alike: "1,250.0" becomes "1.250,0" and
        // "368.4" becomes "368,4".
        for (const bool swapped : {false, true}) {
            const Separators &separators = swapped ? CommaDecimal : PointDecimal;
            std::vector<FieldText> texts = c.texts;
            if (swapped) {
                for (FieldText &text : texts)
                    text = SwapPointAndComma(text);
            }
            const CalculationOutcome outcome = Calculate(texts, separators);
            EXPECT_EQ(outcome.status, c.status) << testing::PrintToString(texts);
            EXPECT_EQ(ResultText(outcome, 1, separators),
                      swapped ? SwapPointAndComma(c.result) : c.result)
                << testing::PrintToString(texts);
        }
    }
}

TEST(PackageCalculation, OverflowStopsTheCalculation)
{
    const FieldText huge(309, u'9');
    // In the first two cases each text is readable, but 1e13 squared times 1e13 is 1e39. The
    // second one's tube equals its package, so the overflow comes before the check for room.
    const std::vector<std::vector<FieldText>> overflowing = {
        {u"10000000000000", u"", u"10000000000000", u"1"},
        {u"20000000000000", u"", u"10000000000000", u"20000000000000", u"", u"1"},
        {huge, u"60", u"150", u"1250"},
        {u"200", u"160", u"150", u"72", huge, u"1500"},
        // With room for yarn the weight is read.
        {u"180", u"60", u"150", huge},
        {u"200", u"160", u"150", u"72", u"52", huge},
    };
    for (const std::vector<FieldText> &texts : overflowing)
        EXPECT_THROW(Calculate(texts, PointDecimal), EOverflow) << testing::PrintToString(texts);
}

TEST(PackageCalculation, WithoutRoomForYarnTheWeightIsNotRead)
{
    // Read as a number, this weight would throw, so a returned status proves that the room was
    // checked first.
    const FieldText huge(309, u'9');
    EXPECT_EQ(CalculateCylindrical({u"180", u"60", u"", huge}, PointDecimal).status,
              CalculationStatus::NoRoomForYarn);
    EXPECT_EQ(CalculateConical({u"80", u"60", u"150", u"110", u"90", huge}, PointDecimal).status,
              CalculationStatus::NoRoomForYarn);
}

} // namespace
} // namespace varlo
