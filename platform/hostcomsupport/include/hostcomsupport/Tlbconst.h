// The host's texts of the type-library updates: the pieces the coclass
// updater builds its update headings and actions from, and the message of
// a method whose implementation is missing.
#pragma once

#include <QString>

namespace Tlbconst {

// Holds sentence fragments that are joined around names, so the spaces and full stops inside them
// are part of the result. For example, "Replacing " + "UnitA" + " with " + "UnitB" + " in the uses
// list." reads "Replacing UnitA with UnitB in the uses list." TUpdateInfoClass::SameChange
// compares action texts, so two changes that must stay distinct need texts that differ.
inline const QString suUpdatingCoClassName = QStringLiteral("Updating the coclass name: ");
inline const QString suReplacing = QStringLiteral("Replacing ");
inline const QString suWith = QStringLiteral(" with ");
inline const QString suPunkt = QStringLiteral(".");
inline const QString suPeriod = QStringLiteral(".");
inline const QString suUsesListI = QStringLiteral(" in the uses list.");
inline const QString suUsesListF = QStringLiteral(" from the uses list.");
inline const QString suUsesList = QStringLiteral(" to the uses list.");
inline const QString suDeleting = QStringLiteral("Deleting ");
inline const QString suAdding = QStringLiteral("Adding ");
inline const QString suInterfaceListT = QStringLiteral(" to the interface list.");
inline const QString suInterfaceListI = QStringLiteral(" in the interface list.");
inline const QString suInterfaceListF = QStringLiteral(" from the interface list.");
inline const QString suEventUpdateWarning =
    QStringLiteral("The event interface was renamed: update the code that fires its events.");
inline const QString suWarningCommenting = QStringLiteral("Adding a warning comment.");
inline const QString suTodoComment = QStringLiteral("Adding a to-do comment.");
inline const QString suChangeDemand = QStringLiteral("Change ");
inline const QString suToDemand = QStringLiteral(" to ");
// Ends in a space after its full stop, so another sentence can follow directly: "Change " +
// "OnOld" + " to " + "OnNew" + this text.
inline const QString suDemandFinished = QStringLiteral(" where the events are fired. ");
// Stops before a name, so the sentence still needs a full stop after it; suMethodListF is the form
// without a name and closes the sentence itself.
inline const QString suMethodListFD = QStringLiteral(" from the method resolutions of ");
inline const QString suMethodListF = QStringLiteral(" from the method resolutions.");
inline const QString suReinsert = QStringLiteral("Reinserting the resolution to ");
inline const QString suImproper = QStringLiteral(" under a unique name.");
inline const QString suMethodAddMeta = QStringLiteral("Adding the method resolution ");
inline const QString suAliasing = QStringLiteral("Aliasing ");
inline const QString suTo = QStringLiteral(" to ");
inline const QString suInserting = QStringLiteral(" (inserting).");
inline const QString suDeletingDeclaration = QStringLiteral("Deleting the declaration of ");
inline const QString suAddingDeclaration = QStringLiteral("Adding the declaration ");
inline const QString suUpdatingImplementation = QStringLiteral("Updating the implementation of ");
inline const QString suDeletingDefinition = QStringLiteral("Deleting the implementation header of ");
inline const QString suAddingDefinition = QStringLiteral("Adding the implementation of ");
inline const QString suUpdateNewMethod = QStringLiteral("Adding the method ");
inline const QString suAddComment = QStringLiteral("Adding a comment.");
// The placeholder is in the indexed Format style: argument 0, inserted as a string. The text has
// to pass through a formatter that knows this style before it is shown.
inline const QString sMethodNotFound = QStringLiteral("The implementation of method %0:s was not found");

} // namespace Tlbconst
