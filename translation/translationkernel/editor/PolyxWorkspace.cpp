// The workspace page: its widgets, building the tree of notes files with
// their counts, icons, selection and the tree commands.  Running the
// updaters and the bulk operations live in PolyxWorkspaceRun.cpp.
#include "translationkernel/PolyxWorkspace.h"

#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxGridColor.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxMainForm.h"
#include "translationkernel/PolyxProjectPage.h"
#include "translationkernel/PolyxSearchForm.h"
#include "translationkernel/PolyxStatusViews.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxTranslatorForm.h"
#include "translationkernel/PolyxUtils.h"
#include "translationkernel/PolyxWaitCursor.h"

#include "loom/Menus.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A workspace tree node that owns its node record.
class TPolyxWorkspaceNode : public QTreeWidgetItem {
public:
    explicit TPolyxWorkspaceNode(const QString& caption) : QTreeWidgetItem(QStringList{caption})
    {
        // The item carries the address of its own record, which is valid exactly as long as the
        // item. The placeholder row is a plain QTreeWidgetItem and has none.
        setData(0, Qt::UserRole, QVariant::fromValue(quintptr(&info)));
    }
    TNodeInfo info;
};

QImage wsGlobeImage()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // White is the colour the constructor passes to AddMasked as the mask, so the drawing itself
    // should avoid pure white.
    image.fill(qRgba(255, 255, 255, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 64, 160));
    p.setBrush(QColor(80, 160, 230));
    p.drawEllipse(QRectF(1.5, 1.5, 12, 12));
    p.drawLine(QPointF(7.5, 1.5), QPointF(7.5, 13.5));
    p.drawLine(QPointF(1.5, 7.5), QPointF(13.5, 7.5));
    return image;
}

QImage wsEmptyImage()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(qRgba(255, 255, 255, 255));
    QPainter p(&image);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(3, 1, 9, 12);
    return image;
}

void setNodeImage(QTreeWidgetItem* item, int index, TImageList* images)
{
    // The index is stored even if no image belongs to it. With -1 or an index past the end, the
    // item keeps the icon it had.
    item->setData(0, Qt::UserRole + 1, index);
    if (images && index >= 0 && index < images->Count()) item->setIcon(0, images->Image(index));
}

