#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The encodings a lot's text comes in: UTF-8, UTF-16 with a byte-order mark
// ("Unicode text" exports), and the legacy single-byte text of spreadsheets
// whose default is the system's code page, read as Windows-1252.

namespace varlo::lot
{

enum class TextEncoding { Utf8, Utf16LE, Utf16BE };

// The encoding's name as a message gives it.
std::string_view EncodingName(TextEncoding encoding);

// The length of the well-formed UTF-8 sequence at the start of `text`, 0 when
// there is none (a stray byte, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text);

// Whether all of `text` is well-formed UTF-8.
bool IsUtf8(std::string_view text);

// Appends the character `byte` stands for in Windows-1252 as UTF-8; the five
// bytes it leaves undefined become U+FFFD.
void AppendWindows1252(std::string &out, unsigned char byte);

// `text` as UTF-8: unchanged when it is UTF-8 already, read as Windows-1252
// otherwise.
std::string Utf8OrWindows1252(std::string_view text);

// UTF-16 of either byte order to UTF-8, as it arrives in chunks of any size:
// a byte or a high surrogate at the end of a chunk waits for the next one. A
// surrogate without its pair becomes U+FFFD, which no number holds.
class Utf16Decoder
{
public:
    explicit Utf16Decoder(bool bigEndian) : m_bigEndian(bigEndian) {}

    // Appends the UTF-8 of `bytes` to `out`.
    void decode(std::string_view bytes, std::string &out);
    // The end of the input: what still waits becomes U+FFFD.
    void finish(std::string &out);

private:
    void unit(std::uint16_t unit, std::string &out);

    bool m_bigEndian;
    bool m_oddByte = false;
    unsigned char m_firstByte = 0;
    std::uint16_t m_highSurrogate = 0;
};

} // namespace varlo::lot
