// TGDBResult and the readers of breakpoint, thread, stack, line and module
// records.
#include "GDBResult.h"

#include <QMutexLocker>

#include <algorithm>
#include <chrono>

namespace {
// Highest stack level kept; a level above it is taken as malformed.
constexpr std::int32_t kMaxLevel = 1 << 16;

// Reads the list `Field` of "frame" tuples and hands each to `PerFrame` with
// its level; a missing list or a level outside 0..kMaxLevel fails the reply.
template <typename PerFrame>
bool ReadFramesByLevel(TGDBScanner& S, QStringView Field, PerFrame perFrame)
{
    if (!S.HasField(Field)) return false;
    const QString stack = S.Field(Field);
    if (!S.LastValueOk()) return false;
    // Nested hands back what its reader answers, so a false from a single frame passes through
    // `ok` and becomes the result of the whole reply. Frames delivered before the bad one stay in
    // the caller's list.
    return S.Nested(stack, [&](TGDBScanner& s) {
        QString name, value;
        bool ok = true;
        while (ok && s.NextResult(name, value)) {
            if (name != QLatin1String("frame")) continue;
            ok = s.Nested(value, [&](TGDBScanner& f) {
                // A missing "level" reads as -1 and so fails the range check too. The check must
                // come before perFrame, because PutAtLevel sizes its list by the level: at most
                // 65537 entries.
                const std::int32_t level = f.IntField(u"level");
                if (level < 0 || level > kMaxLevel) return false;
                perFrame(level, f);
                return true;
            });
        }
        return ok;
    });
}

// Frames come by level, not necessarily in order: the list grows to hold it.
template <typename List, typename Item>
void PutAtLevel(List& list, std::int32_t level, const Item& item)
{
    // Level 3 put into an empty list makes four entries, 0 to 2 default-built; a later frame of
    // level 1 then fills its own slot. A level sent twice keeps the last item.
    if (list.size() <= level) list.resize(level + 1);
    list[level] = item;
}
} // namespace

TGDBResult::TGDBResult(TMiCommand Command) : FCommand(Command) {}
TGDBResult::~TGDBResult() = default;

// The defaults succeed, so a result class that expects no data needs no override.
bool TGDBResult::ReadFields(TGDBScanner&, IGDBInternalProcess*) { return true; }
bool TGDBResult::ReadConsole(const QString&) { return true; }

void TGDBResult::MarkAvailable()
{
    // The handler runs before the lock is taken: std::mutex is not recursive, so a handler that
    // calls IsAvailable on this result would otherwise deadlock.
    if (OnReply) OnReply(*this);
    std::lock_guard lock(FMonitor);
    // Set under the monitor, so a waiter that sees true also sees the fields written before it.
    FAvailable = true;
    // Notified with the lock still held: a waiter cannot leave WaitAvailable, and perhaps destroy
    // this object, while notify_all is still using FWake.
    FWake.notify_all();
}

void TGDBResult::MarkUnanswered(const QString& Message)
{
    std::lock_guard lock(FMonitor);
    // Tested and set under one lock, so a completion that came first keeps its outcome and its
    // message.
    if (FAvailable) return;
    Error = true;
    // A message that is already there is more specific than the general one and is kept.
    if (ErrorMessage.isEmpty()) ErrorMessage = Message;
    FAvailable = true;
    FWake.notify_all();
}

bool TGDBResult::IsAvailable()
{
    std::lock_guard lock(FMonitor);
    return FAvailable;
}

bool TGDBResult::WaitAvailable(unsigned long Milliseconds)
{
    std::unique_lock lock(FMonitor);
    // The predicate covers spurious wake-ups and a reply that came before the wait began, which
    // returns at once. On a timeout the answer is false, and neither Error nor TimeOut is touched
    // here.
    FWake.wait_for(lock, std::chrono::milliseconds(Milliseconds), [this] { return FAvailable; });
    return FAvailable;
}

