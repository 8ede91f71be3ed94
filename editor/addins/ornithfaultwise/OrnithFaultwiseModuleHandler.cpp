// Live error marks of Pascal modules (OrnithFaultwiseModuleHandler.h).
#include "ornithfaultwise/OrnithFaultwiseModuleHandler.h"

#include "hostdesign/ProjectIntf.h"
#include "hostdesign/ProjectModel.h"
#include "ornithhostcore/BaseOrnithProject.h"
#include "rtl/Exceptions.h"

#include <QFileInfo>

#include <QList>

#include <mutex>

namespace {

// Compares the part after the last dot without regard to case, so "Unit1.PAS" matches "pas". Ext
// is given without its dot.
bool ofwSameExt(const QString& FileName, const char* Ext)
{
    return QFileInfo(FileName).suffix().compare(QLatin1String(Ext), Qt::CaseInsensitive) == 0;
}

// The module's ToolsAPI face: a document module's own, else the module.
IPtr<IInterface> ofwModuleInterface(const IPtr<IInterface>& Module)
{
    if (auto* doc = dynamic_cast<TDocumentModule*>(Module.get())) return IPtr<IInterface>(doc->ModuleInterface());
    return Module;
}

// A failing call of the file symbols raises, as their COM wrappers do.
void ofwCheck(HResult Result)
{
    if (Result < 0) throw Exception(QStringLiteral("Call failed (0x%1)").arg(quint32(Result), 8, 16, QLatin1Char('0')));
}

// The column's low 16 bits, made 0-based.
int ofwCharIndex(int32_t Column) { return int(int16_t(uint16_t(uint32_t(Column) & 0xFFFFu))) - 1; }

// The index of the registered gauntlet member, or -1 while none is registered.
int gMemberIndex = -1;

// The providers alive, so that the package's going takes them off their
// modules (the host unloads packages on its main thread).
std::mutex gLiveLock;
// Holds plain pointers, so being listed does not keep a provider alive; its destructor takes it
// off. Hold gLiveLock for any use of the list.
QList<TOrnithModuleErrors*>& ofwLive()
{
    static QList<TOrnithModuleErrors*> l;
    return l;
}

} // namespace

// ---- the gauntlet member ---------------------------------------------------------

bool TOrnithFaultwiseFileGauntletHandlerMember::Qualifies(const IPtr<IInterface>& Module)
{
    if (!Module) return false;
    // A document module with another extension is not refused here but goes on to the checks of
    // its editors and of the project type.
    if (auto* doc = dynamic_cast<TDocumentModule*>(Module.get()); doc && ofwSameExt(doc->FileName(), "pas"))
        return true;
    if (const auto editors = Supports<IOTAModuleEditors>(ofwModuleInterface(Module))) {
        for (int i = 0; i < editors->GetModuleFileCount(); ++i)
            if (const IPtr<IOTASourceEditor> e = editors->GetModuleFileEditor(i);
                e && ofwSameExt(e->GetFileName(), "pas"))
                return true;
    }
    return dynamic_cast<TBaseOrnithProject*>(Module.get()) != nullptr;
}

void TOrnithFaultwiseFileGauntletHandlerMember::AttachHandler(const IPtr<IInterface>& Module)
{
    if (Qualifies(Module)) TOrnithModuleErrors::Create(Module); // the module holds it
}

// ---- the provider ------------------------------------------------------------------

TOrnithModuleErrors::TOrnithModuleErrors(const IPtr<IInterface>& SourceModule)
    : FModule(ofwModuleInterface(SourceModule)), FSourceModule(SourceModule)
{
    // The constructor enters the provider in the live list, so finalization can reach it whichever
    // way it gets attached afterwards.
    std::lock_guard g(gLiveLock);
    ofwLive().append(this);
}

IPtr<TOrnithModuleErrors> TOrnithModuleErrors::Create(const IPtr<IInterface>& SourceModule)
{
    // This reference keeps the provider alive while it is being attached; afterwards the module's
    // own reference has to carry it. The first interface that fits is used, and only the plain
    // notifier route gives an index to remember.
    IPtr<TOrnithModuleErrors> p(new TOrnithModuleErrors(SourceModule));
    const IPtr<IOTAModuleNotifier> self(p.get());
    if (auto* doc = dynamic_cast<TDocumentModule*>(SourceModule.get())) doc->AddModuleHandler(IPtr<IInterface>(self));
    else if (const auto module = Supports<IOTADocumentModule>(SourceModule))
        module->AddModuleHandler(IPtr<IInterface>(self));
    else if (const auto module = Supports<IOTAModule>(SourceModule)) p->FNotifierIndex = module->AddNotifier(self);
    return p;
}

TOrnithModuleErrors::~TOrnithModuleErrors()
{
    std::lock_guard g(gLiveLock);
    ofwLive().removeOne(this);
}

