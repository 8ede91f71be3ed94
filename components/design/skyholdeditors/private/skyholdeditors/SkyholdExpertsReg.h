// The Skyhold gallery wizards: "Skyhold Package" (a package project,
// optionally with a resource module) and "Skyhold Module" (a resource
// module in the active project) for both personalities.  Each runs the
// host's wizard form over the pages of TFleetcoreExpertsUIModule and hands
// the collected options to the generator.
#pragma once

#include "skyholdeditors/Export.h"
#include "skyholdeditors/SkyholdExpertsUIUnit.h"

#include <QString>

#include <functional>

namespace SkyholdExpertsReg {

// Runs a wizard for the personality; on Finish the project or module is
// made (errors go to the application's exception handler).  Answers whether
// the wizard was finished.
SKYHOLDEDITORS_EXPORT bool ExecutePackageWizard(const QString& Personality);
SKYHOLDEDITORS_EXPORT bool ExecuteModuleWizard(const QString& Personality);
// The host's project kind of a package project: 4 for the Corvane
// personality (any case), 3 for the others.
SKYHOLDEDITORS_EXPORT int PackageProjectKind(const QString& Personality);

// Called with the UI module while its wizard form runs (tests and
// journeys fill the pages through it); none by default.
SKYHOLDEDITORS_EXPORT std::function<void(SkyholdExpertsUIUnit::TFleetcoreExpertsUIModule&)>& wizardStartedHook();

SKYHOLDEDITORS_EXPORT void Register();
SKYHOLDEDITORS_EXPORT void finalization();

} // namespace SkyholdExpertsReg
