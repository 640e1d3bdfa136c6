/*
 * Gives a file and a pasted text the same face: both are read through the QIODevice that open()
 * returns, and an empty path is what tells the pasted one apart.
 */
#include "lotview/LotSource.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace varlo::lotview
{

LotSource LotSource::file(const QString &path)
{
    LotSource source;
    source.path = path;
    return source;
}

LotSource LotSource::pastedText(const QString &text, const QDateTime &at)
{
    LotSource source;
    source.pasted = text.toUtf8();
    source.pastedAt = at;
    return source;
}

QString LotSource::name() const
{
    if (!isPasted())
        return QFileInfo(path).fileName();
    return QStringLiteral("pasted at %1")
        .arg(pastedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

std::optional<char> LotSource::delimiter() const
{
    if (isPasted())
        return '\t';
    return std::nullopt;
}

std::unique_ptr<QIODevice> LotSource::open(QString &error) const
{
    if (isPasted()) {
        auto buffer = std::make_unique<QBuffer>();
        // Set before opening, since QBuffer ignores setData() while it is open.
        buffer->setData(pasted);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        // Copied out first, as the QFile holding the message is destroyed on return.
        error = file->errorString();
        return nullptr;
    }
    return file;
}

} // namespace varlo::lotview
