// The MI request builder: TMiCommand (118 commands, ordinals printed in the
// request token), the command-text tables, the engine's register lists and
// TGDBCommand, which turns each request of a debug session into one line
// for the debugger front end.
//
// Arguments that the front end must read back unchanged (expressions, file
// names, locations, values) are written as MI C-strings (backslash, quote,
// CR and LF escaped) whenever they hold a character that would otherwise
// split or end them; plain arguments keep their plain form, so ordinary
// requests read exactly as the front end's documentation shows them.
#pragma once

#include "nativedebugengine/Export.h"
#include "nativedebugengine/GDBIntf.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <initializer_list>

// clang-format off
#define NDE_MI_COMMANDS(X)                                                                              \
    X(ctUnknown) X(ctBreakAfter) X(ctBreakCondition) X(ctBreakDelete) X(ctBreakDisable) X(ctBreakEnable)  \
    X(ctBreakInfo) X(ctBreakInsert) X(ctBreakList) X(ctBreakWatch) X(ctExecArguments)                     \
    X(ctExecShowArguments) X(ctEnvironmentCd) X(ctEnvironmentDirectory) X(ctEnvironmentPath)              \
    X(ctEnvironmentPwd) X(ctThreadInfo) X(ctThreadListIds) X(ctThreadSelect) X(ctExecContinue)            \
    X(ctExecFinish) X(ctExecInterrupt) X(ctExecNext) X(ctExecNextInstruction) X(ctExecReturn)             \
    X(ctExecRun) X(ctExecStep) X(ctExecStepInstruction) X(ctExecUntil) X(ctStackInfoFrame)                \
    X(ctStackInfoDepth) X(ctStackListArguments) X(ctStackListFrames) X(ctStackListLocals)                 \
    X(ctStackSelectFrame) X(ctVarCreate) X(ctVarDelete) X(ctVarSetFormat) X(ctVarShowFormat)              \
    X(ctVarInfoNumChildren) X(ctVarListChildren) X(ctVarInfoType) X(ctVarInfoExpression)                  \
    X(ctVarInfoPathExpression) X(ctVarShowAttributes) X(ctVarEvaluateExpression) X(ctVarAssign)           \
    X(ctVarUpdate) X(ctVarSetFrozen) X(ctDataDisassemble) X(ctDataEvaluateExpression)                     \
    X(ctDataListChangedRegisters) X(ctDataListRegisterNames) X(ctDataListRegisterValues)                  \
    X(ctDataWriteRegisterValues) X(ctDataListXMMRegisterValues) X(ctDataWriteXMMRegisterValues)           \
    X(ctDataReadMemory) X(ctDataReadMemoryBytes) X(ctDataInfoLine) X(ctSymbolInfoAddress)                 \
    X(ctSymbolInfoFile) X(ctSymbolInfoFunction) X(ctSymbolInfoLine) X(ctSymbolInfoSymbol)                 \
    X(ctSymbolListFunctions) X(ctSymbolListLines) X(ctSymbolListTypes) X(ctSymbolListVariables)           \
    X(ctSymbolLocate) X(ctSymbolType) X(ctFileExecAndSymbols) X(ctFileExecFile)                           \
    X(ctFileListExecSections) X(ctFileListExecSourceFile) X(ctFileListExecSourceFiles)                    \
    X(ctFileListSharedLibraries) X(ctFileListSymbolFiles) X(ctFileSymbolFile) X(ctTargetAttach)           \
    X(ctTargetCompareSections) X(ctTargetDetach) X(ctTargetDisconnect) X(ctTargetDownload)                \
    X(ctTargetExecStatus) X(ctTargetListAvailableTargets) X(ctTargetListCurrentTargets)                   \
    X(ctTargetListParameters) X(ctTargetSelect) X(ctTargetFilePut) X(ctTargetFileGet)                     \
    X(ctTargetFileDelete) X(ctGdbExit) X(ctExecAbort) X(ctGdbSet) X(ctGdbShow) X(ctGdbVersion)            \
    X(ctListFeatures) X(ctListTargetFeatures) X(ctListThreadGroups) X(ctAddInferior)                      \
    X(ctInterpreterExec) X(ctInferiorTtySet) X(ctInferiorTtyShow) X(ctEnableTimings) X(ctPidInfo)         \
    X(ctTargetInfoAsync) X(ctEnableDebugHook) X(ctCLInfoLineAddress) X(ctCLSetVariable)                   \
    X(ctCLSetEnvironment) X(ctCLKill) X(ctCLHandle) X(ctCLSetTargetEnvironment) X(ctCLRegisterWrite)      \
    X(ctCLSettingsSet) X(ctCLSettingsShow) X(ctCLProcessHandle)
