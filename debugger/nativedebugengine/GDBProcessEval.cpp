// The debug session's evaluation: variable objects named by the "var"
// counter, the type and currency fix-ups, Evaluate with its fallback,
// Modify, and the variable-object requests the inspectors use.
#include "GDBProcess.h"

#include "GDBInspect.h"
#include "GDBResult.h"
#include "GDBThread.h"
#include "nativedebugengine/GDBKernel.h"

#include <utility>

// ---- fix-ups ------------------------------------------------------------------------------------------

QString TGDBProcess::TypeFixup(const QString& VarType, std::int32_t NumChild)
{
    // A row matches on the exact, case-sensitive type string in From and yields To. NoChildren
    // limits the row to values reported without children, so a date type that arrives with
    // children keeps its long name.
    struct Row {
        const char* From;
        const char* To;
        bool NoChildren;
    };
    static const Row lldb[] = {{"System::Classes::TStringList *", "TStrings", false},
                               {"System::TDateTime", "TDateTime", true},
                               {"System::TDate", "TDate", true},
                               {"System::TTime", "TTime", true}};
    static const Row gdb[] = {{"^System.Classes.TStringList", "TStrings", false},
                              {"System.TDateTime", "TDateTime", true},
                              {"System.TDate", "TDate", true},
                              {"System.TTime", "TTime", true}};
    // The trailing space belongs to the match: the comparison is exact, so a type string without
    // it, or with more text after it, is left as it came.
    static const Row plain[] = {{"^TStringList = class ", "TStrings", false}};
    // The lambda takes the table by reference through auto, because the tables have different
    // lengths. With the LLDB table, "System::TDateTime" and NumChild 0 gives "TDateTime"; with
    // NumChild 2 no row fits and the input comes back unchanged.
    auto apply = [&](const auto& rows) {
        for (const Row& r : rows)
            if (VarType == QLatin1String(r.From) && (!r.NoChildren || NumChild == 0)) return QString::fromLatin1(r.To);
        return VarType;
    };
    // LLDB is tested before the platform, so an LLDB session uses the "::" spellings whatever
    // platform it runs on.
    if (IsLLDB()) return apply(lldb);
    if (IsLinux() || IsAndroid()) return apply(gdb);
    return apply(plain);
}

void TGDBProcess::CurrencyFixup(const QString& VarType, std::int32_t NumChild, QString& Value)
{
    // The size test keeps the insert position from going negative, as Size - 4 is used below. A
    // currency with children is not a plain number and stays untouched.
    if (!IsLLDB() || VarType != QLatin1String("System::Currency") || Value.size() <= 3 || NumChild != 0) return;
    // The debugger shows the raw integer, which holds the amount times 10000, so the last four
    // digits are the fraction: "12345" has size 5, the point goes in at index 1, and the result is
    // "1.2345".
    Value.insert(Value.size() - 4, QLatin1Char('.'));
}

// ---- variable objects -------------------------------------------------------------------------------------

void TGDBProcess::VarCreate(const QString& Expr, std::uint64_t FrameAddress, TVarCreateResult& Result, bool& Editable)
{
    Editable = false;
    // The counter is raised before use, so each creation takes a new name even when an earlier one
    // failed: with the counter at 4 the next object is "var5".
    const QString name = QStringLiteral("var%1").arg(++FVarCreateId);
    QString token;
    const QString line = FCommand->CreateVarCreateCommand(token, name, Expr, FrameAddress);
    ProcessSyncRequest(token, line, Result);
    // A reply may leave the name out; the requested one then stands in, since the follow-up
    // requests and the later deletion need it.
    if (!Result.Error && Result.Name.isEmpty()) Result.Name = name;
    // When the creation reply brought no value, a second request fetches it. If that fails, the
    // whole creation counts as failed, although the object already exists in the debugger.
    if (!Result.Error && !Result.ValueDefined) {
        QString value, error;
        if (VarEvaluateExpression(Result.Name, value, error)) {
            Result.Value = value;
            Result.ValueDefined = true;
        } else {
            Result.Error = true;
            Result.ErrorMessage = error;
        }
    }
    if (!Result.Error) {
        QString error;
        if (!VarShowAttributes(Result.Name, Editable, error)) {
            Result.Error = true;
            Result.ErrorMessage = error;
        }
    }
    // An object that exists but could not be read or queried is deleted here, and the name is
    // cleared so that the caller cannot go on using it.
    if (Result.Error) {
        if (!Result.Name.isEmpty()) VarDelete(Result.Name);
        Result.Name.clear();
        return;
    }
    // Both fix-ups compare against the debugger's own type spelling, so TypeFixup, which replaces
    // VarType, comes last.
    if (IsLLDB()) CurrencyFixup(Result.VarType, Result.NumChild, Result.Value);
    Result.VarType = TypeFixup(Result.VarType, Result.NumChild);
}

