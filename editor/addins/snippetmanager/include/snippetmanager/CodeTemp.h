// The code-template service (unit CodeTemp): the one process-wide
// TCodeTemplateManager with its template store, the registries of file
// formats, extensions, script engines and languages, change notifiers, and
// the template folders it loads, saves and watches.  The host's services
// answer it as IOTACodeTemplateServices.
#pragma once

#include "hostcontrols/Collections.h"
#include "hostdesign/EditorAPI.h"
#include "snippetmanager/CodeTemplates.h"
#include "snippetmanager/DirectoryWatcher.h"
#include "snippetmanager/Export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct IInternalCodeTemplateManager : IInterface {
    KX_INTERFACE(IInternalCodeTemplateManager, IInterface, "{89032808-E390-40BE-80EB-6D3198069665}");
    virtual void SetUseSelectedIndent(bool value) = 0;
    virtual bool GetUseSelectedIndent() = 0;
    virtual void UnRegister() = 0;
    virtual void UnRegisterGroupID(int group) = 0;
};

// ---- base classes of the file formats ------------------------------------------

class SNIPPETMANAGER_EXPORT TTemplateReaderFactory : public TInterfacedObject, public IOTATemplateReaderFactory {
public:
    KX_INTERFACES(IOTATemplateReaderFactory)
    bool HandlesFile(const QString& fileName) override;
    IPtr<IOTATemplateReader> CreateReader() override;
};

class SNIPPETMANAGER_EXPORT TTemplateReader : public TInterfacedObject, public IOTATemplateReader {
public:
    KX_INTERFACES(IOTATemplateReader)
    IPtr<IOTACodeTemplate> GetTemplate() override { return FTemplate; }
    void SetTemplate(const IPtr<IOTACodeTemplate>& value) override { FTemplate = value; }
    void Load(const QString& fileName, const IPtr<IOTACodeTemplate>& codeTemplate) override;

protected:
    IPtr<IOTACodeTemplate> FTemplate;
};

class SNIPPETMANAGER_EXPORT TTemplateWriterFactory : public TInterfacedObject, public IOTATemplateWriterFactory {
public:
    KX_INTERFACES(IOTATemplateWriterFactory)
    IPtr<IOTATemplateWriter> CreateWriter() override;
};

class SNIPPETMANAGER_EXPORT TTemplateWriter : public TInterfacedObject, public IOTATemplateWriter {
public:
    KX_INTERFACES(IOTATemplateWriter)
    IPtr<IOTACodeTemplate> GetTemplate() override { return FTemplate; }
    void SetTemplate(const IPtr<IOTACodeTemplate>& value) override { FTemplate = value; }
    void Save(const IPtr<IOTACodeTemplate>& codeTemplate) override;

protected:
    IPtr<IOTACodeTemplate> FTemplate;
};

// ---- the store ---------------------------------------------------------------------

struct TEdOptsEntry {
    TEdOptsEntry* Next = nullptr; // left nil by the store
    TTemplateIndexArray List;
    QString EdOpts;
    bool IsDirty = false; // the character set is to be recomputed
    TSysCharSet CharSet;
};

// Templates by stable index, filed by shortcut and by edit options.
class SNIPPETMANAGER_EXPORT TCodeObjects {
public:
    TCodeObjects();
    ~TCodeObjects();
    TCodeObjects(const TCodeObjects&) = delete;
    TCodeObjects& operator=(const TCodeObjects&) = delete;

    int Add(const IPtr<IOTACodeTemplate>& codeTemplate);
    int Remove(const IPtr<IOTACodeTemplate>& codeTemplate);
    int Count() const { return static_cast<int>(FFullList.size()); }
    IPtr<IOTACodeTemplate> At(int index) const;
    int IndexOf(IOTACodeTemplate* codeTemplate) const;
    int FindByID(const QString& shortcut, const QString& editorOpts) const;
    TTemplateIndexArray MatchExact(const QString& token, const QString& editorOpts) const;
    TTemplateIndexArray MatchIncomplete(const QString& token, const QString& editorOpts) const;
    bool HasEdOpts(const QString& editorOpts) const { return FEdOptsTable.Get(editorOpts) != nullptr; }
    TSysCharSet CharSet(const QString& editorOpts);

private:
    QList<IPtr<IOTACodeTemplate>> FFullList;
    QList<int> FFreeIndecies;
    TWideStringObjHashTable<TTemplateIndexArray> FCodeObjectsTable;
    TWideStringObjHashTable<TEdOptsEntry> FEdOptsTable;
};

// ---- the service -------------------------------------------------------------------

