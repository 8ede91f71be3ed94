// The code-template service: registries of formats, extensions, engines and
// languages, notifiers, group unloading, and the unit's lifecycle.
#include "snippetmanager/CodeTemp.h"

#include "SnippetLog.h"
#include "hostcore/ModuleGroups.h"
#include "hostdesign/EditorIntf.h"
#include "hostdesign/RegistrationHandles.h"

namespace {

// Holds the service between initialization and finalization; outside that span it is null, which
// CodeTemplateManager() passes on to its callers.
IPtr<IInternalCodeTemplateManager> gManager;
kx::RegistrationHandle gGroupChange;

void groupUnloaded(int group)
{
    // The callback is tied to the unit and not to the service, so it checks that there is one.
    if (gManager) gManager->UnRegisterGroupID(group);
}

struct BuiltInLanguage {
    const char* language;
    const char* optionID;
};
// Several languages may share one option ID, as Jsharp and JavaScript do, because the lookup goes
// from language to ID and not back.
constexpr BuiltInLanguage kBuiltInLanguages[] = {
    {"CSharp", "Kestrix.EditOptions.C#"},
    {"Jsharp", "Kestrix.EditOptions.JavaScript"},
    {"VB", "Kestrix.EditOptions.VisualBasic"},
    {"XML", "Kestrix.EditOptions.XML"},
    {"Ornith", "Kestrix.EditOptions.Pascal"},
    {"C", "Kestrix.EditOptions.C"},
    {"IDE", "IDE"},
    {"HTML", "Kestrix.EditOptions.HTML"},
    {"SQL", "Kestrix.EditOptions.SQL"},
    {"IDL", "Kestrix.EditOptions.IDL"},
    {"JavaScript", "Kestrix.EditOptions.JavaScript"},
    {"CSS", "Kestrix.EditOptions.StyleSheet"},
    {"INI", "Kestrix.EditOptions.INI"},
    {"PHP", "Kestrix.EditOptions.PHP"},
};

// Removes entries matching `drop`; each removed entry is replaced by the
// last one.
template <class T, class Pred>
void removeSwapping(std::vector<T>& v, Pred drop)
{
    for (size_t i = 0; i < v.size();) {
        if (!drop(v[i])) {
            ++i;
            continue;
        }
        // i is not advanced, so the entry moved in is tested too. Dropping A from A, B, C leaves
        // C, B; the order of a registry can change when a group is unloaded.
        v[i] = std::move(v.back());
        v.pop_back();
    }
}

} // namespace

// ---- base classes of the formats ------------------------------------------------------

bool TTemplateReaderFactory::HandlesFile(const QString&) { return false; }
// The base classes handle no file, create nothing and do nothing; a format overrides what it
// supports.
IPtr<IOTATemplateReader> TTemplateReaderFactory::CreateReader() { return {}; }
void TTemplateReader::Load(const QString&, const IPtr<IOTACodeTemplate>&) {}
IPtr<IOTATemplateWriter> TTemplateWriterFactory::CreateWriter() { return {}; }
void TTemplateWriter::Save(const IPtr<IOTACodeTemplate>&) {}

// ---- the service ----------------------------------------------------------------------------

TCodeTemplateManager::TCodeTemplateManager()
{
    FOTAExtension = std::make_unique<kx::ExtensionHandle>(kx::addExtension(
        IPtr<IInterface>(static_cast<IOTACodeTemplateServices*>(this)), QStringLiteral("TCodeTemplateManager")));
    // The built-in languages go in by the same call as later ones, so registering one of these
    // names again replaces its option ID.
    for (const BuiltInLanguage& l : kBuiltInLanguages)
        RegisterLanguage(QString::fromLatin1(l.language), QString::fromLatin1(l.optionID));
}

TCodeTemplateManager::~TCodeTemplateManager()
{
    // Notifiers and watchers are let go before UnRegister, so nothing it sets off can reach them
    // through these lists.
    FNotifiers.clear();
    FWatchers.clear();
    UnRegister();
    FPersistors.clear();
}

int TCodeTemplateManager::OTAIndex() const { return FOTAExtension ? FOTAExtension->index() : -1; }

// This runs from finalization and again from the destructor, so it has to cope with a handle that
// is already empty.
void TCodeTemplateManager::UnRegister()
{
    abandonSyncEdit();
    if (!FOTAExtension || !*FOTAExtension) return;
    // The host's reference may be the last but one: keep this object alive
    // until the handle is done.
    IPtr<IOTACodeTemplateServices> self(this);
    FOTAExtension->reset();
}

QString TCodeTemplateManager::GetExtensions(int index) const
{
    if (index < 0 || index >= ExtensionCount()) return QString();
    return FExtensions[static_cast<size_t>(index)].Ext;
}

