// Inspectors of a debug session: a variable object of the front end and
// its children as a tree (TGDBInspect), and the arguments and locals of
// one frame (TGDBLocalInspect).
#pragma once

#include "nativedebugengine/Export.h"
#include "nativedebugengine/GDBIntf.h"

class TGDBProcess;
class TGDBThread;

class NATIVEDEBUGENGINE_EXPORT TGDBInspect : public TInterfacedObject, public IGDBInspect {
public:
    KX_INTERFACES(IGDBInspect)

    // An owning inspector for an expression, created in the current frame
    // (in error with "process not suspended" without a thread).
    TGDBInspect(TGDBProcess* Process, const IPtr<IGDBThread>& Thread, const QString& Expr);
    ~TGDBInspect() override;

    // Refresh of the tree; Update sends "-var-update" with all values.
    virtual TGDBRetCode DoRefresh();
    bool Update();

    IPtr<IGDBInspect> CreateSubInspector(TInspectItem Item, std::int32_t Index) override;
    TGDBRetCode Refresh() override { return DoRefresh(); }
    std::int32_t GetAncestorCount() override { return FNumAncestor; }
    std::int32_t GetMemberCount() override { return FNumChildren; }
    std::int32_t GetPropertyCount() override { return 0; }
    std::int32_t GetMethodCount() override { return 0; }
    bool GetMember(std::int32_t Index, QString& Name, QString& VarType, QString& Value, std::uint64_t& Address,
                   TInspectFlags& Flags) override;
    QString GetExpr() override { return FExpr; }
    QString GetFullExpr() override;
    QString GetType() override { return FType; }
    QString GetValue() override { return FValue; }
    QString GetAddress() override { return {}; }
    TInspectKind GetKind() override;
    TInspectFlags GetFlags() override;
    TGDBRetCode ResultsAvailable() override { return FError ? ercError : ercOk; }
    bool HasError() override { return FError; }
    QString GetLastError() override { return FLastError; }

    QString VarName() const { return FName; }
    void SetValueFromUpdate(const QString& Value);

protected:
    // A child or placeholder (not owning).
    TGDBInspect(TGDBProcess* Process, const IPtr<IGDBThread>& Thread);
    TGDBThread* Thread() const;
    bool Live() const;
    void SetError(const QString& Text);
    void MakePlaceholders(const QString& Text);
    IPtr<IGDBInspect> ChildAt(std::int32_t Index);
    void FillChild(TGDBInspect* Child);

    TGDBProcess* FProcess;
    IPtr<IGDBThread> FThread;
    QString FExpr;
    QString FFullExpr;
    QString FName;
    QString FType;
    QString FValue;
    bool FValueDefined = false;
    bool FEditable = false;
    QList<IPtr<IGDBInspect>> FChildren;
    std::int32_t FNumChildren = 0;
    std::int32_t FNumAncestor = 0;
    bool FAutoDelete = false;
    bool FError = false;
    QString FLastError;
    bool FRegistered = false;

    friend class TGDBProcess;
};

class NATIVEDEBUGENGINE_EXPORT TGDBLocalInspect : public TGDBInspect {
public:
    TGDBLocalInspect(TGDBProcess* Process, const IPtr<IGDBThread>& Thread, std::int32_t FrameIndex);
    TGDBRetCode DoRefresh() override;

    std::int32_t FrameIndex() const { return FFrameIndex; }
    std::int32_t FCallCount = 0;
    std::int32_t FLocalCount = 0;

private:
    std::int32_t FFrameIndex;
    friend class TGDBProcess;
};
