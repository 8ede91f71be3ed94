// The project to-do file: a text file named like the project file with the
// extension ".todo", beside it and in the project.  Its items are to-do
// comments, written as one brace comment per line; the reader takes
// comments of every kind anywhere in the file and ignores the text between
// them.  Here: the file's tokenizer, its updater, the project-tree
// creator of ".todo" files, and the module handler through which a ".todo"
// document module answers the updater (IToDoUpdater).
#pragma once

#include "tasklist/Export.h"

#include "hostdesign/DefaultCreator.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/Idetodointf.h"
#include "hostdesign/ModuleHandlers.h"
#include "hostdesign/ProjectManagerNodes.h"
#include "ornithhostcore/Scanner.h"
#include "ornithhostcore/SourceToDoUpdaters.h"
#include "ornithhostcore/Updaters.h"

#include <QList>

#include <functional>

// A Pascal-style tokenizer over the bytes of a ".todo" file.  Token kinds:
// 0 end, 1 another byte, 2 identifier, 3 number, 19 string, 134 "..", 18 a
// comment (in comment mode), and the byte itself for ) * + , - : ; < = > [
// ] ^ ( / . standing alone.  Comments do not nest; a comment still open at
// the end of the text (a line comment without its line break included)
// gives no token.
class TASKLIST_EXPORT TToDoFileScanner : public TScanner {
public:
    enum : int { tkEnd = 0, tkOther = 1, tkIdent = 2, tkNumber = 3, tkComment = 18, tkString = 19, tkDotDot = 134 };
    void NextToken() override;
    // Reads one token in comment mode: a comment becomes a token (kind 18)
    // from its opener to just past its closer (a line comment's line break
    // included).
    void NextTokenComment();

    int SymbolPos() const { return FSymbolPos; }
    // The 1-based column of SymbolPos in its line, in bytes.
    int SymbolCol() const;
    int CommentToken() const { return FCommentToken; }
    bool CommentFound() const { return FCommentFound; }
    bool SingleLineComment() const { return FSingleLineComment; }
    int CommentStart() const { return FCommentStart; }
    int CommentEnd() const { return FCommentEnd; }
    // The bytes between the opener and the closer of the last comment.
    QByteArrayView CommentText() const;
    std::function<void(TToDoFileScanner&)> OnComment;

protected:
    void ScannerStarted() override;

private:
    int FSymbolPos = 0;
    int FCommentToken = 0;
    bool FCommentFound = false;
    bool FSingleLineComment = false;
    int FCommentStart = 0, FCommentStartText = 0, FCommentEndText = 0, FCommentEnd = 0;
    QList<int> FLineStarts;
};

// The to-do updater of a ".todo" file: its open editor's text, else the
// file's.  It is also the file's module updater, as the host's updaters
// registry hands it out: an editable, valid source without form, units or
// companion file, named after the file.
class TASKLIST_EXPORT TToDoFileUpdater : public TToDoCodeUpdater, public Updaters::IModuleUpdater {
public:
    KX_INTERFACES(IToDoUpdater, Updaters::IModuleUpdater)
    explicit TToDoFileUpdater(const QString& FileName) : TToDoCodeUpdater(FileName) {}
    // "{" + text + "}" + CR LF, every line break CR LF.
    void MakeComment(QString& Text) override;
    void ParseText(const QByteArray& Source, const TParseCommentProc& Callback) override;

    // IUpdater
    void Validate() override {}
    bool SourceIsValid() override { return true; }
    void Modified() override {}
    bool GetReadOnly() override { return TCodeUpdater::GetReadOnly(); }
    bool GetIsEditable() override { return true; }
    void ModuleClosed() override {}
    // IModuleUpdater
    QString GetModuleName() override;
    QString GetModuleTab() override { return GetModuleName(); }
    void SetModuleName(const QString&) override {}
    void EnsureUnitsUsed(const QStringList&) override {}
    void FilterUsedUnits(QStringList&) override {}
    void GetUsedInterfaceUnits(QStringList&) override {}
    void GetUsedImplementationUnits(QStringList&) override {}
    void GetUsedPackages(QStringList&) override {}
    void GetAdditionalFiles(QStringList&) override {}
    void ImportUnit(const QString&) override {}
    bool Imports(const QString&) override { return false; }
    QString HasForm() override { return {}; }
    bool ShowSource() override { return true; }
    bool HasCompanionFile() override { return false; }
    QString GetCompanionFileName() override { return {}; }
    bool ClassHasGlobalVar(const QString&) override { return false; }
    bool ValidateIdent(const QString&) override { return true; }
};

// The host's updaters object of ".todo" files (without regard to case): a
// module's updater is a TToDoFileUpdater of its file.
class TASKLIST_EXPORT TToDoCreateUpdaters : public Updaters::TBaseCreateUpdaters {
public:
    bool CanHandleFile(const QString& FileName) override;
    IPtr<Updaters::IModuleUpdater> CreateModuleUpdater(const IPtr<Updaters::IModule>& Module) override;
};

