// The Pascal multi-tier and transactional wizards: the remote data module,
// the transactional object and the transactional data module, their
// creators (the "PASMTS" templates), the wizards' registration at the
// type-library start-up, and the command that installs transactional
// objects, placed in the Run menu.
#pragma once

#include "ornithcomserver/Export.h"

#include "comserverbase/MtsProReg.h"
#include "hostcomsupport/ComWizards.h"
#include "hostcore/Registrations.h"
#include "ornithcomwizards/PasProCrtrs.h"

#include <QPointer>

namespace PasMtsRdm {
// The two templates of this unit's table (empty outside its lifetime).
ORNITHCOMSERVER_EXPORT QString MtsTemplate(int Index);

class ORNITHCOMSERVER_EXPORT TPascalMTSRemoteDataModuleCreator : public PasProCrtrs::TPascalCoClassCreator {
public:
    TPascalMTSRemoteDataModuleCreator(const QString& AFileName, const QString& AClassName, const QString& Instancing,
                                      const QString& ThreadingModel);
    // Null without the project's remote-interface module.
    IPtr<IOTAFile> GetSource() override;
    QString GetAncestorName() override { return QStringLiteral("MTSDataModule"); }
    QString GetFormName() override { return FCoClassName; }
    QStringList GetClasses() override { return {FCoClassName}; }

private:
    QString FInstancing;
};

class ORNITHCOMSERVER_EXPORT TPascalNewMTSRemoteDataModule : public TNewMTSRemoteDataModule {
public:
    TPascalNewMTSRemoteDataModule();
    IPtr<IOTAModuleCreator> GetUnitCreator() override;
};

void initialization();
void finalization();
} // namespace PasMtsRdm

namespace PasMts {
ORNITHCOMSERVER_EXPORT QString MtsTemplate(int Index);
ORNITHCOMSERVER_EXPORT extern const QString sbMTSInstallObjects;

class ORNITHCOMSERVER_EXPORT TPascalMTSAutoObjectCreator : public PasProCrtrs::TPascalAutomationCreator {
public:
    using PasProCrtrs::TPascalAutomationCreator::TPascalAutomationCreator;
    IPtr<IOTAFile> GetSource() override;
    QStringList GetClasses() override { return {FCoClassName}; }
};

class ORNITHCOMSERVER_EXPORT TPascalNewMTSAutoObject : public TNewMTSAutoObject {
public:
    TPascalNewMTSAutoObject();
    void CollectData() override;
    IPtr<IOTAModuleCreator> GetUnitCreator() override;
};

// Waits for the main form and then places the install command.
class ORNITHCOMSERVER_EXPORT TProductStartup : public TComponent {
public:
    explicit TProductStartup(TComponent* Owner = nullptr);
    ~TProductStartup() override;
    void OrnithStartup(TComponent* Sender);
    TMtsCommands* MTSCommands() const { return FMTSCommands.data(); }

private:
    QPointer<TMtsCommands> FMTSCommands;
    kx::RegistrationHandle FCookie;
};

// The start-up object (null unless the platform has transaction services).
ORNITHCOMSERVER_EXPORT TProductStartup* ProductStartup();

ORNITHCOMSERVER_EXPORT void initialization();
ORNITHCOMSERVER_EXPORT void finalization();
ORNITHCOMSERVER_EXPORT void IDERegister();
} // namespace PasMts

namespace PasRDM {
class ORNITHCOMSERVER_EXPORT TPascalNewRemoteDataModule : public MtsProReg::TNewRemoteDataModule {
public:
    TPascalNewRemoteDataModule();
    void EndWizard() override;
    void CollectData() override;
    IPtr<IOTAModuleCreator> GetUnitCreator() override;
};
} // namespace PasRDM

namespace PasEntReg {
// The live wizard list (null before the type-library start-up).
TWizardList* WizardList();
ORNITHCOMSERVER_EXPORT void initialization();
ORNITHCOMSERVER_EXPORT void finalization();
} // namespace PasEntReg
