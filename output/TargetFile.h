#pragma once

// How the program writes a file the user names. A regular file, or one that
// is not there yet, is written through QSaveFile: a temporary file beside it
// replaces it only once everything is written, so a failed write leaves the
// old file as it was. A target that exists and is not a regular file (a
// device such as /dev/null, a FIFO, a terminal) is never replaced: it is
// opened and written directly, as a shell's redirection would. Every failure
// comes with a reason the user can act on.

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <memory>
#include <string_view>

namespace varlo::output
{

class TargetFile
{
public:
    explicit TargetFile(QString path);
    ~TargetFile();
    TargetFile(const TargetFile &) = delete;
    TargetFile &operator=(const TargetFile &) = delete;

    bool open();
    // Writes all of `bytes` or fails with the reason; a writer that takes a
    // short write for a whole one (QPdfWriter, QImage) is to write into
    // memory first and hand the bytes on here.
    bool write(std::string_view bytes);
    // Completes the target: the temporary file replaces it, or the direct
    // write is flushed. False, with error(), when anything failed on the way.
    bool commit();
    // Leaves a regular target as it was (a device keeps what it was sent).
    void cancel();
    // Why the last step failed; never empty after a failure.
    const QString &error() const { return m_error; }
    const QString &path() const { return m_path; }
    // Whether the target is written directly rather than replaced.
    bool direct() const { return m_isDirect; }

private:
    bool fail(const QString &reason);
    QString reasonFor(const QFileDevice &file) const;

    QString m_path;
    std::unique_ptr<QSaveFile> m_save;
    std::unique_ptr<QFile> m_direct;
    QString m_error;
    bool m_isDirect = false;
};

} // namespace varlo::output
