// TGDBCommand: request tokens and the builders of MI and console requests.
#include "nativedebugengine/GDBCommand.h"

namespace {

// Turns debugger operations into the text of single requests, in the dialect of gdb or LLDB. An MI
// request passes through Line and CreateMiCommand, which put a numbered token in front; a console
// request passes through Console, whose key is the line itself. In both cases the caller gets the
// text to send as the return value and the key of the reply in Token. Nothing is sent here, and
// the request counter is the state that changes between calls. Builders put a blank before an
// argument, so optional parts can be left out without stray separators.
bool IsHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

QString Num(std::int64_t v) { return QString::number(v); }

// Fixed width regardless of the processor: 0x1F becomes 000000000000001F. Hex32 relies on this,
// since the lower half must keep its leading zeros when it follows the upper one.
QString Hex16(std::uint64_t v) { return QStringLiteral("%1").arg(v, 16, 16, QLatin1Char('0')).toUpper(); }

// Puts a blank before a number instead of between numbers, so the text can be appended directly to
// a command and an empty list adds nothing.
QString JoinNumbers(const TIntegerArray& numbers)
{
    QString out;
    for (auto n : numbers) out += QLatin1Char(' ') + Num(n);
    return out;
}

// The list form of MiArgument: quoting is decided per argument, so a path with blanks does not
// fall apart into several.
QString JoinArgs(const TStringArray& args)
{
    QString out;
    for (const auto& a : args) out += QLatin1Char(' ') + MiArgument(a);
    return out;
}

QString LineLocation(const QString& FileName, std::int32_t Line) { return FileName + QLatin1Char(':') + Num(Line); }

// The XMM value as 32 hex digits: upper 8 bytes, then lower 8 bytes.
QString Hex32(const TXMMRegValue& v)
{
    // Element 1 holds the upper half, so it is written first to give one number with the most
    // significant digit in front.
    return Hex16(std::uint64_t(v.Int64Reg[1])) + Hex16(std::uint64_t(v.Int64Reg[0]));
}

// LLDB's form of a vector register's value: its bytes, low first, as one
// quoted console argument ("'{0x11 0x22 ...}'"); LLDB refuses a hexadecimal
// number for them.
QString ByteList(const std::uint8_t* Bytes, int Count)
{
    QString out = QStringLiteral("'{");
    for (int i = 0; i < Count; ++i) {
        if (i) out += QLatin1Char(' ');
        // Two digits per byte, so 5 is written as 0x05.
        out += QStringLiteral("0x%1").arg(Bytes[i], 2, 16, QLatin1Char('0'));
    }
    return out + QStringLiteral("}'");
}

} // namespace

TGDBCommand::TGDBCommand(TGDBCPU CPUType) : FCPUType(CPUType)
{
    // The width of a padded address: 16 digits for the two 64-bit processors, 8 for other types.
    FAddressDigits = (CPUType == gcAMD64 || CPUType == gcARM64) ? 16 : 8;
}

// Pads but never cuts: 0x401000 becomes 00401000 with 8 digits and 0000000000401000 with 16, while
// a longer value keeps all its digits. The 0x prefix is left to the caller, as some forms need a
// star before it.
QString TGDBCommand::Hex(std::uint64_t Address) const
{
    QString digits = QString::number(Address, 16).toUpper();
    if (digits.size() < FAddressDigits) digits.prepend(QString(FAddressDigits - digits.size(), QLatin1Char('0')));
    return digits;
}

// Adapts an expression typed in Pascal style. A leading plus is dropped, and a dollar sign
// followed by hex digits alone becomes a C number: $1F turns into 0x1F. A name such as $rip stays
// as it is, because r is no hex digit.
QString TGDBCommand::FixupExpression(const QString& Expr)
{
    // Returned without quotes, so an empty expression adds no argument at all.
    if (Expr.isEmpty()) return Expr;
    QString e = Expr;
    // A request is one line; a line break inside the expression would end it early.
    e.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (e.startsWith(QLatin1Char('+'))) {
        e.remove(0, 1);
    } else if (e.startsWith(QLatin1Char('$')) && e.size() > 1) {
        // With more digits the value would not fit into 64 bits, and the text is left unchanged.
        bool ok = e.size() <= 17; // at most 16 hex digits after "$"
        for (QChar c : QStringView(e).mid(1)) ok = ok && IsHexDigit(c);
        if (ok) e = QStringLiteral("0x") + e.mid(1);
    }
    // Quoted as an MI C-string, so the front end reads the expression back
    // unchanged; an address expression ("*0x...") stays plain where it can.
    if (e.startsWith(QLatin1Char('*'))) return MiArgument(e);
    return MiQuoted(e);
}

// Builds the token and puts the MI command text behind it. Command number 7 with request number 42
// gives 0070000000042: three digits for the command, ten for the request. Code that reads tokens
// takes these positions as fixed, so the two widths must not change on their own.
QString TGDBCommand::CreateMiCommand(TMiCommand Command, QString& Token)
{
    // Requests are built on the main thread and on the reading thread (a
    // stop's questions, the exit): one counter, no number given twice.
    const std::uint32_t id = ++FRequestId; // unsigned: wraps at 2^32
    // Ten digits hold the largest 32-bit number, 4294967295, so the request part keeps its width
    // up to the wrap.
    Token = QStringLiteral("%1%2").arg(int(Command), 3, 10, QLatin1Char('0')).arg(id, 10, 10, QLatin1Char('0'));
    return Token + MiCommandText(Command);
}

// The bare text without a token, so a caller has no key from here to match a reply with.
QString TGDBCommand::CreateCLCommand(TMiCommand Command) { return MiCommandText(Command); }