TGDBLocation ReadLocation(TGDBScanner& S)
{
    TGDBLocation loc;
    loc.Address = S.AddressField(u"addr");
    // The full name where the front end has one: the file name alone is
    // as the compiler was given it, relative to a folder the front end
    // knows and we do not.
    loc.Source = S.Field(u"fullname");
    // "from", the shared library gdb gives for a frame without source, is the last resort, so
    // Source may name a binary.
    if (loc.Source.isEmpty()) loc.Source = S.Field(u"file");
    if (loc.Source.isEmpty()) loc.Source = S.Field(u"from");
    if (loc.Source == QLatin1String("??")) loc.Source.clear();
    loc.Line = S.IntField(u"line");
    if (loc.Line == -1) loc.Line = 0;
    return loc;
}

TGDBLocation ReadFrameLocation(TGDBScanner& S)
{
    // A missing frame is no error here; a caller that must tell the two apart checks HasField
    // first, as TStackInfoFrameResult does.
    if (!S.HasField(u"frame")) return DummyLocation;
    return S.Nested(S.Field(u"frame"), [](TGDBScanner& s) { return ReadLocation(s); });
}

// --- breakpoints -------------------------------------------------------------

bool TBreakInsertResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    // The usual reply, one breakpoint with its place. A tuple without a number leaves Breakpoint
    // at -1 and fails the read.
    if (S.HasField(u"bkpt")) {
        const QString bkpt = S.Field(u"bkpt");
        if (!S.LastValueOk()) return false;
        return S.Nested(bkpt, [this](TGDBScanner& s) {
            Breakpoint = s.IntField(u"number");
            Location = ReadLocation(s);
            return Breakpoint != -1;
        });
    }
    // The other reply lists the places that matched and carries no breakpoint number. It still
    // succeeds with Breakpoint at -1, so the requester has to look at Addresses as well.
    if (S.HasField(u"matches")) {
        S.Nested(S.Field(u"matches"), [this](TGDBScanner& s) {
            QString name, value;
            while (s.NextResult(name, value))
                if (name == QLatin1String("b"))
                    Addresses << s.Nested(value, [](TGDBScanner& b) { return b.AddressField(u"addr"); });
        });
        return true;
    }
    return false;
}

bool TBreakWatchResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    // "wpt" for a write watch; gdb names read and access watches "hw-rwpt"
    // and "hw-awpt".
    for (const char16_t* name : {u"wpt", u"hw-awpt", u"hw-rwpt"}) {
        // The first name present decides: if its number is missing the read fails without trying
        // the others.
        if (!S.HasField(name)) continue;
        Breakpoint = S.Nested(S.Field(name), [](TGDBScanner& s) { return s.IntField(u"number"); });
        return Breakpoint != -1;
    }
    return false;
}

// --- lines -------------------------------------------------------------------

bool TSymbolListLinesResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    if (!S.HasField(u"lines")) return false;
    const QString lines = S.Field(u"lines");
    if (!S.LastValueOk()) return false;
    S.Nested(lines, [this](TGDBScanner& s) {
        QString entry;
        while (s.NextValue(entry)) {
            s.Nested(entry, [this](TGDBScanner& e) {
                const std::uint64_t pc = e.AddressField(u"pc");
                const std::int32_t line = e.IntField(u"line");
                // Left before either append, so that with IncludeAddress Lines[i] and Addresses[i]
                // belong together. Without it Addresses stays empty.
                if (line == -1) return;
                Lines << line;
                if (IncludeAddress) Addresses << pc;
            });
        }
    });
    return true;
}

TCLInfoLineAddressResult::TCLInfoLineAddressResult(const QString& FileName, std::int32_t Line)
    : TGDBResult(ctCLInfoLineAddress)
{
    Prefix = QStringLiteral("line %1 of \"%2\" starts at address ").arg(Line).arg(FileName.toLower());
}

bool TCLInfoLineAddressResult::ReadConsole(const QString& Text)
{
    // Both sides are in lower case, so neither gdb's capital "Line" nor the case of the file name
    // matters. Any other wording, such as "is at address" for a line without code, fails the
    // match.
    const QString t = Text.toLower();
    if (!t.startsWith(Prefix)) return false;
    const QString rest = t.mid(Prefix.size());
    // The address ends at the next blank: "0x401000 <main+4> and ends at" is cut to "0x401000".
    // Without a blank the whole rest is taken.
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    Address = TGDBScanner::ToAddress(blank < 0 ? rest : rest.left(blank), 0);
    return true;
}

