// Replays a recorded front-end transcript through the reply parser: every
// request gets the result object its command uses, every reply is fed as
// the kernel would deliver it, and each result is checked against the
// result record the front end actually sent.
#pragma once

#include "MiDriver.h"
#include "MiResultFactory.h"
#include "RecordingProcess.h"

#include <QRegularExpression>

#include <map>
#include <memory>

struct TReplay {
    IPtr<TRecordingProcess> P;
    std::map<QString, std::unique_ptr<TGDBResult>> Results; // by token or console key
    QStringList Requests;                                   // in order sent
    QStringList Problems;

    TGDBResult* ByRequest(const QString& Prefix) const
    {
        for (const auto& r : Requests)
            if (r.mid(13).startsWith(Prefix) || r.startsWith(Prefix)) {
                const QString key = IsTokened(r) ? r.left(13) : r + QStringLiteral("\\n");
                const auto it = Results.find(key);
                if (it != Results.end()) return it->second.get();
            }
        return nullptr;
    }
    template <class T>
    T* Get(const QString& Prefix) const
    {
        return dynamic_cast<T*>(ByRequest(Prefix));
    }

    static bool IsTokened(const QString& Line)
    {
        static const QRegularExpression re(QStringLiteral("^\\d{13}-"));
        return re.match(Line).hasMatch();
    }
};

// The result object a request line asks for (null: nothing waits).
inline std::unique_ptr<TGDBResult> ResultFor(const QString& Line, bool IsLLDB)
{
    if (!TReplay::IsTokened(Line)) {
        static const QRegularExpression info(QStringLiteral("^info line (\"[^\"]*\"|\\S+):(\\d+)$"));
        const auto m = info.match(Line);
        if (m.hasMatch()) {
            QString file = m.captured(1);
            if (file.startsWith('"')) file = file.mid(1, file.size() - 2);
            return std::make_unique<TCLInfoLineAddressResult>(file, m.captured(2).toInt());
        }
        if (Line == QLatin1String("kill")) return std::make_unique<TCLKillResult>();
        return nullptr;
    }
    const auto command = TMiCommand(Line.left(3).toInt());
    const QStringList words = Line.mid(13).split(' ', Qt::SkipEmptyParts);
    auto numbersAfter = [&](int from) {
        TIntegerArray ids;
        for (int i = from; i < words.size(); ++i) ids << words[i].toInt();
        return ids;
    };
    TResultArgs args;
    args.ThreadId = words.value(1).toInt();
    args.RegisterIds = numbersAfter(2);
    args.XMMRegisterIds = args.RegisterIds;
    args.DisassembleWithSource = !words.isEmpty() && words.last() != QLatin1String("0");
    Q_UNUSED(IsLLDB);
    return NewResultFor(command, args);
}

inline TReplay ReplayTranscript(const QString& Transcript, TRecordingProcess::Dialect D, const QString& Prompt)
{
    TReplay r;
    r.P = MakeRecorder(D);
    const bool lldb = r.P->IsLLDB();
    for (const TMiExchange& x : SplitTranscript(Transcript, Prompt)) {
        for (const QString& line : x.Requests) {
            r.Requests << line;
            auto result = ResultFor(line, lldb);
            if (!result) continue;
            const QString key = TReplay::IsTokened(line) ? line.left(13) : line + QStringLiteral("\\n");
            r.P->Wait(key, result.get());
            r.Results[key] = std::move(result);
        }
        r.P->Feed(x.Reply);
    }
    // Each tokened result must agree with the record the front end sent.
    for (const auto& [key, result] : r.Results) {
        if (!TReplay::IsTokened(key + QLatin1Char('-'))) continue;
        const qsizetype at = Transcript.indexOf(QLatin1Char('\n') + key + QLatin1Char('^'));
        if (at < 0) continue; // never answered
        const QString cls = Transcript.mid(at + 15, 5);
        if (!result->IsAvailable()) {
            r.Problems << key + QStringLiteral(": not completed");
            continue;
        }
        const bool expectError = cls.startsWith(QLatin1String("error"));
        if (result->Error != expectError)
            r.Problems << key
                              + QStringLiteral(": error flag %1 for ^%2 (%3)")
                                    .arg(result->Error)
                                    .arg(cls, MiCommandName(result->Command()));
    }
    return r;
}
