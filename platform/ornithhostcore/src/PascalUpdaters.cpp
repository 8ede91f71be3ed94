// The host's Pascal updaters base and the registry of updaters classes.
#include "ornithhostcore/PascalUpdaters.h"

#include "hostcore/Registrations.h"

#include <QFileInfo>

#include <mutex>

namespace Updaters {

namespace {

struct PasUpdClass {
    QString Name;
    TPascalUpdatersClass Class;
    kx::RegistrationId Id = 0;
};

// Made when the library loads, before the packages that use it, so it
// outlives their handles; it goes when the library is unloaded after them.
std::mutex gPasUpdLock;
QList<PasUpdClass> gPasUpdClasses;

std::mutex& pasUpdLock() { return gPasUpdLock; }
QList<PasUpdClass>& pasUpdClasses() { return gPasUpdClasses; }

kx::RegistrationId pasUpdRecord(const QString& ClassName)
{
    std::lock_guard g(pasUpdLock());
    for (const PasUpdClass& c : pasUpdClasses())
        if (c.Name.compare(ClassName, Qt::CaseInsensitive) == 0) return c.Id;
    return 0;
}

// Takes the class of that name out of the list; its record goes with it.
void takePasUpdClass(const QString& ClassName)
{
    QList<PasUpdClass> gone;
    {
        std::lock_guard g(pasUpdLock());
        for (qsizetype i = pasUpdClasses().size() - 1; i >= 0; --i)
            if (pasUpdClasses()[i].Name.compare(ClassName, Qt::CaseInsensitive) == 0) gone << pasUpdClasses().takeAt(i);
    }
    // The factories may hold package code: they are dropped outside the lock.
    for (const PasUpdClass& c : gone) kx::forgetRegistration(c.Id);
}

} // namespace

bool TPascalUpdaters::CanHandleFile(const QString& FileName)
{
    static const QStringList exts{QStringLiteral("pas"), QStringLiteral("opr"), QStringLiteral("opk"),
                                  QStringLiteral("inc")};
    return exts.contains(QFileInfo(FileName).suffix().toLower());
}

void RegisterPascalUpdaters(const QString& ClassName, const TPascalUpdatersClass& Class)
{
    if (ClassName.isEmpty() || !Class) return;
    takePasUpdClass(ClassName);
    const kx::RegistrationId id = kx::recordRegistration(QStringLiteral("pascal updaters"), ClassName,
                                                         [ClassName] { UnRegisterPascalUpdaters(ClassName); });
    std::lock_guard g(pasUpdLock());
    pasUpdClasses().append({ClassName, Class, id});
}

void UnRegisterPascalUpdaters(const QString& ClassName) { takePasUpdClass(ClassName); }

kx::RegistrationHandle addPascalUpdaters(const QString& ClassName, const TPascalUpdatersClass& Class)
{
    RegisterPascalUpdaters(ClassName, Class);
    const kx::RegistrationId record = pasUpdRecord(ClassName);
    if (!record) return {};
    return kx::RegistrationHandle([ClassName, record] {
        if (pasUpdRecord(ClassName) == record) UnRegisterPascalUpdaters(ClassName);
    });
}

QString PascalUpdatersClassName()
{
    std::lock_guard g(pasUpdLock());
    return pasUpdClasses().isEmpty() ? QString() : pasUpdClasses().last().Name;
}

IPtr<ICreatePascalUpdaters> CreatePascalUpdaters()
{
    TPascalUpdatersClass cls;
    {
        std::lock_guard g(pasUpdLock());
        if (pasUpdClasses().isEmpty()) return {};
        cls = pasUpdClasses().last().Class;
    }
    return cls();
}

} // namespace Updaters
