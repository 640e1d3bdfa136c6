/*
 * Turns text in other encodings into UTF-8 and checks text that claims to be UTF-8 already.
 * Single-byte text is taken whole: `Utf8OrWindows1252` checks it and, if the check fails, maps it
 * byte by byte. UTF-16 may come in pieces: `decode` joins bytes into 16-bit units, `unit` joins
 * units into characters, and whatever is incomplete waits in the decoder for the next call.
 * `finish` must follow the last `decode`, or an incomplete end would vanish without a trace.
 */
#include "lot/text_encoding.h"

#include <array>
#include <utility>

namespace varlo::lot
{

namespace
{

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

// Does not check `c`: callers must pass no surrogate and nothing beyond U+10FFFF, as those in this
// file do.
void AppendCodePoint(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // The lead byte takes the top four bits and each following byte six more: U+20AC becomes
        // E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Windows-1252's bytes 0x80 to 0x9F; 0 where it defines none.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

std::string_view EncodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return "UTF-16LE";
    case TextEncoding::Utf16BE:
        return "UTF-16BE";
    case TextEncoding::Utf8:
        break;
    }
    return "UTF-8";
}

std::size_t Utf8SequenceLength(std::string_view text)
{
    // `char` may be signed, and then bytes from 0x80 up would compare as negative numbers.
    // `byte(0)` is read without a size check, so `text` must not be empty.
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Just the second byte has special limits. After E0 anything below A0 would be overlong,
        // and after ED anything above 9F would be a surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size is tested first, so a sequence cut off by the end of the text gives 0 and is not
    // read past.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

bool IsUtf8(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

void AppendWindows1252(std::string &out, unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0) {
        const char16_t c = Windows1252High[byte - 0x80];
        if (c == 0)
            out += ReplacementCharacter;
        else
            AppendCodePoint(out, c);
        return;
    }
    // Outside 0x80 to 0x9F the byte equals its code point: E9 is U+00E9, written as C3 A9.
    AppendCodePoint(out, byte);
}

std::string Utf8OrWindows1252(std::string_view text)
{
    // The choice is made for the whole text: a single malformed byte has every byte read as
    // Windows-1252, even those that form valid UTF-8 sequences.
    if (IsUtf8(text))
        return std::string(text);
    std::string result;
    result.reserve(text.size() + text.size() / 2);
    for (const char c : text)
        AppendWindows1252(result, static_cast<unsigned char>(c));
    return result;
}

void Utf16Decoder::decode(std::string_view bytes, std::string &out)
{
    out.reserve(out.size() + bytes.size());
    std::size_t i = 0;
    // Completes the unit that the previous chunk cut in half. An empty chunk leaves the waiting
    // byte where it is.
    if (m_oddByte && !bytes.empty()) {
        const auto second = static_cast<unsigned char>(bytes[0]);
        unit(m_bigEndian ? std::uint16_t(m_firstByte << 8 | second)
                         : std::uint16_t(second << 8 | m_firstByte),
             out);
        m_oddByte = false;
        i = 1;
    }
    // Written as `i + 1 < size` because `size - 1` would wrap around for an empty chunk.
    for (; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        unit(m_bigEndian ? std::uint16_t(a << 8 | b) : std::uint16_t(b << 8 | a), out);
    }
    if (i < bytes.size()) {
        m_oddByte = true;
        m_firstByte = static_cast<unsigned char>(bytes[i]);
    }
}

void Utf16Decoder::finish(std::string &out)
{
    // At most one U+FFFD is written, even when a high surrogate and an odd byte both wait.
    // Clearing both lets the decoder start on new input.
    if (m_highSurrogate != 0 || m_oddByte)
        out += ReplacementCharacter;
    m_highSurrogate = 0;
    m_oddByte = false;
}

void Utf16Decoder::unit(std::uint16_t unit, std::string &out)
{
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    // 0 can stand for "none waiting" because high surrogates start at D800.
    if (m_highSurrogate != 0) {
        const std::uint16_t first = std::exchange(m_highSurrogate, 0);
        if (low) {
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600.
            AppendCodePoint(out, 0x10000 + ((char32_t(first) - 0xD800) << 10) + (unit - 0xDC00));
            return;
        }
        // This replaces the waiting surrogate alone. The current unit is still handled below, and
        // may itself be a high surrogate that starts to wait.
        out += ReplacementCharacter;
    }
    if (high)
        m_highSurrogate = unit;
    else if (low)
        out += ReplacementCharacter;
    else
        AppendCodePoint(out, unit);
}

} // namespace varlo::lot
