// Replays a recorded front-end transcript through the reply parser: every
// request gets the result object its command uses, every reply is fed as
// the kernel would deliver it, and each result is checked against the
// result record the front end actually sent.
#pragma once

#include "MiDriver.h"
#include "RecordingProcess.h"

#include <QRegularExpression>

#include <map>
#include <memory>

// Holds the outcome of replaying a transcript: the recording process, the result objects, the
// requests in order and the mismatches found. ReplayTranscript splits the text into exchanges,
// picks a result object for a request line through ReplayResultFor, registers it with the process
// and then feeds the reply. Results are keyed as the command builder keys them, by the 13-digit
// token or by the console line with a literal \n. After the last exchange the tokened results are
// compared with the transcript, and tests fetch single results by the start of their request.
struct TReplay {
    IPtr<TRecordingProcess> P;
    std::map<QString, std::unique_ptr<TGDBResult>> Results; // by token or console key
    QStringList Requests;                                   // in order sent
    QStringList Problems;

    // Searches in sending order and returns the first match that has a result, passing over
    // matching requests for which nothing waited. The prefix may be given with or without the
    // token: "-break-insert" is compared after the first 13 characters, "kill" from the start of
    // the line. The pointer stays owned by Results.
    TGDBResult* ByRequest(const QString& Prefix) const
    {
        for (const auto& r : Requests)
            if (r.mid(13).startsWith(Prefix) || r.startsWith(Prefix)) {
                // Console requests carry no token, so their key is the line followed by a
                // backslash and an n as two characters, the form TGDBCommand::Console produces.
                const QString key = IsTokened(r) ? r.left(13) : r + QStringLiteral("\\n");
                const auto it = Results.find(key);
                if (it != Results.end()) return it->second.get();
            }
        return nullptr;
    }
    template <class T>
    T* Get(const QString& Prefix) const { return dynamic_cast<T*>(ByRequest(Prefix)); }

    static bool IsTokened(const QString& Line)
    {
        // Three digits of command number and ten of request number, then the dash that starts an
        // MI command.
        static const QRegularExpression re(QStringLiteral("^\\d{13}-"));
        return re.match(Line).hasMatch();
    }
};

// The result object a request line asks for (null: nothing waits).
inline std::unique_ptr<TGDBResult> ResultFor(const QString& Line, bool IsLLDB)
{
    if (!TReplay::IsTokened(Line)) {
        // The file is either quoted or free of blanks: both main.c:12 and "my file.c":12 match.
        // The greedy match leaves the last colon to separate the line number, so a colon inside
        // the name does no harm.
        static const QRegularExpression info(QStringLiteral("^info line (\"[^\"]*\"|\\S+):(\\d+)$"));
        const auto m = info.match(Line);
        if (m.hasMatch()) {
            QString file = m.captured(1);
            // The result object gets the bare name, without the quotes the request needed.
            if (file.startsWith('"')) file = file.mid(1, file.size() - 2);
            return std::make_unique<TCLInfoLineAddressResult>(file, m.captured(2).toInt());
        }
        if (Line == QLatin1String("kill")) return std::make_unique<TCLKillResult>();
        return nullptr;
    }
    // The token starts with the command's enum value in decimal, so the result class is chosen
    // from the token and not from the command text.
    const auto command = TMiCommand(Line.left(3).toInt());
    const QStringList words = Line.mid(13).split(' ', Qt::SkipEmptyParts);
    // Word 0 is the command and word 1 the format letter, so register numbers start at 2:
    // "-data-list-register-values x 0 1" yields 0 and 1.
    auto numbersAfter = [&](int from) {
        TIntegerArray ids;
        for (int i = from; i < words.size(); ++i) ids << words[i].toInt();
        return ids;
    };
    switch (command) {
    case ctBreakInsert: return std::make_unique<TBreakInsertResult>();
    case ctBreakWatch: return std::make_unique<TBreakWatchResult>();
    case ctSymbolListLines: return std::make_unique<TSymbolListLinesResult>(true);
    case ctThreadListIds: return std::make_unique<TThreadListIdsResult>();
    case ctThreadInfo: return std::make_unique<TThreadInfoResult>(false);
    case ctPidInfo: return std::make_unique<TPidInfoResult>();
    case ctTargetInfoAsync: return std::make_unique<TTargetInfoAsyncResult>();
    case ctThreadSelect: return std::make_unique<TThreadSelectResult>(words.value(1).toInt());
    case ctStackInfoDepth: return std::make_unique<TStackInfoDepthResult>();
    case ctStackInfoFrame: return std::make_unique<TStackInfoFrameResult>();
    case ctStackListFrames: return std::make_unique<TStackListFramesResult>();
    case ctStackListArguments: return std::make_unique<TStackListArgumentsResult>();
    case ctStackListLocals: return std::make_unique<TStackListLocalsResult>();
    case ctDataInfoLine: return std::make_unique<TDataInfoLineResult>();
    case ctVarCreate: return std::make_unique<TVarCreateResult>();
    case ctVarEvaluateExpression: return std::make_unique<TVarEvaluateExpressionResult>();
    case ctVarShowAttributes: return std::make_unique<TVarShowAttributesResult>();
    case ctVarAssign: return std::make_unique<TVarAssignResult>();
    case ctVarInfoNumChildren: return std::make_unique<TVarInfoNumChildrenResult>();
    case ctVarListChildren: return std::make_unique<TVarListChildrenResult>();
    case ctVarInfoPathExpression: return std::make_unique<TVarInfoPathExpressionResult>();
    case ctVarUpdate: return std::make_unique<TVarUpdateResult>();
    case ctDataReadMemory: return std::make_unique<TDataReadMemoryResult>(false);
    case ctDataReadMemoryBytes: return std::make_unique<TDataReadMemoryResult>(true);
    // The disassembly mode is the last word of the request; mode 0 passes false, any other mode
    // true.
    case ctDataDisassemble: return std::make_unique<TDataDisassembleResult>(words.last() != QLatin1String("0"));
    case ctDataListRegisterValues: return std::make_unique<TDataListRegisterValuesResult>(numbersAfter(2));
    case ctDataListRegisterNames: return std::make_unique<TDataListRegisterNamesResult>(gcAMD64);
    case ctDataEvaluateExpression: return std::make_unique<TDataEvaluateExpressionResult>();
    case ctGdbShow: return std::make_unique<TGdbShowResult>();
    case ctFileExecAndSymbols: return std::make_unique<TFileExecAndSymbolsResult>();
    case ctTargetAttach: return std::make_unique<TTargetAttachResult>();
    case ctExecRun: return std::make_unique<TExecRunResult>();
    case ctTargetDetach: return std::make_unique<TTargetDetachResult>();
    case ctExecAbort: return std::make_unique<TExecAbortResult>();
    // A command without a class of its own still gets a result object, so its completion and error
    // flag are checked too.
    default: return std::make_unique<TGDBResult>(command);
    }
    Q_UNUSED(IsLLDB);
}

