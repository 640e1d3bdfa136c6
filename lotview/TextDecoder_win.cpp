#include "lotview/TextDecoder.h"

#include <windows.h>

#include <algorithm>

namespace varlo::lotview
{

namespace
{

// The Windows code pages of the legacy encodings EncodingMenu offers. Only
// single-byte ones: each byte is a character of its own, so a chunk can never
// cut one.
struct CodePageName {
    const char *name; // as QStringDecoder names it
    unsigned codePage;
};
constexpr CodePageName CodePages[] = {
    {"windows-1252", 1252}, {"ISO-8859-15", 28605}, {"windows-1250", 1250}, {"windows-1251", 1251},
    {"windows-1254", 1254}, {"IBM850", 850},        {"macintosh", 10000},
};

// The code page of `encoding`, 0 when there is none or Windows lacks it.
unsigned SingleByteCodePage(const QByteArray &encoding)
{
    for (const CodePageName &known : CodePages) {
        if (encoding.compare(known.name, Qt::CaseInsensitive) != 0)
            continue;
        CPINFO info;
        if (GetCPInfo(known.codePage, &info) && info.MaxCharSize == 1)
            return known.codePage;
        return 0;
    }
    return 0;
}

} // namespace

TextDecoder::TextDecoder(const QByteArray &encoding) : m_decoder(encoding.constData())
{
    if (!m_decoder.isValid())
        m_codePage = SingleByteCodePage(encoding);
}

bool TextDecoder::isValid() const
{
    return m_decoder.isValid() || m_codePage != 0;
}

QString TextDecoder::decode(QByteArrayView bytes)
{
    if (m_decoder.isValid() || m_codePage == 0)
        return m_decoder.decode(bytes);
    // One UTF-16 unit per byte in a single-byte code page, read in pieces
    // that int counts.
    constexpr qsizetype Piece = qsizetype(1) << 30;
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype at = 0; at < bytes.size(); at += Piece) {
        const int size = int(std::min(Piece, bytes.size() - at));
        auto *out = reinterpret_cast<wchar_t *>(text.data() + at);
        if (MultiByteToWideChar(m_codePage, 0, bytes.data() + at, size, out, size) != size) {
            // Never a text short of what was read: what Windows could not
            // decode is U+FFFD, which no number holds.
            std::fill_n(text.data() + at, size, QChar::ReplacementCharacter);
        }
    }
    return text;
}

QString TextDecoder::finish()
{
    return m_decoder.isValid() ? m_decoder.decode(QByteArrayView()) : QString();
}

} // namespace varlo::lotview
