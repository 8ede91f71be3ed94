// The host's published inspection interfaces: the expression inspector the
// views read inspected values through, its notifier, the object-instance
// interface that leads back to the implementing object, the notifier list
// helper, and the inspection hooks of the Debug unit that a package fills.
#pragma once

#include "hostdebugkernel/Debug.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// Result codes of inspection requests.
enum TOTAEvaluateResult : std::int32_t { erOK = 0, erError = 1, erDeferred = 2, erBusy = 3 };
// Member types: data members, methods, properties.
enum TExpressionInspectorMemberType : std::int32_t { imtData = 0, imtMethod = 1, imtProperty = 2 };

// Six-bit sets, bit n for member n.
using TExpressionInspectorStatusFlags = std::uint32_t;  // 0 changeable, 1 range settable, 2 range, 3 blank, 4 bad
using TExpressionInspectorDisplayFlags = std::uint32_t; // 0 inherited, 1 qualified names, 2 sort by name, 3..5 kernel's
using TExpressionInspectorMemberFlags = std::uint32_t;  // 0 inspectable, 1 expandable, 2 changeable, 3 needs getter

// Leads from an interface back to the object behind it.
struct IOTAObjectInstance : IInterface {
    KX_INTERFACE(IOTAObjectInstance, IInterface, "{F9D448F2-50BC-11D1-9FB5-0020AF3D82DA}");
    virtual TDbkObject* GetInstance() = 0;

protected:
    ~IOTAObjectInstance() = default;
};

struct IOTAExpressionInspector;

struct IOTAInspectorNotifier : IInterface {
    KX_INTERFACE(IOTAInspectorNotifier, IInterface, "{4C6D1A3E-2B0F-4E57-9A83-6F1E22C0B9D4}");
    virtual void InspectComplete(IOTAExpressionInspector* Inspector) = 0;
    virtual void RefreshComplete(IOTAExpressionInspector* Inspector) = 0;

protected:
    ~IOTAInspectorNotifier() = default;
};

struct IOTAExpressionInspector : IInterface {
    KX_INTERFACE(IOTAExpressionInspector, IInterface, "{8E3B5C21-7D44-4F0A-B1C6-2A9D7E05F318}");
    virtual std::int32_t AddNotifier(IOTAInspectorNotifier* Notifier) = 0;
    virtual void RemoveNotifier(std::int32_t Index) = 0;
    virtual QString GetTitleLine() = 0;
    virtual TExpressionInspectorStatusFlags GetStatusFlags() = 0;
    virtual TExpressionInspectorDisplayFlags GetDisplayFlags() = 0;
    virtual void SetDisplayFlags(TExpressionInspectorDisplayFlags Value) = 0;
    virtual bool GetCurrentRange(std::int32_t& Start, std::int32_t& Count) = 0;
    virtual bool SetCurrentRange(std::int32_t Start, std::int32_t Count) = 0;
    virtual std::int32_t GetMemberCount(std::int32_t Type) = 0;
    virtual QString GetMemberName(std::int32_t Type, std::int32_t Index) = 0;
    virtual QString GetMemberValue(std::int32_t Type, std::int32_t Index) = 0;
    virtual TExpressionInspectorMemberFlags GetMemberFlags(std::int32_t Type, std::int32_t Index) = 0;
    virtual bool ChangeMemberValue(std::int32_t Type, std::int32_t Index, const QString& Value) = 0;
    virtual void SubInspectMember(std::int32_t Type, std::int32_t Index, IPtr<IOTAExpressionInspector>& Inspector,
                                  TOTAEvaluateResult& Result) = 0;
    virtual bool GetCanExpand() = 0;
    virtual bool GetExpanded() = 0;
    virtual void SetExpanded(bool Value) = 0;
    virtual QString GetErrorMessage() = 0;
    virtual std::int32_t GetFrameNumber() = 0;
    virtual void SetFrameNumber(std::int32_t Value) = 0;
    virtual Debug::TThread* GetThread() = 0;
    virtual TOTAEvaluateResult Refresh(bool RefreshAllSubInspectors) = 0;
    virtual std::uint64_t GetAddress() = 0;
    virtual QString GetTypeName() = 0;
    virtual QString GetValue() = 0;
    virtual std::uint64_t GetMemberAddress(std::int32_t Type, std::int32_t Index) = 0;
    virtual QString GetMemberType(std::int32_t Type, std::int32_t Index) = 0;
    virtual QString GetMemberFullExpression(std::int32_t Type, std::int32_t Index) = 0;
    virtual bool GetMemberError(std::int32_t Type, std::int32_t Index) = 0;
    virtual QString GetFullExpression() = 0;
    virtual bool GetUseVisualizer() = 0;
    virtual void SetUseVisualizer(bool Value) = 0;

protected:
    ~IOTAExpressionInspector() = default;
};

