/*
 * Runs the text through a small state machine: the first two bytes settle whether it goes through
 * untouched as UTF-16, and otherwise it is checked as UTF-8 until a bad byte switches it to
 * Windows-1252 for good. What a chunk leaves undecided waits in m_held, so finish() has to follow
 * the last decode(). Results point into m_out or, where nothing had to change, straight into the
 * caller's bytes, which must then stay alive as long as the view.
 */
#include "lotview/LotText.h"

#include "lot/text_encoding.h"

#include <QString>

#include <cstring>

namespace varlo::lotview
{

namespace
{

// Where the first byte at or after `from` that is not ASCII stands, eight
// bytes at a time.
std::size_t FirstNonAscii(std::string_view bytes, std::size_t from)
{
    std::size_t i = from;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        // A top bit set anywhere in the word marks a byte outside ASCII; the loop below then finds
        // which one.
        if ((word & 0x8080808080808080ULL) != 0)
            break;
    }
    for (; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return i;
    }
    return bytes.size();
}

} // namespace

LotText::LotText(const QByteArray &encoding)
{
    if (!encoding.isEmpty()) {
        m_state = State::Chosen;
        m_decoder = TextDecoder(encoding);
    }
}

bool LotText::isValid() const
{
    return m_state != State::Chosen || m_decoder.isValid();
}

std::string_view LotText::decode(std::string_view bytes)
{
    if (m_state == State::Chosen) {
        const QString text =
            m_decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        const QByteArray utf8 = text.toUtf8();
        m_out.assign(utf8.constData(), std::size_t(utf8.size()));
        return m_out;
    }
    return automatic(bytes, false);
}

std::string_view LotText::finish()
{
    if (m_state == State::Chosen) {
        // A sequence cut short at the end, as the decoder ends it.
        const QString text = m_decoder.finish();
        const QByteArray utf8 = text.toUtf8();
        m_out.assign(utf8.constData(), std::size_t(utf8.size()));
        return m_out;
    }
    // Nothing can complete a held sequence now, so E2 82 left over is read as two Windows-1252
    // characters.
    return automatic({}, true);
}

std::string_view LotText::automatic(std::string_view bytes, bool atEnd)
{
    if (m_state == State::AsItIs)
        return bytes;
    if (m_state == State::Windows1252)
        return windows1252(bytes, 0);
    std::string_view text = bytes;
    if (!m_held.empty()) {
        m_held.append(bytes);
        text = m_held;
    }
    if (m_state == State::Start) {
        // A byte-order mark takes two bytes, so a lone first byte waits for the next chunk.
        if (text.size() < 2 && !atEnd) {
            if (m_held.empty())
                m_held.assign(text);
            return {};
        }
        const bool utf16 = text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
        m_state = utf16 ? State::AsItIs : State::Utf8;
        if (utf16) {
            m_out.assign(text);
            m_held.clear();
            return m_out;
        }
    }
    std::size_t i = 0;
    for (;;) {
        i = FirstNonAscii(text, i);
        if (i == text.size())
            break;
        const std::size_t length = lot::Utf8SequenceLength(text.substr(i));
        if (length != 0) {
            i += length;
            continue;
        }
        // A UTF-8 sequence has at most four bytes, so with fewer left it may only be cut: E2 82
        // waits here for AC.
        if (!atEnd && text.size() - i < 4) {
            // Perhaps a sequence the next chunk completes.
            std::string rest(text.substr(i));
            m_out.assign(text.substr(0, i));
            // `text` may be a view of m_held, which is why the tail was copied out before m_held
            // is replaced.
            m_held = std::move(rest);
            return m_out;
        }
        m_state = State::Windows1252;
        m_out.assign(text.substr(0, i));
        const std::string_view decoded = windows1252(text, i);
        m_held.clear();
        return decoded;
    }
    // Nothing was held, so `text` is still the caller's own bytes and needs no copy.
    if (m_held.empty())
        return text;
    m_out.assign(text);
    m_held.clear();
    return m_out;
}

// Appends the Windows-1252 reading of `bytes` from `from` to what m_out holds
// when `from` is not 0, and returns it all.
std::string_view LotText::windows1252(std::string_view bytes, std::size_t from)
{
    if (from == 0)
        m_out.clear();
    for (std::size_t i = from; i < bytes.size();) {
        const std::size_t ascii = FirstNonAscii(bytes, i);
        m_out.append(bytes.substr(i, ascii - i));
        if (ascii == bytes.size())
            break;
        lot::AppendWindows1252(m_out, static_cast<unsigned char>(bytes[ascii]));
        i = ascii + 1;
    }
    return m_out;
}

} // namespace varlo::lotview
