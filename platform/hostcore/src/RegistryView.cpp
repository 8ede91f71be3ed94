// The machine-wide registry's two views over the settings store.
#include "hostcore/RegistryView.h"

#include "rtl/Paths.h"

#include <QFileInfo>

TMachineRegistry::TMachineRegistry(TRegistryView View) : FView(View) {}

// A view other than rv32 gets the 64 branch.
QString TMachineRegistry::RootKey(TRegistryView View)
{
    return View == rv32 ? QStringLiteral("LocalMachine\\32") : QStringLiteral("LocalMachine\\64");
}

// Turns a key into a full store path without a leading backslash. With LocalMachine\32\SOFTWARE
// open, Sub gives LocalMachine\32\SOFTWARE\Sub, while \Sub gives LocalMachine\32\Sub. Forward
// slashes count as backslashes.
QString TMachineRegistry::absolute(const QString& Key) const
{
    QString k = Key;
    k.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (FOpen && !k.startsWith(QLatin1Char('\\'))) return FRegistry.CurrentPath() + QLatin1Char('\\') + k;
    while (k.startsWith(QLatin1Char('\\'))) k.remove(0, 1);
    return RootKey(FView) + QLatin1Char('\\') + k;
}

bool TMachineRegistry::OpenKeyReadOnly(const QString& Key)
{
    const QString path = absolute(Key);
    // The backslash put in front makes TRegistry start at the store's root; without it the path
    // would be joined to the key already open. If the key is missing, the earlier one stays open.
    if (!FRegistry.OpenKeyReadOnly(QLatin1Char('\\') + path)) return false;
    FOpen = true;
    return true;
}

bool TMachineRegistry::OpenKey(const QString& Key, bool CanCreate)
{
    const QString path = absolute(Key);
    if (!FRegistry.OpenKey(QLatin1Char('\\') + path, CanCreate)) return false;
    FOpen = true;
    return true;
}

void TMachineRegistry::CloseKey()
{
    FRegistry.CloseKey();
    FOpen = false;
}

// Asks the store directly, so the open key does not change.
bool TMachineRegistry::KeyExists(const QString& Key) { return kx::SettingsStore::instance().keyExists(absolute(Key)); }

QStringList TMachineRegistry::GetKeyNames() { return FOpen ? FRegistry.GetKeyNames() : QStringList(); }

bool TMachineRegistry::ValueExists(const QString& Name) { return FOpen && FRegistry.ValueExists(Name); }

// No open key, a missing value and a value that is not text all give an empty string; callers
// cannot tell them apart.
QString TMachineRegistry::ReadString(const QString& Name)
{
    if (!FOpen) return {};
    try {
        return FRegistry.ReadString(Name);
    } catch (const ERegistryException&) {
        return {};
    }
}

// Does nothing without an open key. A key opened read-only makes FRegistry throw.
void TMachineRegistry::WriteString(const QString& Name, const QString& Value)
{
    if (FOpen) FRegistry.WriteString(Name, Value);
}

// Key counts from the root of the view, whether or not a key is open. Its subkeys go with it.
bool TMachineRegistry::DeleteKey(const QString& Key)
{
    QString k = Key;
    k.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (k.startsWith(QLatin1Char('\\'))) k.remove(0, 1);
    return kx::SettingsStore::instance().deleteKey(RootKey(FView) + QLatin1Char('\\') + k);
}

namespace {

QString jdkHomeInRegistry(TRegistryView view, const QString& key)
{
    TMachineRegistry reg(view);
    if (!reg.OpenKeyReadOnly(key)) return {};
    const QString current = reg.ReadString(QStringLiteral("CurrentVersion"));
    // This second open is relative to the first: a CurrentVersion of 1.8 opens the subkey 1.8
    // below key.
    if (current.isEmpty() || !reg.OpenKeyReadOnly(current)) return {};
    const QString home = kx::fromWindowsPath(reg.ReadString(QStringLiteral("JavaHome")));
    // An entry whose folder is gone counts as no entry, so the caller's search goes on.
    return !home.isEmpty() && QFileInfo(home).isDir() ? home : QString();
}

} // namespace

// The first hit wins: both registry views, then JAVA_HOME, then the usual Linux folder. The answer
// is empty if none of them is an existing folder.
QString kx::machineJdkHome()
{
    const QString jdk1 = QStringLiteral("SOFTWARE\\JavaSoft\\Java Development Kit");
    const QString jdk2 = QStringLiteral("SOFTWARE\\JavaSoft\\JDK");
    QString home = jdkHomeInRegistry(rv32, jdk1);
    if (home.isEmpty()) home = jdkHomeInRegistry(rv64, jdk1);
    if (home.isEmpty()) home = jdkHomeInRegistry(rv64, jdk2);
    if (home.isEmpty()) {
        const QString env = qEnvironmentVariable("JAVA_HOME");
        if (!env.isEmpty() && QFileInfo(env).isDir()) home = env;
    }
    if (home.isEmpty() && QFileInfo(QStringLiteral("/usr/lib/jvm/default-java")).isDir())
        home = QStringLiteral("/usr/lib/jvm/default-java");
    return home;
}