void TCodeTemplateManager::RegisterExtension(const QString& extension, const QString&)
{
    // The first registration of an extension wins and keeps its group; names that differ only in
    // case count as the same.
    for (const TExtensionEntry& e : FExtensions)
        if (e.Ext.compare(extension, Qt::CaseInsensitive) == 0) return;
    FExtensions.push_back({extension, CurrentGroup()});
}

// Finds the record of a format by its exact name, or appends an empty one. The reference points
// into FPersistors, so use it before another format is added.
TTemplatePersistor& TCodeTemplateManager::persistorOf(const QString& format)
{
    for (TTemplatePersistor& p : FPersistors)
        if (p.FFormat == format) return p;
    TTemplatePersistor p;
    p.FFormat = format;
    FPersistors.push_back(p);
    return FPersistors.back();
}

void TCodeTemplateManager::RegisterReader(const IPtr<IOTATemplateReaderFactory>& reader, const QString& format)
{
    // Reader and writer of a format may come from different packages. They share one record but
    // carry their own group IDs, so unloading one leaves the other in place.
    TTemplatePersistor& p = persistorOf(format);
    p.FReader = reader;
    p.FReaderGroupID = CurrentGroup();
}

void TCodeTemplateManager::RegisterWriter(const IPtr<IOTATemplateWriterFactory>& writer, const QString& format)
{
    TTemplatePersistor& p = persistorOf(format);
    p.FWriter = writer;
    p.FWriterGroupID = CurrentGroup();
}

int TCodeTemplateManager::AddNotifier(const IPtr<IOTATemplateChangeNotifier>& notifier)
{
    // The returned index is the position in the list. RemoveNotifier only empties the slot, so the
    // indexes other callers hold stay right; emptied slots are not filled again.
    FNotifiers.append(notifier);
    return static_cast<int>(FNotifiers.size() - 1);
}

void TCodeTemplateManager::RemoveNotifier(int index)
{
    if (index >= 0 && index < FNotifiers.size()) FNotifiers[index] = nullptr;
}

void TCodeTemplateManager::RegisterScriptEngine(const IPtr<IOTACodeTemplateScriptEngine>& engine)
{
    if (!engine) return;
    const QString id = engine->GetIDString();
    for (TEngineEntry& e : FEngines)
        if (e.Engine && e.Engine->GetIDString() == id) {
            // An engine with a known ID string takes over the place of the old one, so its
            // position in FindEngine's search does not change.
            e.Engine = engine;
            return;
        }
    FEngines.push_back({engine, CurrentGroup()});
}

IPtr<IOTACodeTemplateScriptEngine> TCodeTemplateManager::FindEngine(const QString& language)
{
    // If several engines serve one language, the first in the list is returned. The language is
    // compared exactly.
    for (const TEngineEntry& e : FEngines)
        if (e.Engine && e.Engine->GetLanguage() == language) return e.Engine;
    return {};
}

void TCodeTemplateManager::RegisterLanguage(const QString& language, const QString& optionID)
{
    for (TLanguageEntry& l : FLanguages)
        if (l.Lang == language) {
            l.OptionID = optionID;
            return;
        }
    FLanguages.push_back({language, optionID, CurrentGroup()});
}

void TCodeTemplateManager::UnregisterLanguage(const QString& language)
{
    removeSwapping(FLanguages, [&](const TLanguageEntry& l) { return l.Lang == language; });
}

QString TCodeTemplateManager::LanguageToOptionID(const QString& language)
{
    for (const TLanguageEntry& l : FLanguages)
        if (l.Lang == language) return l.OptionID;
    // An unknown language gets the default options and no error. The comparison is exact, so "css"
    // ends here while "CSS" has its own ID.
    return QStringLiteral("Kestrix.EditOptions.Default");
}

// Makes a new, empty object on each call and answers null for an interface it does not know.
IPtr<IInterface> TCodeTemplateManager::CreateClass(const TGUID& iid)
{
    if (iid == IOTACodeTemplate::IID) return IPtr<IInterface>(static_cast<IOTACodeTemplate*>(new TCodeTemplate));
    if (iid == IOTATemplateCodeReference::IID) return IPtr<IInterface>(new TTemplateCodeReference);
    if (iid == IOTACodeTemplateObject::IID)
        return IPtr<IInterface>(static_cast<IOTACodeTemplateObject*>(new TCodeTemplateObject));
    // The result is typed as IInterface, reached here through the base interface, so the caller
    // has to query it for the point interface.
    if (iid == IOTACodeTemplatePoint::IID)
        return IPtr<IInterface>(static_cast<IOTACodeTemplateObject*>(new TCodeTemplatePoint));
    if (iid == IOTACodeTemplateScript::IID) return IPtr<IInterface>(new TCodeTemplateScript);
    return {};
}

