// The coclass updater: brings a Pascal unit that implements coclasses of a
// project's type library up to date with the library (interface lists,
// method and property-accessor declarations and bodies, aliases for
// clashing signatures, renames, the used units).  Every change is planned
// as an update record first; the user may see and reject the plan; the
// accepted records are then made through the source updater in one edit.
// Coclass experts write the bodies for the kinds of classes they know.
#pragma once

#include "ornithcomwizards/Export.h"

#include "hostcomsupport/UpdateInfo.h"
#include "hostdesign/FormDesigner.h"
#include "hostdesign/ProjectIntf.h"
#include "hosttypelib/TypeLibrary.h"
#include "ornithhostcore/PascalCodeInsight.h"
#include "ornithhostcore/PascalCodeUpdater.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace PComMgr {

// A method's type as the type library gives it: kind, name, parameters,
// result and calling convention.
struct TMethodParam {
    QString Mode; // "" (in), "out" or "var"
    QString Name;
    QString TypeName;
};

struct TMethodTypeInfo {
    bool IsFunction = false;
    QString Name;
    QList<TMethodParam> Params;
    QString ResultTypeName;
    QString CallConv = QStringLiteral("safecall"); // "safecall", "stdcall" or "register"
};

// The Pascal type name of a variant type code (TypeName for user-defined types).
ORNITHCOMWIZARDS_EXPORT QString VarTypeName(int VarType, const QString& TypeName = QString());
// "Get_", "Set_" or "_Set_" by invoke kind; empty for a method.
ORNITHCOMWIZARDS_EXPORT QString AccessorPrefix(TInvokeKind Kind);
// The method type of a library member named Name: a safecall member's
// retval parameter becomes its result.
ORNITHCOMWIZARDS_EXPORT TMethodTypeInfo MethodTypeOf(const TTypeLibMember& Member, const QString& Name);
// "(A: Integer; out B: WideString): HResult" (the parameter list only when
// there are parameters, the result only for functions).
ORNITHCOMWIZARDS_EXPORT QString MethodHeader(const TMethodTypeInfo& Info);
// "procedure" or "function".
ORNITHCOMWIZARDS_EXPORT QString MethodPrefix(const TMethodTypeInfo& Info);
// Same parameters (modes, types), result and calling convention.
ORNITHCOMWIZARDS_EXPORT bool IsCompatibleWith(const TPasRoutine& Routine, const TMethodTypeInfo& Info);

enum class TInterfaceMethodKind { imMethod, imPropGet, imPropSet, imEvent };

class ORNITHCOMWIZARDS_EXPORT TInterfaceMethod {
public:
    TInterfaceMethodKind Kind = TInterfaceMethodKind::imMethod;
    QString Name;
    QString OldName;
    bool Modified = false;
    const TTypeLibMember* Member = nullptr;
    std::unique_ptr<TMethodTypeInfo> TypeInfo;
    // The type record under a new name (Name follows).
    void Rename(const QString& NewName);
};

struct ORNITHCOMWIZARDS_EXPORT TInterfaceDescription {
    std::vector<std::unique_ptr<TInterfaceMethod>> FMethods;
    bool FAbstractMethodsOnly = false;
    QString FName;
    QString FOldName;
    bool Implement = true; // false for an event-source interface
};

class TCoClassUpdater;

// Writes the member bodies for one kind of implementation class.  The
// generators get the default body in Body and may replace it.
class ORNITHCOMWIZARDS_EXPORT TCoClassExpert {
public:
    explicit TCoClassExpert(TPascalClassManager* AClassManager) : ClassManager(AClassManager) {}
    virtual ~TCoClassExpert();
    virtual bool ConnectToClass(const TPasClassPos& ClassSymbol) = 0;
    virtual void GetUnits(QStringList& Units);
    virtual void GenPropertyGet(const TTypeLibMember& Member, QString& Body);
    virtual void GenPropertySet(const TTypeLibMember& Member, QString& Body);
    virtual void GenMethod(const TTypeLibMember& Member, QString& Body);
    // Null: the member has no event here.
    virtual std::unique_ptr<TMethodTypeInfo> GetEventInfo(const TTypeLibMember& Member);
    virtual void GenEvent(const TInterfaceMethod& Method, QString& Body);
    virtual void GenAux(const TInterfaceMethod& Method, TCoClassUpdater& Updater);

