#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace varlo::lotview
{

// A text in an encoding the user chose, named as QStringDecoder names it,
// decoded chunk by chunk. Qt for Windows is built without ICU and decodes no
// legacy encoding itself; there Windows' own code pages read the single-byte
// ones (TextDecoder_win.cpp).
class TextDecoder
{
public:
    explicit TextDecoder(const QByteArray &encoding = {});

    // Whether this build can decode the encoding.
    bool isValid() const;
    // The text of `bytes`; a sequence cut by the chunk's end waits for the
    // next one.
    QString decode(QByteArrayView bytes);
    // The end of the text: a sequence cut short, as the decoder ends it.
    QString finish();

private:
    QStringDecoder m_decoder;
#if defined(Q_OS_WIN)
    unsigned m_codePage = 0; // where m_decoder is not valid
#endif
};

} // namespace varlo::lotview
