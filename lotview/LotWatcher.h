#pragma once

// Notices when the file a lot was read from no longer holds what was read:
// written over, replaced (editors save to a new file and rename it over the
// old one, which ends a plain watch on the path), or gone. It only tells; the
// window reloads when the user asks, so the figures shown never change under
// the user's eyes.

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace varlo::lotview
{

// What a file's metadata says of its contents: changed contents change at
// least one of these.
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    QDateTime metadataChanged;

    static FileStamp of(const QString &path);
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

class LotWatcher : public QObject
{
    Q_OBJECT

public:
    enum class State { Unchanged, Changed, Deleted };

    explicit LotWatcher(QObject *parent = nullptr);

    // Watches `path` for a change from `read`, the stamp taken before its
    // reading began: a change while it was read counts. An empty path stops
    // watching.
    void watch(const QString &path, const FileStamp &read);
    State state() const { return m_state; }
    // Looks at the file now rather than after the settling time.
    void check();

signals:
    void stateChanged(varlo::lotview::LotWatcher::State state);

private:
    void rewatch();

    QFileSystemWatcher m_watcher;
    // Saving takes several steps (truncate, write, rename): the file is
    // looked at once they are likely done.
    QTimer m_settle;
    QString m_path;
    FileStamp m_read;
    State m_state = State::Unchanged;
};

} // namespace varlo::lotview
