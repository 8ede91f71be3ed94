// The host's unit updater, as the Code Explorer's nodes change a unit
// (a used unit added, a member added from the text typed for it, a class,
// member or property renamed), and the class completer (the method bodies
// a class declares but lacks).  Each change is checked first (a name that
// is no identifier or is already taken, a unit that does not parse raise
// with a message and change nothing) and then made as one edit of the
// module (its editor, else its file); the unit's manager is told.
#pragma once

#include "ornithhostcore/Export.h"
#include "ornithhostcore/PascalUnitManager.h"

#include "rtl/Interfaces.h"

#include <QString>

namespace Updaters {

struct IUnitUpdater : IInterface {
    KX_INTERFACE(IUnitUpdater, IInterface, "{9A41E2C7-5B08-4F6D-83E1-C07D2B9F4A35}");
    // Adds the unit to the interface uses clause (nothing when it is used already).
    virtual void AddUsedUnit(const QString& UnitName) = 0;
    // Text: what was typed ("procedure Draw(C: TCanvas)", "FCount: Integer",
    // "property Count: Integer read FCount"); Visibility: the section's code
    // (TPasVisibility's value; 0 the part before any keyword).  A method
    // also gets an empty body in the implementation section.
    virtual void AddMember(const QString& ClassName, const QString& Text, int Visibility) = 0;
    // FullName: "TOuter.TInner" for a nested class.
    virtual void RenameClass(const QString& FullName, const QString& NewName) = 0;
    // A field or method (its declaration and implementation headers, and its uses inside the class's methods).
    virtual void RenameMember(const QString& ClassName, const QString& OldName, const QString& NewName) = 0;
    virtual void RenameProperty(const QString& ClassName, const QString& OldName, const QString& NewName) = 0;
};

class ORNITHHOSTCORE_EXPORT TUnitUpdater : public TInterfacedObject, public IUnitUpdater {
public:
    KX_INTERFACES(IUnitUpdater)
    explicit TUnitUpdater(const IPtr<Pasmgr::TUnitManager>& Manager);

    void AddUsedUnit(const QString& UnitName) override;
    void AddMember(const QString& ClassName, const QString& Text, int Visibility) override;
    void RenameClass(const QString& FullName, const QString& NewName) override;
    void RenameMember(const QString& ClassName, const QString& OldName, const QString& NewName) override;
    void RenameProperty(const QString& ClassName, const QString& OldName, const QString& NewName) override;

private:
    TPascalClassManager* Fresh();
    void Commit(TPascalCodeUpdater& Updater);
    void RenameInClass(const QString& ClassName, const QString& OldName, const QString& NewName);
    IPtr<Pasmgr::TUnitManager> FManager;
};

// Completes the class at a position: every method the class declares
// without a body gets an empty one.  Answers the class's full name and the
// method the position names (its declaration holds the position), else the
// first method given a body; both empty when there is no class there.
class ORNITHHOSTCORE_EXPORT TPascalClassCompleter {
public:
    explicit TPascalClassCompleter(const IPtr<Pasmgr::TUnitManager>& Manager);
    // False when there is no class at Pos; raises when the unit does not parse.
    bool Execute(qsizetype Pos);
    QString ClassName() const { return FClassName; }
    QString MethodName() const { return FMethodName; }
    int AddedCount() const { return FAdded; }

private:
    IPtr<Pasmgr::TUnitManager> FManager;
    QString FClassName, FMethodName;
    int FAdded = 0;
};

} // namespace Updaters
