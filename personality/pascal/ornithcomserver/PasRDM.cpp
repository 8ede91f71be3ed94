// The remote data module wizard of the Pascal personality.
#include "ornithcomserver/PasEnterprise.h"

#include "comserverbase/ComEntConst.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hosttypelib/TypeLibrary.h"
#include "ornithhostcore/CommonPasReg.h"

namespace PasRDM {

TPascalNewRemoteDataModule::TPascalNewRemoteDataModule()
{
    // Without a gallery manager the categories are skipped, but the wizard's own fields below are
    // still set.
    if (auto manager = GalleryCategoryManager()) {
        // The parent is looked up or made first because the database category is added beneath it.
        auto newCat = manager->FindCategory(QStringLiteral("Kestrix.Ornith.New"));
        // A category that is already there is used as it stands, so its display name and place are
        // not overwritten.
        if (!newCat)
            newCat =
                manager->AddCategory(nullptr, QStringLiteral("Kestrix.Ornith.New"), hoststr::sNewOrnithProjects, 0);
        // Tested separately from the parent: one of the two can exist without the other. An
        // existing database category is not moved under newCat.
        if (!manager->FindCategory(QStringLiteral("Kestrix.Ornith.Database")))
            manager->AddCategory(newCat, QStringLiteral("Kestrix.Ornith.Database"), hoststr::sCategoryDatabase, 0);
    }
    IDString = QStringLiteral("Kestrix.Ornith.RemoteDataModule");
    Category = QStringLiteral("Kestrix.Ornith.Database");
    Icon = QStringLiteral("NEWREMOTEDATA");
    Personality = sOrnithPersonality;
    Page = ComEntConst::SMultitierWizardPage;
    Name = ComEntConst::SRemoteDataModuleWizardName;
    Comment = ComEntConst::SRemoteDataModuleWizardDescription;
    Kind = 3;
}

// The base class finishes its part first; then the new class name is recorded with its file for
// the active project. After a run for class Server in Unit1.pas, the list holds one entry that
// pairs the two.
void TPascalNewRemoteDataModule::EndWizard()
{
    TNewRemoteDataModule::EndWizard();
    UpdateFileCoClassInfo(ActiveProject(), FileName, Data.ClassName);
}

// Replaces the inherited collection step with the one used for automation objects.
void TPascalNewRemoteDataModule::CollectData() { CollectAutoObjectData(); }

IPtr<IOTAModuleCreator> TPascalNewRemoteDataModule::GetUnitCreator()
{
    // Passes on what the dialog left in Data, so it relies on the data having been collected
    // beforehand.
    return IPtr<IOTAModuleCreator>(new PasProCrtrs::TPascalRemoteDataModuleCreator(
        FileName, Data.ClassName, Data.Instancing, Data.ThreadingModel));
}

} // namespace PasRDM