bool wsHasExt(TStringList* exts, const QString& fileName)
{
    // The dot is put in front because the list is compared with it: an entry has to read ".txt",
    // not "txt". Case is ignored, and a null list matches nothing.
    const QString ext = QLatin1Char('.') + QFileInfo(fileName).suffix();
    for (int i = 0; exts && i < exts->Count(); ++i)
        if (exts->Strings(i).compare(ext, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString wsLanguageName(std::uint32_t lcid)
{
    const int i = PolyxLanguages ? PolyxLanguages->IndexOf(lcid) : -1;
    // An unknown language is shown by its number as eight hex digits: 1033 becomes "$00000409".
    return i >= 0 ? PolyxLanguages->GetName(i) : QStringLiteral("$%1").arg(lcid, 8, 16, QLatin1Char('0')).toUpper();
}

void addCounts(QTreeWidgetItem* item, std::int32_t x, std::int32_t u)
{
    // Adds to the item itself and to its ancestors. BuildTree starts at the kind node, because the
    // file node already has its own counts: a file with 10 and 3 raises kind, language and project
    // by 10 and 3.
    for (; item; item = item->parent())
        if (PNodeInfo info = PolyxNodeInfo(item)) {
            info->XCount += x;
            info->UnXCount += u;
        }
}

} // namespace

TPolyxWorkspace::TPolyxWorkspace(TPolyxfrmMain* mainForm, QWidget* parent)
    : QWidget(parent), ilTreeView(std::make_unique<TImageList>()), FMain(mainForm)
{
    setObjectName(QStringLiteral("Workspace"));
    // The order matters: other methods use the globe as index 0 and the empty page as index 1.
    ilTreeView->AddMasked(wsGlobeImage(), qRgba(255, 255, 255, 255));
    ilTreeView->AddMasked(wsEmptyImage(), qRgba(255, 255, 255, 255));
    // The file types borrow this page's list only if they have none yet. The page still owns it,
    // so the destructor has to take it back.
    if (PolyxFileTypes && !PolyxFileTypes->ImageList()) PolyxFileTypes->SetImageList(ilTreeView.get());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(this);
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    WorkspaceToolBar = new QToolBar(left);
    WorkspaceToolBar->setObjectName(QStringLiteral("WorkspaceToolBar"));
    tbRefresh = WorkspaceToolBar->addAction(QStringLiteral("Refresh"), this, [this] { RefreshExecute(); });
    WorkspaceToolBar->addSeparator();
    ExpandOne = WorkspaceToolBar->addAction(QStringLiteral("Expand one level"), this, [this] { ExpandOneLevel(); });
    ExpandAll = WorkspaceToolBar->addAction(QStringLiteral("Expand All Levels"), this, [this] { ExpandAllLevels(); });
    Collapse = WorkspaceToolBar->addAction(QStringLiteral("Collapse"), this, [this] { CollapseExecute(); });
    leftLayout->addWidget(WorkspaceToolBar);
    tvWorkspace = new QTreeWidget(left);
    tvWorkspace->setObjectName(QStringLiteral("tvWorkspace"));
    tvWorkspace->setHeaderHidden(true);
    tvWorkspace->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvWorkspace->setContextMenuPolicy(Qt::CustomContextMenu);
    leftLayout->addWidget(tvWorkspace, 1);
    pnlWorkspace = new QWidget(splitter);
    pnlWorkspace->setObjectName(QStringLiteral("pnlWorkspace"));
    splitter->addWidget(left);
    splitter->addWidget(pnlWorkspace);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter);

    popWorkspace = new QMenu(this);
    auto add = [this](const QString& caption, auto slot) {
        QAction* a = popWorkspace->addAction(caption);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    FindInFiles = add(QStringLiteral("Find in Files"), [] {
        if (!frmPolyxSearchForm) return;
        frmPolyxSearchForm->InitSearchInFilesListBoxes();
        frmPolyxSearchForm->SetDockResults(nullptr, true);
        frmPolyxSearchForm->ShowSearchDlg(1u << stSearchInFiles, stSearchInFiles, nullptr);
        frmPolyxSearchForm->FreeListBoxes();
    });
    popWorkspace->addSeparator();
    Purge = add(QStringLiteral("Purge"), [this] { PurgeExecute(); });
    EggBuild = add(QStringLiteral("Egg Build"), [this] { EggBuildExecute(); });
    MakeDictionary = add(QStringLiteral("&Make Dictionary"), [this] { MakeDictionaryExecute(); });
    AddToRepository = add(QStringLiteral("Add strings to repository"), [this] { AddToRepositoryExecute(); });
    GetFromRepository = add(QStringLiteral("Get strings from repository"), [this] { GetFromRepositoryExecute(); });
    ChangeStatus = add(QStringLiteral("Change status"), [this] { ChangeStatusExecute(); });
    RecreateXlat = add(QStringLiteral("Recreate translated files"), [this] { RecreateXlatExecute(); });
    const bool translatorMode = IsTranslatorMode();
    // updateActions only enables and disables these three, so they stay hidden outside translator
    // mode whatever is selected.
    for (QAction* a : {EggBuild, MakeDictionary, RecreateXlat}) a->setVisible(translatorMode);
    // The actions are brought up to date first, so the menu opens in the state that fits the
    // current item.
    connect(tvWorkspace, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        updateActions();
        popWorkspace->popup(tvWorkspace->viewport()->mapToGlobal(at));
    });
    connect(tvWorkspace, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { selectionChanged(item); });

    // The panel, the tree and the callback are published as globals for code outside this class.
    // The callback captures this, so the destructor must withdraw them.
    SetGlobalParentPanel(pnlWorkspace);
    GlobalParentTreeView = tvWorkspace;
    GlobalUpdateTMImages = [this](QWidget*) { UpdateTreeViewImages(); };
    frmPolyxProjectStatus = new TfrmPolyxProjectStatus(pnlWorkspace);
    frmPolyxExplorer = new TfrmPolyxExplorer(pnlWorkspace);
    // A choice in either list only moves the tree's current item. The page then changes through
    // selectionChanged, the same way as for a click in the tree.
    for (TPolyxNodeListView* view : std::initializer_list<TPolyxNodeListView*>{frmPolyxProjectStatus, frmPolyxExplorer})
        view->OnSelectNode = [this](QTreeWidgetItem* node) {
            if (node) tvWorkspace->setCurrentItem(node);
        };
    updateActions();
}

TPolyxWorkspace::~TPolyxWorkspace()
{
    // Clearing the tree changes its current item. Unblocked, that would call selectionChanged
    // while the page is being destroyed.
    const QSignalBlocker block(tvWorkspace);
    tvWorkspace->clear();
    // The editor forms docked in the panel belong to their translators,
    // which outlive this page: they leave the panel instead of going with it.
    for (QWidget* child : pnlWorkspace->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (dynamic_cast<TPolyxTranslatorForm*>(child)) {
            child->hide();
            child->setParent(nullptr);
        }
    // The globals are reset only if they still point to this page, so values set by another one
    // are left alone.
    if (GlobalParentTreeView == tvWorkspace) GlobalParentTreeView = nullptr;
    if (GlobalParentPanel() == pnlWorkspace) SetGlobalParentPanel(nullptr);
    GlobalUpdateTMImages = nullptr;
    if (PolyxFileTypes && PolyxFileTypes->ImageList() == ilTreeView.get()) PolyxFileTypes->SetImageList(nullptr);
}

int TPolyxWorkspace::Level(const QTreeWidgetItem* item)
{
    // Starting at -1 makes a top-level item 0 and a null item -1. A file below project, language
    // and kind gives 3.
    int level = -1;
    for (; item; item = item->parent()) ++level;
    return level;
}

QString TPolyxWorkspace::projectDir(int index) const
{
    // A project without a file name yet has no directory of its own, so the root path typed on the
    // project page is used.
    const TPolyxBaseProjectFile* p = FMain->Projects().GetProject(index);
    if (p && !p->FileName().isEmpty()) return QFileInfo(p->FileName()).absolutePath();
    return FMain->tsEnv->ebRootPath->text();
}

QString TPolyxWorkspace::projectCaption(int index) const
{
    // Relies on the rows of the project list having the same order as the projects. Without a row,
    // the caption is the file name, and the index must then be valid.
    if (QTreeWidgetItem* row = FMain->tsEnv->lvProject->topLevelItem(index)) return row->text(0);
    return QFileInfo(FMain->Projects().GetProject(index)->FileName()).fileName();
}

int TPolyxWorkspace::WorkAmount() const
{
    int amount = 0;
    TPolyxBaseProjectFileList& projects = FMain->Projects();
    for (int i = 0; i < projects.GetCount(); ++i) {
        TPolyxBaseProjectFile* p = projects.GetProject(i);
        // Each source file counts once per language: 40 files in 3 languages make 120. File types
        // are not looked at, so files of an unknown type count here but never reach FCounter.
        amount += p->SourceFiles().Count() * p->LangCount();
    }
    return amount;
}

void TPolyxWorkspace::ClearTree()
{
    // Without the blocker, clearing would run selectionChanged, which still compares with
    // FLastNode.
    const QSignalBlocker block(tvWorkspace);
    frmPolyxProjectStatus->ClearListView();
    frmPolyxExplorer->ClearListView();
    tvWorkspace->clear();
    // Both pointers refer to items that clear() has just deleted. Left in place, they would dangle
    // and be used at the next selection.
    FPlaceholder = nullptr;
    FLastNode = nullptr;
}

void TPolyxWorkspace::EnterPage()
{
    TPolyxProjectPage* page = FMain->tsEnv;
    // Files added since the last run get their updaters run first, so that the tree is built from
    // up-to-date notes files.
    if ((page->FFilesAddedButNotUpdated) && page->lvFiles->topLevelItemCount() > 0) ProjectRunUpdatersExecute(false);
    BuildTree();
}

void TPolyxWorkspace::BuildTree()
{
    TPolyxBaseProjectFileList& projects = FMain->Projects();
    const int amount = WorkAmount();
    FCounter = 0;
    // Exactly 50 files still show no window. The progress calls below need no check, because they
    // do nothing without one.
    LastBuildShowedProgress = amount > 50;
    std::unique_ptr<TWaitCursor> progress = std::make_unique<TWaitCursor>(LastBuildShowedProgress);
    // The caption counts along, and at most about three updates a second get through.
    if (LastBuildShowedProgress) progress->ProgressBar(0, amount, 0, true, true, QStringLiteral("Processing:"), 333);
    QStringList badStats;
    const bool hideEmpty = PolyxINTOptionProps && PolyxINTOptionProps->HideEmptyItems.Value();
    ClearTree();
    {
        // With signals blocked, filling the tree does not load a page for items that become
        // current on the way.
        const QSignalBlocker block(tvWorkspace);
        tvWorkspace->setUpdatesEnabled(false);
        for (int pi = 0; pi < projects.GetCount(); ++pi) {
            TPolyxBaseProjectFile* p = projects.GetProject(pi);
            const QString dir = projectDir(pi);
            auto* projectNode = new TPolyxWorkspaceNode(projectCaption(pi));
            tvWorkspace->addTopLevelItem(projectNode);
            setNodeImage(projectNode, 0, ilTreeView.get());
            for (int li = 0; li < p->LangCount(); ++li) {
                const TPolyxLang* lang = p->GetLang(li);
                auto* langNode = new TPolyxWorkspaceNode(wsLanguageName(lang->LocaleID()));
                projectNode->addChild(langNode);
                setNodeImage(langNode, 0, ilTreeView.get());
                // Source and translation paths may be relative; both are resolved against the
                // project's directory.
                const QString xlatDir = AbsoluteFileName(dir, dir, lang->XlatPath());
                for (int ti = 0; PolyxFileTypes && ti < PolyxFileTypes->Count(); ++ti) {
                    const IPtr<IPolyxFileType> type = PolyxFileTypes->GetPolyxFileType(ti);
                    const IPtr<IPolyxTranslatorUpdater> updater = type->GetUpdater();
                    TPolyxWorkspaceNode* kindNode = nullptr;
                    TPolyxStringPairList& files = p->SourceFiles();
                    for (int fi = 0; fi < files.Count(); ++fi) {
                        const QString source = AbsoluteFileName(dir, dir, files.GetResName(fi));
                        if (!wsHasExt(type->GetExts(), source)) continue;
                        // The kind node is created at the first source with a matching extension,
                        // so types without sources leave no empty branch.
                        if (!kindNode) {
                            kindNode = new TPolyxWorkspaceNode(type->GetDesc());
                            kindNode->info.TypeId = type;
                            langNode->addChild(kindNode);
                            PPolyxBitmap b = type->GetKindBitmap(0);
                            setNodeImage(kindNode, b ? b->Index : -1, ilTreeView.get());
                        }
                        const QString notes =
                            updater ? updater->GetXlatFileName(source, xlatDir, dir, nullptr) : QString();
                        // Counted before the checks below, so hidden and unreadable files move the
                        // bar forward too.
                        ++FCounter;
                        progress->SetProgress(FCounter);
                        // Leaves only the loop over this type's files. Cancelled stays set, so
                        // later loops stop at their first matching file, and what has been built
                        // so far is kept and shown.
                        if (progress->Cancelled()) break;
                        const TFileStats stats = type->GetStats(notes, true);
                        std::int32_t x = stats.Translated, u = stats.UnTranslated;
                        if (hideEmpty && x == 0 && u == 0) continue;
                        // A count of -1 means that the statistics could not be read. The file
                        // still gets a node, with -1 in both counts, and is listed in the report
                        // below.
                        if (x == -1) {
                            x = u = -1;
                            badStats << notes;
                            PolyxAssert(QStringLiteral("Unable to get stats for file: %1").arg(notes));
                        }
                        // Only the last suffix is dropped: "main.en.txt" is shown as "main.en".
                        auto* fileNode = new TPolyxWorkspaceNode(QFileInfo(notes).completeBaseName());
                        fileNode->info.Path = notes;
                        fileNode->info.TypeId = type;
                        fileNode->info.XCount = x;
                        fileNode->info.UnXCount = u;
                        kindNode->addChild(fileNode);
                        PPolyxBitmap b = type->GetFileBitmap(0);
                        setNodeImage(fileNode, b ? b->Index : -1, ilTreeView.get());
                        // Unreadable files are left out of the totals, since adding -1 would lower
                        // them: files with 10/3 and -1/-1 leave the kind at 10/3.
                        if (x >= 0) addCounts(kindNode, x, u);
                    }
                    // The icons of the upper levels depend on their totals, which have only now
                    // grown by this kind's files.
                    UpdateTreeViewImages();
                    progress->SetProgress(FCounter);
                }
            }
        }
        // Sorts all levels by caption. From here on, the position of a top-level row no longer
        // tells the project's index.
        tvWorkspace->sortItems(0, Qt::AscendingOrder);
        tvWorkspace->setUpdatesEnabled(true);
    }
    if (tvWorkspace->topLevelItemCount() == 0) {
        // A plain item without a node record, so the other methods have to compare with
        // FPlaceholder before treating the current item as a node.
        FPlaceholder = new QTreeWidgetItem(tvWorkspace, {QStringLiteral("There are no files to display.")});
        setNodeImage(FPlaceholder, 1, ilTreeView.get());
    } else {
        // The blocker is gone by now, so this runs selectionChanged and fills the panel for the
        // first project.
        tvWorkspace->setCurrentItem(tvWorkspace->topLevelItem(0));
    }
    LastBadStatsFile.clear();
    if (!badStats.isEmpty()) {
        const QString name = QDir(PolyxPrivateTempDir()).filePath(QStringLiteral("FilesWithBadStats.txt"));
        QSaveFile out(name);
        if (out.open(QIODevice::WriteOnly | QIODevice::Text)) {
            out.write(badStats.join(QLatin1Char('\n')).toUtf8() + '\n');
            // QSaveFile puts the file in place only on commit. LastBadStatsFile therefore stays
            // empty unless the report was written completely.
            if (out.commit()) LastBadStatsFile = name;
        }
        FMain->ShowQDKError(QStringLiteral("File saved: %1\r\n%2").arg(name, badStats.join(QStringLiteral("\r\n"))));
    }
    progress->ProgressDone(false);
    Delay(10);
    // Closes the window and gives back the cursor before the actions are updated.
    progress.reset();
    updateActions();
}

// ---- icons -------------------------------------------------------------------------

void TPolyxWorkspace::SetOneIcon(QTreeWidgetItem* item)
{
    PNodeInfo info = PolyxNodeInfo(item);
    // Items without a record, such as the placeholder, keep their icon.
    if (!info) return;
    // Any count other than 0 selects the second variant, so a file with unreadable statistics (-1)
    // gets it too. With colours switched off, everything uses the first.
    const bool alt = info->UnXCount != 0 && PolyxColorSchemes && PolyxColorSchemes->UseColors;
    const int variant = alt ? 1 : 0;
    IPtr<IPolyxFileType> type = info->TypeId ? Supports<IPolyxFileType>(info->TypeId) : IPtr<IPolyxFileType>();
    switch (Level(item)) {
    case wlLanguage:
        // Falls back to the plain globe at index 0 if the file types have no separate image for
        // untranslated languages.
        setNodeImage(item,
                     alt && PolyxFileTypes && PolyxFileTypes->GlobeUntranslated().Index >= 0
                         ? PolyxFileTypes->GlobeUntranslated().Index
                         : 0,
                     ilTreeView.get());
        break;
    case wlKind:
        if (type)
            if (PPolyxBitmap b = type->GetKindBitmap(variant)) setNodeImage(item, b->Index, ilTreeView.get());
        break;
    case wlFile:
        if (type)
            if (PPolyxBitmap b = type->GetFileBitmap(variant)) setNodeImage(item, b->Index, ilTreeView.get());
        break;
    // Project nodes keep the globe that BuildTree gave them.
    default: break;
    }
}

void TPolyxWorkspace::SetIconAndParents(QTreeWidgetItem* item)
{
    // An item's counts are part of its ancestors' totals, so their icons may have to change with
    // it.
    for (; item; item = item->parent()) SetOneIcon(item);
}

void TPolyxWorkspace::UpdateTreeViewImages()
{
    // Repainting is held back until the whole tree has been walked.
    tvWorkspace->setUpdatesEnabled(false);
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        SetOneIcon(item);
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    for (int i = 0; i < tvWorkspace->topLevelItemCount(); ++i) walk(tvWorkspace->topLevelItem(i));
    tvWorkspace->setUpdatesEnabled(true);
}

// ---- selection and tree commands ------------------------------------------------------

void TPolyxWorkspace::ShowThisForm(QWidget* form)
{
    // Both lists are switched on each call, so a null form, or one that is neither of them, hides
    // both.
    frmPolyxExplorer->setVisible(form == frmPolyxExplorer);
    frmPolyxProjectStatus->setVisible(form == frmPolyxProjectStatus);
    // The editors are hidden only when the form really changes; showing the same form again just
    // fits and shows it.
    if (form && form != FCurrForm) {
        FCurrForm = form;
        FMain->SetCurrForm(form);
        for (int i = 0; PolyxFileTypes && i < PolyxFileTypes->Count(); ++i)
            if (QWidget* editor = static_cast<QWidget*>(PolyxFileTypes->GetPolyxFileType(i)->GetForm())) editor->hide();
    }
    if (form) {
        // The panel has no layout, so the form takes the panel's size by hand.
        form->resize(pnlWorkspace->size());
        form->show();
    }
}

void TPolyxWorkspace::SelectNode(QTreeWidgetItem* item) { tvWorkspace->setCurrentItem(item); }

void TPolyxWorkspace::selectionChanged(QTreeWidgetItem* item)
{
    // Loading a page or opening a file may move the selection again. Such nested calls are ignored
    // until the first one has finished.
    if (FBusy) return;
    // The open editor may refuse to let its file go (its close query).
    if (auto* editor = dynamic_cast<TPolyxTranslatorForm*>(FCurrForm.data());
        editor && editor->isVisible() && FLastNode && item != FLastNode && !editor->FormCloseQuery(false, item)) {
        // The item has already changed when the signal arrives, so a refusal means setting it
        // back. Blocked signals keep that from starting another round.
        const QSignalBlocker block(tvWorkspace);
        tvWorkspace->setCurrentItem(FLastNode);
        return;
    }
    // The counts of the node being left may have changed while it was open, so its icon and those
    // above it are chosen again.
    if (FLastNode && FLastNode != item) SetIconAndParents(FLastNode);
    // Stored before the early return, so that the next change is compared with the right node even
    // after an empty selection.
    FLastNode = item;
    updateActions();
    if (!item || item == FPlaceholder) return;
    FBusy = true;
    // Shows only the wait cursor, without a window, until the function returns.
    const TWaitCursor hourglass;
    switch (Level(item)) {
    case wlProject:
    case wlLanguage:
        // FRefreshing is true only during RefreshDisplay and tells the view that the tree was
        // rebuilt, not that the user moved.
        frmPolyxProjectStatus->LoadListView(item, FRefreshing);
        ShowThisForm(frmPolyxProjectStatus);
        break;
    case wlKind:
        frmPolyxExplorer->LoadListView(item, false);
        ShowThisForm(frmPolyxExplorer);
        break;
    case wlFile:
        if (PNodeInfo info = PolyxNodeInfo(item); info && info->TypeId) {
            IPtr<IPolyxFileType> type = Supports<IPolyxFileType>(info->TypeId);
            QWidget* editor = static_cast<QWidget*>(type->GetForm());
            // Skipped if the editor is already the current form, as when moving between two files
            // of one type.
            if (editor && editor != FCurrForm) {
                frmPolyxExplorer->hide();
                frmPolyxProjectStatus->hide();
                FCurrForm = editor;
                FMain->SetCurrForm(editor);
                // Of all the editors, only the chosen one stays visible. File types may share an
                // editor, so visibility is set by comparing forms, not types.
                for (int i = 0; PolyxFileTypes && i < PolyxFileTypes->Count(); ++i)
                    if (QWidget* other = static_cast<QWidget*>(PolyxFileTypes->GetPolyxFileType(i)->GetForm()))
                        other->setVisible(other == editor);
            }
            // Runs for each selected file, even if its editor was already showing, because the
            // path is a new one.
            type->Edit(info->Path);
        }
        break;
    default: break;
    }
    FBusy = false;
}

void TPolyxWorkspace::updateActions()
{
    QTreeWidgetItem* item = tvWorkspace->currentItem();
    // The placeholder is no real node, so an empty workspace disables the commands just as an
    // empty selection does.
    const bool any = item && item != FPlaceholder;
    for (QAction* a : {tbRefresh, ExpandOne, ExpandAll, Collapse, Purge, EggBuild, MakeDictionary, AddToRepository,
                       GetFromRepository, ChangeStatus, RecreateXlat})
        a->setEnabled(any);
    // This command is hidden rather than disabled, and is offered for projects, languages and
    // kinds but not for a single file.
    FindInFiles->setVisible(any && Level(item) != wlFile);
}

void TPolyxWorkspace::RefreshExecute()
{
    {
        const QSignalBlocker block(tvWorkspace);
        // Drops the current item silently, so selectionChanged does not run for nodes that are
        // about to be deleted.
        tvWorkspace->setCurrentItem(nullptr);
    }
    EnterPage();
}

void TPolyxWorkspace::RefreshDisplay()
{
    // BuildTree selects the first row within this call, and selectionChanged reads the flag there.
    // It therefore has to be set before and cleared only after the call.
    FRefreshing = true;
    RefreshExecute();
    FRefreshing = false;
}

void TPolyxWorkspace::ExpandOneLevel()
{
    if (QTreeWidgetItem* item = tvWorkspace->currentItem()) item->setExpanded(true);
}

void TPolyxWorkspace::ExpandAllLevels()
{
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        item->setExpanded(true);
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    // Works on the current item and what lies below it; other branches stay as they are.
    if (QTreeWidgetItem* item = tvWorkspace->currentItem()) walk(item);
}

void TPolyxWorkspace::CollapseExecute()
{
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        // The levels below are closed as well, so opening the item again shows just one level.
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
        item->setExpanded(false);
    };
    if (QTreeWidgetItem* item = tvWorkspace->currentItem()) walk(item);
}