// The common end of the MI builders. Args is appended unchanged and must bring its own leading
// blank and quoting.
QString TGDBCommand::Line(TMiCommand Command, QString& Token, const QString& Args)
{
    return CreateMiCommand(Command, Token) + Args;
}

// The key ends in a backslash and an n as two characters, since the front end echoes a console
// line as an escaped C-string. It depends on the text alone, so two identical lines have the same
// key, unlike MI requests, whose number differs.
QString TGDBCommand::Console(QString& Token, const QString& Line)
{
    Token = Line + QStringLiteral("\\n");
    return Line;
}

// --- breakpoints -----------------------------------------------------------

QString TGDBCommand::CreateBreakDeleteCommand(QString& Token, std::initializer_list<std::int32_t> Breakpoints)
{
    // The list is converted explicitly to reach the array overload; passing Breakpoints on as it
    // is would call this method again.
    return CreateBreakDeleteCommand(Token, TIntegerArray(Breakpoints));
}
QString TGDBCommand::CreateBreakDeleteCommand(QString& Token, const TIntegerArray& Breakpoints)
{
    return Line(ctBreakDelete, Token, JoinNumbers(Breakpoints));
}
QString TGDBCommand::CreateBreakDisableCommand(QString& Token, const TIntegerArray& Breakpoints)
{
    return Line(ctBreakDisable, Token, JoinNumbers(Breakpoints));
}
QString TGDBCommand::CreateBreakEnableCommand(QString& Token, const TIntegerArray& Breakpoints)
{
    return Line(ctBreakEnable, Token, JoinNumbers(Breakpoints));
}

// Expects a location that is already quoted, and puts the options in front of it. With -f the
// front end accepts a location it cannot resolve yet, such as one in a library that is not loaded;
// with -t the breakpoint goes away after its first hit.
QString TGDBCommand::BreakInsert(QString& Token, const QString& Location, bool Temporary, bool Pending)
{
    QString args;
    if (Pending) args += QStringLiteral(" -f");
    if (Temporary) args += QStringLiteral(" -t");
    args += QLatin1Char(' ') + Location;
    return Line(ctBreakInsert, Token, args);
}
// The one public form where the caller decides about pending; the file and address forms below ask
// for it in any case.
QString TGDBCommand::CreateBreakInsertCommand(QString& Token, const QString& Name, bool Temporary, bool Pending)
{
    return BreakInsert(Token, MiArgument(Name), Temporary, Pending);
}
QString TGDBCommand::CreateBreakInsertCommand(QString& Token, const QString& FileName, std::int32_t Line,
                                              bool Temporary)
{
    // File and line are joined before quoting, so a name with blanks gives one quoted argument
    // holding both.
    return BreakInsert(Token, MiArgument(LineLocation(FileName, Line)), Temporary, true);
}
QString TGDBCommand::CreateBreakInsertCommand(QString& Token, std::uint64_t Address, bool IsLLDB, bool Temporary)
{
    // LLDB gets the plain decimal number, gdb the star form that marks an address: 0x401000 is
    // sent as 4198400 to the one and as *0x0000000000401000 to the other, with 16 address digits.
    // Neither contains a blank, so no quoting is applied.
    const QString loc = IsLLDB ? QString::number(Address) : QStringLiteral("*0x") + Hex(Address);
    return BreakInsert(Token, loc, Temporary, true);
}

QString ModuleLoadPattern(const QString& ModuleName)
{
    // gdb compiles the pattern as a POSIX basic regular expression; \( and
    // \| are the GNU forms of a group and an alternative.
    QString literal;
    for (const QChar c : ModuleName) {
        // These characters have a meaning in a basic expression and need a backslash to stand for
        // themselves. Plus and question mark are left out on purpose of the syntax: in the GNU
        // form a backslash would turn them into operators.
        if (QStringView(u".[]\\*^$").contains(c)) literal += QLatin1Char('\\');
        literal += c;
    }
    // The name must start the path or follow a slash, and must end it. For libfoo.so the pattern
    // is \(^\|/\)libfoo\.so$, which matches /usr/lib/libfoo.so but neither mylibfoo.so nor
    // libfoo.so.1.
    return QStringLiteral("\\(^\\|/\\)") + literal + QLatin1Char('$');
}

// Numbered as a breakpoint insertion, so that the reply is handled under that command. The token
// is kept and the command text behind it is replaced by the catch command.
QString TGDBCommand::CreateCatchLoadCommand(QString& Token, const QString& ModuleName)
{
    const QString head = CreateMiCommand(ctBreakInsert, Token);
    // The pattern is full of backslashes, so it is quoted as a C-string to arrive unchanged after
    // the MI parser has read it.
    return head.left(Token.size()) + QStringLiteral("-catch-load ") + MiQuoted(ModuleLoadPattern(ModuleName));
}

QString TGDBCommand::CreateObjfileSourcesCommand(QString& Token)
{
    return Line(ctFileListExecSourceFiles, Token, QStringLiteral(" --group-by-objfile"));
}

namespace {
// A word of a console command as gdb's argument splitter reads it back:
// quoted, with quotes and backslashes escaped.
QString ConsoleWord(const QString& Text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : Text) {
        // An unescaped quote would end the word early, and a lone backslash would be taken as the
        // start of an escape.
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}
} // namespace

// Quotes in two layers that must be applied in this order: ConsoleWord protects the file names
// from the console's argument splitter, then MiQuoted wraps the whole command as one MI argument.
// The symbols are written to OutputFile, so the reply itself does not carry them.
QString TGDBCommand::CreateObjfileSymbolsCommand(QString& Token, const QString& Objfile, const QString& OutputFile)
{
    const QString console = QStringLiteral("maint print msymbols -objfile ") + ConsoleWord(Objfile) + QLatin1Char(' ')
                            + ConsoleWord(OutputFile);
    return Line(ctInterpreterExec, Token, QStringLiteral(" console ") + MiQuoted(console));
}