// The request goes out without a result being collected, so a failed deletion is not reported to
// the caller.
void TGDBProcess::VarDelete(const QString& Name)
{
    QString token;
    SendAsync(FCommand->CreateVarDeleteCommand(token, Name, false));
}

bool TGDBProcess::VarEvaluateExpression(const QString& Name, QString& Value, QString& Error)
{
    TVarEvaluateExpressionResult r;
    QString token;
    const QString line = FCommand->CreateVarEvaluateExpressionCommand(token, Name, dvfNatural);
    ProcessSyncRequest(token, line, r);
    if (r.Error) {
        Error = r.ErrorMessage;
        // On failure Value keeps what the caller had in it, and only Error is written; on success
        // it is the other way round.
        return false;
    }
    Value = r.Value;
    return true;
}

bool TGDBProcess::VarShowAttributes(const QString& Name, bool& Editable, QString& Error)
{
    TVarShowAttributesResult r;
    QString token;
    const QString line = FCommand->CreateVarShowAttributesCommand(token, Name);
    ProcessSyncRequest(token, line, r);
    if (r.Error) {
        Error = r.ErrorMessage;
        // Editable is left alone on failure, so the false that VarCreate set at its start still
        // holds.
        return false;
    }
    Editable = r.Editable;
    return true;
}

void TGDBProcess::VarListChildren(const QString& Name, TVarListChildrenResult& Result)
{
    QString token;
    // Children are listed without their values; whoever needs one has to ask for it separately.
    const QString line = FCommand->CreateVarListChildrenCommand(token, Name, IsLLDB(), pvfNoValues);
    ProcessSyncRequest(token, line, Result);
}

void TGDBProcess::VarUpdate(const QString& Name, TVarUpdateResult& Result)
{
    QString token;
    const QString line = FCommand->CreateVarUpdateCommand(token, Name, pvfAllValues);
    ProcessSyncRequest(token, line, Result);
}

QString TGDBProcess::VarInfoPathExpression(const QString& Name, bool& Ok)
{
    TVarInfoPathExpressionResult r;
    QString token;
    const QString line = FCommand->CreateVarInfoPathExpressionCommand(token, Name);
    ProcessSyncRequest(token, line, r);
    // The expression is returned even after an error, so check Ok before using it.
    Ok = !r.Error;
    return r.Expr;
}

// ---- evaluation -------------------------------------------------------------------------------------------

TGDBRetCode TGDBProcess::EvaluateError(QString& ResultStr, bool& CanModify, QString& TypeName)
{
    ResultStr.clear();
    TypeName.clear();
    CanModify = false;
    return ercError;
}

TGDBRetCode TGDBProcess::Evaluate(const QString& Expr, std::uint64_t FrameAddress, QString& ResultStr, bool& CanModify,
                                  QString& TypeName)
{
    // Exchange sets the flag and returns its former state. A second call made while one is running
    // leaves here before the guard below exists, so it neither clears the first call's flag nor
    // touches the outputs.
    if (FState.Exchange(sfEvaluating)) return ercBusy;
    struct Done {
        TSessionState& State;
        ~Done() { State.Set(sfEvaluating, false); }
    } done{FState};

    QString token;
    // One evaluation object is kept at a time. Its name is taken out and emptied before the
    // deletion is sent, so Modify finds nothing to assign to until a new evaluation succeeds.
    const QString former = Owned([&] {
        FEvalVarType.clear();
        return std::exchange(FEvalVarName, QString());
    });
    if (!former.isEmpty()) VarDelete(former);
    SendAsync(FCommand->CreateGDBSetCommand(token, QStringLiteral("print expand-aggregates"), QStringLiteral("1")));
    SendAsync(FCommand->CreateCLSettingsSetCommand(token, QStringLiteral("target.max-children-count"),
                                                   QStringLiteral("100")));
    // Both settings go back whatever the creation does.
    struct Restore {
        TGDBProcess* P;
        ~Restore()
        {
            QString t;
            P->SendAsync(
                P->FCommand->CreateGDBSetCommand(t, QStringLiteral("print expand-aggregates"), QStringLiteral("0")));
            const std::int32_t limit = P->FMaxChildrenCount.load();
            if (limit != -1)
                P->SendAsync(P->FCommand->CreateCLSettingsSetCommand(t, QStringLiteral("target.max-children-count"),
                                                                     QString::number(limit)));
        }
    };
    TVarCreateResult r;
    bool editable = false;
    {
        // The inner block ends the guard's life straight after the creation, so the settings are
        // sent back before the fallback request below. The results are declared outside it to
        // survive.
        Restore restore{this};
        VarCreate(Expr, FrameAddress, r, editable);
    }
    if (!r.Error) {
        // Modify needs both values, and the next Evaluate deletes the object by this name. The
        // type kept here has already been through TypeFixup.
        Owned([&] {
            FEvalVarName = r.Name;
            FEvalVarType = r.VarType;
        });
        TypeName = r.VarType;
        ResultStr = r.Value;
        CanModify = editable;
        return ercOk;
    }
    CanModify = false;
    TypeName.clear();
    // After a timeout no second request is made; the timeout message becomes the result.
    if (r.TimeOut) {
        ResultStr = r.ErrorMessage;
        return ercError;
    }
    // The fallback evaluates the expression directly, without the frame address and without a
    // variable object. A value found this way therefore has no type name and cannot be modified.
    // If it fails too, its message is reported instead of the one from the creation.
    TDataEvaluateExpressionResult e;
    const QString line = FCommand->CreateDataEvaluateExpressionCommand(token, Expr);
    ProcessSyncRequest(token, line, e);
    if (e.Error) {
        ResultStr = e.ErrorMessage;
        return ercError;
    }
    ResultStr = e.Value;
    return ercOk;
}

