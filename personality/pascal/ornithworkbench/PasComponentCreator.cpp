// The base of the Pascal personality's component creators.
#include "ornithworkbench/PasReg.h"

#include "hostdesign/ProjectModelIntf.h"
#include "ornithhostcore/CommonPasReg.h"
#include "ornithhostcore/PascalHostHooks.h"

namespace PasReg {

TPascalComponentCreator::TPascalComponentCreator() = default;
TPascalComponentCreator::~TPascalComponentCreator() = default;

// GetPackagesCallbackId() returns whatever this method answers.
TGUID TPascalComponentCreator::GetPackagesCallbackIdV() { return OrnithWin32PackagesCallbackID; }

IPtr<IInterface> TPascalComponentCreator::CreateComponent(const QString& A, const QString& B, const QString& C,
                                                          const QString& D)
{
    // The four strings go on unchanged and in the same order.
    return CreateComponentV(A, B, C, D);
}

void TPascalComponentCreator::GetRegisteredComponents(QStringList& List)
{
    // The search takes two roots, the creator's class group and TPersistent.
    // GetUnitFromComponent() passes the same pair, so a name listed here is looked up under the
    // same conditions; change both together.
    GetRegisteredComponentsUtil(List, {GetClassGroup(), QStringLiteral("TPersistent")});
}

QString TPascalComponentCreator::GetUnitFromComponent(const QString& ClassName)
{
    return GetUnitFromComponentUtil(ClassName, {GetClassGroup(), QStringLiteral("TPersistent")});
}

// The filter text is put together by initialization() in this namespace and is empty before that
// call and after finalization().
QString TPascalComponentCreator::GetFileFilter() { return PascalUnitFileFilter; }
QString TPascalComponentCreator::GetCaption() { return GetCaptionV(); }
QString TPascalComponentCreator::GetPackageExtension() { return QStringLiteral(".opk"); }
QString TPascalComponentCreator::GetProjectFilter() { return hoststr::sOrnithProjectFilter; }
TGUID TPascalComponentCreator::GetComponentsCallbackId() { return GetComponentsCallbackIdV(); }
TGUID TPascalComponentCreator::GetPackagesCallbackId() { return GetPackagesCallbackIdV(); }
QString TPascalComponentCreator::GetPersonality() { return sOrnithPersonality; }
QString TPascalComponentCreator::GetPlatform() { return QStringLiteral("WIN"); }

} // namespace PasReg
