// TDirectoryWatcher over inotify: one watch per folder, events read through
// a socket notifier on the watcher's thread and turned into the shell's
// notification types.
#include "snippetmanager/DirectoryWatcher.h"

#include "SnippetLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Watches a folder, and on request its subfolders, and reports what happens there through
// ShellNotification. When the socket notifier fires, readEvents drains the queue, turns watch
// numbers into paths and hands the whole batch to dispatch, which pairs the halves of renames and
// calls deliver. The folders map from watch to path is the shared state: it must follow each
// folder that appears, moves or leaves. The setters of the outer class stop and restart the watch,
// which runs only while FActive is set.
QString withDelimiter(const QString& path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) return path;
    return path + QLatin1Char('/');
}

// Plain writes are not asked for: a file's new content is reported once, when it is closed after
// writing.
constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB
                                | IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

} // namespace

struct TDirectoryWatcher::Impl {
    explicit Impl(TDirectoryWatcher* owner) : q(owner) {}
    ~Impl() { stop(); }

    // Holds its own copy of the path, because the read buffer is reused and the folder's entry may
    // be gone by the time of dispatch.
    struct Event {
        std::uint32_t mask;
        std::uint32_t cookie;
        QString path;
    };

    TDirectoryWatcher* q;
    // The value -1 means that no watch is running.
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    QHash<int, QString> folders; // watch -> folder with a trailing delimiter
    // Files made since the watch saw them appear: their first close after
    // writing reports them as created, not changed.
    QSet<QString> fresh;