// clang-format on

#define NDE_MI_ENUMERATOR(name) name,
enum TMiCommand : std::uint8_t { NDE_MI_COMMANDS(NDE_MI_ENUMERATOR) };
#undef NDE_MI_ENUMERATOR

inline constexpr int MiCommandCount = int(ctCLProcessHandle) + 1;
static_assert(MiCommandCount == 118);

// The command text of a TMiCommand ("-break-insert", "info line", ...; empty
// for ctUnknown and for a value outside the enumeration).
NATIVEDEBUGENGINE_EXPORT QString MiCommandText(TMiCommand Command);
// The enumerator's identifier ("ctBreakInsert").
NATIVEDEBUGENGINE_EXPORT QString MiCommandName(TMiCommand Command);
// True for the console commands (ctCLInfoLineAddress .. ctCLProcessHandle).
NATIVEDEBUGENGINE_EXPORT bool IsConsoleCommand(TMiCommand Command);

// Format letters of register and memory requests and variable format names.
NATIVEDEBUGENGINE_EXPORT QString DataValueFormatLetter(TDataValueFormat Format);
NATIVEDEBUGENGINE_EXPORT QString VarFormatName(TDataValueFormat Format);
NATIVEDEBUGENGINE_EXPORT QString PrintValuesText(TPrintValuesFormat Format);

// The engine's register lists (positions fixed).
NATIVEDEBUGENGINE_EXPORT extern const TStringArray IA32Registers;
NATIVEDEBUGENGINE_EXPORT extern const TStringArray ARM32Registers;
NATIVEDEBUGENGINE_EXPORT extern const TStringArray ARM64Registers;
NATIVEDEBUGENGINE_EXPORT extern const TStringArray AMD64Registers;
NATIVEDEBUGENGINE_EXPORT extern const TStringArray AMD64FPURegisters;
NATIVEDEBUGENGINE_EXPORT extern const TStringArray AMD64XMMRegisters;
// The general register list of a CPU.
NATIVEDEBUGENGINE_EXPORT const TStringArray& GeneralRegisters(TGDBCPU CPU);

// Compares the 16 bytes.
NATIVEDEBUGENGINE_EXPORT bool XMMRegisterEqual(const TXMMRegValue& A, const TXMMRegValue& B);

// An argument as the MI front end reads it back unchanged: the text itself
// when it is a non-empty run of characters that cannot split or end an
// argument, else an MI C-string.
NATIVEDEBUGENGINE_EXPORT QString MiArgument(const QString& Text);
// Always an MI C-string: quote, backslash, CR, LF (and tab) escaped.
NATIVEDEBUGENGINE_EXPORT QString MiQuoted(const QString& Text);
// The pattern a module-load catchpoint matches a library's path with: the
// module's file name, every pattern character taken literally, after a
// "/" or at the start, and at the end of the path.
NATIVEDEBUGENGINE_EXPORT QString ModuleLoadPattern(const QString& ModuleName);

class NATIVEDEBUGENGINE_EXPORT TGDBCommand {
public:
    explicit TGDBCommand(TGDBCPU CPUType);

    std::int32_t AddressDigits() const { return FAddressDigits; }
    void SetAddressDigits(std::int32_t Value) { FAddressDigits = Value; }
    TGDBCPU CPUType() const { return FCPUType; }
    std::uint32_t RequestId() const { return FRequestId; }

