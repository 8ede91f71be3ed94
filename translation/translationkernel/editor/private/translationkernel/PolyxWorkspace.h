// The workspace page of the main window: the tree of project, language,
// file kind and notes file with translated and untranslated counts, the
// views its selection shows, running every file type's updater for every
// target language, and the bulk operations of the translators on the
// selected branch.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxOTA.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>

class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TImageList;
class TPolyxfrmMain;
class TWaitCursor;
class TfrmPolyxExplorer;
class TfrmPolyxProjectStatus;

// Tree levels.
enum { wlProject = 0, wlLanguage = 1, wlKind = 2, wlFile = 3 };

class TRANSLATIONKERNEL_EXPORT TPolyxWorkspace : public QWidget {
public:
    TPolyxWorkspace(TPolyxfrmMain* mainForm, QWidget* parent);
    ~TPolyxWorkspace() override;

    // Entering the page: the updaters first when files or languages changed
    // since the last run, then the tree.
    void EnterPage();
    // Rebuilds the tree from the open projects.
    void BuildTree();
    // Source files times target languages over all projects.
    int WorkAmount() const;
    void ClearTree();
    // The placeholder node, or null.
    QTreeWidgetItem* Placeholder() const { return FPlaceholder; }
    static int Level(const QTreeWidgetItem* item);

    // The tree commands.
    void RefreshExecute();
    void RefreshDisplay();
    void ExpandOneLevel();
    void ExpandAllLevels();
    void CollapseExecute();
    // Selecting a node shows its view (status, explorer or editor).
    void SelectNode(QTreeWidgetItem* item);
    void ShowThisForm(QWidget* form);
    void UpdateTreeViewImages();
    void SetOneIcon(QTreeWidgetItem* item);
    void SetIconAndParents(QTreeWidgetItem* item);

    // Runs the updaters of every registered file type for every target
    // language of every project; false when the checks failed.  A batch
    // run shows no statistics window at the end.
    bool ProjectRunUpdatersExecute(bool batch);
    // A bulk operation on the selected branch; false when refused or
    // stopped.  A batch run asks nothing and waits for nothing.
    bool ProcessListRequest(const QString& confirmation, const QString& completion, const QString& caption,
                            TListEventType eventType, void* parameter, bool batch);
    void PurgeExecute(bool batch = false);
    void EggBuildExecute(bool batch = false);
    void MakeDictionaryExecute();
    void AddToRepositoryExecute();
    void GetFromRepositoryExecute();
    void ChangeStatusExecute();
    void RecreateXlatExecute();

    // The progress callbacks: a status bar (its second panel shows the
    // message) or a progress window (the counter advances; false once Stop
    // was pressed).  The status bar takes a new message at most every
    // StatusBarInterval milliseconds (TWaitCursor::TickCount), so a run over
    // many files is not bound by painting it.
    bool UpdaterCallBack(const QString& message, void* data);
    static constexpr std::int64_t StatusBarInterval = 200;
    // How often the status bar took a message, for tests.
    int StatusBarUpdates = 0;
    bool ProcessListRequestCallBackFunc(const QString& message, void* data);

    // What the last runs left, for the window's users and for tests.
    bool LastBuildShowedProgress = false;
    QString LastBadStatsFile;
    TStats LastStats;
    QString LastTimeText;
    QStringList LastSteps;

    QTreeWidget* tvWorkspace;
    QToolBar* WorkspaceToolBar;
    QWidget* pnlWorkspace;
    QMenu* popWorkspace;
    QAction* tbRefresh;
    QAction* ExpandOne;
    QAction* ExpandAll;
    QAction* Collapse;
    QAction* FindInFiles;
    QAction* Purge;
    QAction* EggBuild;
    QAction* MakeDictionary;
    QAction* AddToRepository;
    QAction* GetFromRepository;
    QAction* ChangeStatus;
    QAction* RecreateXlat;
    TfrmPolyxProjectStatus* frmPolyxProjectStatus;
    TfrmPolyxExplorer* frmPolyxExplorer;
    std::unique_ptr<TImageList> ilTreeView;

private:
    QString projectDir(int index) const;
    QString projectCaption(int index) const;
    void selectionChanged(QTreeWidgetItem* item);
    void updateActions();
    int fileNodeCount(QTreeWidgetItem* item) const;
    void listKind(QTreeWidgetItem* kind, TListEventType eventType, TPolyxListRequestData& request);
    TPolyxfrmMain* FMain;
    QTreeWidgetItem* FPlaceholder = nullptr;
    QPointer<QWidget> FCurrForm;
    QTreeWidgetItem* FLastNode = nullptr;
    TWaitCursor* FProgress = nullptr;
    int FCounter = 0;
    std::int64_t FNextStatusTick = 0; // no status-bar message before this tick
    bool FBusy = false;
    bool FRefreshing = false;
};
