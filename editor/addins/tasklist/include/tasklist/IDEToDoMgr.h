// The to-do items of one file and the manager that finds them.  A manager
// asks its file's updater (IToDoUpdater) to walk the comments and parses
// each; an item keeps the byte ranges of its comment's parts and edits the
// file through the same updater.  Items never change: after an edit the
// manager is unparsed, its items report IsValid false, and the next parse
// replaces them.
//
//     IPtr<TSourceToDoManager> m(new TSourceToDoManager("/src/Main.pas", {}, false));
//     m->Parse();
//     m->GetItem(0)->SetChecked(true);   // { TODO: x } becomes { DONE: x }
#pragma once

#include "tasklist/Export.h"
#include "tasklist/IDEToDoUtils.h"

#include "hostdesign/Idetodointf.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>

class TSourceToDoManager;
struct IOTAProject;

// A recognised comment: its whole text as the updater delivered it, and
// its 1-based byte position in the file and the position just past it.
struct TToDoComment {
    QByteArray Text;
    int32_t StartPos = 0;
    int32_t EndPos = 0;
};

// The new values of one Edit run; an absent value stays as it is.
struct TToDoItemChanges {
    std::optional<QString> Text{}, Owner{}, Category{};
    std::optional<TOTAToDoPriority> Priority{};
    std::optional<bool> Checked{};
};

class TASKLIST_EXPORT TSourceToDoItem : public TInterfacedObject, public INTAToDoItem {
public:
    KX_INTERFACES(INTAToDoItem)
    explicit TSourceToDoItem(TSourceToDoManager* AManager);

    // Writers: each compares with the current value first and changes the
    // file only when they differ.
    virtual void SetCategory(const QString& Value);
    void SetChecked(bool Value) override;
    virtual void SetOwner(const QString& Value);
    virtual void SetPriority(TOTAToDoPriority Value);
    virtual void SetText(const QString& Value);
    // Several changes of one run, applied from the end of the comment
    // towards its start, so that no change moves the bytes a later one
    // refers to, whatever the order of the parts in the comment.  Nothing
    // is changed when the comment no longer stands where it was parsed
    // (the file was edited since): the manager is set unparsed instead.
    // False when nothing was changed for that reason.
    bool ApplyChanges(const TToDoItemChanges& Changes);

    bool CanDelete() override;
    bool CanEdit() override;
    bool CanShow() override;
    void Delete() override;
    void DrawImage(QPainter* Canvas, const QRect& Rect) override;
    void DoubleClicked() override;
    // Opens the shared Add/Edit dialog on the item; false when cancelled.
    bool Edit() override;
    QString GetText() override;
    TOTAToDoPriority GetPriority() override;
    QString GetCategory() override;
    bool GetChecked() override;
    QString GetModuleName() override;
    QString GetKind() override;
    int GetData() override { return FData; }
    QString GetOwner() override;
    bool IsValid() override;
    void Show() override;
    bool InProject();

    const TToDoParts& Parts() const { return FParts; }
    const TToDoComment& Comment() const { return FComment; }
    TSourceToDoManager* Manager() const { return FManager; }

protected:
    friend class TSourceToDoManager;
    // The main-image-list index DrawImage draws; -1 for none.
    virtual int ImageIndex();
    // The comment still stands at its place in the file.
    bool CommentUnchanged();

    TToDoParts FParts;
    TToDoComment FComment;
    TSourceToDoManager* FManager;
    int32_t FData = 0;
};

class TASKLIST_EXPORT TSourceToDoManager : public TInterfacedObject, public ISourceToDoManager {
public:
    KX_INTERFACES(ISourceToDoManager)
    TSourceToDoManager(const QString& AName, const QString& ASourceFileName, bool AIsManaged);
    ~TSourceToDoManager() override;

    virtual IPtr<TSourceToDoItem> CreateItem();
    // The editing primitives: comment-relative places given as the
    // comment's position plus the index; the updater receives file
    // positions.  Each leaves the manager unparsed (the parse thread is
    // not woken).  Nothing without an updater.
    virtual void Delete(int Start, int End, int Section);
    virtual void Add(int Position, const QString& Text, int Section);

    // Parses the text the last TakeSnapshot took (on the main thread it
    // takes one first); a manager without one stays unparsed.  Off the main
    // thread it reads only that copy or the file, never an editor or the
    // module list, and leaves the manager unparsed when a newer copy was
    // taken meanwhile (its parse follows).
    void Parse() override;
    // On the main thread: finds the updater and copies what Parse reads,
    // the text of the file's editor (or of its module kept without one),
    // else notes that the file is to be read.
    void TakeSnapshot();
    bool GetIsParsed() override { return FIsParsed; }
    void SetIsParsed(bool Value) override;
    bool IsManager(const QString& Name) override;
    void Rename(const QString& OldName, const QString& NewName) override;
    IPtr<INTAToDoItem> GetItem(int Index) override;
    int GetItemCount() override { return int(FItems.size()); }
    void ProjectChanged() override;
    bool InProject() override;
    void AddManagedItem(const IPtr<IToDoManager>& Manager) override { FManagedItems.append(Manager); }
    int GetManagedItemCount() override { return int(FManagedItems.size()); }
    IPtr<IToDoManager> GetManagedItem(int Index) override;
    IPtr<IToDoUpdater> GetUpdater() override;
    void SetUpdater(const IPtr<IToDoUpdater>& Updater) override;
    void AddItem(int, const QString&) override {}