// Makes the project's new to-do file: empty, in the project, not shown.
class TASKLIST_EXPORT TToDoFileCreator : public TDefaultCreator {
public:
    explicit TToDoFileCreator(QString FileName) : FFileName(std::move(FileName)) {}
    QString FileName() const { return FFileName; }
    QString GetImplFileName() override { return FFileName; }
    // An in-memory file of that name, empty.
    IPtr<IOTAFile> GetSource() override;
    bool GetIncludeInProject() override { return true; }
    bool GetShowSource() override { return false; }

private:
    QString FFileName;
};

// The document module of a project's to-do file.  It is kept without an
// editor; its buffer is the one copy of the file's text, which the to-do
// updater edits and writes at once (CodeUpdater.h).  It never joins the
// closed files nor asks for a name; every save is forced and keeps the
// name; a change marks its owners (the project) modified.
class TASKLIST_EXPORT TToDoModule : public TDocumentModule {
public:
    TToDoModule(const QString& FileName, const QString& Text, const QDateTime& FileDate)
        : TDocumentModule(FileName, Text, FileDate, false)
    {}
    // The factory of the module services.
    static IPtr<TDocumentModule> Make(const QString& FileName, const QString& Text, const QDateTime& FileDate, bool);
    bool CanAddClosedFile() override { return false; }
    bool MustPromptForSaveName() override { return false; }
    using TDocumentModule::Save;
    void Save(bool ChangeName, bool Force) override;
    void ModuleModified() override;
};

// Places ".todo" files in projects (container id "ToDo"); they get no
// node of their own, and follow the project's name.
class TASKLIST_EXPORT TToDoCreator : public TInterfacedObject,
                                     public IItemContainerCreator,
                                     public IProjectItemRenamer {
public:
    KX_INTERFACES(IItemContainerCreator, IProjectItemRenamer)
    // The entry takes the new project name with ".todo", and the file on
    // disk is renamed (a file of the new name already there is kept).  A
    // module open on the file is saved first and opened again under the
    // new name, of its class and with its owners (a to-do module stays
    // hidden); false, nothing changed, when it cannot be saved or the file
    // cannot be moved.
    bool Rename(TCustomFileEntry& Entry, const QString& NewProjectName) override;
    bool CanHandle(const QString& FileName) override;
    void DefaultFor(QStringList& Extensions) override { Extensions << QStringLiteral(".todo"); }
    QString GetContainerId() override { return QStringLiteral("ToDo"); }
    QString GetFilters() override { return {}; }
    std::unique_ptr<TCustomFileEntry> CreateFileEntry(const QString& FileName,
                                                      const IPtr<IInterface>& Project) override;
    bool HaveAHome(const IPtr<IModelContainer>&) override { return false; }
    IPtr<IModelContainer> ThisIsHome(const IPtr<IModelContainer>&) override { return {}; }
    IPtr<IModelContainer> CreateContainer(const QString&, const QString&, const IPtr<IInterface>&,
                                          const IPtr<IModelContainer>&, const QString&) override
    {
        return {};
    }
    void Open(const IPtr<IModelContainer>&) override {}
};

// The gauntlet member (priority 1000): every document module of a ".todo"
// file gets a TTodoCodeMgrModHandler.
class TASKLIST_EXPORT TTodoGauntletHandler : public TModuleHandlerGauntletMember {
public:
    void AttachHandler(const IPtr<IInterface>& Module) override;
};

// The module handler of a ".todo" document module.  It keeps the module
// updater the host's updaters registry makes for the file, and the
// module's interface questions it cannot answer itself are asked of that
// updater first (IToDoUpdater, IModuleUpdater), then of the handler.  A
// question the updater passes back to the module while one is being
// answered fails instead of recursing; the module's lock is held
// throughout.
class TASKLIST_EXPORT TTodoCodeMgrModHandler : public TNotifierObject, public Updaters::IAssociatedModule {
public:
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }
    ~TTodoCodeMgrModHandler() override;
    // A handler added to the module's handlers.
    static IPtr<TTodoCodeMgrModHandler> Create(TDocumentModule* SourceModule);

    // IOTANotifier: the module goes; the handler forgets it.
    void Destroyed() override;
    // IAssociatedModule
    QString GetSource() override;
    QString GetInterfaceSource() override { return GetSource(); }
    bool IsModuleOwnedByProject(const IPtr<IOTAProject>& Project) override;
    void Save() override;

    TDocumentModule* SourceModule() const { return FSourceModule; }
    // Takes every handler off its module (as the package goes).
    static void DetachAll();

private:
    explicit TTodoCodeMgrModHandler(TDocumentModule* SourceModule);
    IPtr<Updaters::IModuleUpdater> FModuleUpdater;
    TDocumentModule* FSourceModule;
    bool FInQI = false;
};

// A ".todo" file name (without regard to case).
TASKLIST_EXPORT bool IsToDoFile(const QString& FileName);

namespace IDEToDoUpdaters {
// Registers the ".todo" creator and updaters object, and the gauntlet
// member that lets the files' document modules answer what their
// registered module updater answers (the to-do updater); finalization
// takes all three back and the handlers off their modules.
TASKLIST_EXPORT void initialization();
TASKLIST_EXPORT void finalization();
} // namespace IDEToDoUpdaters