    // The address as upper-case hex padded to AddressDigits (no prefix).
    QString Hex(std::uint64_t Address) const;
    // The expression fix-up of var-create and data-evaluate-expression.
    static QString FixupExpression(const QString& Expr);

    // Token "%.3d%.10u" and the command text; the counter wraps at 2^32.
    QString CreateMiCommand(TMiCommand Command, QString& Token);
    // The console text; Token = the line plus backslash-n (two characters).
    static QString CreateCLCommand(TMiCommand Command);

    QString CreateBreakDeleteCommand(QString& Token, std::initializer_list<std::int32_t> Breakpoints);
    QString CreateBreakDeleteCommand(QString& Token, const TIntegerArray& Breakpoints);
    QString CreateBreakDisableCommand(QString& Token, const TIntegerArray& Breakpoints);
    QString CreateBreakEnableCommand(QString& Token, const TIntegerArray& Breakpoints);
    QString CreateBreakInsertCommand(QString& Token, const QString& Name, bool Temporary, bool Pending);
    QString CreateBreakInsertCommand(QString& Token, const QString& FileName, std::int32_t Line, bool Temporary);
    QString CreateBreakInsertCommand(QString& Token, std::uint64_t Address, bool IsLLDB, bool Temporary);
    QString CreateBreakWatchCommand(QString& Token, const QString& Expr, bool AtReadAccess, bool AtWriteAccess);
    // "-catch-load" on the module's pattern (the reply is a breakpoint
    // insert's: the token is one of ctBreakInsert).
    QString CreateCatchLoadCommand(QString& Token, const QString& ModuleName);
    // The sources per object file; an object file's plain symbols written
    // to a local file (both names passed as the console reads them back).
    QString CreateObjfileSourcesCommand(QString& Token);
    QString CreateObjfileSymbolsCommand(QString& Token, const QString& Objfile, const QString& OutputFile);
    // The debug symbols of one kind: Kind is ctSymbolListFunctions,
    // ctSymbolListTypes or ctSymbolListVariables (the token is of that
    // command; the request is the front end's "-symbol-info-..." form).
    QString CreateSymbolInfoCommand(QString& Token, TMiCommand Kind);
    QString CreateBreakWatchCommand(QString& Token, std::uint64_t Address, bool AtReadAccess, bool AtWriteAccess,
                                    bool Pascal);
    QString CreateExecArgumentsCommand(QString& Token, const TStringArray& Args);
    QString CreateExecArgumentsCommand(QString& Token, const QString& Args);
    QString CreateEnvCdCommand(QString& Token, const QString& Dir);
    QString CreateEnvDirCommand(QString& Token, const TStringArray& Paths, bool Reset);
    QString CreateEnvPathCommand(QString& Token, const TStringArray& Paths, bool Reset);
    QString CreateThreadInfoCommand(QString& Token, std::int32_t Id);
    QString CreateThreadListIdsCommand(QString& Token);
    QString CreateThreadSelectCommand(QString& Token, std::int32_t Id);
    QString CreateExecContinueCommand(QString& Token);
    QString CreateExecFinishCommand(QString& Token);
    QString CreateExecInterruptCommand(QString& Token);
    QString CreateExecNextCommand(QString& Token);
    QString CreateExecNextInstructionCommand(QString& Token);
    QString CreateExecReturnCommand(QString& Token);
    QString CreateExecStepCommand(QString& Token);
    QString CreateExecStepInstructionCommand(QString& Token);
    QString CreateExecRunCommand(QString& Token, bool StopAtEntry);
    QString CreateExecUntilCommand(QString& Token, const QString& FileName, std::int32_t Line);
    QString CreateStackInfoFrameCommand(QString& Token);
    QString CreateStackInfoDepthCommand(QString& Token, std::int32_t MaxDepth);
    QString CreateStackListArgumentsCommand(QString& Token, bool NameOnly, std::int32_t LowFrame,
                                            std::int32_t HighFrame);
    QString CreateStackListFramesCommand(QString& Token, std::int32_t LowFrame, std::int32_t HighFrame);
    QString CreateStackListLocalsCommand(QString& Token, TPrintValuesFormat PrintValues);
    QString CreateStackSelectFrameCommand(QString& Token, std::int32_t FrameIndex);
    QString CreateVarCreateCommand(QString& Token, const QString& Name, const QString& Expr,
                                   std::uint64_t FrameAddress);
    QString CreateVarCreateCommand(QString& Token, const QString& Name, std::uint64_t Address,
                                   std::uint64_t FrameAddress);
    QString CreateVarDeleteCommand(QString& Token, const QString& Name, bool ChildrenOnly);
    QString CreateVarSetFormatCommand(QString& Token, const QString& Name, TDataValueFormat Format);
    QString CreateVarInfoNumChildrenCommand(QString& Token, const QString& Name);
    QString CreateVarInfoTypeCommand(QString& Token, const QString& Name);
    QString CreateVarInfoExpressionCommand(QString& Token, const QString& Name);
    QString CreateVarInfoPathExpressionCommand(QString& Token, const QString& Name);
    QString CreateVarShowAttributesCommand(QString& Token, const QString& Name);
    QString CreateVarListChildrenCommand(QString& Token, const QString& Name, bool IsLLDB,
                                         TPrintValuesFormat PrintValues);
    QString CreateVarEvaluateExpressionCommand(QString& Token, const QString& Name, TDataValueFormat Format);
    QString CreateVarAssignCommand(QString& Token, const QString& Name, const QString& TypeName, const QString& Expr,
                                   bool IsLLDB);
    QString CreateVarUpdateCommand(QString& Token, const QString& Name, TPrintValuesFormat PrintValues);
    QString CreateDataDisassembleCommand(QString& Token, std::uint64_t StartAddress, std::uint64_t EndAddress,
                                         std::int32_t Mode);
    QString CreateDataDisassembleLinesCommand(QString& Token, std::uint64_t StartAddress, std::int32_t LinesCount,
                                              std::int32_t Mode);
    QString CreateDataDisassembleCommand(QString& Token, const QString& FileName, std::int32_t StartLine,
                                         std::int32_t LinesCount, std::int32_t Mode);
    QString CreateDataEvaluateExpressionCommand(QString& Token, const QString& Expr);
    QString CreateDataListRegisterNames(QString& Token, const TIntegerArray& Registers);
    QString CreateDataListRegisterValues(QString& Token, const TIntegerArray& Registers, TDataValueFormat Format);
    QString CreateDataListRegisterValues(QString& Token, std::int32_t Register, TDataValueFormat Format);
    QString CreateDataListXMMRegisterValues(QString& Token, const TIntegerArray& Registers, TDataValueFormat Format);
    QString CreateDataListXMMRegisterValues(QString& Token, std::int32_t Register, TDataValueFormat Format);
    QString CreateDataWriteRegisterValues(QString& Token, const TIntegerArray& Registers, const TUInt64Array& OldValues,
                                          const TUInt64Array& NewValues);
    // LLDB: Register is the position in the engine's general list of the CPU
    // (that name is written); other front ends: the front end's number.
    QString CreateDataWriteRegisterValues(QString& Token, std::int32_t Register, std::uint64_t Value, bool IsLLDB);
    QString CreateDataWriteXMMRegisterValues(QString& Token, const TIntegerArray& Registers,
                                             const TXMMRegValueArray& OldValues, const TXMMRegValueArray& NewValues);
    // LLDB's console "register write" naming the register as the front end
    // calls it.
    QString CreateCLRegisterWriteCommand(QString& Token, const QString& Name, std::uint64_t Value);
    QString CreateCLRegisterWriteCommand(QString& Token, const QString& Name, const TXMMRegValue& Value);
    QString CreateCLRegisterWriteCommand(QString& Token, const QString& Name, const TFPURegValue& Value);
    // LLDB: Register is the position in AMD64XMMRegisters.
    QString CreateDataWriteXMMRegisterValues(QString& Token, std::int32_t Register, const TXMMRegValue& Value,
                                             bool IsLLDB);
    // Registers too wide for "-data-write-register-values" (gdb reads its
    // values as 64-bit numbers): assignments such as "$st0 = ..." or
    // "$xmm1.v2_int64[0] = ...", evaluated together in C whatever the
    // session's language.
    QString CreateRegisterAssignments(QString& Token, const TStringArray& Assignments);
    // A C expression of exactly an x87 register's value (a hexadecimal
    // long double literal; infinities and zeros signed; a NaN gives the
    // default NaN, since C has no literal for a NaN's payload).
    static QString X87Expression(const TFPURegValue& Value);
    // The assignments that write an XMM register's 64-bit halves that differ
    // from Old ("$xmm1.v2_int64[1] = 0x...").
    static TStringArray XMMAssignments(const QString& Name, const TXMMRegValue& Old, const TXMMRegValue& New);
    QString CreateDataReadMemoryCommand(QString& Token, std::uint64_t Address, std::int32_t ColumnCount, bool IsLLDB,
                                        std::int32_t Offset = 0, TDataValueFormat WordFormat = dvfHex,
                                        std::int32_t WordSize = 1, std::int32_t RowCount = 1, QChar Aschar = QChar());
    QString CreateDataReadMemoryBytesCommand(QString& Token, std::uint64_t Address, std::int32_t BytesCount,
                                             std::int32_t Offset = 0);
    QString CreateDataInfoLineCommand(QString& Token, const QString& FileName, std::int32_t Line);
    QString CreateDataInfoLineCommand(QString& Token, std::uint64_t Address);
    QString CreateSymbolListLinesCommand(QString& Token, const QString& FileName);
    QString CreateFileExecAndSymbolsCommand(QString& Token, const QString& FileName);
    QString CreateFileListExecSourceFileCommand(QString& Token);
    QString CreateTargetAttachCommand(QString& Token, std::int32_t Pid);
    QString CreateTargetAttachCommand(QString& Token, const QString& FileName);
    QString CreateTargetDetachCommand(QString& Token);
    QString CreateGDBExitCommand(QString& Token);
    QString CreateExecAbortCommand(QString& Token);
    QString CreatePidInfoCommand(QString& Token);
    QString CreateTargetInfoAsyncCommand(QString& Token);
    QString CreateGDBSetCommand(QString& Token, const QString& Name, const QString& Value);
    QString CreateGDBShowCommand(QString& Token, const QString& Name);
    QString CreateInterpreterExecCommand(QString& Token, TMiCommand ConsoleCommand);
    QString CreateEnableTimingsCommand(QString& Token, const QString& Value);
    QString CreateEnableDebugHookCommand(QString& Token, const QString& Value);

