/*
 * Builds a data module of standard actions from a form resource and finds the default action for a
 * given class in it. The constructor reads the form into the module and then looks up the action
 * list by name; DefaultOf searches that list. StandardActionsClass supplies the class record whose
 * Create makes such a module.
 */
#include "mdcontroleditors/ZuvActnRes.h"

#include "rtl/ObjectStream.h"
#include "rtl/PackageResources.h"
#include "zuv/Registration.h"

#include <QFile>

namespace {

// The module's form, a resource of this package named by its class.
QByteArray StandardActionsForm()
{
    const QString package = QStringLiteral("mdcontroleditors");
    const QString name = QStringLiteral("TSTANDARDACTIONS");
    const QString type = QString::fromLatin1(kx::rtRcData);
    QFile file(kx::packageResourcePath(package, type, name));
    if (!kx::packageHasResource(package, type, name) || !file.open(QIODevice::ReadOnly))
        throw EReadError(QStringLiteral("Resource TStandardActions not found"));
    const QByteArray form = file.readAll();
    // A form stored as text is converted, so the caller gets the binary format either way.
    return TestStreamFormat(form) == sofBinary ? form : ObjectTextToBinary(form);
}

} // namespace

TStandardActions::TStandardActions(TComponent* owner) : Zuv::TDataModule(owner)
{
    // The scope lasts until the constructor returns, so it covers both the reading and the lookup.
    Zuv::TZuvClassGroupScope group;
    ReadRootComponent(StandardActionsForm(), 0, this);
    // Stays null when the form has no such list, and DefaultOf then answers null.
    ActionList = dynamic_cast<Zuv::TActionList*>(FindComponent(QStringLiteral("ActionList")));
}

Zuv::TCustomAction* TStandardActions::DefaultOf(TPersistentClass actionClass) const
{
    if (!ActionList) return nullptr;
    // The class must match exactly: an action of a descendant class is passed over, and the first
    // match wins.
    for (Zuv::TCustomAction* a : ActionList->Actions())
        if (ClassOf(*a) == actionClass) return a;
    return nullptr;
}

TPersistentClass StandardActionsClass()
{
    // Built on the first call and kept, so the returned pointer stays the same and remains valid.
    static const TPersistentClassInfo info = [] {
        TPersistentClassInfo c;
        c.ClassName = "TStandardActions";
        c.Parent = Zuv::FindZuvClass(QStringLiteral("TDataModule"));
        c.Create = [](TComponent* owner) -> TComponent* { return new TStandardActions(owner); };
        return c;
    }();
    return &info;
}