    bool start(const QString& root, bool recursive)
    {
        stop();
        fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0) {
            qCWarning(lcSnippets, "cannot watch %s: %s", qPrintable(root), std::strerror(errno));
            return false;
        }
        // Without the root there is nothing to watch, so this failure ends the start. A subfolder
        // that cannot be watched is only logged and skipped.
        if (!addWatch(root)) {
            stop();
            return false;
        }
        if (recursive) addTree(root, nullptr);
        notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        // The notifier is also the context of the connection, so resetting it in stop ends the
        // calls to readEvents.
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] { readEvents(); });
        return true;
    }

    void stop()
    {
        // The notifier goes before the descriptor it listens on is closed. Closing the descriptor
        // also frees its kernel watches, so they need no removal one by one.
        notifier.reset();
        if (fd >= 0) ::close(fd);
        fd = -1;
        folders.clear();
        fresh.clear();
    }

    bool addWatch(const QString& folder)
    {
        const QString f = withDelimiter(folder);
        const int wd = ::inotify_add_watch(fd, QFile::encodeName(f).constData(), kMask);
        if (wd < 0) {
            qCWarning(lcSnippets, "cannot watch %s: %s", qPrintable(f), std::strerror(errno));
            return false;
        }
        // inotify returns the same number when a folder is already watched, so a repeated call
        // renews the path and adds no second entry.
        folders.insert(wd, f);
        return true;
    }

    // Watches the subfolders of `folder` (symbolic links are not followed,
    // so a link back up makes no loop).  With `found`, the files and
    // folders met are collected, for a folder that appeared after the watch
    // began: what was made in it before its watch is reported too.
    void addTree(const QString& folder, std::vector<std::pair<bool, QString>>* found)
    {
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        QStringList subfolders;
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo fi = it.fileInfo();
            // isDir is also true for a link to a folder, so the link test is needed; such a link
            // is collected as a file.
            if (fi.isDir() && !fi.isSymLink()) {
                subfolders << path;
                if (found) found->push_back({true, path});
            } else if (found) {
                found->push_back({false, path});
            }
        }
        // Each folder is watched before its content is listed, so an item made in between is not
        // missed, though it may be reported twice. Parents come before their content in the
        // collected list.
        for (const QString& sub : subfolders)
            if (addWatch(sub)) addTree(sub, found);
    }

    void forgetTree(const QString& folder)
    {
        // The closing delimiter keeps /w/ab from matching when /w/a is forgotten, while /w/a/
        // itself still matches.
        const QString f = withDelimiter(folder);
        for (auto it = folders.begin(); it != folders.end();) {
            if (it.value().startsWith(f)) {
                ::inotify_rm_watch(fd, it.key());
                it = folders.erase(it);
            } else {
                ++it;
            }
        }
    }

    void renameTree(const QString& from, const QString& to)
    {
        const QString f = withDelimiter(from);
        const QString t = withDelimiter(to);
        // The kernel's watches follow a moved folder, so only the stored names change. Moving /w/a
        // to /w/b turns /w/a/x/ into /w/b/x/.
        for (auto it = folders.begin(); it != folders.end(); ++it)
            if (it.value().startsWith(f)) it.value() = t + it.value().mid(f.size());
    }

    void appeared(const QString& folder)
    {
        if (!addWatch(folder)) return;
        std::vector<std::pair<bool, QString>> found;
        addTree(folder, &found);
        for (const auto& [isDir, path] : found) {
            if (isDir) {
                q->deliver(ntFolderCreate, path, QString());
            } else {
                // Marked as fresh before the report, so that the close that follows the writing is
                // still reported as a creation.
                fresh.insert(path);
                q->deliver(ntFileCreate, path, QString());
            }
        }
    }

    void readEvents()
    {
        std::vector<Event> events;
        // The alignment allows the bytes to be read as inotify_event records in place.
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // The descriptor does not block, so an empty queue ends the loop with an error result
            // instead of waiting.
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                // Records vary in length: len counts the name with its padding and is 0 when there
                // is no name.
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                // An overflow record carries no valid watch number, so it must be handled before
                // the folder lookup would discard it.
                if (e->mask & IN_Q_OVERFLOW) {
                    events.push_back({e->mask, 0, QString()});
                    continue;
                }
                const auto folder = folders.constFind(e->wd);
                if (folder == folders.constEnd()) continue;
                // The kernel has already dropped this watch, so only the map entry is left to
                // remove.
                if (e->mask & IN_IGNORED) {
                    folders.remove(e->wd);
                    continue;
                }
                QString path = folder.value();
                // An event without a name concerns the watched folder itself, whose stored path
                // loses its closing delimiter.
                if (e->len) path += QFile::decodeName(e->name);
                else path.chop(1);
                events.push_back({e->mask, e->cookie, path});
            }
        }
        dispatch(events);
    }

    void dispatch(const std::vector<Event>& events)
    {
        const bool recursive = q->FWatchSubDirectories;
        // Open halves of moves by cookie, kept for this batch only. A move whose second half comes
        // in a later batch is reported as a deletion and then a creation.
        QHash<std::uint32_t, Event> movedFrom;
        for (const Event& e : events) {
            const bool isDir = e.mask & IN_ISDIR;
            if (e.mask & IN_Q_OVERFLOW) {
                // Events were lost, so the whole root is reported as updated in place of single
                // changes.
                q->deliver(ntFolderUpdate, q->FPath, QString());
            } else if (e.mask & IN_CREATE) {
                if (isDir) {
                    q->deliver(ntFolderCreate, e.path, QString());
                    if (recursive) appeared(e.path);
                } else {
                    fresh.insert(e.path);
                    q->deliver(ntFileCreate, e.path, QString());
                }
            } else if (e.mask & IN_CLOSE_WRITE) {
                // A new file gives ntFileCreate when it appears and again at its first close after
                // writing; the next such close gives ntFileChange.
                q->deliver(fresh.remove(e.path) ? ntFileCreate : ntFileChange, e.path, QString());
            } else if (e.mask & IN_DELETE) {
                fresh.remove(e.path);
                q->deliver(isDir ? ntFolderDelete : ntFileDelete, e.path, QString());
            } else if (e.mask & IN_ATTRIB) {
                q->deliver(ntAttributesChange, e.path, QString());
            } else if (e.mask & IN_MOVED_FROM) {
                movedFrom.insert(e.cookie, e);
            } else if (e.mask & IN_MOVED_TO) {
                if (auto from = movedFrom.find(e.cookie); from != movedFrom.end()) {
                    const QString old = from->path;
                    movedFrom.erase(from);
                    // The stored paths are corrected before the report, so later reads resolve
                    // events below the folder to its new name.
                    if (isDir) renameTree(old, e.path);
                    fresh.remove(old);
                    q->deliver(isDir ? ntFolderRename : ntFileRename, old, e.path);
                } else if (isDir) {
                    // No first half was seen, so the folder came from outside the watch and counts
                    // as new.
                    q->deliver(ntFolderCreate, e.path, QString());
                    if (recursive) appeared(e.path);
                } else {
                    q->deliver(ntFileCreate, e.path, QString());
                }
            } else if (e.mask & IN_DELETE_SELF) {
                // The deletion of a subfolder is reported through its parent's watch, so only the
                // root is reported here. FPath ends with a delimiter and the event's path does
                // not, hence the added one.
                if (withDelimiter(e.path) == q->FPath) q->deliver(ntFolderDelete, e.path, QString());
            }
        }
        // Moved out of the watched tree: gone as far as the watch can tell.
        for (const Event& e : std::as_const(movedFrom)) {
            const bool isDir = e.mask & IN_ISDIR;
            // The kernel would go on reporting from the folder at its new place, so its watches
            // are removed.
            if (isDir) forgetTree(e.path);
            fresh.remove(e.path);
            q->deliver(isDir ? ntFolderDelete : ntFileDelete, e.path, QString());
        }
    }
};

