// The workspace's runs: every file type's updater for every target language
// of the open projects, and the bulk operations of the translators on the
// selected branch of the tree, with their progress windows.
#include "translationkernel/PolyxWorkspace.h"

#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxMainForm.h"
#include "translationkernel/PolyxNewRepositoryEngine.h"
#include "translationkernel/PolyxProjectPage.h"
#include "translationkernel/PolyxRepositoryOptionDlgs.h"
#include "translationkernel/PolyxStats.h"
#include "translationkernel/PolyxStatusViews.h"
#include "translationkernel/PolyxTiming.h"
#include "translationkernel/PolyxUtils.h"
#include "translationkernel/PolyxWaitCursor.h"

#include "loom/Dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

// The extension is the part after the last dot, put back with its dot, so "a.b.TXT" is looked up
// as ".txt" in any letter case. A null list matches nothing.
bool runHasExt(TStringList* exts, const QString& fileName)
{
    const QString ext = QLatin1Char('.') + QFileInfo(fileName).suffix();
    for (int i = 0; exts && i < exts->Count(); ++i)
        if (exts->Strings(i).compare(ext, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A language missing from the table, or no table at all, gives the decimal locale number, so a
// step line has a name in either case.
QString runLanguageName(std::uint32_t lcid)
{
    const int i = PolyxLanguages ? PolyxLanguages->IndexOf(lcid) : -1;
    return i >= 0 ? PolyxLanguages->GetName(i) : QString::number(lcid);
}

} // namespace

// The data pointer selects the display: the status panel of the page gets the message, the
// progress window gets one count more. Only the progress window can make the result false, through
// its cancel state; with any other pointer the work goes on.
bool TPolyxWorkspace::UpdaterCallBack(const QString& message, void* data)
{
    bool result = true;
    if (data && data == FMain->tsEnv->sbFiles) {
        const std::int64_t now = TWaitCursor::TickCount();
        // The next tick is the time of the last shown message plus the interval. The second test
        // is therefore true only when the clock has gone back behind that message; without it the
        // panel would stand still until the clock caught up.
        if (now >= FNextStatusTick || now < FNextStatusTick - StatusBarInterval) {
            FMain->tsEnv->SetUpdaterStatus(message);
            FNextStatusTick = now + StatusBarInterval;
            ++StatusBarUpdates;
        }
    } else if (data && data == FProgress) {
        FProgress->SetProgress(++FCounter);
        result = !FProgress->Cancelled();
    }
    // Runs on each call, also when the message was held back, so windows repaint during long work.
    // The result is already fixed here, so a cancel click handled now counts from the next call.
    QApplication::processEvents();
    return result;
}

// Counts one step per call and ignores the message. The pointer must be the window of the running
// request; another one neither moves the bar nor stops the work.
bool TPolyxWorkspace::ProcessListRequestCallBackFunc(const QString&, void* data)
{
    if (!data || data != FProgress) return true;
    FProgress->SetProgress(++FCounter);
    return !FProgress->Cancelled();
}

// Returns false only when the page's fields are incomplete, before anything is saved or updated. A
// batch run differs only in showing no statistics window; the figures are kept in LastStats and
// LastTimeText in both cases.
bool TPolyxWorkspace::ProjectRunUpdatersExecute(bool batch)
{
    TPolyxProjectPage* page = FMain->tsEnv;
    page->SetUpdaterStatus(QString());
    page->FFilesAddedButNotUpdated = false;
    // Zero lets the first message of this run through at once, whatever the previous run left
    // behind.
    FNextStatusTick = 0;
    {
        // Keeps handlers of the tree's signals from running while the selection is cleared. The
        // inner scope ends the block before the run starts.
        const QSignalBlocker block(tvWorkspace);
        tvWorkspace->setCurrentItem(nullptr);
    }
    TWaitCursor progress(true);
    if (!page->AllFieldsEntered(true)) {
        progress.CloseDialog();
        page->SetUpdaterStatus(QString());
        return false;
    }
    page->SaveData();
    TStats stats;
    ClearStats(stats);
    TPolyxBaseProjectFileList& projects = FMain->Projects();
    QStringList lines; // built at the top, so the window shows them in order
    LastSteps.clear();
    for (int pi = 0; pi < projects.GetCount(); ++pi) {
        TPolyxBaseProjectFile* p = projects.GetProject(pi);
        LastSteps << projectCaption(pi);
        for (int li = 0; li < p->LangCount(); ++li)
            LastSteps << QStringLiteral("  Processing language: %1").arg(runLanguageName(p->GetLang(li)->LocaleID()));
    }
    // Reverses the steps: project, language 1, language 2 in LastSteps become language 2, language
    // 1, project in the list given to the window.
    for (const QString& line : LastSteps) lines.prepend(line);
    progress.BulletMess(lines, QString());
    // Counts along LastSteps. For a project with two languages the caption is 0 and the languages
    // are 1 and 2: entering the project moves to 1, finishing the first language to 2 and
    // finishing the second to 3, the caption of the next project.
    int bullet = 0;
    progress.SetCurrBullet(bullet);
    StopWatch->ClearLaps();
    StopWatch->Start();
    const TCallBackFunc callBack = [this](const QString& m, void* d) { return UpdaterCallBack(m, d); };
    for (int pi = 0; pi < projects.GetCount(); ++pi) {
        TPolyxBaseProjectFile* p = projects.GetProject(pi);
        progress.SetCurrBullet(++bullet);
        const QString dir = projectDir(pi);
        for (int li = 0; li < p->LangCount(); ++li) {
            const TPolyxLang* lang = p->GetLang(li);
            FCounter = 0;
            ++stats.LangCount;
            const QString xlatDir = AbsoluteFileName(dir, dir, lang->XlatPath());
            for (int ti = 0; PolyxFileTypes && ti < PolyxFileTypes->Count(); ++ti) {
                const IPtr<IPolyxFileType> type = PolyxFileTypes->GetPolyxFileType(ti);
                TStringList list;
                TPolyxStringPairList& files = p->SourceFiles();
                for (int fi = 0; fi < files.Count(); ++fi) {
                    const QString kind = files.Get2(fi);
                    const QString name = files.GetResName(fi);
                    // A registered kind decides alone, even if the extension belongs to another
                    // type. The extension counts only for an unregistered kind, and then each type
                    // that lists it takes the file.
                    const bool mine = kind == type->GetName()
                                      || (PolyxFileTypes->IndexOf(kind) < 0 && runHasExt(type->GetExts(), name));
                    if (mine) list.Add(AbsoluteFileName(dir, dir, name));
                }
                // Types without an updater are passed over. The others are called even when no
                // file of the project is theirs, with an empty list.
                if (const IPtr<IPolyxTranslatorUpdater> updater = type->GetUpdater())
                    updater->Execute(list, QString(), QString(), dir, xlatDir, stats, false, p->BaseLang(),
                                     lang->LocaleID(), page->sbFiles, callBack);
            }
            progress.SetCurrBullet(++bullet);
        }
    }
    StopWatch->Stop();
    stats.ProjCount = 1;
    progress.CloseDialog();
    page->SetUpdaterStatus(QString());
    LastStats = stats;
    LastTimeText = StopWatch->GetTimeStr(-1);
    if (!batch) ShowStats(stats, LastTimeText);
    return true;
}

// Gives the progress bar its range. A language with two kinds of 3 and 2 files gives 5; a branch
// without files, or a null item, gives 0.
int TPolyxWorkspace::fileNodeCount(QTreeWidgetItem* item) const
{
    if (!item) return 0;
    if (Level(item) == wlFile) return 1;
    int n = 0;
    for (int i = 0; i < item->childCount(); ++i) n += fileNodeCount(item->child(i));
    return n;
}

// Hands all files of one kind to their type in a single call, so a cancel within the kind reaches
// the type only through the callback's result.
void TPolyxWorkspace::listKind(QTreeWidgetItem* kind, TListEventType eventType, TPolyxListRequestData& request)
{
    PNodeInfo info = PolyxNodeInfo(kind);
    if (!info || !info->TypeId) return;
    QStringList files;
    for (int i = 0; i < kind->childCount(); ++i)
        if (PNodeInfo f = PolyxNodeInfo(kind->child(i))) files << f->Path;
    Supports<IPolyxFileType>(info->TypeId)->List(eventType, files, &request, [this](const QString& m, void* d) {
        return ProcessListRequestCallBackFunc(m, d);
    });
}

// Returns false without a usable selection, when the question is refused or when the user cancels.
// A batch run asks nothing and shows no completion message. The parameter is passed on as a bare
// pointer, so the caller's object must live until this returns.
bool TPolyxWorkspace::ProcessListRequest(const QString& confirmation, const QString& completion, const QString& caption,
                                         TListEventType eventType, void* parameter, bool batch)
{
    QTreeWidgetItem* node = tvWorkspace->currentItem();
    if (!node || node == FPlaceholder) return false;
    if (!batch && MessageDlg(confirmation, mtConfirmation, mbYesNo) != mrYes) return false;
    TWaitCursor progress(true);
    FProgress = &progress;
    FCounter = 0;
    progress.ProgressBar(0, fileNodeCount(node), 0, true, true, caption, 333);
    TPolyxListRequestData request;
    request.Data = &progress;
    request.UserData = parameter;
    struct ClearProgress {
        TPolyxWorkspace* self;
        // Runs on every way out, exceptions included. Being declared after the window, it is
        // destroyed first, so FProgress never points to a destroyed window.
        ~ClearProgress() { self->FProgress = nullptr; }
    } clearProgress{this};
    // Cancelling is tested before each kind, so the remaining ones are not started.
    auto visitLanguage = [&](QTreeWidgetItem* lang) {
        for (int k = 0; k < lang->childCount() && !progress.Cancelled(); ++k)
            listKind(lang->child(k), eventType, request);
    };
    switch (Level(node)) {
    case wlProject:
        for (int l = 0; l < node->childCount() && !progress.Cancelled(); ++l) visitLanguage(node->child(l));
        break;
    case wlLanguage: visitLanguage(node); break;
    case wlKind: listKind(node, eventType, request); break;
    case wlFile:
        if (PNodeInfo info = PolyxNodeInfo(node); info && info->TypeId)
            Supports<IPolyxFileType>(info->TypeId)
                ->List(eventType, {info->Path}, &request,
                       [this](const QString& m, void* d) { return ProcessListRequestCallBackFunc(m, d); });
        break;
    default: break;
    }
    // Files handled before the cancel are not restored here.
    if (progress.Cancelled()) return false;
    // The operations below pass no completion text and so take the second branch, where
    // ProgressDone gets true unless the run is a batch.
    if (!completion.isEmpty()) {
        progress.ProgressDone(false);
        if (!batch) ShowInformation(completion, mbOK);
    } else {
        progress.ProgressDone(!batch);
    }
    return true;
}

// ---- the seven operations ------------------------------------------------------------

void TPolyxWorkspace::PurgeExecute(bool batch)
{
    ProcessListRequest(QStringLiteral("Purge all the files?"), QString(), QStringLiteral("Purging..."), lePurge,
                       nullptr, batch);
}

void TPolyxWorkspace::EggBuildExecute(bool batch)
{
    ProcessListRequest(QStringLiteral("Create an Egg build?"), QString(), QStringLiteral("Egging..."), leEggBuild,
                       nullptr, batch);
}

// The file name is asked for first; leaving that dialog ends the operation before the
// confirmation.
void TPolyxWorkspace::MakeDictionaryExecute()
{
    TSaveDialog DictionarySaveDialog;
    DictionarySaveDialog.Title = QStringLiteral("Save Dictionary");
    DictionarySaveDialog.DefaultExt = QStringLiteral("dct");
    DictionarySaveDialog.Filter = QStringLiteral("Dictionary files (*.dct)|*.dct|All files (*.*)|*.*");
    if (!DictionarySaveDialog.Execute()) return;
    QString dictionary = DictionarySaveDialog.FileName;
    ProcessListRequest(QStringLiteral("Build a dictionary?"), QString(), QStringLiteral("Building Dictionary"),
                       leMakeDictionary, &dictionary, false);
}

void TPolyxWorkspace::AddToRepositoryExecute()
{
    TfrmPolyxAddToRepositoryDlg dlg(this);
    if (ShowModalForm(&dlg) != mrOk) return;
    TPolyxAddToRepositoryData data = dlg.Data();
    const IPtr<IPolyxRepository> repository = PolyxRepositoryGetRepository();
    if (repository) repository->BeginUpdate();
    // Pairs with BeginUpdate on every exit: a refused question, a cancel or an exception also ends
    // the update. It holds a reference, so the repository variable has to be declared before it.
    struct EndUpdate {
        const IPtr<IPolyxRepository>& repository;
        ~EndUpdate()
        {
            if (repository) repository->EndUpdate();
        }
    } endUpdate{repository};
    ProcessListRequest(QStringLiteral("Add strings to repository?"), QString(),
                       QStringLiteral("Adding to repository..."), leAddToRepository, &data, false);
}

void TPolyxWorkspace::GetFromRepositoryExecute()
{
    TfrmPolyxGetFromRepositoryDlg dlg(this);
    if (ShowModalForm(&dlg) != mrOk) return;
    TPolyxGetFromRepositoryData data = dlg.Data();
    ProcessListRequest(QStringLiteral("Get strings from repository?"), QString(),
                       QStringLiteral("Getting from repository..."), leGetFromRepository, &data, false);
}

// The event type and the type behind the pointer belong together: leChangeStatus travels with
// TPolyxChangeStatusData, as leMakeDictionary does with a QString. Change both or neither.
void TPolyxWorkspace::ChangeStatusExecute()
{
    TfrmPolyxChangeStatusDlg dlg(this);
    if (ShowModalForm(&dlg) != mrOk) return;
    TPolyxChangeStatusData data = dlg.Data();
    ProcessListRequest(QStringLiteral("Change status?"), QString(), QStringLiteral("Changing status..."),
                       leChangeStatus, &data, false);
}

void TPolyxWorkspace::RecreateXlatExecute()
{
    ProcessListRequest(QStringLiteral("Recreate translated files?"), QString(),
                       QStringLiteral("Recreating translated files..."), leRecreateXlat, nullptr, false);
}
