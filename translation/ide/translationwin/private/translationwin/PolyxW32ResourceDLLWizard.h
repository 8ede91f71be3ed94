// The gallery wizard "Resource DLL Wizard": it starts the localized-project
// wizard with its full list of pages for Pascal programs and packages.  It
// is made and registered with the host once the host's main form exists,
// and unregistered when the package goes.
#pragma once

#include "translationwin/Export.h"

#include "translationstudio/PolyxLocalizedProjectWizardForm.h"
#include "translationstudio/PolyxWizardNotifiers.h"

#include <QString>

inline const QString sW32ResDLLWizardID = QStringLiteral("Kestrix.PolyxW32ResDLLWizard");
inline const QString sResourceDLLWizard = QStringLiteral("Resource DLL Wizard");
inline const QString sOrnithNewCategory = QStringLiteral("Kestrix.Ornith.New");

class TRANSLATIONWIN_EXPORT TPolyxResDLLWizard : public TPolyxLocalizedProjectWizard {
public:
    QString GetIDString() override { return sW32ResDLLWizardID; }
    QString GetName() override { return sResourceDLLWizard; }
    // The localized-project wizard (ResDLLWizardExec): start, projects,
    // languages, paths, misc files, update modes and finish, no caption, the
    // normal run, and DoAction when it closes with OK.
    void Execute() override;
    QString GetComment() override { return sResourceDLLWizard; }
    // "Kestrix.Ornith.New" when the host's gallery has that category; empty
    // otherwise.
    QString GetGalleryCategory() override;
    QString GetPersonality() override { return QStringLiteral("Ornith.Personality"); }
    // Pascal programs and packages.
    bool IsValidProject(TProjectType ProjType) override { return ProjType == ptNormal || ProjType == ptPackage; }
};

// The pages the wizard runs.
TWizPages PolyxResDLLWizardPages();

namespace PolyxW32ResourceDLLWizard {
// The start-up object: subscribes to the host's MainFormCreated, whose
// handler makes the wizard and registers it as a package wizard.
TRANSLATIONWIN_EXPORT void initialization();
// Removes the wizard's notifiers, unregisters it and stops listening.
TRANSLATIONWIN_EXPORT void finalization();
// The wizard once made (null before and after).
TRANSLATIONWIN_EXPORT TPolyxResDLLWizard* Wizard();
} // namespace PolyxW32ResourceDLLWizard
