/*
 * Hands each chunk to the same QStringDecoder, whose state between calls joins a sequence split
 * across two chunks.
 */
#include "lotview/TextDecoder.h"

namespace varlo::lotview
{

TextDecoder::TextDecoder(const QByteArray &encoding) : m_decoder(encoding.constData())
{
}

bool TextDecoder::isValid() const
{
    return m_decoder.isValid();
}

QString TextDecoder::decode(QByteArrayView bytes)
{
    return m_decoder.decode(bytes);
}

QString TextDecoder::finish()
{
    return m_decoder.decode(QByteArrayView());
}

} // namespace varlo::lotview
