// The machine-wide registry, read through one of its two views (64-bit and
// 32-bit), over the host's settings store.  Each view is a subtree of its
// own in the store ("LocalMachine\64" and "LocalMachine\32"), so a key
// written under one view is not seen through the other.  Installers and
// tests fill it; packages read it (the JDK keys, the Android SDK tools key).
#pragma once

#include "rtl/Export.h"

#include "hostcore/Settings.h"

#include <QString>
#include <QStringList>

enum TRegistryView { rv64 = 0, rv32 = 1 };

class HOSTCORE_EXPORT TMachineRegistry {
public:
    explicit TMachineRegistry(TRegistryView View = rv64);

    // The view's subtree in the settings store.
    static QString RootKey(TRegistryView View);

    // A key relative to the open key, or to the view's root when no key is
    // open or when it starts with "\".
    bool OpenKeyReadOnly(const QString& Key);
    bool OpenKey(const QString& Key, bool CanCreate);
    void CloseKey();
    bool KeyExists(const QString& Key);
    QStringList GetKeyNames();
    bool ValueExists(const QString& Name);
    // A missing value reads as "".
    QString ReadString(const QString& Name);
    void WriteString(const QString& Name, const QString& Value);
    // Deletes a key below the view's root with everything under it.
    bool DeleteKey(const QString& Key);

private:
    QString absolute(const QString& Key) const;
    TRegistryView FView;
    TRegistry FRegistry;
    bool FOpen = false;
};

namespace kx {
// The JDK the machine names: the registry's JDK keys ("Java Development
// Kit" in the 32-bit view, then the 64-bit view, then "JDK" in the 64-bit
// view; each "CurrentVersion"'s "JavaHome"), then JAVA_HOME, then Debian's
// default JDK.  Only an existing folder counts; "" when none does.
HOSTCORE_EXPORT QString machineJdkHome();
} // namespace kx
