// The project to-do file's tokenizer, updater and creator (IDEToDoUpdaters.h).
#include "tasklist/IDEToDoUpdaters.h"

#include "tasklist/IDEToDoUtils.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/ProjectIntf.h"
#include "hostdesign/ProjectManagerNodes.h"
#include "hostdesign/ProjectModelIntf.h"
#include "ornithhostcore/ModuleSources.h"
#include "rtl/Exceptions.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

int tfsCharLength(uint8_t B)
{
    if (B >= 0xC2 && B <= 0xDF) return 2;
    if (B >= 0xE0 && B <= 0xEF) return 3;
    if (B >= 0xF0 && B <= 0xF4) return 4;
    return 1;
}

bool tfsIdentByte(uint8_t B)
{
    return (B >= 'A' && B <= 'Z') || (B >= 'a' && B <= 'z') || (B >= '0' && B <= '9') || B == '_' || B == '@';
}

} // namespace

// Leaves the scanner on its first token, so a caller looks at TokenKind before it advances, as
// ParseText does. The first line starts at position 1.
void TToDoFileScanner::ScannerStarted()
{
    FLineStarts = {1};
    FCommentToken = 0;
    FCommentFound = false;
    NextTokenComment();
}

// A nonzero FCommentToken makes NextToken stop at a comment; putting it back to 0 lets plain
// NextToken calls step over comments again. Other tokens are still returned, so the caller has to
// test the kind.
void TToDoFileScanner::NextTokenComment()
{
    FCommentToken = tkComment;
    NextToken();
    FCommentToken = 0;
}

int TToDoFileScanner::SymbolCol() const
{
    // FLineStarts is sorted, so the entry before the first start beyond FSymbolPos is the line's
    // own. With starts 1 and 10, position 12 finds 10 and gives column 12 - 10 + 1 = 3. Columns
    // count bytes, not characters.
    auto it = std::upper_bound(FLineStarts.begin(), FLineStarts.end(), FSymbolPos);
    const int lineStart = it == FLineStarts.begin() ? 1 : *(it - 1);
    return FSymbolPos - lineStart + 1;
}

// Returns a view into the scanner's text, not a copy. The end position is exclusive: for {ab} at
// the start of the text the body runs from 2 to 4, so two bytes are taken from offset 1.
QByteArrayView TToDoFileScanner::CommentText() const
{
    if (!FCommentFound || FCommentEndText < FCommentStartText) return {};
    return QByteArrayView(Text()).sliced(FCommentStartText - 1, FCommentEndText - FCommentStartText);
}

