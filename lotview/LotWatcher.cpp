#include "lotview/LotWatcher.h"

#include <QFileInfo>

namespace varlo::lotview
{

namespace
{

constexpr int SettleMs = 300;

} // namespace

FileStamp FileStamp::of(const QString &path)
{
    QFileInfo info(path);
    info.setCaching(false);
    FileStamp stamp;
    stamp.exists = info.exists();
    if (stamp.exists) {
        stamp.size = info.size();
        stamp.modified = info.lastModified();
        stamp.metadataChanged = info.metadataChangeTime();
    }
    return stamp;
}

LotWatcher::LotWatcher(QObject *parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &LotWatcher::check);
    // Looked at a while after the first change, not after the last: a busy
    // folder would otherwise put it off for ever.
    const auto settle = [this] {
        if (!m_settle.isActive())
            m_settle.start();
    };
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, settle);
    // The folder tells of a file renamed over the path, or of one that comes
    // back after it was gone.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, settle);
}

void LotWatcher::watch(const QString &path, const FileStamp &read)
{
    m_settle.stop();
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_path = path;
    m_read = read;
    m_state = State::Unchanged;
    if (m_path.isEmpty())
        return;
    rewatch();
    check();
}

void LotWatcher::rewatch()
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
    if (QFileInfo::exists(m_path) && !m_watcher.files().contains(m_path))
        m_watcher.addPath(m_path);
}

void LotWatcher::check()
{
    if (m_path.isEmpty())
        return;
    // A file replaced by a rename is a new file, which the watch on the old
    // one does not follow.
    rewatch();
    const FileStamp now = FileStamp::of(m_path);
    State state = State::Unchanged;
    if (!now.exists)
        state = State::Deleted;
    else if (now != m_read)
        state = State::Changed;
    // A file once changed stays so, even when it comes back: what is shown
    // was read before.
    if (state == State::Unchanged && m_state != State::Unchanged)
        state = State::Changed;
    if (state != m_state) {
        m_state = state;
        emit stateChanged(state);
    }
}

} // namespace varlo::lotview