bool TDataInfoLineResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    StartAddr = S.AddressField(u"start");
    EndAddr = S.AddressField(u"end");
    // Missing fields do not fail this read; a Line of -1 tells the requester that none was sent.
    Line = S.IntField(u"line");
    Source = S.Field(u"file");
    return true;
}

// --- threads -----------------------------------------------------------------

bool TThreadListIdsResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    // The count limits how many ids are taken: with a count of 2 and three ids, the third is
    // ignored. A negative or missing count takes none.
    const std::int32_t n = std::max(0, S.IntField(u"number-of-threads", 0));
    S.Nested(S.Field(u"thread-ids"), [&](TGDBScanner& s) {
        QString name, value;
        while (Ids.size() < n && s.NextResult(name, value))
            if (name == QLatin1String("thread-id")) Ids << TGDBScanner::ToInt(value);
    });
    // Sized by the count, as far as ids were sent.
    Names = TStringArray(Ids.size());
    States = TStringArray(Ids.size());
    S.Nested(S.Field(u"threads"), [&](TGDBScanner& s) {
        QString name, value;
        while (s.NextResult(name, value)) {
            if (name != QLatin1String("thread")) continue;
            s.Nested(value, [&](TGDBScanner& t) {
                // Details are matched by id, not by position, as the two lists need not agree in
                // order. A thread whose id was not listed is dropped.
                const qsizetype slot = Ids.indexOf(t.IntField(u"thread-id"));
                if (slot < 0) return;
                States[slot] = t.Field(u"state");
                Names[slot] = t.Field(u"unique-id");
            });
        }
    });
    return true;
}

QString TThreadInfoResult::FixupName(const QString& Name)
{
    // The blank is tried before the dot: "Thread 4711.0x12" becomes "4711.0x12", while "4711.12"
    // becomes "12". A name with neither stays whole.
    qsizetype i = Name.indexOf(QLatin1Char(' '));
    if (i >= 0) return Name.mid(i + 1);
    i = Name.indexOf(QLatin1Char('.'));
    if (i >= 0) return Name.mid(i + 1);
    return Name;
}

bool TThreadInfoResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    const QString threads = S.Field(u"threads");
    if (!S.LastValueOk()) return false;
    S.Nested(threads, [this](TGDBScanner& s) {
        QString entry;
        while (s.NextValue(entry)) {
            s.Nested(entry, [this](TGDBScanner& t) {
                // An entry without an id is skipped as a whole, which keeps Ids and States in
                // step.
                if (!t.HasField(u"id")) return;
                Ids << t.IntField(u"id");
                // With StateOnly the names stay empty, so Names must not be indexed by a position
                // in Ids.
                if (!StateOnly) Names << FixupName(t.Field(u"target-id"));
                States << t.Field(u"state");
            });
        }
    });
    return true;
}

bool TPidInfoResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    Pid = S.IntField(u"process-id");
    return Pid != -1;
}

bool TTargetInfoAsyncResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    // Any other text, or no such field, counts as not asynchronous; the read itself does not fail.
    AsyncTarget = S.Field(u"can_async") == QLatin1String("true");
    return true;
}

bool TThreadSelectResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    // The reply must confirm the very thread that was asked for; a missing id reads as -1 and does
    // not match.
    if (S.IntField(u"new-thread-id") != ThreadId || !S.HasField(u"frame")) return false;
    S.Nested(S.Field(u"frame"), [this](TGDBScanner& f) {
        FrameIndex = f.IntField(u"level", 0);
        Location = ReadLocation(f);
    });
    return true;
}

// --- stack -------------------------------------------------------------------

bool TStackInfoDepthResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    Depth = S.IntField(u"depth");
    return Depth != -1;
}

bool TStackInfoFrameResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    // Checked here because ReadFrameLocation would answer DummyLocation for a missing frame, and
    // the read would pass as a success.
    if (!S.HasField(u"frame")) return false;
    Location = ReadFrameLocation(S);
    return true;
}