QString TGDBCommand::CreateSymbolInfoCommand(QString& Token, TMiCommand Kind)
{
    const char* what = Kind == ctSymbolListTypes ? "types" : Kind == ctSymbolListVariables ? "variables" : "functions";
    // A kind other than types and variables is turned into functions, so the number in the token
    // agrees with the command text chosen above.
    if (Kind != ctSymbolListTypes && Kind != ctSymbolListVariables) Kind = ctSymbolListFunctions;
    // Built for its token only; the text behind it is replaced on the next line.
    const QString head = CreateMiCommand(Kind, Token);
    return head.left(Token.size()) + QStringLiteral("-symbol-info-") + QLatin1String(what);
}

// The access option goes before the expression: "-break-watch" reads its
// options first and takes everything after the expression as garbage.
QString TGDBCommand::BreakWatch(QString& Token, const QString& Expr, bool AtReadAccess, bool AtWriteAccess)
{
    QString args;
    // Write access has no option because it is the default of the command. Write alone, or neither
    // flag, therefore gives a plain write watchpoint; read alone gives -r and both give -a.
    if (AtReadAccess && AtWriteAccess) args += QStringLiteral(" -a");
    else if (AtReadAccess) args += QStringLiteral(" -r");
    return Line(ctBreakWatch, Token, args + QLatin1Char(' ') + Expr);
}
QString TGDBCommand::CreateBreakWatchCommand(QString& Token, const QString& Expr, bool AtReadAccess, bool AtWriteAccess)
{
    return BreakWatch(Token, MiArgument(Expr), AtReadAccess, AtWriteAccess);
}
QString TGDBCommand::CreateBreakWatchCommand(QString& Token, std::uint64_t Address, bool AtReadAccess,
                                             bool AtWriteAccess, bool Pascal)
{
    // The dereference is spelled in the debuggee's language: for address 0x1000 with 8 digits,
    // Pascal gets 0x00001000^ and C gets *0x00001000.
    const QString expr =
        Pascal ? QStringLiteral("0x") + Hex(Address) + QLatin1Char('^') : QStringLiteral("*0x") + Hex(Address);
    return BreakWatch(Token, expr, AtReadAccess, AtWriteAccess);
}

// --- program and environment -------------------------------------------------

// The arguments are the program's command line, passed on as they stand.
QString TGDBCommand::CreateExecArgumentsCommand(QString& Token, const TStringArray& Args)
{
    QString args;
    // Joined without MiArgument: quotes the user wrote belong to the debuggee's command line and
    // must not be escaped again.
    for (const auto& a : Args) args += QLatin1Char(' ') + a;
    return Line(ctExecArguments, Token, args);
}
QString TGDBCommand::CreateExecArgumentsCommand(QString& Token, const QString& Args)
{
    return Line(ctExecArguments, Token, QLatin1Char(' ') + Args);
}
QString TGDBCommand::CreateEnvCdCommand(QString& Token, const QString& Dir)
{
    return Line(ctEnvironmentCd, Token, QLatin1Char(' ') + MiQuoted(Dir));
}
QString TGDBCommand::CreateEnvDirCommand(QString& Token, const TStringArray& Paths, bool Reset)
{
    // The reset option has to come before the directories. With Reset and no paths the request
    // carries the option alone, which asks for the default search path.
    return Line(ctEnvironmentDirectory, Token, (Reset ? QStringLiteral(" -r") : QString()) + JoinArgs(Paths));
}
QString TGDBCommand::CreateEnvPathCommand(QString& Token, const TStringArray& Paths, bool Reset)
{
    return Line(ctEnvironmentPath, Token, (Reset ? QStringLiteral(" -r") : QString()) + JoinArgs(Paths));
}

// --- threads and execution ---------------------------------------------------

QString TGDBCommand::CreateThreadInfoCommand(QString& Token, std::int32_t Id)
{
    // The id -1 stands for no particular thread: the argument is left out and the front end
    // reports all of them.
    return Line(ctThreadInfo, Token, Id == -1 ? QString() : QLatin1Char(' ') + Num(Id));
}
QString TGDBCommand::CreateThreadListIdsCommand(QString& Token) { return Line(ctThreadListIds, Token, {}); }
QString TGDBCommand::CreateThreadSelectCommand(QString& Token, std::int32_t Id)
{
    return Line(ctThreadSelect, Token, QLatin1Char(' ') + Num(Id));
}
QString TGDBCommand::CreateExecContinueCommand(QString& Token) { return Line(ctExecContinue, Token, {}); }
QString TGDBCommand::CreateExecFinishCommand(QString& Token) { return Line(ctExecFinish, Token, {}); }
QString TGDBCommand::CreateExecInterruptCommand(QString& Token) { return Line(ctExecInterrupt, Token, {}); }
QString TGDBCommand::CreateExecNextCommand(QString& Token) { return Line(ctExecNext, Token, {}); }
QString TGDBCommand::CreateExecNextInstructionCommand(QString& Token) { return Line(ctExecNextInstruction, Token, {}); }
QString TGDBCommand::CreateExecReturnCommand(QString& Token) { return Line(ctExecReturn, Token, {}); }
QString TGDBCommand::CreateExecStepCommand(QString& Token) { return Line(ctExecStep, Token, {}); }
QString TGDBCommand::CreateExecStepInstructionCommand(QString& Token) { return Line(ctExecStepInstruction, Token, {}); }
QString TGDBCommand::CreateExecRunCommand(QString& Token, bool StopAtEntry)
{
    // With --start gdb stops at the beginning of the main program; without it the debuggee runs
    // until something else stops it.
    return Line(ctExecRun, Token, StopAtEntry ? QStringLiteral(" --start") : QString());
}
QString TGDBCommand::CreateExecUntilCommand(QString& Token, const QString& FileName, std::int32_t Line)
{
    QString args;
    // The location is sent if both parts are given. If the name is empty or the line is -1, the
    // bare command goes out, which runs on in the current frame.
    if (!FileName.isEmpty() && Line != -1) args = QLatin1Char(' ') + MiArgument(LineLocation(FileName, Line));
    // The parameter Line hides the method of that name, so the call needs this.
    return this->Line(ctExecUntil, Token, args);
}