TGDBRetCode TGDBProcess::Modify(const QString& NewValue, QString& ResultStr)
{
    // Name and type are copied in one step so that they belong to the same evaluation.
    const auto [name, type] = Owned([&] { return std::pair(FEvalVarName, FEvalVarType); });
    if (name.isEmpty()) {
        ResultStr.clear();
        return ercError;
    }
    TVarAssignResult r;
    QString token;
    const QString line = FCommand->CreateVarAssignCommand(token, name, type, NewValue, IsLLDB());
    ProcessSyncRequest(token, line, r);
    if (r.Error) {
        ResultStr = r.ErrorMessage;
        return ercError;
    }
    ResultStr = r.Value;
    return ercOk;
}

// ---- locals -----------------------------------------------------------------------------------------------

std::int32_t TGDBProcess::GetLocalVarsCount(bool& Ok)
{
    TStackListLocalsResult r;
    QString token;
    const QString line = FCommand->CreateStackListLocalsCommand(token, pvfNoValues);
    ProcessSyncRequest(token, line, r);
    // Ok separates a frame with no locals from a failed request, as both return 0. Call parameters
    // are not counted here.
    Ok = !r.Error;
    return Ok ? std::int32_t(r.Locals.size()) : 0;
}

IPtr<IGDBInspect> TGDBProcess::CreateLocalVarsInspector(TGDBThread* Thread, std::int32_t FrameIndex,
                                                        std::int32_t CallCount, const TStringArray& CallParams,
                                                        TGDBLocalInspect* Existing)
{
    TStackListLocalsResult r;
    QString token;
    const QString line = FCommand->CreateStackListLocalsCommand(token, pvfNoValues);
    ProcessSyncRequest(token, line, r);
    IPtr<IGDBThread> thread(Thread);
    // An existing inspector is refilled in place; FrameIndex is used only when a new one is made.
    TGDBLocalInspect* inspector = Existing ? Existing : new TGDBLocalInspect(this, thread, FrameIndex);
    IPtr<IGDBInspect> result(inspector);
    // A reused inspector must not keep the error or the children of its previous fill.
    inspector->FError = false;
    inspector->FLastError.clear();
    inspector->FCallCount = CallCount;
    inspector->FChildren.clear();
    // A failed request still returns an inspector, which carries the error and has no children,
    // not even the call parameters.
    if (r.Error) {
        inspector->FLocalCount = 0;
        inspector->FNumChildren = 0;
        inspector->SetError(r.ErrorMessage);
        return result;
    }
    // Parameters come before locals. With 2 parameters and 3 locals, FLocalCount is 3,
    // FNumChildren is 5, and children 0 and 1 are the parameters.
    const TStringArray names = CallParams + r.Locals;
    inspector->FLocalCount = std::int32_t(r.Locals.size());
    inspector->FNumChildren = std::int32_t(names.size());
    inspector->FChildren = QList<IPtr<IGDBInspect>>(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* child = new TGDBInspect(this, thread);
        child->FExpr = names[i];
        // Only the expression is known at this point, so the child is marked as having no value
        // yet.
        child->FValueDefined = false;
        inspector->FChildren[i] = IPtr<IGDBInspect>(child);
    }
    return result;
}
