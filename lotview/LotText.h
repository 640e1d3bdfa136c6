#pragma once

// The text of a lot as the window shows it. A spreadsheet exports in the
// system's legacy encoding by default (Windows-1252 for a German one), which
// shown as UTF-8 turns "Müller" into "M�ller".

#include "lotview/TextDecoder.h"

#include <QByteArray>

#include <string>
#include <string_view>

namespace varlo::lotview
{

// Turns a lot's bytes, chunk by chunk, into the UTF-8 the lot reading and the
// table take. Automatic: UTF-8 stays as it is (and so does UTF-16 with its
// byte-order mark, which the lot reading decodes itself), and from the first
// byte that is not UTF-8 on, the text is read as Windows-1252; the bytes
// before are ASCII or UTF-8 both ways. With an encoding chosen: all of the
// text in that encoding.
class LotText
{
public:
    // `encoding` as TextDecoder takes it; empty for automatic.
    explicit LotText(const QByteArray &encoding = {});

    // Whether the chosen encoding is one this build can decode.
    bool isValid() const;
    // The UTF-8 of `bytes`, valid until the next call; a sequence cut by the
    // chunk's end waits for the next one.
    std::string_view decode(std::string_view bytes);
    // The end of the text: what waits, decoded.
    std::string_view finish();
    // Whether any of the text was read as Windows-1252.
    bool readAsWindows1252() const { return m_state == State::Windows1252; }

private:
    enum class State { Start, Utf8, Windows1252, AsItIs, Chosen };
    std::string_view automatic(std::string_view bytes, bool atEnd);
    std::string_view windows1252(std::string_view bytes, std::size_t from);

    State m_state = State::Start;
    TextDecoder m_decoder;
    std::string m_held; // the first bytes, or a UTF-8 sequence cut short
    std::string m_out;
};

} // namespace varlo::lotview
