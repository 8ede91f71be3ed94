// Designer states, the web page viewer and the default images (see IDEUtils.h).
#include "hostdesign/IDEUtils.h"

#include "loom/Shell.h"

#include <QHash>

#include <mutex>

namespace {

// One lock covers the states, the set counts and the images. It isn't recursive and the helpers
// below don't take it, so a caller of them must hold it already, and a function that holds it must
// not call another one that locks.
std::mutex gLock;
QStringList& states()
{
    // Made on first use and never freed, so it outlasts the static objects destroyed at exit.
    static auto* l = new QStringList;
    return *l;
}
QHash<QString, int>& setCounts()
{
    static auto* h = new QHash<QString, int>;
    return *h;
}
QHash<QString, int>& images()
{
    static auto* h = new QHash<QString, int>;
    return *h;
}

qsizetype indexOfState(const QString& name)
{
    for (qsizetype i = 0; i < states().size(); ++i)
        if (states()[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

} // namespace

bool IsDesignerStateSet(const QString& Name)
{
    std::lock_guard g(gLock);
    return indexOfState(Name) >= 0;
}

void SetDesignerState(const QString& Name)
{
    std::lock_guard g(gLock);
    if (Name.isEmpty() || indexOfState(Name) >= 0) return;
    states().append(Name);
    // Counts only real additions: setting a state twice gives 1, while set, clear and set again
    // gives 2, because clearing leaves the count alone.
    ++setCounts()[Name.toLower()];
}

void ClearDesignerState(const QString& Name)
{
    std::lock_guard g(gLock);
    const qsizetype i = indexOfState(Name);
    if (i >= 0) states().removeAt(i);
}

bool ShowWebPage(const QString& Address) { return ShellOpen(Address); }

void RegisterDefaultImageIndex(const QString& Extension, int ImageIndex)
{
    // The key is the host's own copy: a package's literal goes with its code.
    QString key = Extension.toLower();
    // When nothing has to change, toLower can return a string that shares the caller's data, so
    // the copy has to be forced.
    key.detach();
    std::lock_guard g(gLock);
    images().insert(key, ImageIndex);
}

void UnregisterDefaultImageIndex(const QString& Extension)
{
    std::lock_guard g(gLock);
    images().remove(Extension.toLower());
}

int DefaultImageIndex(const QString& Extension)
{
    std::lock_guard g(gLock);
    return images().value(Extension.toLower(), -1);
}

namespace kx {

QStringList designerStates()
{
    std::lock_guard g(gLock);
    // Returns a copy made under the lock, so the caller can walk it freely.
    return states();
}

int designerStateSetCount(const QString& Name)
{
    std::lock_guard g(gLock);
    return setCounts().value(Name.toLower());
}

void resetDesignerStates()
{
    std::lock_guard g(gLock);
    states().clear();
    setCounts().clear();
}

void resetDefaultImageIndexes()
{
    std::lock_guard g(gLock);
    images().clear();
}

} // namespace kx