void TToDoFileScanner::NextToken()
{
    const char* const b = Text().constData();
    const char* const e = TextEnd();
    const char* p = FSourcePtr;
    auto pos = [b](const char* P) { return int(P - b) + 1; };
    // Appending only positions past the last one keeps the list sorted and free of duplicates,
    // which the binary search in SymbolCol needs.
    auto lineBreakAt = [&](const char* P) {
        // CR LF and LF start a line; the line starts after the LF.
        if (*P == '\n' && (FLineStarts.isEmpty() || FLineStarts.last() < pos(P + 1))) FLineStarts.append(pos(P + 1));
    };
    for (;;) {
        if (p >= e) {
            FTokenStart = e;
            FSourcePtr = e;
            FTokenKind = tkEnd;
            FSymbolPos = pos(e);
            return;
        }
        const uint8_t c = uint8_t(*p);
        const char* const start = p;
        if (c <= 32) { // a 0 byte inside the text is stepped over like a blank
            lineBreakAt(p);
            ++p;
            continue;
        }
        // Comments: the opener's length, the closer, and whether the line
        // break belongs to the comment.
        const char* closer = nullptr;
        int openLen = 0;
        bool line = false;
        if (c == '{') {
            openLen = 1;
            closer = "}";
        } else if (c == '(' && p + 1 < e && p[1] == '*') {
            openLen = 2;
            closer = "*)";
        } else if (c == '/' && p + 1 < e && p[1] == '/') {
            openLen = 2;
            line = true;
        }
        if (openLen) {
            // The search begins behind the opener, so the star in (*) can't also serve as half of
            // the closer.
            const char* q = p + openLen;
            const char* textEnd = nullptr;
            const char* end = nullptr;
            while (q < e) {
                if (line && *q == '\n') {
                    // The CR of a CR LF pair is left out of the comment's text but counts in its
                    // length: //a CR LF at the start has its text from 3 to 4 and its end at 6.
                    textEnd = q > p + openLen && q[-1] == '\r' ? q - 1 : q;
                    end = q + 1;
                    break;
                }
                if (!line && *q == closer[0] && (closer[1] == 0 || (q + 1 < e && q[1] == closer[1]))) {
                    textEnd = q;
                    end = q + std::strlen(closer);
                    break;
                }
                lineBreakAt(q);
                // A character's continuation bytes go with it; a sequence
                // cut short ends where another byte stands.
                int more = tfsCharLength(uint8_t(*q)) - 1;
                for (++q; more > 0 && q < e && (uint8_t(*q) & 0xC0) == 0x80; --more) ++q;
            }
            if (!end) { // still open at the end of the text: no token
                p = e;
                continue;
            }
            if (line) lineBreakAt(end - 1);
            FCommentFound = true;
            FSingleLineComment = line;
            FCommentStart = pos(start);
            FCommentStartText = pos(start + openLen);
            FCommentEndText = pos(textEnd);
            FCommentEnd = pos(end);
            // Called for each closed comment, even when the comment isn't returned as a token. The
            // comment fields are set by now, but the token fields still describe the previous
            // token.
            if (OnComment) OnComment(*this);
            p = std::min(end, e);
            if (FCommentToken == 0) continue;
            FTokenStart = start;
            FSourcePtr = p;
            FTokenKind = FCommentToken;
            FSymbolPos = pos(start);
            return;
        }
        int kind;
        ++p;
        // strchr would also match the string's ending 0, but a 0 byte was already taken as a
        // blank. A ( or / gets here only when it opens no comment.
        if (std::strchr(")*+,-:;<=>[]^(/", c)) {
            kind = c;
        } else if (c == '#' || c == '$' || (c >= '0' && c <= '9')) {
            while (p < e && tfsIdentByte(uint8_t(*p))) ++p;
            kind = tkNumber;
        } else if (c == '\'') {
            // A doubled quote stays inside the string, so 'it''s' is one token. A string left open
            // stops at the line end, and the line break is scanned next as a blank.
            for (;;) {
                while (p < e && *p != '\'' && *p != '\n' && *p != '\r') ++p;
                if (p < e && *p == '\'') {
                    ++p;
                    if (p < e && *p == '\'') {
                        ++p;
                        continue;
                    }
                }
                break;
            }
            kind = tkString;
        } else if (tfsIdentByte(c)) {
            while (p < e && tfsIdentByte(uint8_t(*p))) ++p;
            const uint16_t hash = TCommentScanner::GetHashCode(QByteArrayView(start, p - start));
            FWordHash = hash;
            kind = tkIdent;
        } else if (c == '.') {
            if (p < e && *p == '.') {
                ++p;
                kind = tkDotDot;
            } else {
                kind = '.';
            }
        } else {
            for (int more = tfsCharLength(c) - 1; more > 0 && p < e && (uint8_t(*p) & 0xC0) == 0x80; --more) ++p;
            kind = tkOther;
        }
        FTokenStart = start;
        FSourcePtr = p;
        FTokenKind = kind;
        FSymbolPos = pos(start);
        return;
    }
}

// ---- the updater -------------------------------------------------------------

void TToDoFileUpdater::MakeComment(QString& Text) { Text = MakePascalComment(Text); }

void TToDoFileUpdater::ParseText(const QByteArray& Source, const TParseCommentProc& Callback)
{
    TToDoFileScanner s;
    s.StartScannerString(Source);
    for (; s.TokenKind() != TToDoFileScanner::tkEnd; s.NextTokenComment())
        if (s.TokenKind() == TToDoFileScanner::tkComment) Callback(s.GetTokenIdent(), s.GetTokenPos());
}

QString TToDoFileUpdater::GetModuleName() { return QFileInfo(FileName()).fileName(); }

// ---- the updaters object -----------------------------------------------------

bool TToDoCreateUpdaters::CanHandleFile(const QString& FileName) { return IsToDoFile(FileName); }

IPtr<Updaters::IModuleUpdater> TToDoCreateUpdaters::CreateModuleUpdater(const IPtr<Updaters::IModule>& Module)
{
    if (!Module) return {};
    return IPtr<Updaters::IModuleUpdater>(new TToDoFileUpdater(Module->GetFileName()));
}

// ---- the file creator and the module ----------------------------------------

IPtr<IOTAFile> TToDoFileCreator::GetSource() { return IPtr<IOTAFile>(new TStringFile(QString(), FFileName)); }

IPtr<TDocumentModule> TToDoModule::Make(const QString& FileName, const QString& Text, const QDateTime& FileDate, bool)
{
    return IPtr<TDocumentModule>(new TToDoModule(FileName, Text, FileDate));
}

