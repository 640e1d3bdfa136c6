#pragma once

#include <QByteArray>
#include <QMenu>

namespace varlo::lotview
{

// The encodings a lot's text may be read in, as a menu of choices: automatic
// (UTF-8, otherwise Windows-1252) first, then the legacy encodings of the
// spreadsheets a dye house is likely to meet, as far as this build's Qt can
// decode them.
class EncodingMenu : public QMenu
{
    Q_OBJECT

public:
    explicit EncodingMenu(QWidget *parent = nullptr);

    // Empty for automatic.
    QByteArray encoding() const { return m_encoding; }

signals:
    void encodingChosen(const QByteArray &encoding);

private:
    QByteArray m_encoding;
};

} // namespace varlo::lotview
