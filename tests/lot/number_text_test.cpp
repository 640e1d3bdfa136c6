/*
 * Checks how the lot code reads numbers from text cells and writes densities. Some tests hold
 * tables of cells with the outcome expected of each; the others take the field and calculation
 * code of calc as the reference and compare the faster lot code with it over seeded pseudo-random
 * input. Reading comes first, then writing, then a whole package evaluated from four texts, so a
 * failure in an early test may explain later ones. Nearly all of it runs under both separator
 * conventions.
 */
#include "lot/number_text.h"
#include "lot/package_values.h"

#include "calc/errors.h"
#include "calc/field_entry.h"
#include "calc/package_calculation.h"

#include <gtest/gtest.h>

#include <tuple>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace varlo::lot
{
namespace
{

// The decimal separator comes first, the thousands separator second. The two constants mirror each
// other, so "1,250" is 1250 under this one and has three decimals under the next.
constexpr Separators PointDecimal{u'.', u','};
constexpr Separators CommaDecimal{u',', u'.'};

// Tenths holds the value times ten as an integer: "1.250,5" gives 12505. Other is still a number,
// but one this form does not take, such as "180.25" with its two decimals or a sixteen-digit
// integer. Invalid is no number under the given separators.
TEST(ValueText, TakesThousandsSeparatorsOnlyInStrictForm)
{
    struct Case {
        std::string text;
        Separators separators;
        ValueForm form;
        // Compared only when the form is Tenths, so the other rows leave it out.
        std::uint64_t tenths = 0;
    };
    const std::vector<Case> cases = {
        {"", PointDecimal, ValueForm::Empty},
        {"180", PointDecimal, ValueForm::Tenths, 1800},
        {"180.5", PointDecimal, ValueForm::Tenths, 1805},
        {"180,5", CommaDecimal, ValueForm::Tenths, 1805},
        {"000012.5", PointDecimal, ValueForm::Tenths, 125},
        {".5", PointDecimal, ValueForm::Tenths, 5},
        {"12.", PointDecimal, ValueForm::Tenths, 120},
        {"1,250", PointDecimal, ValueForm::Tenths, 12500},
        {"1.250,5", CommaDecimal, ValueForm::Tenths, 12505},
        {"12,345,678.9", PointDecimal, ValueForm::Tenths, 123456789},
        {"180.25", PointDecimal, ValueForm::Other},
        {"1234567890123456", PointDecimal, ValueForm::Other},
        // A group of another length is a typing slip or a decimal comma.
        {"180,5", PointDecimal, ValueForm::Invalid},
        {"180.5", CommaDecimal, ValueForm::Invalid},
        {"1,2,3", PointDecimal, ValueForm::Invalid},
        {"12,50", PointDecimal, ValueForm::Invalid},
        {"1234,567", PointDecimal, ValueForm::Invalid},
        {",250", PointDecimal, ValueForm::Invalid},
        {"1,250,", PointDecimal, ValueForm::Invalid},
        {"1.2,50", CommaDecimal, ValueForm::Invalid},
        {"1,250.5,0", PointDecimal, ValueForm::Invalid},
        // A grouped number has no leading zero: "0.125" is a decimal in the
        // other format, never 125.
        {"0.125", CommaDecimal, ValueForm::Invalid},
        {"0,125", PointDecimal, ValueForm::Invalid},
        {"00,125", PointDecimal, ValueForm::Invalid},
        {"012,345", PointDecimal, ValueForm::Invalid},
        {"0,125,000", PointDecimal, ValueForm::Invalid},
        {"0,125", CommaDecimal, ValueForm::Other},
        {"0.125", PointDecimal, ValueForm::Other},
        {"10,125", PointDecimal, ValueForm::Tenths, 101250},
        // Nothing else makes a number: no sign, exponent, space or second
        // separator, and at least one digit.
        {"-5", PointDecimal, ValueForm::Invalid},
        {"+5", PointDecimal, ValueForm::Invalid},
        {"1E5", PointDecimal, ValueForm::Invalid},
        {"1 000", PointDecimal, ValueForm::Invalid},
        {"1.2.3", PointDecimal, ValueForm::Invalid},
        {".", PointDecimal, ValueForm::Invalid},
        {"18O", PointDecimal, ValueForm::Invalid},
    };
    for (const Case &c : cases) {
        // Several texts appear under both conventions with different outcomes, so the trace has to
        // name the separators too.
        SCOPED_TRACE(c.text + (c.separators == PointDecimal ? " (point)" : " (comma)"));
        ValueText value;
        ReadValueText(c.text, c.separators, value);
        EXPECT_EQ(value.form, c.form);
        if (c.form == ValueForm::Tenths) {
            EXPECT_EQ(value.tenths, c.tenths);
        }
    }
}

// No convention is given here; the cell alone must settle it. With both separators the last one is
// the decimal, and a repeated one can only group thousands. A single separator before exactly
// three digits is ambiguous, as in "1.250", unless a leading zero rules out grouping, as in
// "012.345".
TEST(ValueText, TheDecimalSeparatorACellShows)
{
    const std::vector<std::pair<std::string, std::optional<char>>> cases = {
        {"180,5", ','},          {"180.5", '.'},
        {"1.250,5", ','},        {"1,250.5", '.'},
        {"1,250,000", '.'},      {"1.250.000", ','},
        {"12,50", ','},          {"1,250", std::nullopt},
        {"1.250", std::nullopt}, {"180", std::nullopt},
        {"", std::nullopt},      {"a,bcd", ','},
        {"0,125", ','},          {"0.125", '.'},
        {"012.345", '.'},        {"100.125", std::nullopt},
    };
    for (const auto &[cell, shown] : cases)
        EXPECT_EQ(DecimalSeparatorShownBy(cell), shown) << cell;
}

// True only when the text fails with the separators used and is a number with the two swapped.
// "180,25" counts although its two decimals do not fit Tenths; "18O" fails both ways.
TEST(ValueText, TheOtherSeparatorsExplainAFailure)
{
    const std::vector<std::tuple<std::string, Separators, bool>> cases = {
        {"180.5", CommaDecimal, true},  {"180,5", PointDecimal, true},
        {"0.125", CommaDecimal, true},  {"1.250", CommaDecimal, false}, // a number either way
        {"18O", CommaDecimal, false},   {"", CommaDecimal, false},
        {"1,2,3", PointDecimal, false}, {"180,25", PointDecimal, true},
    };
    for (const auto &[cell, used, explained] : cases)
        EXPECT_EQ(OtherSeparatorsRead(cell, used), explained) << cell;
}

// The fast way to the result field's text must give the field rules' text for
// every density a calculation can give: singles, ties and carries included.
TEST(ShowDensity, AgreesWithTheFieldRules)
{
    // 0.25, 1.25 and 368.75 are exact in binary and so true ties at one decimal, while 9.96
    // carries into a new digit. The rest reach from almost zero to near the largest float.
    std::vector<float> densities = {0.0f,    0.04f,   0.05f,   0.25f,   1.25f,      9.96f,
                                    99.95f,  368.45f, 368.75f, 469.15f, 1524.8379f, 1.0e-30f,
                                    1.0e14f, 2.7e14f, 1.0e15f, 3.0e38f};
    std::mt19937 random(16);
    for (int i = 0; i < 200000; ++i) {
        // Random bits taken as a float reach every exponent. Infinities and NaNs are dropped, and
        // the sign is removed because half the patterns are negative.
        std::uint32_t bits = random();
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value))
            densities.push_back(std::fabs(value));
        // Random bit patterns seldom fall between 1 and 3000, so this second sample covers that
        // range densely.
        densities.push_back(std::uniform_real_distribution<float>(0.0f, 3000.0f)(random));
    }
    for (const Separators &separators : {PointDecimal, CommaDecimal}) {
        for (const float density : densities) {
            ShownDensity shown;
            ShowDensity(density, separators, shown);
            const FieldText expected = WriteNumberValue(density, 1, separators);
            ASSERT_EQ(shown.text, std::string(expected.begin(), expected.end())) << density;
            // The value must be the one read back from the rounded text, not the density passed
            // in.
            ASSERT_EQ(shown.value, ReadNumberValue(expected, separators)) << density;
        }
    }
}