bool TStackListFramesResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    return ReadFramesByLevel(S, u"stack", [this](std::int32_t level, TGDBScanner& f) {
        TGDBStackFrame frame;
        frame.Location = ReadLocation(f);
        frame.Header = f.Field(u"func");
        PutAtLevel(Frames, level, frame);
    });
}

bool TStackListArgumentsResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    return ReadFramesByLevel(S, u"stack-args", [this](std::int32_t level, TGDBScanner& f) {
        TGDBStackArgument args;
        // Arguments come in two shapes: tuples, {name="a",value="1"},{name="b",value="2"}, or bare
        // results, name="a",name="b". The first character of each entry decides, and a bare name
        // gets an empty value.
        f.Nested(f.Field(u"args"), [&args](TGDBScanner& a) {
            while (!a.AtEnd()) {
                const qsizetype before = a.Position();
                if (a.Current() == QLatin1Char(',')) a.Next();
                if (a.Current() == QLatin1Char('{')) {
                    a.Nested(a.Tuple(), [&args](TGDBScanner& t) {
                        TNameValue nv;
                        nv.Name = t.Field(u"name");
                        nv.Value = t.Field(u"value");
                        args.NameValues << nv;
                    });
                } else {
                    QString n, v;
                    if (!a.NextResult(n, v)) break;
                    if (n == QLatin1String("name")) args.NameValues << TNameValue{v, QString()};
                }
                // Ends the loop when a pass consumed nothing; on malformed text it would otherwise
                // run forever on the reading thread.
                if (a.Position() == before) break;
            }
        });
        PutAtLevel(Arguments, level, args);
    });
}

bool TStackListLocalsResult::ReadFields(TGDBScanner& S, IGDBInternalProcess*)
{
    // Takes the same two shapes as the arguments but keeps only the names. A frame without locals
    // gives an empty list and still succeeds.
    S.Nested(S.Field(u"locals"), [this](TGDBScanner& s) {
        while (!s.AtEnd()) {
            const qsizetype before = s.Position();
            if (s.Current() == QLatin1Char(',')) s.Next();
            if (s.Current() == QLatin1Char('{')) {
                Locals << s.Nested(s.Tuple(), [](TGDBScanner& t) { return t.Field(u"name"); });
            } else {
                QString n, v;
                if (!s.NextResult(n, v)) break;
                if (n == QLatin1String("name")) Locals << v;
            }
            if (s.Position() == before) break;
        }
    });
    return true;
}

// --- modules -----------------------------------------------------------------

QString MIFileName(const QString& Quoted)
{
    if (!Quoted.contains(QLatin1Char('\\'))) return Quoted;
    // Collected as bytes and decoded once at the end, since one character can span several
    // escapes: \303\274 gives 0xC3 0xBC, which only together are one letter.
    QByteArray bytes;
    bytes.reserve(Quoted.size());
    for (qsizetype i = 0; i < Quoted.size(); ++i) {
        const QChar c = Quoted[i];
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 >= Quoted.size()) {
            bytes += c.unicode() < 0x80 ? QByteArray(1, char(c.unicode())) : QString(c).toUtf8();
            continue;
        }
        const QChar e = Quoted[i + 1];
        if (e >= QLatin1Char('0') && e <= QLatin1Char('7')) {
            int value = 0, digits = 0;
            // Takes one to three octal digits and leaves i on the last of them, so the loop's own
            // step moves to the next character. For 303: 3*64 + 0*8 + 3 = 195, or 0xC3.
            while (digits < 3 && i + 1 < Quoted.size() && Quoted[i + 1] >= QLatin1Char('0')
                   && Quoted[i + 1] <= QLatin1Char('7')) {
                value = value * 8 + (Quoted[i + 1].unicode() - '0');
                ++i;
                ++digits;
            }
            bytes += char(value & 0xFF);
            continue;
        }
        switch (e.unicode()) {
        case 'n': bytes += '\n'; break;
        case 't': bytes += '\t'; break;
        // Other escapes stand for the character itself, which turns a doubled backslash into one
        // and \" into a plain quote.
        default: bytes += e.unicode() < 0x80 ? QByteArray(1, char(e.unicode())) : QString(e).toUtf8(); break;
        }
        ++i;
    }
    return QString::fromUtf8(bytes);
}

