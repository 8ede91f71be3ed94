// The symbols of the loaded object files as the front end lists them: the
// source files per object file, and an object file's plain symbols written
// to a file, read by the debug session for the host's Modules view.
#include "GDBProcess.h"
#include "GDBResult.h"

namespace {
// Every tuple of a list's inner text, one at a time.
template <class Fn>
void forEachTuple(TGDBScanner& S, const QString& List, Fn&& fn)
{
    // Two levels of nesting: the outer scanner walks the list, and each tuple it yields gets a
    // scanner of its own, which is handed to fn.
    S.Nested(List, [&fn](TGDBScanner& l) {
        QString tuple;
        while (l.NextValue(tuple)) {
            // A value that did not read properly ends the walk; tuples already passed to fn keep
            // their effect.
            if (!l.LastValueOk()) break;
            l.Nested(tuple, fn);
        }
        return 0;
    });
}
} // namespace

// Returns false when the files field is absent or unreadable. Otherwise it appends one entry per
// named object file to Objfiles, which GetObjfileSources copies out afterwards.
bool TObjfileSourcesResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    if (!S.HasField(u"files")) return false;
    const QString files = S.Field(u"files");
    if (!S.LastValueOk()) return false;
    forEachTuple(S, files, [this](TGDBScanner& o) {
        TGDBObjfileSources objfile;
        objfile.Objfile = MIFileName(o.Field(u"filename"));
        const QString sources = o.Field(u"sources");
        forEachTuple(o, sources, [&objfile](TGDBScanner& f) {
            QString name = MIFileName(f.Field(u"fullname"));
            // The full name is preferred; the shorter one serves only when that is empty.
            if (name.isEmpty()) name = MIFileName(f.Field(u"file"));
            // The same source can be listed more than once for an object file; only its first
            // mention is kept, in reply order.
            if (!name.isEmpty() && !objfile.Files.contains(name)) objfile.Files << name;
        });
        // Without a name the entry is dropped together with its sources, while a named one is
        // added even if its source list is empty.
        if (!objfile.Objfile.isEmpty()) Objfiles << objfile;
    });
    return true;
}

// The output is cleared before any check, so a false return leaves it empty. The session must be
// suspended.
bool TGDBProcess::GetObjfileSources(QList<TGDBObjfileSources>& Objfiles)
{
    Objfiles.clear();
    if (!IsSuspended()) return false;
    QString token;
    const QString line = FCommand->CreateObjfileSourcesCommand(token);
    TObjfileSourcesResult r;
    ProcessSyncRequest(token, line, r, LongRequestTimeout());
    if (r.Error) return false;
    Objfiles = r.Objfiles;
    return true;
}

// The symbols go to OutputFile, not into the reply, so a plain result that collects no fields is
// enough. Success needs neither an error nor a time-out.
bool TGDBProcess::WriteObjfileSymbols(const QString& Objfile, const QString& OutputFile)
{
    if (!IsSuspended() || Objfile.isEmpty() || OutputFile.isEmpty()) return false;
    QString token;
    const QString line = FCommand->CreateObjfileSymbolsCommand(token, Objfile, OutputFile);
    TGDBResult r(ctInterpreterExec);
    ProcessSyncRequest(token, line, r, LongRequestTimeout());
    return !r.Error && !r.TimeOut;
}

bool TSymbolInfoResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    if (!S.HasField(u"symbols")) return false;
    const QString symbols = S.Field(u"symbols");
    if (!S.LastValueOk()) return false;
    S.Nested(symbols, [this](TGDBScanner& t) {
        const QString debug = t.Field(u"debug");
        // Leaves Symbols empty, yet the reply still counts as read.
        if (!t.LastValueOk()) return 0;
        forEachTuple(t, debug, [this](TGDBScanner& f) {
            QString file = MIFileName(f.Field(u"fullname"));
            if (file.isEmpty()) file = MIFileName(f.Field(u"filename"));
            const QString list = f.Field(u"symbols");
            forEachTuple(f, list, [this, &file](TGDBScanner& y) {
                TGDBDebugSymbol s;
                s.Name = MIFileName(y.Field(u"name"));
                if (s.Name.isEmpty()) return 0;
                s.Type = MIFileName(y.Field(u"type"));
                s.File = file;
                bool ok = false;
                const int line = y.Field(u"line").toInt(&ok);
                // Zero means no known line: "12" gives 12, while "0", "-3" or text that is no
                // number all give 0.
                s.Line = ok && line > 0 ? line : 0;
                Symbols << s;
                return 0;
            });
            return 0;
        });
        return 0;
    });
    return true;
}

// Sends one request per symbol kind and waits for each in turn. A failure stops the sequence but
// keeps what came before: if the types request fails, Functions is already filled while Types and
// Variables stay empty.
bool TGDBProcess::GetDebugSymbols(TGDBDebugSymbols& Symbols)
{
    Symbols = {};
    if (!IsSuspended()) return false;
    for (const TMiCommand kind : {ctSymbolListFunctions, ctSymbolListTypes, ctSymbolListVariables}) {
        QString token;
        const QString line = FCommand->CreateSymbolInfoCommand(token, kind);
        TSymbolInfoResult r(kind);
        ProcessSyncRequest(token, line, r, LongRequestTimeout());
        if (r.Error) return false;
        (kind == ctSymbolListFunctions ? Symbols.Functions
         : kind == ctSymbolListTypes   ? Symbols.Types
                                       : Symbols.Variables) = r.Symbols;
    }
    return true;
}