// --- stack -------------------------------------------------------------------

QString TGDBCommand::CreateStackInfoFrameCommand(QString& Token) { return Line(ctStackInfoFrame, Token, {}); }
QString TGDBCommand::CreateStackInfoDepthCommand(QString& Token, std::int32_t MaxDepth)
{
    // The depth -1 means no limit and is left out. With a limit the front end stops counting
    // there, which saves time on very deep stacks.
    return Line(ctStackInfoDepth, Token, MaxDepth == -1 ? QString() : QLatin1Char(' ') + Num(MaxDepth));
}
QString TGDBCommand::CreateStackListArgumentsCommand(QString& Token, bool NameOnly, std::int32_t LowFrame,
                                                     std::int32_t HighFrame)
{
    // The first argument selects the values: 0 asks for names alone, 1 for names with values.
    QString args = NameOnly ? QStringLiteral(" 0") : QStringLiteral(" 1");
    // LowFrame decides for both numbers: at -1 the range is left out and HighFrame is ignored.
    // Otherwise both are sent as they stand, since the command expects a pair.
    if (LowFrame != -1) args += QLatin1Char(' ') + Num(LowFrame) + QLatin1Char(' ') + Num(HighFrame);
    return Line(ctStackListArguments, Token, args);
}
QString TGDBCommand::CreateStackListFramesCommand(QString& Token, std::int32_t LowFrame, std::int32_t HighFrame)
{
    QString args;
    // The same rule as for the arguments of the stack, so one pair of limits can be used for both
    // requests and their frames match up.
    if (LowFrame != -1) args = QLatin1Char(' ') + Num(LowFrame) + QLatin1Char(' ') + Num(HighFrame);
    return Line(ctStackListFrames, Token, args);
}
QString TGDBCommand::CreateStackListLocalsCommand(QString& Token, TPrintValuesFormat PrintValues)
{
    return Line(ctStackListLocals, Token, QLatin1Char(' ') + PrintValuesText(PrintValues));
}
QString TGDBCommand::CreateStackSelectFrameCommand(QString& Token, std::int32_t FrameIndex)
{
    return Line(ctStackSelectFrame, Token, QLatin1Char(' ') + Num(FrameIndex));
}

// --- variable objects --------------------------------------------------------

QString TGDBCommand::CreateVarCreateCommand(QString& Token, const QString& Name, const QString& Expr,
                                            std::uint64_t FrameAddress)
{
    // A star evaluates in the frame selected at the time of the request. An address ties the
    // variable object to that frame, whichever one is selected; zero can therefore not be used as
    // a real frame address.
    const QString frame = FrameAddress == 0 ? QStringLiteral("*") : QStringLiteral("0x") + Hex(FrameAddress);
    return Line(ctVarCreate, Token,
                QLatin1Char(' ') + MiArgument(Name) + QLatin1Char(' ') + frame + QLatin1Char(' ')
                    + FixupExpression(Expr));
}
QString TGDBCommand::CreateVarCreateCommand(QString& Token, const QString& Name, std::uint64_t Address,
                                            std::uint64_t FrameAddress)
{
    // The star in front makes FixupExpression treat the text as an address expression and skip its
    // rewriting of plus and dollar signs.
    return CreateVarCreateCommand(Token, Name, QStringLiteral("*0x") + Hex(Address), FrameAddress);
}
QString TGDBCommand::CreateVarDeleteCommand(QString& Token, const QString& Name, bool ChildrenOnly)
{
    // With -c the children are deleted and the object itself stays usable.
    return Line(ctVarDelete, Token,
                (ChildrenOnly ? QStringLiteral(" -c") : QString()) + QLatin1Char(' ') + MiArgument(Name));
}
QString TGDBCommand::CreateVarSetFormatCommand(QString& Token, const QString& Name, TDataValueFormat Format)
{
    return Line(ctVarSetFormat, Token, QLatin1Char(' ') + MiArgument(Name) + QLatin1Char(' ') + VarFormatName(Format));
}
QString TGDBCommand::CreateVarInfoNumChildrenCommand(QString& Token, const QString& Name)
{
    return Line(ctVarInfoNumChildren, Token, QLatin1Char(' ') + MiArgument(Name));
}
QString TGDBCommand::CreateVarInfoTypeCommand(QString& Token, const QString& Name)
{
    return Line(ctVarInfoType, Token, QLatin1Char(' ') + MiArgument(Name));
}
QString TGDBCommand::CreateVarInfoExpressionCommand(QString& Token, const QString& Name)
{
    return Line(ctVarInfoExpression, Token, QLatin1Char(' ') + MiArgument(Name));
}
QString TGDBCommand::CreateVarInfoPathExpressionCommand(QString& Token, const QString& Name)
{
    return Line(ctVarInfoPathExpression, Token, QLatin1Char(' ') + MiArgument(Name));
}
QString TGDBCommand::CreateVarShowAttributesCommand(QString& Token, const QString& Name)
{
    return Line(ctVarShowAttributes, Token, QLatin1Char(' ') + MiArgument(Name));
}
QString TGDBCommand::CreateVarListChildrenCommand(QString& Token, const QString& Name, bool IsLLDB,
                                                  TPrintValuesFormat PrintValues)
{
    QString args;
    // No values is the command's default, so the option is left out in that case.
    if (PrintValues != pvfNoValues) args += QLatin1Char(' ') + PrintValuesText(PrintValues);
    args += QLatin1Char(' ') + MiArgument(Name);
    // LLDB gets an explicit range behind the name, which keeps the reply for a huge array within
    // 5000 children.
    if (IsLLDB) args += QStringLiteral(" 0 5000");
    return Line(ctVarListChildren, Token, args);
}
QString TGDBCommand::CreateVarEvaluateExpressionCommand(QString& Token, const QString& Name, TDataValueFormat Format)
{
    QString args;
    // Raw sends no -f, so the format set earlier on the variable object applies; another format
    // holds for this one evaluation.
    if (Format != dvfRaw) args += QStringLiteral(" -f ") + VarFormatName(Format);
    return Line(ctVarEvaluateExpression, Token, args + QLatin1Char(' ') + MiArgument(Name));
}
// Quoting depends on the type. For LLDB an int or double value is quoted in every case. For a char
// the single quotes are taken off, so 'A' is sent as "A". Other values go through MiArgument,
// which leaves simple ones plain.
QString TGDBCommand::CreateVarAssignCommand(QString& Token, const QString& Name, const QString& TypeName,
                                            const QString& Expr, bool IsLLDB)
{
    QString value;
    if (IsLLDB && (TypeName == QLatin1String("int") || TypeName == QLatin1String("double"))) {
        value = MiQuoted(Expr);
    } else if (TypeName == QLatin1String("char") && Expr.size() > 1 && Expr.startsWith(QLatin1Char('\''))
               && Expr.endsWith(QLatin1Char('\''))) {
        value = MiQuoted(Expr.mid(1, Expr.size() - 2));
    } else {
        value = MiArgument(Expr);
    }
    return Line(ctVarAssign, Token, QLatin1Char(' ') + MiArgument(Name) + QLatin1Char(' ') + value);
}
QString TGDBCommand::CreateVarUpdateCommand(QString& Token, const QString& Name, TPrintValuesFormat PrintValues)
{
    QString args;
    if (PrintValues != pvfNoValues) args += QLatin1Char(' ') + PrintValuesText(PrintValues);
    return Line(ctVarUpdate, Token, args + QLatin1Char(' ') + MiArgument(Name));
}