    // Console requests: the line; Token = line + backslash-n.
    QString CreateCLInfoLineAddressCommand(QString& Token, const QString& FileName, std::int32_t Line);
    QString CreateCLSetVariableCommand(QString& Token, const QString& Name, const QString& Value);
    QString CreateCLSetVariableCommand(QString& Token, const QString& Name, std::uint64_t Address);
    QString CreateCLSetEnvironmentCommand(QString& Token, const QString& Name, const QString& Value, bool IsLLDB);
    QString CreateCLKillCommand(QString& Token);
    QString CreateCLHandleCommand(QString& Token, const QString& Signal, bool StopInDebugger, bool PassToProgram,
                                  bool IsLLDB);
    QString CreateCLSettingsSetCommand(QString& Token, const QString& Key, const QString& Value);
    QString CreateCLSettingsShowCommand(QString& Token, const QString& Key);

private:
    QString Line(TMiCommand Command, QString& Token, const QString& Args);
    static QString Console(QString& Token, const QString& Line);
    QString BreakInsert(QString& Token, const QString& Location, bool Temporary, bool Pending);
    QString BreakWatch(QString& Token, const QString& Expr, bool AtReadAccess, bool AtWriteAccess);

protected:
    std::atomic<std::uint32_t> FRequestId{0};

private:
    std::int32_t FAddressDigits = 8;
    TGDBCPU FCPUType;
};