TDirectoryWatcher::TDirectoryWatcher() : d(std::make_unique<Impl>(this)) {}

TDirectoryWatcher::~TDirectoryWatcher() { EndWatch(); }

void TDirectoryWatcher::SetPath(const QString& path)
{
    if (path == FPath) return;
    // The delimiter is part of the stored form, which dispatch relies on when it compares the
    // root.
    FPath = withDelimiter(path);
    EndWatch();
    BeginWatch();
}

void TDirectoryWatcher::SetNotificationTypes(TNotificationTypes types)
{
    if (types == FNotificationTypes) return;
    FNotificationTypes = types;
    EndWatch();
    BeginWatch();
}

void TDirectoryWatcher::SetSubDirectories(bool value)
{
    if (value == FWatchSubDirectories) return;
    FWatchSubDirectories = value;
    EndWatch();
    BeginWatch();
}

void TDirectoryWatcher::SetActive(bool value)
{
    if (value == FActive) return;
    // Set before BeginWatch, which returns at once while the watcher is inactive.
    FActive = value;
    if (value) BeginWatch();
    else EndWatch();
}

// Counts the root as well, and is 0 when the watch is stopped.
int TDirectoryWatcher::WatchedFolderCount() const { return static_cast<int>(d->folders.size()); }

void TDirectoryWatcher::BeginWatch()
{
    if (!FActive) return;
    EndWatch();
    // A failed start switches the watcher off, so a later change of path does not start it;
    // SetActive(true) has to be called again.
    if (FPath.isEmpty() || !d->start(FPath, FWatchSubDirectories)) FActive = false;
}

void TDirectoryWatcher::EndWatch() { d->stop(); }

void TDirectoryWatcher::deliver(TNotificationType type, const QString& path1, const QString& path2)
{
    // The record is updated before the notification, so a handler that reads it finds the event
    // being delivered.
    FPrevPath1 = path1;
    FPrevPath2 = path2;
    ++FPrevEvent;
    ShellNotification(this, type, path1, path2);
}

void TDirectoryWatcher::ShellNotification(TDirectoryWatcher*, TNotificationType, const QString&, const QString&) {}