// --- data --------------------------------------------------------------------

QString TGDBCommand::CreateDataDisassembleCommand(QString& Token, std::uint64_t StartAddress, std::uint64_t EndAddress,
                                                  std::int32_t Mode)
{
    // The double dash ends the options, so the mode behind it is read as a plain argument. Start
    // and end belong together in this form.
    return Line(ctDataDisassemble, Token,
                QStringLiteral(" -s 0x") + Hex(StartAddress) + QStringLiteral(" -e 0x") + Hex(EndAddress)
                    + QStringLiteral(" -- ") + Num(Mode));
}
QString TGDBCommand::CreateDataDisassembleLinesCommand(QString& Token, std::uint64_t StartAddress,
                                                       std::int32_t LinesCount, std::int32_t Mode)
{
    return Line(ctDataDisassemble, Token,
                QStringLiteral(" -s 0x") + Hex(StartAddress) + QStringLiteral(" -n ") + Num(LinesCount)
                    + QStringLiteral(" -- ") + Num(Mode));
}
QString TGDBCommand::CreateDataDisassembleCommand(QString& Token, const QString& FileName, std::int32_t StartLine,
                                                  std::int32_t LinesCount, std::int32_t Mode)
{
    // Selects by source position instead of by address. The count is passed on unchanged, and gdb
    // takes -1 as the whole function around the line.
    return Line(ctDataDisassemble, Token,
                QStringLiteral(" -f ") + MiArgument(FileName) + QStringLiteral(" -l ") + Num(StartLine)
                    + QStringLiteral(" -n ") + Num(LinesCount) + QStringLiteral(" -- ") + Num(Mode));
}
QString TGDBCommand::CreateDataEvaluateExpressionCommand(QString& Token, const QString& Expr)
{
    // Goes through FixupExpression, so a Pascal number such as $10 is evaluated as 0x10 and not as
    // an entry of the value history.
    return Line(ctDataEvaluateExpression, Token, QLatin1Char(' ') + FixupExpression(Expr));
}
QString TGDBCommand::CreateDataListRegisterNames(QString& Token, const TIntegerArray& Registers)
{
    // An empty list gives the bare command, which asks for the names of all registers; a name's
    // place in that reply is its register number.
    return Line(ctDataListRegisterNames, Token, JoinNumbers(Registers));
}
QString TGDBCommand::CreateDataListRegisterValues(QString& Token, const TIntegerArray& Registers,
                                                  TDataValueFormat Format)
{
    // The format letter comes first and applies to all registers of the request.
    return Line(ctDataListRegisterValues, Token,
                QLatin1Char(' ') + DataValueFormatLetter(Format) + JoinNumbers(Registers));
}
QString TGDBCommand::CreateDataListRegisterValues(QString& Token, std::int32_t Register, TDataValueFormat Format)
{
    return CreateDataListRegisterValues(Token, TIntegerArray{Register}, Format);
}
// Differs from the general register request by the command number in the token alone. That number
// lets the reader of a reply choose the XMM result class although the command text is the same.
QString TGDBCommand::CreateDataListXMMRegisterValues(QString& Token, const TIntegerArray& Registers,
                                                     TDataValueFormat Format)
{
    return Line(ctDataListXMMRegisterValues, Token,
                QLatin1Char(' ') + DataValueFormatLetter(Format) + JoinNumbers(Registers));
}
QString TGDBCommand::CreateDataListXMMRegisterValues(QString& Token, std::int32_t Register, TDataValueFormat Format)
{
    return CreateDataListXMMRegisterValues(Token, TIntegerArray{Register}, Format);
}
// Writes the registers that changed, as pairs of number and value. With registers 0 and 1, old
// values 5 and 6 and new values 5 and 7, the request holds register 1 with value 7 and nothing for
// register 0.
QString TGDBCommand::CreateDataWriteRegisterValues(QString& Token, const TIntegerArray& Registers,
                                                   const TUInt64Array& OldValues, const TUInt64Array& NewValues)
{
    QString args = QStringLiteral(" x");
    // The three lists run in parallel, and the shorter of Registers and NewValues ends the loop.
    for (qsizetype i = 0; i < NewValues.size() && i < Registers.size(); ++i) {
        // A register without an old value cannot be compared and is written.
        if (i < OldValues.size() && OldValues[i] == NewValues[i]) continue;
        args += QLatin1Char(' ') + Num(Registers[i]) + QStringLiteral(" 0x") + Hex(NewValues[i]);
    }
    return Line(ctDataWriteRegisterValues, Token, args);
}
// For LLDB the write becomes a console command, so Token is then the console key and not a number.
QString TGDBCommand::CreateDataWriteRegisterValues(QString& Token, std::int32_t Register, std::uint64_t Value,
                                                   bool IsLLDB)
{
    if (IsLLDB) {
        const TStringArray& names = GeneralRegisters(FCPUType);
        // LLDB wants a name, so Register serves as index into the processor's register list. A
        // number outside the list is sent as digits instead of reading past the end.
        const QString name = Register >= 0 && Register < names.size() ? names[Register] : Num(Register);
        return Console(Token,
                       MiCommandText(ctCLRegisterWrite) + QLatin1Char(' ') + name + QStringLiteral(" 0x") + Hex(Value));
    }
    return Line(ctDataWriteRegisterValues, Token,
                QStringLiteral(" x ") + Num(Register) + QStringLiteral(" 0x") + Hex(Value));
}
QString TGDBCommand::CreateCLRegisterWriteCommand(QString& Token, const QString& Name, std::uint64_t Value)
{
    return Console(Token,
                   MiCommandText(ctCLRegisterWrite) + QLatin1Char(' ') + Name + QStringLiteral(" 0x") + Hex(Value));
}
QString TGDBCommand::CreateCLRegisterWriteCommand(QString& Token, const QString& Name, const TXMMRegValue& Value)
{
    // The 16 bytes are the full 128 bits of the register, in memory order.
    return Console(Token, MiCommandText(ctCLRegisterWrite) + QLatin1Char(' ') + Name + QLatin1Char(' ')
                              + ByteList(Value.ByteReg, 16));
}
QString TGDBCommand::CreateCLRegisterWriteCommand(QString& Token, const QString& Name, const TFPURegValue& Value)
{
    // An x87 value has 80 bits, hence 10 bytes: 8 of significand followed by 2 of sign and
    // exponent.
    return Console(Token, MiCommandText(ctCLRegisterWrite) + QLatin1Char(' ') + Name + QLatin1Char(' ')
                              + ByteList(Value.Bytes, 10));
}
QString TGDBCommand::CreateRegisterAssignments(QString& Token, const TStringArray& Assignments)
{
    // The comma is the C operator that evaluates one operand after the other, so a single request
    // carries out all assignments in order. The language is forced to C because a Pascal debuggee
    // would have the expression read by other rules.
    return Line(ctDataEvaluateExpression, Token,
                QStringLiteral(" --language c ") + MiQuoted(QStringList(Assignments).join(QStringLiteral(", "))));
}
// Writes an 80-bit value as a C expression that gives back the same number, without a detour
// through double, which would lose 11 bits of the significand. Infinities, not-a-number and zeros
// have no usable hexadecimal form and are built from divisions or a fixed literal.
QString TGDBCommand::X87Expression(const TFPURegValue& Value)
{
    const std::uint64_t significand = Value.Low64();
    // The upper 16 bits hold the sign in bit 15 and the exponent in the 15 bits below.
    const bool negative = (Value.High16() & 0x8000) != 0;
    const int exponent = Value.High16() & 0x7FFF;
    const QString sign = negative ? QStringLiteral("-") : QString();
    if (exponent == 0x7FFF) {
        // Infinity: only the integer bit (or nothing) in the significand.
        if ((significand << 1) == 0) return sign + QStringLiteral("1.0l/0");
        // Zero divided by zero gives a not-a-number, but sign and payload of the original value
        // are not carried over.
        return QStringLiteral("0.0l/0");
    }
    // Minus one divided by infinity gives a negative zero, with its sign bit set by the
    // calculation itself.
    if (significand == 0) return negative ? QStringLiteral("-1.0l/(1.0l/0)") : QStringLiteral("0x0p+0l");
    // value = significand * 2^(exponent - 16383 - 63); a denormal's
    // exponent counts as 1.
    const int power = (exponent == 0 ? 1 : exponent) - 16383 - 63;
    // For 1.0 the significand is 0x8000000000000000 and the exponent 16383, so the power is -63
    // and the text 0x8000000000000000p-63l. The suffix makes it a long double, which holds all 64
    // bits.
    return sign + QStringLiteral("0x") + QString::number(significand, 16) + QLatin1Char('p')
           + (power >= 0 ? QStringLiteral("+") : QString()) + QString::number(power) + QLatin1Char('l');
}
// Gives up to two assignments, one for a 64-bit half that changed, in the form
// CreateRegisterAssignments joins. If just the upper half of xmm3 becomes 1, the list holds
// $xmm3.v2_int64[1] = 0x0000000000000001. Equal values give an empty list, which the caller can
// test before sending anything.
TStringArray TGDBCommand::XMMAssignments(const QString& Name, const TXMMRegValue& Old, const TXMMRegValue& New)
{
    TStringArray out;
    for (int half = 0; half < 2; ++half) {
        if (Old.Int64Reg[half] == New.Int64Reg[half]) continue;
        out << QStringLiteral("$%1.v2_int64[%2] = 0x%3")
                   .arg(Name, QString::number(half), Hex16(std::uint64_t(New.Int64Reg[half])));
    }
    return out;
}
QString TGDBCommand::CreateDataWriteXMMRegisterValues(QString& Token, const TIntegerArray& Registers,
                                                      const TXMMRegValueArray& OldValues,
                                                      const TXMMRegValueArray& NewValues)
{
    // The same selection as for general registers, but with 32 hex digits per value. The token
    // carries the general write command, so there is no separate XMM number on the writing side.
    QString args = QStringLiteral(" x");
    for (qsizetype i = 0; i < NewValues.size() && i < Registers.size(); ++i) {
        if (i < OldValues.size() && XMMRegisterEqual(OldValues[i], NewValues[i])) continue;
        args += QLatin1Char(' ') + Num(Registers[i]) + QStringLiteral(" 0x") + Hex32(NewValues[i]);
    }
    return Line(ctDataWriteRegisterValues, Token, args);
}
QString TGDBCommand::CreateDataWriteXMMRegisterValues(QString& Token, std::int32_t Register, const TXMMRegValue& Value,
                                                      bool IsLLDB)
{
    if (IsLLDB) {
        // Here the number is an index into the XMM name list, starting at 0, whereas the gdb form
        // below sends it as the front end's own register number.
        const QString name =
            Register >= 0 && Register < AMD64XMMRegisters.size() ? AMD64XMMRegisters[Register] : Num(Register);
        return CreateCLRegisterWriteCommand(Token, name, Value);
    }
    return Line(ctDataWriteRegisterValues, Token,
                QStringLiteral(" x ") + Num(Register) + QStringLiteral(" 0x") + Hex32(Value));
}
QString TGDBCommand::CreateDataReadMemoryCommand(QString& Token, std::uint64_t Address, std::int32_t ColumnCount,
                                                 bool IsLLDB, std::int32_t Offset, TDataValueFormat WordFormat,
                                                 std::int32_t WordSize, std::int32_t RowCount, QChar Aschar)
{
    // For LLDB the column count is taken as the number of bytes; format, word size, row count and
    // the character for unprintable bytes have no place in that command and are ignored.
    if (IsLLDB) return CreateDataReadMemoryBytesCommand(Token, Address, ColumnCount, Offset);
    QString args;
    if (Offset != 0) args += QStringLiteral(" -o ") + Num(Offset);
    // The order is fixed by the command: address, format, word size, rows, columns. The amount
    // read is the product of the last three, so size 4 with 2 rows of 8 columns reads 64 bytes.
    args += QStringLiteral(" 0x") + Hex(Address) + QLatin1Char(' ') + DataValueFormatLetter(WordFormat)
            + QLatin1Char(' ') + Num(WordSize) + QLatin1Char(' ') + Num(RowCount) + QLatin1Char(' ') + Num(ColumnCount);
    // A null character means that no text column is wanted, and the argument is left out.
    if (!Aschar.isNull()) args += QLatin1Char(' ') + MiArgument(QString(Aschar));
    return Line(ctDataReadMemory, Token, args);
}
QString TGDBCommand::CreateDataReadMemoryBytesCommand(QString& Token, std::uint64_t Address, std::int32_t BytesCount,
                                                      std::int32_t Offset)
{
    QString args;
    // The offset is an option and must precede the address; zero is the default and is not sent.
    if (Offset != 0) args += QStringLiteral(" -o ") + Num(Offset);
    args += QStringLiteral(" 0x") + Hex(Address) + QLatin1Char(' ') + Num(BytesCount);
    return Line(ctDataReadMemoryBytes, Token, args);
}
QString TGDBCommand::CreateDataInfoLineCommand(QString& Token, const QString& FileName, std::int32_t Line)
{
    // Called through this because the parameter Line hides the method.
    return this->Line(ctDataInfoLine, Token, QLatin1Char(' ') + MiArgument(LineLocation(FileName, Line)));
}
QString TGDBCommand::CreateDataInfoLineCommand(QString& Token, std::uint64_t Address)
{
    // The star tells the front end that an address follows and not a line or function name.
    return Line(ctDataInfoLine, Token, QStringLiteral(" *0x") + Hex(Address));
}