// The XMM register request shares its command text with the general one;
// it is told apart by the register numbers (40 and up).
inline std::unique_ptr<TGDBResult> ReplayResultFor(const QString& Line, bool IsLLDB)
{
    // Tested before ResultFor, where this command number has no case and would get the plain
    // result.
    if (TReplay::IsTokened(Line) && TMiCommand(Line.left(3).toInt()) == ctDataListXMMRegisterValues) {
        TIntegerArray ids;
        const QStringList words = Line.mid(13).split(' ', Qt::SkipEmptyParts);
        for (int i = 2; i < words.size(); ++i) ids << words[i].toInt();
        return std::make_unique<TDataListXMMRegisterValuesResult>(ids);
    }
    return ResultFor(Line, IsLLDB);
}

inline TReplay ReplayTranscript(const QString& Transcript, TRecordingProcess::Dialect D, const QString& Prompt)
{
    TReplay r;
    r.P = MakeRecorder(D);
    const bool lldb = r.P->IsLLDB();
    for (const TMiExchange& x : SplitTranscript(Transcript, Prompt)) {
        for (const QString& line : x.Requests) {
            r.Requests << line;
            auto result = ReplayResultFor(line, lldb);
            // Nothing waits for this line, but it stays in Requests, so the sending order is
            // complete.
            if (!result) continue;
            const QString key = TReplay::IsTokened(line) ? line.left(13) : line + QStringLiteral("\\n");
            // The process is given the bare pointer while ownership moves to the map on the next
            // line. Moving the unique_ptr leaves the object at its address, so the registered
            // pointer remains good.
            r.P->Wait(key, result.get());
            // A console line sent again has the same key, so its newer result takes the place of
            // the earlier one, which is destroyed here.
            r.Results[key] = std::move(result);
        }
        // Fed after all requests of the exchange are registered, so that a reply finds its waiting
        // result.
        r.P->Feed(x.Reply);
    }
    // Each tokened result must agree with the record the front end sent.
    for (const auto& [key, result] : r.Results) {
        // A token key has no dash, which IsTokened expects, so one is added for the test. Console
        // keys fail it and are skipped, as they have no result record with a token.
        if (!TReplay::IsTokened(key + QLatin1Char('-'))) continue;
        // The line break before and the caret after the token pick out the result record; in the
        // request line the token is followed by a dash.
        const qsizetype at = Transcript.indexOf(QLatin1Char('\n') + key + QLatin1Char('^'));
        if (at < 0) continue; // never answered
        // The match starts at the line break: 1 for it, 13 for the token and 1 for the caret make
        // 15. Five characters are enough to recognise "error".
        const QString cls = Transcript.mid(at + 15, 5);
        if (!result->IsAvailable()) {
            r.Problems << key + QStringLiteral(": not completed");
            continue;
        }
        const bool expectError = cls.startsWith(QLatin1String("error"));
        // Checked both ways: an error the parser missed and an error it reported for a successful
        // record are both problems.
        if (result->Error != expectError)
            r.Problems << key + QStringLiteral(": error flag %1 for ^%2 (%3)")
                                    .arg(result->Error).arg(cls, MiCommandName(result->Command()));
    }
    return r;
}