// Texts the fast reading takes must give what a window gives for the same
// texts typed into its fields.
TEST(PackageEvaluator, AgreesWithTheWindowOnReadableValues)
{
    std::mt19937 random(1612);
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (const Separators &separators : {PointDecimal, CommaDecimal}) {
        // One evaluator serves all rows of a convention, so anything left over from an earlier row
        // would show as a mismatch.
        PackageEvaluator evaluator(separators);
        for (int i = 0; i < 20000; ++i) {
            std::array<std::string, 4> texts;
            for (std::string &text : texts) {
                // One text in ten stays empty, seven go up to 3000 and two up to two billion,
                // which still fits an int.
                const int kind = pick(0, 9);
                if (kind == 0)
                    continue;
                text = std::to_string(kind < 8 ? pick(0, 3000) : pick(0, 2000000000));
                // The decimals are appended as drawn: 5 gives ".5", not ".05". Two digits exceed
                // the single decimal asked of the paste below.
                if (pick(0, 1) == 1)
                    text += static_cast<char>(separators.decimal) + std::to_string(pick(0, 99));
            }
            const std::vector<std::string_view> views(texts.begin(), texts.end());
            const PackageResult result = evaluator.evaluate(Shape::Cylindrical, views);

            std::array<FieldText, 4> fields;
            for (std::size_t f = 0; f < 4; ++f) {
                const FieldText typed(texts[f].begin(), texts[f].end());
                // The dereference relies on the paste accepting every generated text, which is
                // digits with at most one decimal separator.
                fields[f] = typed.empty() ? FieldText() : *EnterByPaste(typed, 1, separators);
            }
            // Stays in place if either the calculation or the formatting throws EOverflow.
            std::string expected = "overflow";
            try {
                const CalculationOutcome outcome =
                    CalculateCylindrical({fields[0], fields[1], fields[2], fields[3]}, separators);
                const FieldText text = ResultText(outcome, 1, separators);
                expected = text.empty() ? "" : std::string(text.begin(), text.end());
            } catch (const EOverflow &) {
            }
            const std::string got =
                result.status == PackageStatus::Overflow ? "overflow" : result.density;
            // Checked separately because an Invalid result has an empty density too, and could
            // pass for a window that shows no result.
            ASSERT_NE(result.status, PackageStatus::Invalid);
            ASSERT_EQ(got, expected)
                << texts[0] << " " << texts[1] << " " << texts[2] << " " << texts[3];
        }
    }
}