// --- symbols, files, targets, settings -----------------------------------------

QString TGDBCommand::CreateSymbolListLinesCommand(QString& Token, const QString& FileName)
{
    return Line(ctSymbolListLines, Token, QLatin1Char(' ') + MiArgument(FileName));
}
QString TGDBCommand::CreateFileExecAndSymbolsCommand(QString& Token, const QString& FileName)
{
    // Quoted in every case, unlike most names here, so blanks and backslashes in the path need no
    // separate look.
    return Line(ctFileExecAndSymbols, Token, QLatin1Char(' ') + MiQuoted(FileName));
}
QString TGDBCommand::CreateFileListExecSourceFileCommand(QString& Token)
{
    return Line(ctFileListExecSourceFile, Token, {});
}
QString TGDBCommand::CreateTargetAttachCommand(QString& Token, std::int32_t Pid)
{
    return Line(ctTargetAttach, Token, QLatin1Char(' ') + Num(Pid));
}
QString TGDBCommand::CreateTargetAttachCommand(QString& Token, const QString& FileName)
{
    return Line(ctTargetAttach, Token, QLatin1Char(' ') + MiArgument(FileName));
}
QString TGDBCommand::CreateTargetDetachCommand(QString& Token) { return Line(ctTargetDetach, Token, {}); }
QString TGDBCommand::CreateGDBExitCommand(QString& Token) { return Line(ctGdbExit, Token, {}); }
QString TGDBCommand::CreateExecAbortCommand(QString& Token) { return Line(ctExecAbort, Token, {}); }
QString TGDBCommand::CreatePidInfoCommand(QString& Token) { return Line(ctPidInfo, Token, {}); }
QString TGDBCommand::CreateTargetInfoAsyncCommand(QString& Token) { return Line(ctTargetInfoAsync, Token, {}); }
// Settings are the front end's own words ("print elements" 2048): passed on
// as they stand.
QString TGDBCommand::CreateGDBSetCommand(QString& Token, const QString& Name, const QString& Value)
{
    return Line(ctGdbSet, Token, QLatin1Char(' ') + Name + QLatin1Char(' ') + Value);
}
QString TGDBCommand::CreateGDBShowCommand(QString& Token, const QString& Name)
{
    return Line(ctGdbShow, Token, QLatin1Char(' ') + Name);
}
// The console command is one argument of "-interpreter-exec": quoted when
// it has more than one word.
QString TGDBCommand::CreateInterpreterExecCommand(QString& Token, TMiCommand ConsoleCommand)
{
    return Line(ctInterpreterExec, Token, QStringLiteral(" console ") + MiArgument(MiCommandText(ConsoleCommand)));
}
QString TGDBCommand::CreateEnableTimingsCommand(QString& Token, const QString& Value)
{
    return Line(ctEnableTimings, Token, QLatin1Char(' ') + Value);
}
QString TGDBCommand::CreateEnableDebugHookCommand(QString& Token, const QString& Value)
{
    return Line(ctEnableDebugHook, Token, QLatin1Char(' ') + Value);
}