    TPascalClassManager* ClassManager;
    IPtr<IOTAProject> Project; // the project being updated
};

// An Active Server Object: OnStartPage and OnEndPage call the inherited ones.
class ORNITHCOMWIZARDS_EXPORT TActiveServerPageExpert : public TCoClassExpert {
public:
    using TCoClassExpert::TCoClassExpert;
    bool ConnectToClass(const TPasClassPos& ClassSymbol) override;
    void GetUnits(QStringList& Units) override;
    void GenMethod(const TTypeLibMember& Member, QString& Body) override;
};

// An ActiveX control that wraps a Loom control (field FOrnithControl of a
// TActiveXControl class): accessors forward to the control's properties,
// methods call the control's methods, looked up through the Pascal
// compiler in the units the implementation unit uses.
class ORNITHCOMWIZARDS_EXPORT TActiveXControlCoClassExpert : public TCoClassExpert {
public:
    using TCoClassExpert::TCoClassExpert;
    bool ConnectToClass(const TPasClassPos& ClassSymbol) override;
    void GetUnits(QStringList& Units) override;
    void GenPropertyGet(const TTypeLibMember& Member, QString& Body) override;
    void GenPropertySet(const TTypeLibMember& Member, QString& Body) override;
    void GenMethod(const TTypeLibMember& Member, QString& Body) override;
    std::unique_ptr<TMethodTypeInfo> GetEventInfo(const TTypeLibMember& Member) override;
    void GenEvent(const TInterfaceMethod& Method, QString& Body) override;
    void GenAux(const TInterfaceMethod& Method, TCoClassUpdater& Updater) override;

    QString CoClassName; // the class's name ("TButtonX")
    QString InitMethod;  // its "InitializeControl" when it has one
    PSymbol OrnithClassSymbol = nullptr;
    QStringList ClassUnits;
    QString InternalClassPrefix;

protected:
    // The class ClassName of unit UnitName as the active project's Pascal
    // compiler reads it; null when the compiler, the unit or the class is missing.
    PSymbol FindLoomClass(const QString& UnitName, const QString& ClassName);
    IPtr<IPascalCompiler> FCompiler;

private:
    void GenAccessor(const TTypeLibMember& Member, bool Getter, QString& Body);
};

// An ActiveForm: the module's form descends from TActiveForm; the members
// of TActiveForm (unit "Loom.AxCtrls") are what the accessors and methods
// forward to, and events are wired in its Initialize method.
class ORNITHCOMWIZARDS_EXPORT TActiveFormCoClassExpert : public TActiveXControlCoClassExpert {
public:
    using TActiveXControlCoClassExpert::TActiveXControlCoClassExpert;
    bool ConnectToClass(const TPasClassPos& ClassSymbol) override;
};

// A remote data module: a property getter named after a component of the
// module's form answers that component's provider.
class ORNITHCOMWIZARDS_EXPORT TRemoteDataModuleCoClassExpert : public TCoClassExpert {
public:
    using TCoClassExpert::TCoClassExpert;
    bool ConnectToClass(const TPasClassPos& ClassSymbol) override;
    void GenPropertyGet(const TTypeLibMember& Member, QString& Body) override;

    IPtr<IForm> DataModule;
};

// The variant code of a compiler type code (0: none).
ORNITHCOMWIZARDS_EXPORT int TypeCodeToVarType(TTypeCode Code);