void TToDoModule::Save(bool, bool) { TDocumentModule::Save(false, true); }

void TToDoModule::ModuleModified()
{
    TDocumentModule::ModuleModified();
    for (const IPtr<IInterface>& owner : OwnerModules())
        if (const auto module = Supports<IOTADocumentModule>(owner)) module->Modified();
}

// ---- the creator -------------------------------------------------------------

bool IsToDoFile(const QString& FileName)
{
    return QFileInfo(FileName).suffix().compare(u"todo", Qt::CaseInsensitive) == 0;
}

bool TToDoCreator::CanHandle(const QString& FileName) { return IsToDoFile(FileName); }

std::unique_ptr<TCustomFileEntry> TToDoCreator::CreateFileEntry(const QString& FileName, const IPtr<IInterface>&)
{
    return std::make_unique<TCustomFileEntry>(FileName, GetContainerId(), QStringLiteral("None"));
}

bool TToDoCreator::Rename(TCustomFileEntry& Entry, const QString& NewProjectName)
{
    const QFileInfo project(NewProjectName);
    const QString old = Entry.FileName;
    const QString renamed = project.dir().filePath(project.completeBaseName() + QStringLiteral(".todo"));
    if (renamed == old) return false;
    // A module open on the file is written first, closed, and opened again
    // under the new name, so none of its text is lost; when the file cannot
    // be written or moved, the entry and the module stay as they were.
    const IPtr<TDocumentModule> module = kx::findModule(old);
    // Kind and owners are read before the module is closed, because the reopened module is a new
    // object that needs the same factory and has to be given its owners again.
    const bool toDoModule = dynamic_cast<TToDoModule*>(module.get());
    const QList<IPtr<IInterface>> owners = module ? module->OwnerModules() : QList<IPtr<IInterface>>();
    auto reopen = [&](const QString& FileName) {
        const IPtr<TDocumentModule> again =
            toDoModule ? kx::openModule(FileName, &TToDoModule::Make) : kx::openModule(FileName);
        for (const IPtr<IInterface>& owner : owners) again->AddOwnerModule(owner);
    };
    if (module && module->Modified()) {
        try {
            module->Save();
        } catch (const Exception&) {
            return false;
        }
    }
    // When the old file is missing or the new name is taken, nothing is moved and no file
    // overwritten; only the entry gets the new name.
    if (QFileInfo::exists(old) && !QFileInfo::exists(renamed)) {
        if (module) kx::closeModule(old);
        if (!QFile::rename(old, renamed)) {
            if (module) reopen(old);
            return false;
        }
        if (module) reopen(renamed);
    }
    Entry.FileName = renamed;
    return true;
}

// ---- the module handler ------------------------------------------------------

namespace {

// A document module seen as the updaters' module: its file.
class TModuleFile : public TInterfacedObject, public Updaters::IModule {
public:
    KX_INTERFACES(Updaters::IModule)
    explicit TModuleFile(QString FileName) : FFileName(std::move(FileName)) {}
    QString GetFileName() override { return FFileName; }

private:
    QString FFileName;
};

// The handlers alive (the host unloads packages on its main thread).
std::mutex gHandlersLock;
// Holds bare pointers that own nothing: the constructor adds each handler and the destructor
// removes it. Read or change the list only while holding gHandlersLock.
QList<TTodoCodeMgrModHandler*>& tduHandlers()
{
    static QList<TTodoCodeMgrModHandler*> l;
    return l;
}

} // namespace

void TTodoGauntletHandler::AttachHandler(const IPtr<IInterface>& Module)
{
    auto* module = dynamic_cast<TDocumentModule*>(Module.get());
    if (module && IsToDoFile(module->FileName())) TTodoCodeMgrModHandler::Create(module);
}

TTodoCodeMgrModHandler::TTodoCodeMgrModHandler(TDocumentModule* SourceModule) : FSourceModule(SourceModule)
{
    if (const auto creators = Updaters::CreateUpdatersFor(SourceModule->FileName()))
        FModuleUpdater =
            creators->CreateModuleUpdater(IPtr<Updaters::IModule>(new TModuleFile(SourceModule->FileName())));
    std::lock_guard g(gHandlersLock);
    tduHandlers().append(this);
}

TTodoCodeMgrModHandler::~TTodoCodeMgrModHandler()
{
    std::lock_guard g(gHandlersLock);
    tduHandlers().removeOne(this);
}

IPtr<TTodoCodeMgrModHandler> TTodoCodeMgrModHandler::Create(TDocumentModule* SourceModule)
{
    IPtr<TTodoCodeMgrModHandler> h(new TTodoCodeMgrModHandler(SourceModule));
    SourceModule->AddModuleHandler(IPtr<IInterface>(static_cast<IOTANotifier*>(h.get())));
    return h;
}