    // Parses one comment (its UTF-8 text, its 1-based file position) and
    // keeps the item when it is a to-do comment.
    virtual void ParseComment(QByteArrayView Text, int Position);
    QString GetName() const { return FName; }
    // Owned by another manager (the files a project's uses entry lists).
    bool IsManaged() const { return FIsManaged; }
    QString GetSourceFileName() const { return FSourceFileName.isEmpty() ? FName : FSourceFileName; }
    // The host has a document module of the file, shown in an editor view.
    bool HasView();
    // What the manager's deletion from the list does; set by the list.
    std::function<void(TSourceToDoManager*)> OnDeleteRequest;

protected:
    QList<IPtr<TSourceToDoItem>> FItems;
    // Set on the parse thread, cleared on the main thread.
    std::atomic<bool> FIsParsed{false};
    QString FName;
    QString FSourceFileName;
    IPtr<IToDoUpdater> FUpdater; // under FUpdaterLock
    std::recursive_mutex FUpdaterLock;
    // What Parse reads, taken on the main thread.  Comments: an updater of
    // another kind, walked on the main thread.
    struct TSnapshot {
        IPtr<IToDoUpdater> Updater;
        QString FileName;
        std::optional<QByteArray> Text; // none: the file is read
        std::optional<QList<TToDoComment>> Comments;
        quint64 Changes = 0; // FChanges when taken
    };
    std::mutex FSnapshotLock;
    TSnapshot FSnapshot; // under FSnapshotLock
    // Counts the times the manager was set unparsed (under FSnapshotLock):
    // a parse of an older copy leaves it unparsed.
    quint64 FChanges = 0;
    // Sets the manager unparsed without waking the parse thread.
    void Unparse();
    QList<IPtr<IToDoManager>> FManagedItems;
    bool FIsManaged = false;
};

// An item of the project to-do file: edited and deleted from the list, never
// shown in an editor.
class TASKLIST_EXPORT TProjectToDoItem : public TSourceToDoItem {
public:
    using TSourceToDoItem::TSourceToDoItem;
    // While valid: a file changed since the last parse offers no edit.
    bool CanDelete() override { return IsValid(); }
    bool CanEdit() override { return IsValid(); }
    bool CanShow() override { return false; }
    void Delete() override;
    void DoubleClicked() override;
    QString GetKind() override;
    QString GetModuleName() override { return {}; }

protected:
    int ImageIndex() override { return 90; }
};

// The manager of the active project's to-do file.  Made, it finds the file
// (the project file's name with ".todo"): the project's entry, else a new
// empty file added to the project.
class TASKLIST_EXPORT TProjectToDoManager : public TSourceToDoManager {
public:
    explicit TProjectToDoManager(const QString& AName);
    IPtr<TSourceToDoItem> CreateItem() override;
    bool InProject() override { return true; }
    // The list forgets its project manager and deletes it.
    void ProjectChanged() override;
    // The body as a comment added at the end of the file (the list passes
    // position 0); the manager is then unparsed.  Nothing without an active
    // project.
    void AddItem(int Position, const QString& Body) override;
    void CreateUpdater();
};

// Makes the managers of ".todo" files.
class TASKLIST_EXPORT TProjectManagerCreator : public TToDoManagerCreator {
public:
    IPtr<IToDoManager> CreateManager(const QString& Name, bool IsManaged) override;
    bool CanHandleFile(const QString& FileName) override;
};

// While it lives (on one thread), the managers answer InProject() for
// Project from its file names read once, instead of reading the project's
// module list for each: a list that asks every manager of a large project
// at once (its active project changed) does so in linear time.
class TASKLIST_EXPORT TToDoProjectFilesScope {
public:
    explicit TToDoProjectFilesScope(const IPtr<IOTAProject>& Project);
    ~TToDoProjectFilesScope();
    TToDoProjectFilesScope(const TToDoProjectFilesScope&) = delete;
    TToDoProjectFilesScope& operator=(const TToDoProjectFilesScope&) = delete;
    // Whether Project, the scope's, lists FileName (compared without case).
    bool Has(const QString& FileName) const { return FFiles.contains(FileName.toCaseFolded()); }
    IOTAProject* Project() const { return FProject.get(); }

private:
    IPtr<IOTAProject> FProject;
    QSet<QString> FFiles;
    TToDoProjectFilesScope* FOuter;
};

// The kind name of project to-do items ("Project To-Do file").
TASKLIST_EXPORT QString ProjectItemKind();

// The file-handler registry: updaters of files that have no document
// module, by registered class, first accepting class first.
TASKLIST_EXPORT void RegisterCFileHandler(const TToDoFileHandlerClass* Handler);
TASKLIST_EXPORT void UnregisterCFileHandler(const TToDoFileHandlerClass* Handler);
TASKLIST_EXPORT const TToDoFileHandlerClass* GetCFileHandler(const QString& FileName);

namespace IDEToDoMgr {
// Fills the host's procedure variables and offers the host's source
// updaters while the package is loaded; finalization clears them.
TASKLIST_EXPORT void initialization();
TASKLIST_EXPORT void finalization();
} // namespace IDEToDoMgr
