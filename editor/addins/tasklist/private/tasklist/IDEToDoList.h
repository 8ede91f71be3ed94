// The to-do list of the running IDE: a manager per file of interest, parsed
// on the host's shared parse thread, and their items together with the
// items of outside sources collated into one filtered, sorted list.  It is
// the host's IOTAToDoServices.
//
// Two locks: the manager lock guards the managers, their parsing and the
// filter tables; the items lock guards the listed items.  The manager lock
// is always taken first; both are re-entrant.  The parse thread only parses
// and collates; the window reads the list on the main thread, told through
// OnUpdateDisplay (a queued call carrying the item count).
//
//     IDEToDoList::CreateToDoList();
//     ToDoList()->SetDisplayForm(window);      // shown: parsing lists items
//     ToDoList()->CreateManager("/src/Main.pas", true, {});
#pragma once

#include "tasklist/Export.h"
#include "tasklist/IDEToDoMgr.h"
#include "tasklist/IDEToDoUtils.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/Idetodointf.h"
#include "hostdesign/ProjectIntf.h"
#include "hostdesign/RegistrationHandles.h"

#include <QCollator>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

// The kinds of the list's own items (also the keys of its kind filter).
TASKLIST_EXPORT QString HasViewKind();   // "Open source files"
TASKLIST_EXPORT QString InProjectKind(); // "Current project source files"
// "Pending" and "Completed", by the checked state.
TASKLIST_EXPORT QString ToDoStatusText(bool Checked);

class TASKLIST_EXPORT TToDoList : public TInterfacedObject, public IOTAToDoServices {
public:
    KX_INTERFACES(IOTAToDoServices)
    TToDoList();
    ~TToDoList() override;
    // Waits for a running parse, lets go of the window (its visibility
    // watch goes), drops the project manager and the outside sources, and
    // leaves the IDE services object.
    void BeforeDestruction();

    // IOTAToDoServices
    int AddManager(const IPtr<IOTAToDoManager>& Manager) override;
    int AddNotifier(const IPtr<IInterface>& Notifier) override;
    IPtr<INTAToDoItem> GetItem(int Index) override;
    int GetItemCount() override;
    void RemoveManager(int Index) override;
    void RemoveNotifier(int Index) override;
    void UpdateList() override;

    // ---- managers (created and deleted on the main thread) ----
    IPtr<IToDoManager> FindManager(const QString& Name);
    // The first registered creator that handles the file makes the manager
    // (managed when an owner is given, which then lists it); Parse wakes
    // the parse thread.  Null when no creator handles the file.
    IPtr<IToDoManager> CreateManager(const QString& FileName, bool Parse, const IPtr<IToDoManager>& Owner);
    // The manager, the managers it owns, then a collation.
    void DeleteManager(const IPtr<IToDoManager>& Manager);
    QList<IPtr<IToDoManager>> Managers();
    // The body as a new item of the project's to-do file (its manager made
    // first when the active project has none).
    void AddItem(const QString& Body);
    IPtr<ISourceToDoManager> ProjectManager();

    // ---- parsing (on the parse thread) ----
    // With the window hidden: the listed items go, NeedsParsing is set.
    // Otherwise every unparsed manager parses, then the list is collated.
    void Parse();
    // On the main thread, before the parse thread is woken: every unparsed
    // source manager takes a copy of its text (nothing while the window is
    // hidden: its parse reads none).
    void TakeSnapshots();
    // Only while the window is visible; runs with the manager lock held.
    void Collate();
    int SortCompare(const IPtr<INTAToDoItem>& A, const IPtr<INTAToDoItem>& B);

    // ---- display ----
    void SetDisplayForm(QWidget* Form);
    QWidget* DisplayForm() const { return FDisplayForm; }
    bool DisplayFormVisible() const { return FDisplayVisible; }
    // The window's repaint: a queued call on the main thread with the count
    // (-1: the number of listed items).  Nothing without a window.
    void UpdateDisplay(int Count);
    std::function<void(int Count)> OnUpdateDisplay;
    // "To-Do List", with " - " and the active project's name when there is one.
    QString DisplayCaption();
    void UpdateDisplayCaption();
    // Told the caption whenever UpdateDisplayCaption runs.
    std::function<void(const QString& Caption)> OnDisplayCaption;
    bool ShowChecked() const { return FShowChecked; }
    void SetShowChecked(bool Value);
    TToDoSortOrder SortOrder() const { return FSortOrder; }
    // The current order again reverses it; another order comes back with
    // the direction it had.
    void SetSortOrder(TToDoSortOrder Order);
    bool SortAscending() const { return FSortPivots[FSortOrder] > 0; }