// Returns the group under which an engine or a reader was registered, or -1 if the item is not
// found. Objects are compared by identity, because two interface pointers to one object may
// differ.
int TCodeTemplateManager::GetGroupIDOf(const IPtr<IInterface>& item)
{
    if (Supports<IOTACodeTemplateScriptEngine>(item)) {
        for (const TEngineEntry& e : FEngines)
            if (CodeTemp::sameObject(e.Engine.get(), item.get())) return e.GroupID;
        // An item that is an engine but not registered stops here and is not looked for among the
        // formats.
        return -1;
    }
    if (Supports<IOTATemplateFactory>(item)) {
        for (const TTemplatePersistor& p : FPersistors)
            if (CodeTemp::sameObject(p.FReader.get(), item.get())) return p.FReaderGroupID;
    }
    return -1;
}

void TCodeTemplateManager::UnRegisterGroupID(int group)
{
    removeSwapping(FEngines, [group](const TEngineEntry& e) { return e.GroupID == group; });
    for (TTemplatePersistor& p : FPersistors) {
        if (p.FReaderGroupID == group) {
            // The record of the format stays, without this half, so the other half goes on working
            // and a later RegisterReader can fill it again. Group -1 marks the empty half.
            p.FReader = nullptr;
            p.FReaderGroupID = -1;
        }
        if (p.FWriterGroupID == group) {
            p.FWriter = nullptr;
            p.FWriterGroupID = -1;
        }
    }
    removeSwapping(FExtensions, [group](const TExtensionEntry& e) { return e.GroupID == group; });
    // Templates belong to the store and stay in it; those that support IClearGroupID are told to
    // let go of the group. Free slots come back from At as null.
    for (int i = FCodeObjects.Count() - 1; i >= 0; --i)
        if (auto c = Supports<IClearGroupID>(FCodeObjects.At(i))) c->ClearGroupIDOf(group);
}

void TCodeTemplateManager::notify(TOTATemplateNotificationType kind, const IPtr<IOTACodeTemplate>& codeTemplate)
{
    // The scope object lives to the end of the method, so it covers the calls to the notifiers
    // below.
    CodeTemp::GroupScope scope(GetGroupIDOf(codeTemplate));
    // A notifier may add or remove notifiers: walk a copy.
    const QList<IPtr<IOTATemplateChangeNotifier>> notifiers = FNotifiers;
    for (const auto& n : notifiers)
        if (n) n->ChangeNotification(kind, codeTemplate);
}

int TCodeTemplateManager::AddTemplate(const IPtr<IOTACodeTemplate>& codeTemplate)
{
    if (!codeTemplate) return -1;
    const int index = FCodeObjects.Add(codeTemplate);
    // The template is stored before the notifiers hear of it, so they can already find it by
    // shortcut or index.
    notify(ntTemplateAdded, codeTemplate);
    return index;
}

void TCodeTemplateManager::RemoveTemplate(const IPtr<IOTACodeTemplate>& codeTemplate)
{
    if (!codeTemplate) return;
    // The caller's reference may be to a pointer that a notifier or the store clears on the way.
    // This copy keeps the template alive until Remove is done.
    const IPtr<IOTACodeTemplate> keep = codeTemplate;
    // The reverse of AddTemplate: notifiers are told while the template is still in the store and
    // can be looked up.
    notify(ntTemplateRemoved, keep);
    FCodeObjects.Remove(keep);
}

// ---- the unit ---------------------------------------------------------------------------------

namespace CodeTemp {

IPtr<IInternalCodeTemplateManager> CodeTemplateManager() { return gManager; }

QString GetCurrentEditorOpts()
{
    // Without editor services, or with no buffer on top, the answer is an empty string.
    const auto services = Supports<IOTAEditorServices>(KestrixIDEServices());
    if (!services) return {};
    const IPtr<IOTAEditBuffer> buffer = services->GetTopBuffer();
    return buffer ? services->GetEditOptionsIDForFile(buffer->GetFileName()) : QString();
}

void initialization()
{
    // The service is made before the group callback is hooked up, so the first group change
    // already finds it.
    gManager = IPtr<IInternalCodeTemplateManager>(new TCodeTemplateManager);
    gGroupChange = kx::addGroupChange(groupUnloaded);
}

void finalization()
{
    // The reverse of initialization: first the callback, so no group change reaches a service that
    // is going away. UnRegister must come before the pointer is cleared, because the host holds a
    // reference through the extension handle and would otherwise keep the service alive.
    gGroupChange.reset();
    if (gManager) gManager->UnRegister();
    gManager = nullptr;
}

} // namespace CodeTemp
