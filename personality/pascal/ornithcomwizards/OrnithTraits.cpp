// The import-component trait of the Pascal personality: the import wizard,
// its texts, and the import of type libraries and assemblies into units
// opened in the IDE.
#include "ornithcomwizards/ComProReg.h"

#include "hostdesign/ProjectModelIntf.h"
#include "ornithhostcore/CommonPasReg.h"
#include "ornithhostcore/PascalHostHooks.h"

namespace OrnithTraits {

// Hands out a new wizard on each call, so no state is carried from one import to the next.
IPtr<IMrWizard> TOrnithImportComponentTrait::GetMrWizard() { return IPtr<IMrWizard>(new TImportComponentWizard); }

QString TOrnithImportComponentTrait::GetPersonality() { return sOrnithPersonality; }

QString TOrnithImportComponentTrait::GetProjectFilter() { return hoststr::sOrnithProjectFilter; }

TGUID TOrnithImportComponentTrait::GetCallbackId() { return OrnithWin32PackagesCallbackID; }

// Fills a generation request from the arguments, lets CreateUnit write the unit and opens the
// result in the IDE. ClassNames and ControlOnly travel with the request to limit what is
// generated.
IPtr<IInterface> TOrnithImportComponentTrait::ImportTLB(const QString& TypeLibName, const QString& FilePath,
                                                        const QString& PalettePage, bool ControlOnly,
                                                        const QStringList& ClassNames)
{
    TOcxGenRequest r;
    r.Library = TypeLibName;
    r.Folder = FilePath;
    r.PalettePage = PalettePage;
    r.ClassNames = ClassNames;
    r.ControlOnly = ControlOnly;
    r.Personality = sOrnithPersonality;
    const QString file = CreateUnit(r);
    // An empty file name means that no unit was made; the caller then gets null and nothing is
    // opened.
    return file.isEmpty() ? IPtr<IInterface>() : OpenFile(file, true);
}

// Takes the same path as ImportTLB, with the assembly's file name as the library. There is no
// choice of classes here, so those fields keep the request's defaults.
IPtr<IInterface> TOrnithImportComponentTrait::ImportAssembly(const QString& FileName, const QString& FilePath,
                                                             const QString& PalettePage)
{
    TOcxGenRequest r;
    r.Library = FileName;
    r.Folder = FilePath;
    r.PalettePage = PalettePage;
    const QString file = CreateUnit(r);
    // As for type libraries, null stands for "no unit generated".
    return file.isEmpty() ? IPtr<IInterface>() : OpenFile(file, true);
}

} // namespace OrnithTraits