    // ---- export ----
    // A header line and one line per listed item, six tab-ended fields and CR LF each.
    QString ItemsText();
    void CopyTextToClipboard();
    // The shared HTML table on the clipboard; nothing without an active project.
    void CopyTableToClipboard();

    // ---- filters (read and changed under the manager lock) ----
    void ReadFilters();
    void WriteFilters();
    TToDoFilterList& Kinds() { return FKinds; }
    TToDoFilterList& Owners() { return FOwners; }
    TToDoFilterList& Categories() { return FCategories; }
    std::recursive_mutex& ManagerLock() { return FManagerLock; }

    int PendingCount() const { return FNumPending; }
    int TotalCount() const { return FTotalCount; }
    int HiddenCount() const { return FNumHidden; }
    bool NeedsParsing() const { return FNeedsParsing; }

    // ---- what the host tells (main thread) ----
    void ProjectModuleModified(const QString& FileName);
    void ProjectModuleAdded(const QString& FileName);
    void ProjectModuleRemoved(const QString& FileName);
    void ProjectModuleRenamed(const QString& OldName, const QString& NewName);
    void ActiveProjectChanged();
    void EnumProjectUnits(const IPtr<IOTAProject>& Project);
    // An editor view of the file came or went.
    void ViewInserted(const QString& FileName);
    void ViewRemoved(const QString& FileName);

private:
    // The host's events to the handlers above (IDEToDoEvents.cpp).
    void SubscribeHostEvents();
    void UnsubscribeHostEvents();
    void InternalAdd(const IPtr<INTAToDoItem>& Item);
    int SortCompare(const QCollator& Collator, const IPtr<INTAToDoItem>& A, const IPtr<INTAToDoItem>& B);
    void SortItems();
    void WireManager(const IPtr<IToDoManager>& Manager);
    void RefreshProjectFiles();

    QList<IPtr<INTAToDoItem>> FItems;
    std::recursive_mutex FItemsLock;
    TToDoFilterList FKinds;
    QPointer<QWidget> FDisplayForm;
    std::atomic<bool> FDisplayVisible{false};
    bool FShowChecked = true;
    QList<IPtr<IToDoManager>> FManagerList;
    // FManagerList as TakeSnapshots reads it, under a lock of its own: the
    // main thread does not wait for a running parse to take its copies.
    QList<IPtr<IToDoManager>> FSnapshotManagers;
    std::mutex FSnapshotManagersLock;
    QList<IPtr<IOTAToDoManager>> FOTAManagerList;
    std::recursive_mutex FManagerLock;
    TToDoSortOrder FSortOrder = tdsModule;
    std::array<int, 7> FSortPivots{1, 1, 1, 1, 1, 1, 1};
    IPtr<ISourceToDoManager> FProjectManager;
    std::optional<kx::ExtensionHandle> FExtension;
    std::atomic<int> FNumPending{0}, FTotalCount{0}, FNumHidden{0};
    TToDoFilterList FOwners, FCategories;
    std::atomic<bool> FNeedsParsing{false};
    QList<IPtr<IInterface>> FNotifiers;
    // What the kind filter asks, kept on the main thread for the parse
    // thread (under the manager lock): files with an open editor view, and
    // the active project's files.
    QSet<QString> FViewFiles, FProjectFiles;
    QPointer<QObject> FVisibilityWatch; // a child of the window
    kx::RegistrationList FHostEvents;
};

// The manager creators, in registration order (the list owns them).
TASKLIST_EXPORT void RegisterToDoManagerCreator(TToDoManagerCreator* Creator);
TASKLIST_EXPORT void UnRegisterToDoManagerCreator(TToDoManagerCreator* Creator);
TASKLIST_EXPORT QList<TToDoManagerCreator*> ToDoManagerCreators();

// The active project of the main project group; null without one.
TASKLIST_EXPORT IPtr<IOTAProject> ToDoActiveProject();

// The one list; null while there is none.
TASKLIST_EXPORT IPtr<TToDoList> ToDoList();

namespace IDEToDoList {
TASKLIST_EXPORT void CreateToDoList();
TASKLIST_EXPORT void FreeToDoList();
// Registers the parse-thread client and fills the creator registry's
// procedure variables; finalization frees the list and the creators.
TASKLIST_EXPORT void initialization();
TASKLIST_EXPORT void finalization();
} // namespace IDEToDoList