// Cuts the provider loose from its module. It may run more than once: the first call empties
// FSourceModule, so a later one finds nothing to detach.
void TOrnithModuleErrors::Destroyed()
{
    const IPtr<IOTAModuleNotifier> keep(this); // the module may let go of its last reference
    IPtr<IInterface> module;
    {
        // The inner block ends the lock before module and keep are released. Releasing the last
        // reference earlier would destroy FLock while it is still held.
        std::lock_guard g(FLock);
        // With the module cleared, a later GetErrors returns an empty list instead of using a
        // module that is gone.
        FModule = nullptr;
        FFileSymbols = nullptr;
        module = std::exchange(FSourceModule, nullptr);
        if (module) {
            if (auto* doc = dynamic_cast<TDocumentModule*>(module.get()))
                doc->RemoveModuleHandler(IPtr<IInterface>(keep));
            else if (auto* project = dynamic_cast<TConfigurableProject*>(module.get()))
                project->RemoveModuleHandler(IPtr<IInterface>(keep));
            else if (const auto m = Supports<IOTAModule>(module); m && FNotifierIndex >= 0)
                m->RemoveNotifier(std::exchange(FNotifierIndex, -1));
        }
    }
}

// Any exception from collecting ends here as an empty list, so callers cannot tell a failure from
// a file without errors.
TOTAErrors TOrnithModuleErrors::GetErrors(const QString& FileName)
{
    // Declared before the lock so that it is released after it; the object and its mutex then
    // outlive the guard.
    const IPtr<IOTAModuleNotifier> keep(this);
    std::lock_guard g(FLock);
    try {
        return CollectErrors(FileName);
    } catch (...) {
        return {};
    }
}

// A given name is used as it is. An empty one is resolved from the current editor, then from the
// module's own file name, then from the project; with none of these it stays empty.
QString TOrnithModuleErrors::RequestFileName(const QString& FileName)
{
    if (!FileName.isEmpty()) return FileName;
    if (const auto editors = Supports<IOTAModuleEditors>(FModule)) {
        if (const IPtr<IOTASourceEditor> current = editors->GetCurrentEditor()) return current->GetFileName();
        return editors->GetFileName();
    }
    if (const auto project = Supports<IOTAProject>(FModule)) return project->GetFileName();
    return {};
}

// Expects FLock to be held, as GetErrors does, because it reads FModule and fills FFileSymbols.
TOTAErrors TOrnithModuleErrors::CollectErrors(const QString& FileName)
{
    TOTAErrors result;
    if (!FModule) return result;
    if (const auto host = Supports<IOTAHostModuleErrors>(FModule)) {
        TOTAErrors errors;
        // A module that answers for itself settles the matter, even with an empty list; the file
        // symbols are asked only if it declines.
        if (host->GetModuleErrors(FileName, errors)) return errors;
    }
    // An empty name is let through because RequestFileName resolves it later. A name such as
    // "notes.txt" ends here with no errors.
    if (!FileName.isEmpty() && !ofwSameExt(FileName, "pas") && !ofwSameExt(FileName, "opr")) return result;
    // The interface is looked up once and kept until Destroyed clears it; a failed lookup is
    // repeated on the next request.
    if (!FFileSymbols) FFileSymbols = Supports<IOrnithFileSymbols>(FModule);
    if (!FFileSymbols) return result;
    IPtr<IOrnithErrorSource> source;
    ofwCheck(FFileSymbols->GetErrorSource(source));
    if (!source) return result;
    std::shared_ptr<TOrnithErrorArray> errors;
    ofwCheck(source->GetErrors(RequestFileName(FileName), errors));
    if (!errors || errors->ElementCount() <= 0) return result;
    const int count = errors->ElementCount();
    result.resize(count);
    const TOrnithErrorRecord* data = nullptr;
    // Thrown before the guard below exists, so an access that failed is not ended a second time.
    if (!errors->AccessData(&data))
        throw Exception(QStringLiteral("System Error.  Code: %1.").arg(errors->LastError()));
    // Ends the access when the function is left, also if copying a record throws.
    struct Unaccess {
        TOrnithErrorArray* Array;
        ~Unaccess() { Array->UnaccessData(); }
    } unaccess{errors.get()};
    for (int i = 0; i < count; ++i) {
        const TOrnithErrorRecord& r = data[i];
        result[i].Text = r.Message;
        // Columns become 0-based while lines are taken over unchanged: column 5 gives index 4,
        // 0x10005 also gives 4 since only the low 16 bits count, and column 0 gives -1.
        result[i].Start = {.CharIndex = ofwCharIndex(r.StartColumn), .Line = r.StartLine};
        result[i].Stop = {.CharIndex = ofwCharIndex(r.EndColumn), .Line = r.EndLine};
    }
    return result;
}

// ---- registration -------------------------------------------------------------------

namespace OrnithFaultwiseModuleHandler {

void IDERegister()
{
    // Keeps a repeated call from adding a second member, which would attach two providers to each
    // qualifying module.
    if (gMemberIndex >= 0) return;
    gMemberIndex = kx::addModuleHandlerGauntletMember(
        IPtr<TModuleHandlerGauntletMember>(new TOrnithFaultwiseFileGauntletHandlerMember), 900);
}

void finalization()
{
    // The member is removed first, so no new provider is attached through it while the existing
    // ones are being detached.
    if (gMemberIndex >= 0) kx::removeModuleHandlerGauntletMember(std::exchange(gMemberIndex, -1));
    // Counted references are collected under the lock and used after it is released. Destroyed can
    // drop a module's reference, and the provider's destructor takes gLiveLock itself, so calling
    // it under the lock could deadlock.
    QList<IPtr<IOTAModuleNotifier>> live;
    {
        std::lock_guard g(gLiveLock);
        for (TOrnithModuleErrors* p : ofwLive()) live << IPtr<IOTAModuleNotifier>(p);
    }
    for (const auto& p : live) p->Destroyed();
}

} // namespace OrnithFaultwiseModuleHandler