namespace {
// Decoding must come before the slashes are replaced: "/home/n" turned first into "\home\n" would
// have its last two characters read as a line feed.
QString Backslashed(QString Path) { return MIFileName(Path).replace(QLatin1Char('/'), QLatin1Char('\\')); }
// Knows only backslashes, so the path goes through Backslashed first. Without one lastIndexOf
// gives -1 and the whole text is returned.
QString FilePart(const QString& Path) { return Path.mid(Path.lastIndexOf(QLatin1Char('\\')) + 1); }

// Debian's gdb reports "ranges" without "addr-low": the lowest range start.
std::uint64_t LowestRangeStart(TGDBScanner& S)
{
    std::uint64_t low = 0;
    bool any = false;
    S.Nested(S.Field(u"ranges"), [&](TGDBScanner& s) {
        QString entry;
        while (s.NextValue(entry)) {
            const std::uint64_t from = s.Nested(entry, [](TGDBScanner& r) { return r.AddressField(u"from"); });
            // A start of 0 counts as not given. Starts of 0x7000, 0 and 0x5000 give 0x5000; with
            // no usable range the result is 0.
            if (from != 0 && (!any || from < low)) {
                low = from;
                any = true;
            }
        }
    });
    return low;
}
} // namespace

bool ReadLoadedModule(TGDBScanner& S, IGDBInternalProcess* Process, TGDBModule& Module)
{
    const bool lldb = Process && Process->IsLLDB();
    // Clears what an earlier record left, so fields this one lacks do not carry over.
    Module = TGDBModule();
    const QString id = S.Field(u"id");
    Module.Id = Process ? Process->GetModuleId(id) : -1;
    Module.Name = FilePart(Backslashed(S.Field(u"target-name")));
    Module.Path = Backslashed(S.Field(u"host-name"));
    // For gdb the module file itself is named as the symbol file; LLDB names its own, whose
    // slashes are kept. When symbols are not loaded SymPath stays empty.
    if (S.Field(u"symbols-loaded") == QLatin1String("1"))
        Module.SymPath = lldb ? MIFileName(S.Field(u"symbols-path")) : Module.Path;
    if (lldb) {
        Module.EntryPoint = S.AddressField(u"loaded_addr");
    } else if (S.HasField(u"addr-low")) {
        Module.EntryPoint = S.AddressField(u"addr-low");
    } else {
        Module.EntryPoint = LowestRangeStart(S);
    }
    Module.BaseAddress = Module.EntryPoint;
    // Only LLDB's modules are held back for want of a load address; one from gdb is reported even
    // when its address came out as 0.
    return !lldb || Module.EntryPoint != 0;
}

void ReadUnloadedModule(TGDBScanner& S, IGDBInternalProcess* Process, TGDBModule& Module)
{
    Module = TGDBModule();
    const QString id = S.Field(u"id");
    // The id passes through the same GetModuleId call as on loading, so both records of a module
    // are numbered the same way.
    Module.Id = Process ? Process->GetModuleId(id) : -1;
    Module.Name = FilePart(Backslashed(S.Field(u"target-name")));
}

void ReadSharedLibraryInfo(TGDBScanner& S, TGDBModule& Module)
{
    Module = TGDBModule();
    S.Nested(S.Field(u"shlib-info"), [&Module](TGDBScanner& s) {
        Module.Id = s.IntField(u"num");
        Module.Name = s.Field(u"name");
        Module.BaseAddress = s.AddressField(u"dyld-addr");
        Module.Kind = s.Field(u"reason");
        Module.Path = s.Field(u"path");
        // BaseAddress must already be read here, as it stands in when "loaded_addr" is missing.
        // Unlike in the two readers above, names and paths are kept as sent.
        Module.EntryPoint = s.AddressField(u"loaded_addr", Module.BaseAddress);
        Module.SymPath = s.Field(u"dsym-objpath");
    });
}
