#include "output/TargetFile.h"

#include <QDir>
#include <QFileInfo>

namespace varlo::output
{

TargetFile::TargetFile(QString path) : m_path(std::move(path))
{
}

TargetFile::~TargetFile()
{
    cancel();
}

bool TargetFile::fail(const QString &reason)
{
    m_error = reason;
    return false;
}

// Qt leaves some reasons empty (QSaveFile in a folder that does not exist);
// the folder then tells why.
QString TargetFile::reasonFor(const QFileDevice &file) const
{
    const QFileInfo info(m_path);
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        return QStringLiteral("the folder %1 does not exist")
            .arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isDir())
        return QStringLiteral("%1 is not a folder")
            .arg(QDir::toNativeSeparators(folder.filePath()));
    if (!file.errorString().isEmpty() && file.error() != QFileDevice::NoError)
        return file.errorString();
    if (!folder.isWritable())
        return QStringLiteral("the folder %1 cannot be written to")
            .arg(QDir::toNativeSeparators(folder.filePath()));
    return file.errorString().isEmpty() ? QStringLiteral("the file cannot be written")
                                        : file.errorString();
}

bool TargetFile::open()
{
    const QFileInfo info(m_path);
    if (info.isDir())
        return fail(QStringLiteral("%1 is a folder").arg(QDir::toNativeSeparators(m_path)));
    // exists() follows a link: a link to a device is written to, not replaced.
    if (info.exists() && !info.isFile()) {
        m_isDirect = true;
        m_direct = std::make_unique<QFile>(m_path);
        if (!m_direct->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            const QString reason = reasonFor(*m_direct);
            m_direct.reset();
            return fail(reason);
        }
        return true;
    }
    m_save = std::make_unique<QSaveFile>(m_path);
    // Unbuffered, so that a failed write says why at once (a full disk),
    // where a buffered one would fail later with "Unknown error".
    if (!m_save->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QString reason = reasonFor(*m_save);
        m_save.reset();
        return fail(reason);
    }
    return true;
}

bool TargetFile::write(std::string_view bytes)
{
    QIODevice &out = m_direct ? static_cast<QIODevice &>(*m_direct) : *m_save;
    // A short write is no failure yet; the next one says why it stopped.
    while (!bytes.empty()) {
        const qint64 written = out.write(bytes.data(), qint64(bytes.size()));
        if (written <= 0)
            break;
        bytes.remove_prefix(std::size_t(written));
    }
    if (bytes.empty())
        return true;
    return fail(reasonFor(m_direct ? static_cast<const QFileDevice &>(*m_direct) : *m_save));
}

bool TargetFile::commit()
{
    if (m_direct) {
        // A device reports a failed write only when the buffer reaches it.
        const bool flushed = m_direct->flush();
        const bool failed = !flushed || m_direct->error() != QFileDevice::NoError;
        const QString reason = failed ? reasonFor(*m_direct) : QString();
        m_direct->close();
        m_direct.reset();
        return failed ? fail(reason) : true;
    }
    if (!m_save)
        return fail(QStringLiteral("the file was not opened"));
    // QSaveFile remembers a failed write and then refuses to commit.
    const bool committed = m_save->commit();
    const QString reason = committed ? QString() : reasonFor(*m_save);
    m_save.reset();
    return committed ? true : fail(reason);
}

void TargetFile::cancel()
{
    if (m_save) {
        m_save->cancelWriting();
        m_save.reset();
    }
    if (m_direct) {
        m_direct->close();
        m_direct.reset();
    }
}

} // namespace varlo::output