// --- console requests ----------------------------------------------------------

namespace {
// A file name in a console location: quoted when it holds a blank or quote.
QString ConsoleFile(const QString& FileName)
{
    // One such character is enough to quote the whole name; other names stay plain, which also
    // keeps the reply key simple.
    for (QChar c : FileName)
        if (c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'')) return MiQuoted(FileName);
    return FileName;
}
} // namespace

// Quotes the file alone and leaves the colon and line outside, as in "my file.c":12. The MI
// builders instead quote file and line together, so the two forms are not interchangeable.
QString TGDBCommand::CreateCLInfoLineAddressCommand(QString& Token, const QString& FileName, std::int32_t Line)
{
    return Console(Token, MiCommandText(ctCLInfoLineAddress) + QLatin1Char(' ') + ConsoleFile(FileName)
                              + QLatin1Char(':') + Num(Line));
}
QString TGDBCommand::CreateCLSetVariableCommand(QString& Token, const QString& Name, const QString& Value)
{
    // Name and Value are inserted unquoted, so the console evaluates Value as an expression in the
    // current language.
    return Console(Token, MiCommandText(ctCLSetVariable) + QLatin1Char(' ') + Name + QStringLiteral(" = ") + Value);
}
QString TGDBCommand::CreateCLSetVariableCommand(QString& Token, const QString& Name, std::uint64_t Address)
{
    return Console(Token,
                   MiCommandText(ctCLSetVariable) + QLatin1Char(' ') + Name + QStringLiteral(" = 0x") + Hex(Address));
}
QString TGDBCommand::CreateCLSetEnvironmentCommand(QString& Token, const QString& Name, const QString& Value,
                                                   bool IsLLDB)
{
    // LLDB takes the variable as one word, NAME=value, while the gdb form has blanks around the
    // equals sign. Value is not quoted in either form.
    if (IsLLDB)
        return Console(Token,
                       MiCommandText(ctCLSetTargetEnvironment) + QLatin1Char(' ') + Name + QLatin1Char('=') + Value);
    return Console(Token, MiCommandText(ctCLSetEnvironment) + QLatin1Char(' ') + Name + QStringLiteral(" = ") + Value);
}
// The line has no arguments, so each kill request has the same key.
QString TGDBCommand::CreateCLKillCommand(QString& Token) { return Console(Token, MiCommandText(ctCLKill)); }
QString TGDBCommand::CreateCLHandleCommand(QString& Token, const QString& Signal, bool StopInDebugger,
                                           bool PassToProgram, bool IsLLDB)
{
    // The two front ends differ in order and wording. For SIGUSR1 with no stop but passing on,
    // LLDB gets -s false -p true SIGUSR1 and gdb gets SIGUSR1 nostop pass. Both choices are
    // spelled out, so nothing depends on an earlier setting of the signal.
    if (IsLLDB)
        return Console(Token, MiCommandText(ctCLProcessHandle)
                                  + (StopInDebugger ? QStringLiteral(" -s true") : QStringLiteral(" -s false"))
                                  + (PassToProgram ? QStringLiteral(" -p true") : QStringLiteral(" -p false"))
                                  + QLatin1Char(' ') + Signal);
    return Console(Token, MiCommandText(ctCLHandle) + QLatin1Char(' ') + Signal
                              + (StopInDebugger ? QStringLiteral(" stop") : QStringLiteral(" nostop"))
                              + (PassToProgram ? QStringLiteral(" pass") : QStringLiteral(" nopass")));
}
QString TGDBCommand::CreateCLSettingsSetCommand(QString& Token, const QString& Key, const QString& Value)
{
    // The value is passed on as it stands, so a caller whose value holds blanks must bring the
    // quoting along. It is also part of the reply key.
    return Console(Token, MiCommandText(ctCLSettingsSet) + QLatin1Char(' ') + Key + QLatin1Char(' ') + Value);
}
QString TGDBCommand::CreateCLSettingsShowCommand(QString& Token, const QString& Key)
{
    return Console(Token, MiCommandText(ctCLSettingsShow) + QLatin1Char(' ') + Key);
}