// A debugger's locals service: an expression inspector over the local
// variables of a call-stack frame of the current thread (1 the innermost).
struct IOTADebuggerLocalVariables : IInterface {
    KX_INTERFACE(IOTADebuggerLocalVariables, IInterface, "{7F9237A9-D2CE-435E-8CB1-123340FDD1CA}");
    virtual TOTAEvaluateResult CreateLocalsInspector(IPtr<IOTAExpressionInspector>& Inspector, std::int32_t Frame) = 0;

protected:
    ~IOTADebuggerLocalVariables() = default;
};

// Adds to a notifier list: into the first empty entry, else at the end; the
// answer is the entry's index.
template <class T>
std::int32_t AddToList(std::vector<IPtr<T>>& List, T* Item)
{
    for (std::size_t i = 0; i < List.size(); ++i)
        if (!List[i]) {
            List[i] = IPtr<T>(Item);
            return static_cast<std::int32_t>(i);
        }
    List.emplace_back(Item);
    return static_cast<std::int32_t>(List.size() - 1);
}

// The inspection hooks of the Debug unit (empty until a package fills them).
using TInspectHook = std::function<void(TDebugger* Debugger, const QString& Expression)>;
using TInspectAtSourceHook = std::function<void(TDebugger* Debugger, const QString& Expression, const QString& FileName,
                                                std::int32_t LineNumber)>;
using TInspectDbkInspHook = std::function<void(IDbkInspect* Inspector)>;
using TInspectInspectorHook = std::function<void(TDebugger* Debugger, IOTAExpressionInspector* Inspector)>;
using TCreateInspectorHook =
    std::function<TOTAEvaluateResult(const QString& Expression, IPtr<IOTAExpressionInspector>& Inspector)>;
using TCreateInspectorAtSourceHook =
    std::function<TOTAEvaluateResult(const QString& Expression, const QString& FileName, std::int32_t LineNumber,
                                     IPtr<IOTAExpressionInspector>& Inspector)>;
using TCreateLocalsInspectorHook =
    std::function<TOTAEvaluateResult(IPtr<IOTAExpressionInspector>& Inspector, std::int32_t InitialFrame)>;

extern HOSTDEBUGKERNEL_EXPORT TInspectHook OnInspect;
extern HOSTDEBUGKERNEL_EXPORT TInspectAtSourceHook OnInspectAtSource;
extern HOSTDEBUGKERNEL_EXPORT TInspectDbkInspHook OnInspectDbkInsp;
extern HOSTDEBUGKERNEL_EXPORT TInspectInspectorHook OnInspectInspector;
extern HOSTDEBUGKERNEL_EXPORT TCreateInspectorHook OnCreateInspector;
extern HOSTDEBUGKERNEL_EXPORT TCreateInspectorAtSourceHook OnCreateInspectorAtSource;
extern HOSTDEBUGKERNEL_EXPORT TCreateLocalsInspectorHook OnCreateLocalsInspector;