struct TExtensionEntry {
    QString Ext;
    int GroupID = -1;
};
struct TLanguageEntry {
    QString Lang;
    QString OptionID;
    int GroupID = -1;
};
struct TEngineEntry {
    IPtr<IOTACodeTemplateScriptEngine> Engine;
    int GroupID = -1;
};

struct TTemplatePersistor {
    IPtr<IOTATemplateReaderFactory> FReader;
    IPtr<IOTATemplateWriterFactory> FWriter;
    QString FFormat;
    int FReaderGroupID = -1;
    int FWriterGroupID = -1;
};

class TTemplateWatcher;
namespace kx {
class ExtensionHandle;
}

class SNIPPETMANAGER_EXPORT TCodeTemplateManager : public TInterfacedObject,
                                                   public IGetGroupID,
                                                   public IInternalCodeTemplateManager,
                                                   public IOTACodeTemplateServices,
                                                   public IOTASyncEditNotifier {
public:
    KX_INTERFACES(IGetGroupID, IInternalCodeTemplateManager, IOTACodeTemplateServices, IOTASyncEditNotifier)
    TCodeTemplateManager();
    ~TCodeTemplateManager() override;

    // IOTACodeTemplateServices
    int GetCodeObjectCount() override { return FCodeObjects.Count(); }
    IPtr<IOTACodeTemplate> GetCodeObjects(int index) override { return FCodeObjects.At(index); }
    TSysCharSet GetTemplateCharSet(const QString& editorOpts) override { return FCodeObjects.CharSet(editorOpts); }
    void RegisterExtension(const QString& extension, const QString& format) override;
    void RegisterReader(const IPtr<IOTATemplateReaderFactory>& reader, const QString& format) override;
    void RegisterWriter(const IPtr<IOTATemplateWriterFactory>& writer, const QString& format) override;
    int AddNotifier(const IPtr<IOTATemplateChangeNotifier>& notifier) override;
    void RemoveNotifier(int index) override;
    void RegisterScriptEngine(const IPtr<IOTACodeTemplateScriptEngine>& engine) override;
    IPtr<IOTACodeTemplateScriptEngine> FindEngine(const QString& language) override;
    bool ValidTemplates(const QString& editorOpts) override { return FCodeObjects.HasEdOpts(editorOpts); }
    void ValidateTemplates() override;
    bool InsertCodeByShortcut(const QString& shortcut, const QString& editorOpts, const IPtr<IOTAEditView>& editView,
                              bool remove, const IPtr<IOTATemplateArgs>& args) override;
    bool InsertCode(int index, const IPtr<IOTAEditView>& editView, bool remove,
                    const IPtr<IOTATemplateArgs>& args) override;
    bool AutoComplete(const IPtr<IOTAEditView>& editView, QChar key) override;
    void LoadTemplates(const QString& folder) override;
    void RemoveTemplate(const IPtr<IOTACodeTemplate>& codeTemplate) override;
    int FindByID(const QString& shortcut, const QString& editorOpts) override
    {
        return FCodeObjects.FindByID(shortcut, editorOpts);
    }
    void ReloadTemplate(const IPtr<IOTACodeTemplate>& codeTemplate) override;
    void SaveTemplate(const IPtr<IOTACodeTemplate>& codeTemplate) override;
    void MatchTemplates(const QString& token, const QString& editorOpts, TTemplateIndexArray& indices) override
    {
        indices = FCodeObjects.MatchIncomplete(token, editorOpts);
    }
    void ReloadTemplates() override;
    void SaveTemplates() override;
    void RegisterLanguage(const QString& language, const QString& optionID) override;
    void UnregisterLanguage(const QString& language) override;
    QString LanguageToOptionID(const QString& language) override;
    QChar GetAutoCompleteKey() override { return FAutoKey; }
    void SetAutoCompleteKey(QChar key) override { FAutoKey = key; }
    QChar GetManualCompleteKey() override { return FManualKey; }
    void SetManualCompleteKey(QChar key) override { FManualKey = key; }
    IPtr<IInterface> CreateClass(const TGUID& iid) override;

    // IInternalCodeTemplateManager
    void SetUseSelectedIndent(bool value) override { FUseSelectedIndent = value; }
    bool GetUseSelectedIndent() override { return FUseSelectedIndent; }
    void UnRegister() override;
    void UnRegisterGroupID(int group) override;
    // IGetGroupID
    int GetGroupIDOf(const IPtr<IInterface>& item) override;
    // IOTASyncEditNotifier: the enter, leave and point scripts of the
    // template being filled in.
    void OnPoint(const IPtr<IOTASyncEditPoint>& point, const IPtr<IOTASyncEditPoints>& points, int event) override;
    void OnSyncEdit(const IPtr<IOTASyncEditPoints>& points, int event) override;
    // The template and view of the sync edit in progress (nil outside one).
    IPtr<IOTACodeTemplate> CurrentTemplate() const { return FCurrentTemplate; }
    IPtr<IOTAEditView> CurrentEditor() const { return FEditor; }

    int ExtensionCount() const { return static_cast<int>(FExtensions.size()); }
    QString GetExtensions(int index) const;
    // The formats in the order their readers are asked, with their groups.
    const std::vector<TTemplatePersistor>& Persistors() const { return FPersistors; }
    // The watched folders, each with a trailing delimiter.
    QStringList DirList() const { return FDirList; }
    // The watcher of a watched folder; null for another.
    TDirectoryWatcher* WatcherOf(const QString& folder) const;
    // The index at the host's services; -1 once removed.
    int OTAIndex() const;

    // Files a template made in memory as a loaded one is filed, and tells
    // the notifiers; answers its index.
    int AddTemplate(const IPtr<IOTACodeTemplate>& codeTemplate);

    // The template watcher's work.
    void LoadFile(const QString& fileName);
    int IndexOfFile(const QString& fileName) const;
    bool HasTemplateExtension(const QString& fileName) const;

private:
    // Runs the scripts of a template (point nil) or of one of its points
    // whose execution holds `execution`; true when one cancelled.
    bool runScripts(const IPtr<IOTACodeTemplate>& codeTemplate, const IPtr<IOTACodeTemplatePoint>& point,
                    const IPtr<IInterface>& syncPoints, TOTATemplateScriptExecution execution);
    void deleteShortcut(const IPtr<IOTACodeTemplate>& codeTemplate, TEditView* editor);
    void endSyncEdit(int event);
    // Cancels a sync edit this service started without running its scripts
    // (the service is going), and forgets it.
    void abandonSyncEdit();
    void notify(TOTATemplateNotificationType kind, const IPtr<IOTACodeTemplate>& codeTemplate);
    void watchFolder(const QString& folder);
    void loadFolder(const QString& folder, QStringList& visited);
    bool readInto(const QString& fileName, const IPtr<IOTACodeTemplate>& codeTemplate);
    TTemplatePersistor& persistorOf(const QString& format);

    std::vector<TExtensionEntry> FExtensions;
    std::vector<TLanguageEntry> FLanguages;
    std::vector<TEngineEntry> FEngines;
    std::vector<TTemplatePersistor> FPersistors;
    std::unique_ptr<kx::ExtensionHandle> FOTAExtension;
    QStringList FDirList;
    TCodeObjects FCodeObjects;
    IPtr<IOTACodeTemplate> FCurrentTemplate;
    IPtr<IOTAEditView> FEditor;
    // This service while one of its sync edits runs (not a reference: the
    // service holds no reference to itself).
    IOTACodeTemplateServices* FServices = nullptr;
    QChar FAutoKey = QLatin1Char(' ');
    QChar FManualKey = QLatin1Char('\t');
    std::vector<std::unique_ptr<TTemplateWatcher>> FWatchers;
    QString FEdOpts;
    bool FInitialized = false;
    QList<IPtr<IOTATemplateChangeNotifier>> FNotifiers;
    bool FUseSelectedIndent = true;
};