using TCoClassExpertClass = std::function<std::unique_ptr<TCoClassExpert>(TPascalClassManager*)>;
// Appends an expert class to the process-wide list (tried last to first).
ORNITHCOMWIZARDS_EXPORT void RegisterCoClassExpert(const TCoClassExpertClass& ExpertClass);
ORNITHCOMWIZARDS_EXPORT int CoClassExpertCount();

class ICoClassUpdater {
public:
    virtual ~ICoClassUpdater() = default;
    virtual void Update(const IPtr<IOTAProject>& Project) = 0;
    // Hands the rename to the module's form designer; nothing without one.
    virtual void RenameClass(const QString& OldName, const QString& NewName) = 0;
    // Puts the editor on the code of the method that implements Member in
    // class "T" + ClassName (raises EParseError when the unit does not parse).
    virtual void ShowMethod(const QString& ClassName, const TTypeLibMember& Member) = 0;
    virtual void MakeComObject(const QString& ClassName, const QString& Instancing, const QStringList& Units) = 0;
    virtual void Modified() = 0;
    virtual TUpdateList& GetUpdates() = 0;
};

class ORNITHCOMWIZARDS_EXPORT TCoClassUpdater : public TPascalCodeUpdater, public ICoClassUpdater {
public:
    explicit TCoClassUpdater(TPascalClassManager* AClassManager);
    ~TCoClassUpdater() override;

    void Update(const IPtr<IOTAProject>& Project) override;
    void RenameClass(const QString& OldName, const QString& NewName) override;
    void ShowMethod(const QString& ClassName, const TTypeLibMember& Member) override;
    void MakeComObject(const QString& ClassName, const QString& Instancing, const QStringList& Units) override;
    void Modified() override { ClassManager()->Modified(); }
    TUpdateList& GetUpdates() override { return BatchedUpdates; }

    // The batch's duplicate rule: false when an earlier record is the same
    // change (those and their groups are superseded; Record takes the
    // matching heading).
    bool IsNewUpdate(TUpdateInfoClass& Record);
    // Removes superseded records and comment notes; answers how many.
    int RetireAgedUpdates();
    // One line per record into ".tlbpdlg" of the current folder when that file exists.
    void LogDelayedUpdates();
    virtual int DisplayDelayedUpdates();
    virtual void ExecuteDelayedUpdates();
    virtual bool HasDisplayableUpdates() const;
    // An expert's edit that belongs to the change just planned: a record in
    // its group, so that it is made only when that change is accepted.
    void QueueWithLastChange(qsizetype Offset, const QString& Text, const QString& Action);
    // Renames a used unit at once (no record); nothing when it is not used.
    void ReplaceUsesUnit(const QString& OldName, const QString& NewName);

    TUpdateList BatchedUpdates;

    struct TCoClassEntry {
        QString ClassName;
        TTypeLibCoClass* CoClass = nullptr;
    };
    QList<TCoClassEntry> CoClasses;

private:
    void BuildCoClassList();
    void RenameTLB();
    void RenameCoClasses(bool Rebuild);
    void UpdateUses(TCoClassExpert* Expert);
    void UpdateInterface(TInterfaceDescription& Description, const TPasClassPos& ClassSymbol, TCoClassExpert* Expert,
                         bool Quiet);
    void MergeMethod(TInterfaceDescription& Description, TInterfaceMethod& M, const TPasClassPos& ClassSymbol,
                     QList<bool>& ClauseUsed, TCoClassExpert* Expert);
    std::unique_ptr<TCoClassExpert> FindExpert(const TPasClassPos& ClassSymbol);
    std::unique_ptr<TInterfaceDescription> Describe(const TTypeLibInterface& Intf, const TTypeLibCoClass& CoClass,
                                                    bool Events, TCoClassExpert* Expert);
    int NextGroup() const;
    void Queue(std::unique_ptr<TUpdateInfoClass> Record, bool DuplicateTest = true);

    IPtr<IOTAProject> FProject;
    TTypeLibModule* FModule = nullptr;
};

void initialization();
void finalization();

} // namespace PComMgr
