#pragma once

// The two worked examples every layer is checked against, in one place: the
// values typed into each calculator window's input fields, in tab order, as
// texts and as numbers, the exact net volume and density they give, and what
// the result field shows. Plain C++, so the calc tests use it as well as the
// widget and application tests.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace varlo
{

struct CylindricalWorkedExample {
    // Package, tube, traverse (mm), yarn weight (g).
    static constexpr std::array<std::u16string_view, 4> texts{u"180", u"60", u"150", u"1250"};
    static constexpr std::array<double, 4> values{180, 60, 150, 1250};
    static constexpr float netVolume = 3392920.0f;         // mm3
    static constexpr float density = 368.414215087890625f; // g/dm3
    static constexpr std::u16string_view shown = u"368.4";
};

struct ConicalWorkedExample {
    // Package maximum and minimum, traverse, tube maximum and minimum (mm),
    // yarn weight (g).
    static constexpr std::array<std::u16string_view, 6> texts{u"200", u"160", u"150",
                                                              u"72",  u"52",  u"1500"};
    static constexpr std::array<double, 6> values{200, 160, 150, 72, 52, 1500};
    static constexpr float netVolume = 3375955.5f;        // mm3
    static constexpr float density = 444.31866455078125f; // g/dm3
    static constexpr std::u16string_view shown = u"444.3";
};

// An example's texts as a command line or a lot row carries them, joined by
// `delimiter`; the texts are plain ASCII digits.
template <typename Example> std::string JoinedTexts(char delimiter)
{
    std::string joined;
    for (std::size_t i = 0; i < Example::texts.size(); ++i) {
        if (i > 0)
            joined += delimiter;
        for (char16_t character : Example::texts[i])
            joined += static_cast<char>(character);
    }
    return joined;
}

template <typename Example> std::string ShownText()
{
    return std::string(Example::shown.begin(), Example::shown.end());
}

} // namespace varlo