// Watches one template folder for the service.
class SNIPPETMANAGER_EXPORT TTemplateWatcher : public TDirectoryWatcher {
public:
    explicit TTemplateWatcher(TCodeTemplateManager* owner);

protected:
    void ShellNotification(TDirectoryWatcher* sender, TNotificationType type, const QString& path1,
                           const QString& path2) override;

private:
    TCodeTemplateManager* FTemplateManager;
};

namespace CodeTemp {
// The service (nil before the unit's initialization and after its
// finalization).
SNIPPETMANAGER_EXPORT IPtr<IInternalCodeTemplateManager> CodeTemplateManager();
// The user's template folder (created when missing), without a trailing
// delimiter.
SNIPPETMANAGER_EXPORT QString TemplateDir();
// The IDE's template folder, without a trailing delimiter.
SNIPPETMANAGER_EXPORT QString IDETemplateDir();
// The edit-options identifier of the top editor buffer's file name; empty
// without editor services or an open editor.
SNIPPETMANAGER_EXPORT QString GetCurrentEditorOpts();

// The service's sync-edit notifier at the host: its index (-1 until the
// first insertion registers it), and its removal.
SNIPPETMANAGER_EXPORT int SyncEditNotifierIndex();
SNIPPETMANAGER_EXPORT void removeSyncEditNotifier();

SNIPPETMANAGER_EXPORT void initialization();
SNIPPETMANAGER_EXPORT void finalization();
} // namespace CodeTemp
