// The transactional data module: its creator and its wizard.
#include "PasMtsRes.h"
#include "ornithcomserver/PasEnterprise.h"

#include "comserverbase/ComEntConst.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hosttypelib/TypeLibrary.h"

namespace PasMtsRdm {

namespace {
// The list is a function-local static, so it is built on first use and does not depend on the
// order in which other translation units set up their statics.
QStringList& rdmSources()
{
    static QStringList s;
    return s;
}
} // namespace

// Has to run before a source is requested: until then, and again after finalization(), the list is
// empty and MtsTemplate gives an empty string for whatever index it gets.
void initialization() { rdmSources() = InitModuleSources(PasMtsRes::TextResources(), QStringLiteral("PASMTS"), 2); }
void finalization() { rdmSources().clear(); }
// QStringList::value returns an empty string for an index out of range, where operator[] would not
// tolerate one.
QString MtsTemplate(int Index) { return rdmSources().value(Index); }

TPascalMTSRemoteDataModuleCreator::TPascalMTSRemoteDataModuleCreator(const QString& AFileName,
                                                                     const QString& AClassName,
                                                                     const QString& Instancing,
                                                                     const QString& ThreadingModel)
    : TPascalCoClassCreator(AFileName, AClassName, ThreadingModel), FInstancing(Instancing)
{
    type_ = QStringLiteral("Form");
}

IPtr<IOTAFile> TPascalMTSRemoteDataModuleCreator::GetSource()
{
    TTypeLibModule* module = FindRIDLModule(ActiveProject(), false);
    // The template's uses clause needs the unit name of this module, so without it there is
    // nothing valid to write and the caller gets a null file.
    if (!module) return {};
    // The order is fixed by the template's placeholders: %0 unit, %1 class, %2 instancing, %3 type
    // library unit, %4 threading model. With class Pool, "T%1:s = class(TMtsDataModule, I%1:s)"
    // becomes "TPool = class(TMtsDataModule, IPool)".
    const TVarRec args[] = {ModuleName(), FCoClassName, FInstancing, module->UnitName(), FThreadingModel};
    return FormatText(MtsTemplate(1), args);
}

TPascalNewMTSRemoteDataModule::TPascalNewMTSRemoteDataModule()
{
    IDString = QStringLiteral("Kestrix.Ornith.MTSDataModule");
    Category = QStringLiteral("Kestrix.Ornit.Multitier");
    Icon = QStringLiteral("NEWMTSREMOTEDATA");
    Personality = sOrnithPersonality;
    Page = ComEntConst::SMultitierWizardPage;
    Name = ComEntConst::SMTSDataModuleWizardName;
    Comment = ComEntConst::SMTSDataModuleWizardDescription;
}

IPtr<IOTAModuleCreator> TPascalNewMTSRemoteDataModule::GetUnitCreator()
{
    // FileName and Data are read at this moment, so they have to be filled in before the creator
    // is requested.
    return IPtr<IOTAModuleCreator>(
        new TPascalMTSRemoteDataModuleCreator(FileName, Data.ClassName, Data.Instancing, Data.ThreadingModel));
}

} // namespace PasMtsRdm