// Offers the updater's interfaces first, then the handler's own, so the handler and the updater
// look like one object. Once Destroyed has cut the module off, only the handler's own interfaces
// are answered.
HResult TTodoCodeMgrModHandler::QueryInterface(const TGUID& iid, void** obj)
{
    TDocumentModule* module = FSourceModule;
    if (!module)
        return kx::detail::queryChains<TTodoCodeMgrModHandler, IOTANotifier, Updaters::IAssociatedModule>(this, iid,
                                                                                                          obj);
    std::lock_guard g(module->Lock());
    // Set while the updater is being asked. If the updater queries this handler in turn, the
    // nested call fails here, which stops the two from calling each other without end; the same
    // thread must therefore be able to take the module's lock twice.
    if (FInQI) {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    FInQI = true;
    struct Leave {
        bool& InQI;
        ~Leave() { InQI = false; }
    } leave{FInQI};
    if (FModuleUpdater && FModuleUpdater->QueryInterface(iid, obj) == S_OK) return S_OK;
    return kx::detail::queryChains<TTodoCodeMgrModHandler, IOTANotifier, Updaters::IAssociatedModule>(this, iid, obj);
}

// Also called by DetachAll; a second call finds no module and does nothing. From here on GetSource
// returns an empty string, IsModuleOwnedByProject false, and Save does nothing.
void TTodoCodeMgrModHandler::Destroyed()
{
    if (TDocumentModule* module = FSourceModule) {
        std::lock_guard g(module->Lock());
        FSourceModule = nullptr;
    }
}

QString TTodoCodeMgrModHandler::GetSource()
{
    return FSourceModule && FSourceModule->Buffer() ? FSourceModule->Buffer()->Text() : QString();
}

bool TTodoCodeMgrModHandler::IsModuleOwnedByProject(const IPtr<IOTAProject>& Project)
{
    const auto modules = Supports<IOTAProjectModules>(Project);
    if (!FSourceModule || !modules) return false;
    for (int i = 0; i < modules->GetModuleCount(); ++i)
        if (modules->GetModuleInfo(i).FileName.compare(FSourceModule->FileName(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TTodoCodeMgrModHandler::Save()
{
    if (FSourceModule) FSourceModule->Save(false, true);
}

void TTodoCodeMgrModHandler::DetachAll()
{
    // These references are released after gHandlersLock is free. Dropping the last one runs the
    // destructor, which takes the same non-recursive mutex and would deadlock inside the block.
    QList<IPtr<TTodoCodeMgrModHandler>> live;
    {
        std::lock_guard g(gHandlersLock);
        for (TTodoCodeMgrModHandler* h : tduHandlers()) live << IPtr<TTodoCodeMgrModHandler>(h);
    }
    for (const auto& h : live) {
        TDocumentModule* module = h->FSourceModule;
        h->Destroyed();
        if (module) module->RemoveModuleHandler(IPtr<IInterface>(static_cast<IOTANotifier*>(h.get())));
    }
}

namespace IDEToDoUpdaters {

namespace {

struct State {
    kx::RegistrationHandle Creator;
    std::optional<kx::RegistrationHandle> Updaters;
    int GauntletIndex = -1;
};
State& tduState()
{
    static State s;
    return s;
}
} // namespace

// The gauntlet member comes last, because a handler looks for its updaters as soon as it is
// attached.
void initialization()
{
    tduState().Creator = kx::addItemContainerCreator(IPtr<IItemContainerCreator>(new TToDoCreator));
    tduState().Updaters = Updaters::addCreateUpdaters(IPtr<Updaters::ICreateUpdaters>(new TToDoCreateUpdaters),
                                                      QStringLiteral("To-do file updaters"));
    tduState().GauntletIndex =
        kx::addModuleHandlerGauntletMember(IPtr<TModuleHandlerGauntletMember>(new TTodoGauntletHandler), 1000);
}

// Undoes initialization in reverse: with the gauntlet member gone, it can attach no new handler
// while DetachAll works through the live ones. GauntletIndex goes back to -1, so a second run
// skips the removal.
void finalization()
{
    if (tduState().GauntletIndex >= 0)
        kx::removeModuleHandlerGauntletMember(std::exchange(tduState().GauntletIndex, -1));
    TTodoCodeMgrModHandler::DetachAll();
    tduState().Updaters.reset();
    tduState().Creator.reset();
}

} // namespace IDEToDoUpdaters
