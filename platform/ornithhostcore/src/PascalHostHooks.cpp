// The host's hooks and helpers of the Pascal personality.
#include "ornithhostcore/PascalHostHooks.h"

namespace {
QList<kx::TComponentClassInfo>& classes()
{
    static QList<kx::TComponentClassInfo> l;
    return l;
}
QStringList& lastGroups()
{
    static QStringList l;
    return l;
}
} // namespace

TFormCreatorHook& GetFormCreator()
{
    static TFormCreatorHook h;
    return h;
}

TProjectCreatorHook& GetProjectCreator()
{
    static TProjectCreatorHook h;
    return h;
}

void GetRegisteredComponentsUtil(QStringList& List, const QStringList& ClassGroups)
{
    lastGroups() = ClassGroups;
    for (const QString& g : ClassGroups)
        for (const auto& c : classes())
            if (c.group == g && !List.contains(c.className)) List << c.className;
}

QString GetUnitFromComponentUtil(const QString& ClassName, const QStringList& ClassGroups)
{
    lastGroups() = ClassGroups;
    for (const auto& c : classes())
        if (c.className.compare(ClassName, Qt::CaseInsensitive) == 0 && ClassGroups.contains(c.group)) return c.unitName;
    return {};
}

bool PreventUnicodeProjectName(const QString& Name)
{
    for (const QChar c : Name)
        if (c.unicode() > 127) return true;
    return false;
}

const QList<TLangException>& DidUzaDefLangExceptions()
{
    static const QList<TLangException> table{
        {QStringLiteral("EAbort"), QStringLiteral("Silent exceptions"), 1, 0},
        {QStringLiteral("EAccessViolation"), QStringLiteral("Access violations"), 1, 1},
        {QStringLiteral("EExternalException"), QStringLiteral("External exceptions"), 1, 1},
        {QStringLiteral("EOSError"), QStringLiteral("Operating-system errors"), 1, 1},
        {QStringLiteral("Exception"), QStringLiteral("All other Ornith exceptions"), 1, 1},
    };
    return table;
}

QString GetCommonDebugFileFilter() { return QStringLiteral("Programs (*.exe;*.so;*.dll)|*.exe;*.so;*.dll|Any file (*.*)|*.*"); }

QString FileExtension(int Kind, const QString& FileName)
{
    const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = qMax(FileName.lastIndexOf(QLatin1Char('/')), FileName.lastIndexOf(QLatin1Char('\\')));
    if (dot > slash && dot >= 0) return FileName.mid(dot);
    return Kind == 2 ? QStringLiteral(".pas") : QString();
}

namespace kx {
void registerComponentClass(const TComponentClassInfo& Info) { classes().append(Info); }

void unregisterComponentClass(const QString& ClassName, const QString& Group)
{
    classes().removeIf([&](const TComponentClassInfo& c) {
        return c.className.compare(ClassName, Qt::CaseInsensitive) == 0 && c.group == Group;
    });
}
QStringList lastComponentSearchGroups() { return lastGroups(); }

std::function<bool(QString&, QString&)>& threadModuleDialog()
{
    static std::function<bool(QString&, QString&)> d;
    return d;
}
std::function<void(const QString&)>& newComponentWizard()
{
    static std::function<void(const QString&)> w;
    return w;
}
std::function<void()>& designPackagesDialog()
{
    static std::function<void()> d;
    return d;
}
std::function<bool()>& activeModuleHasForm()
{
    static std::function<bool()> f;
    return f;
}
std::function<void()>& toggleForm()
{
    static std::function<void()> f;
    return f;
}
void resetPascalHostHooks()
{
    classes().clear();
    lastGroups().clear();
    GetFormCreator() = {};
    GetProjectCreator() = {};
    threadModuleDialog() = {};
    newComponentWizard() = {};
    designPackagesDialog() = {};
    activeModuleHasForm() = {};
    toggleForm() = {};
}
} // namespace kx