TEST(PackageEvaluator, RefusesWhatItCannotReadExactly)
{
    struct Case {
        std::vector<std::string> values;
        PackageStatus status;
        // Zero-based index of the first unreadable value: with both "-150" and "-1250" wrong it is
        // 2.
        std::size_t invalidValue = 0;
    };
    // The two long numbers differ in kind: 10^5000 cannot be read at all, while 10^400 is read and
    // only then overflows. An empty second value is accepted, but an empty fourth counts like "0".
    const std::vector<Case> cases = {
        // Beyond the extended range a field reads 0, a solid package here.
        {{"180", "1" + std::string(5000, '0'), "150", "1250"}, PackageStatus::Invalid, 1},
        {{"180", "60", "150", "1" + std::string(400, '0')}, PackageStatus::Overflow},
        {{"-180", "60", "150", "1250"}, PackageStatus::Invalid, 0},
        {{"180", "60", "-150", "-1250"}, PackageStatus::Invalid, 2},
        {{"180", "60", "150", "1-250"}, PackageStatus::Invalid, 3},
        {{"180", "60", "150", "."}, PackageStatus::Invalid, 3},
        {{"180", "", "150", "1250"}, PackageStatus::Ok},
        {{"180", "60", "150", ""}, PackageStatus::NoYarnWeight},
        {{"180", "60", "150", "0"}, PackageStatus::NoYarnWeight},
        {{"60", "180", "150", "1250"}, PackageStatus::NoRoomForYarn},
    };
    PackageEvaluator evaluator(PointDecimal);
    for (const Case &c : cases) {
        const std::vector<std::string_view> views(c.values.begin(), c.values.end());
        const PackageResult result = evaluator.evaluate(Shape::Cylindrical, views);
        // The second value is cut to ten characters because one case has 5001 digits.
        EXPECT_EQ(result.status, c.status) << c.values[0] << " " << c.values[1].substr(0, 10);
        if (c.status == PackageStatus::Invalid) {
            EXPECT_EQ(result.invalidValue, c.invalidValue);
        }
        // A density text is present exactly when the status is Ok.
        EXPECT_EQ(result.density.empty(), c.status != PackageStatus::Ok);
    }
}

} // namespace
} // namespace varlo::lot
