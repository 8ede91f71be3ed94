// The repository editor's frame (tool bar, status bar, file commands, find,
// reopen list and its life with the repository's notifier), the search
// dialog and the workspace's stand-alone repository window.
#include "translationkernel/PolyxRepositoryFrame.h"

#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxExtOptionPage.h"
#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcontrols/PropControls.h"
#include "loom/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Both are set by initialization and cleared by finalization. RepositoryFrame only points at the
// frame inside the window and is not owned; the frame clears it itself when it goes.
TRepositoryFrame* RepositoryFrame = nullptr;
TfrmRepository* frmRepository = nullptr;

namespace polyxrepframe {
const QString kTitle = QStringLiteral("Translation Repository");
const QString kFilter = QStringLiteral("XML Translation Repository (*.tmx)|*.tmx|Translation Repository (*.rps)|*.rps");

// An Exception carries its message as a QString; other standard exceptions have their what() text
// read as UTF-8.
void showError(const std::exception& e)
{
    const auto* ex = dynamic_cast<const Exception*>(&e);
    MessageDlg(ex ? ex->Message() : QString::fromUtf8(e.what()), mtError, mbOK);
}
} // namespace polyxrepframe

using namespace polyxrepframe;

// Builds the widgets and commands only. The repository is not touched until FrameCreate connects
// it and FrameShow opens the file.
TRepositoryFrame::TRepositoryFrame(QWidget* parent) : QWidget(parent)
{
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FileToolBar = new QToolBar(this);
    auto action = [this](const QString& caption, const QString& hint, const QKeySequence& key, auto slot) {
        auto* a = new QAction(caption, this);
        a->setToolTip(hint);
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        // Adding the action to the frame itself keeps its shortcut working even if the action sits
        // on no tool bar.
        addAction(a);
        return a;
    };
    actNew = action(QStringLiteral("&New"), QStringLiteral("New"), {}, [this] { NewRepository(); });
    actOpen = action(QStringLiteral("&Open..."), QStringLiteral("Open"), {}, [this] { OpenRepository(); });
    actSave = action(QStringLiteral("&Save"), QStringLiteral("Save"), {}, [this] { SaveRepository(); });
    actSaveAs = action(QStringLiteral("Save &As..."), QStringLiteral("Save As"), {}, [this] { SaveAsRepository(); });
    actFind = action(QStringLiteral("&Find..."), QStringLiteral("Find"), QKeySequence(Qt::CTRL | Qt::Key_F),
                     [this] { FindRepository(); });
    actFindNext = action(QStringLiteral("Find &Next"), QStringLiteral("Find Next"), QKeySequence(Qt::Key_F3),
                         [this] { FindNextRepository(); });
    actExit = action(QStringLiteral("E&xit"), QStringLiteral("Exit"), QKeySequence(Qt::ALT | Qt::Key_F4), [this] {
        // window() returns the frame itself when it has no host, and then there is nothing to
        // close.
        if (QWidget* w = window(); w != this) w->close();
    });
    ClosedFilesPopup = new QMenu(this);
    // The menu is rebuilt each time it opens, so it follows the current history. Each entry keeps
    // only its position, which Reopen looks up in the same history list.
    connect(ClosedFilesPopup, &QMenu::aboutToShow, this, [this] {
        ClosedFilesPopup->clear();
        const QStringList captions = ReopenCaptions();
        for (int i = 0; i < captions.size(); ++i)
            ClosedFilesPopup->addAction(captions[i], this, [this, i] { Reopen(i); });
    });
    actOpen->setMenu(ClosedFilesPopup);
    for (QAction* a : {actNew, actOpen, actSave, actSaveAs}) FileToolBar->addAction(a);
    FileToolBar->addSeparator();
    FileToolBar->addAction(actFind);
    FileToolBar->addSeparator();
    Grid = new TPolyxRepositoryGrid(this);
    LangToolBar = new TPolyxToolBar(this);
    LangToolBar->setObjectName(QStringLiteral("LangToolBar"));
    // Comes after the grid and the language tool bar exist, and before actHelp is added below,
    // which nothing above has set.
    createGridCommands();
    FileToolBar->addAction(actHelp);
    FileToolBar->addSeparator();
    FileToolBar->addAction(actExit);
    StatusBar = new QStatusBar(this);
    Panel0 = new QLabel(StatusBar);
    Panel1 = new QLabel(StatusBar);
    Panel0->setMinimumWidth(50);
    Panel1->setMinimumWidth(50);
    StatusBar->addWidget(Panel0);
    StatusBar->addWidget(Panel1, 1);
    layout->addWidget(FileToolBar);
    layout->addWidget(LangToolBar);
    layout->addWidget(Grid, 1);
    layout->addWidget(StatusBar);
    // Connected last, because UpdateStatusBar uses the find actions, the grid and both panels.
    Grid->OnChanged = [this] { UpdateStatusBar(); };
}

TRepositoryFrame::~TRepositoryFrame()
{
    // A fallback for a host that did not call FrameDestroy. If it did, FCreated is already false.
    if (FCreated) FrameDestroy();
    if (RepositoryFrame == this) RepositoryFrame = nullptr;
}

// The caption is stored in any case but shown only when the frame sits inside another window.
void TRepositoryFrame::setCaption(const QString& caption)
{
    FCaption = caption;
    if (QWidget* w = window(); w != this) w->setWindowTitle(caption);
}

// Connects the frame to its window and to the shared repository: restores the geometry, gives the
// grid the repository, registers the notifier and sets the stored file name. It does not load the
// file, which is left to FrameShow.
void TRepositoryFrame::FrameCreate()
{
    auto& o = *PolyxINTOptionProps;
    QWidget* w = window();
    const QRect area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect(0, 0, 1024, 768);
    const QRect stored(o.RepositoryLeft.Value(), o.RepositoryTop.Value(), o.RepositoryWidth.Value(),
                       o.RepositoryHeight.Value());
    // The stored rectangle is used only if it has a size and overlaps the primary screen's free
    // area. Otherwise the window takes four fifths of that area, centred: 1000 by 800 gives 800 by
    // 640.
    if (stored.width() != 0 && stored.height() != 0 && stored.intersects(area)) w->setGeometry(stored);
    else {
        const QSize size(area.width() * 4 / 5, area.height() * 4 / 5);
        w->setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
    }
    SetTextLabels(o.RepositoryTextLabels.Value());
    LangToolBar->SetExpanded(o.RepositoryLangToolBarExpanded.Value());
    IPtr<IPolyxRepository> repo = PolyxRepositoryGetRepository();
    Grid->Model()->SetRepository(repo);
    // The notifier is built on this frame's grid but handed to a repository that lives longer, so
    // FrameDestroy has to take it back.
    FNotifier = IPtr<IPolyxRepositoryNotifier>(new TPolyxRepositoryNotifier(Grid));
    repo->SetNotifier(FNotifier);
    SetFileName(PolyxExpandRootMacro(o.RepositoryFilename.Value()));
    // Cleared after the name is set, so that the setup does not count as a change to be saved.
    repo->SetModified(false);
    Grid->Init();
    UpdateStatusBar();
    // Set last, so FrameDestroy does its work only for a setup that ran to the end.
    FCreated = true;
}

void TRepositoryFrame::FrameShow() { Open(); }

// Ends the cell edit in progress. SaveChangesQuery relies on this as well, before it looks at the
// modified flag.
void TRepositoryFrame::FrameHide() { Grid->LeaveEditor(); }

// Stores the window's state, saves a changed repository and disconnects the notifier. A second
// call does nothing, so both the window and the frame's destructor may call it.
void TRepositoryFrame::FrameDestroy()
{
    if (!FCreated) return;
    FCreated = false;
    IPtr<IPolyxRepository> repo = Grid->Model()->Repository();
    // A failure to save is shown but goes no further, so the notifier is still disconnected below.
    try {
        auto& o = *PolyxINTOptionProps;
        const QRect g = window()->geometry();
        o.RepositoryLeft.SetValue(g.x());
        o.RepositoryTop.SetValue(g.y());
        o.RepositoryWidth.SetValue(g.width());
        o.RepositoryHeight.SetValue(g.height());
        o.RepositoryLangToolBarExpanded.SetValue(LangToolBar->Expanded());
        // Changes are saved here without asking: under the repository's own name, or else under
        // the one in the options. If both are empty, nothing is written.
        if (repo && repo->GetModified()) {
            if (!repo->GetFileName().isEmpty()) repo->Save();
            else if (const QString name = PolyxExpandRootMacro(o.RepositoryFilename.Value()); !name.isEmpty())
                PolyxRepositorySaveAs(name);
        }
        // The name is stored with the root macro in place of the folder; FrameCreate expands it
        // again.
        if (repo) o.RepositoryFilename.SetValue(PolyxCollapseRootMacro(repo->GetFileName()));
        o.RepositoryPropSet.Save();
    } catch (const std::exception& e) {
        showError(e);
    }
    // The repository outlives the frame: it must not reach this grid again.
    if (repo && FNotifier && repo->GetNotifier().get() == FNotifier.get()) repo->SetNotifier(nullptr);
    // Released only after the comparison above, which needs it to make sure that a notifier set by
    // someone else stays in place.
    FNotifier = nullptr;
    if (RepositoryFrame == this) RepositoryFrame = nullptr;
}

void TRepositoryFrame::SetFileName(const QString& fileName) { PolyxRepositorySetFileName(fileName); }

// Opens the repository under the name already set. An error is shown, and the options, caption and
// grid are still brought up to date with the name the repository then has.
void TRepositoryFrame::Open()
{
    try {
        PolyxRepositoryOpen();
    } catch (const std::exception& e) {
        showError(e);
    }
    auto& o = *PolyxINTOptionProps;
    const QString name = PolyxRepositoryGetFileName();
    // Only a name with a file behind it goes into the reopen history, while the option below takes
    // the name in either case, even an empty one.
    if (!name.isEmpty() && QFileInfo::exists(name))
        o.PolyxHistoryManager.Add(hlRepositoryFilename, PolyxCollapseRootMacro(name));
    o.RepositoryFilename.SetValue(PolyxCollapseRootMacro(name));
    o.RepositoryPropSet.Save();
    setCaption(name.isEmpty() ? kTitle : kTitle + QStringLiteral(" - ") + name);
    // Comes after loading, so that the grid is set up from the new contents.
    Grid->Init();
}

// Runs when the grid reports a change and at the end of FrameCreate, keeping the find commands,
// the focus policy and the panels in step with the grid.
void TRepositoryFrame::UpdateStatusBar()
{
    // Find needs something to search; an empty grid takes no focus.
    actFind->setEnabled(!Grid->Empty());
    actFindNext->setEnabled(!Grid->Empty());
    Grid->setFocusPolicy(Grid->Empty() ? Qt::NoFocus : Qt::StrongFocus);
    if (Grid->Empty()) {
        Panel0->setText(QStringLiteral("Empty"));
        return;
    }
    // Counted from 1 for display, with 0 for no current cell: the third of 120 rows shows "3/120".
    // The record lookup below subtracts the 1 again.
    const int row = Grid->currentIndex().isValid() ? Grid->currentIndex().row() + 1 : 0;
    Panel0->setText(QStringLiteral("%1/%2").arg(row).arg(Grid->Model()->rowCount()));
    IPtr<IPolyxRepositoryRecord> rec = Grid->Model()->RecordAt(row - 1);
    Panel1->setText(rec ? rec->GetContext() : QString());
}

// Returns true when the caller may replace the repository's contents: nothing was changed, the
// user chose No, or the save succeeded. Cancel returns false.
bool TRepositoryFrame::SaveChangesQuery()
{
    // Must precede the GetModified test, so that the cell being edited is finished first.
    FrameHide();
    IPtr<IPolyxRepository> repo = PolyxRepositoryGetRepository();
    if (!repo->GetModified()) return true;
    const QString name = repo->GetFileName();
    const TModalResult answer =
        MessageDlg(name.isEmpty() ? QStringLiteral("Save changes ?") : QStringLiteral("Save changes to %1?").arg(name),
                   mtConfirmation, mbYesNoCancel);
    if (answer == mrNo) return true;
    if (answer != mrYes) return false;
    SaveRepository();
    // SaveRepository returns no result, and it shows its errors itself or may end in a cancelled
    // dialog. The modified flag is what tells whether the save took place.
    return !repo->GetModified();
}

void TRepositoryFrame::NewRepository()
{
    if (!SaveChangesQuery()) return;
    PolyxRepositoryGetRepository()->Clear();
    setCaption(kTitle);
    // The stored name is emptied too, so the options no longer point at the file just left.
    PolyxINTOptionProps->RepositoryFilename.SetValue(QString());
    PolyxINTOptionProps->RepositoryPropSet.Save();
    Grid->Init();
}

void TRepositoryFrame::OpenRepository()
{
    // Asked before the dialog opens, so refusing here leaves the current repository open.
    if (!SaveChangesQuery()) return;
    TOpenDialog dlg;
    dlg.DefaultExt = QStringLiteral("tmx");
    dlg.Filter = kFilter;
    dlg.Title = QStringLiteral("Open Repository");
    if (dlg.Execute()) OpenFile(dlg.FileName);
}

void TRepositoryFrame::SaveRepository()
{
    // A repository without a name has nowhere to be saved, so the user is asked for a file first.
    if (PolyxRepositoryGetFileName().isEmpty()) {
        SaveAsRepository();
        return;
    }
    try {
        PolyxRepositorySave();
    } catch (const std::exception& e) {
        showError(e);
    }
}

void TRepositoryFrame::SaveAsRepository()
{
    // The dialog offers the current name with the extension changed to the one format it lists:
    // /data/main.rps becomes /data/main.tmx. Only the last extension goes, so a.b.rps gives
    // a.b.tmx. Without a name, the one from the options is offered.
    QString name = PolyxRepositoryGetFileName();
    if (!name.isEmpty())
        name = QFileInfo(name).path() + QLatin1Char('/') + QFileInfo(name).completeBaseName() + QStringLiteral(".tmx");
    else name = PolyxExpandRootMacro(PolyxINTOptionProps->RepositoryFilename.Value());
    TSaveDialog dlg;
    dlg.FileName = name;
    dlg.DefaultExt = QStringLiteral("tmx");
    dlg.Filter = QStringLiteral("XML Translation Repository (*.tmx)|*.tmx");
    dlg.InitialDir = name.isEmpty() ? QString() : QFileInfo(name).path();
    dlg.Title = QStringLiteral("Save %1 As").arg(QStringLiteral("Repository"));
    // The dialog's own prompt is off because the question is asked below; with both, the user
    // would have to confirm twice.
    dlg.OverwritePrompt = false;
    if (!dlg.Execute()) return;
    if (QFileInfo::exists(dlg.FileName)
        && MessageDlg(QStringLiteral("%1 already exists.\r\nDo you want to replace it?").arg(dlg.FileName),
                      mtConfirmation, mbYesNo)
               != mrYes)
        return;
    try {
        PolyxRepositorySaveAs(dlg.FileName);
        // Reached only if the save did not throw, so a failed save keeps the old caption.
        setCaption(kTitle + QStringLiteral(" - ") + dlg.FileName);
    } catch (const std::exception& e) {
        showError(e);
    }
}

void TRepositoryFrame::FindRepository()
{
    if (Grid->Empty()) return;
    TfrmRepositorySearchForm dlg(this);
    dlg.TextToFind->setCurrentText(FSearchText);
    if (!Grid->Empty()) {
        // No current cell gives column -1, which is raised to 0. The column's language selects the
        // grid font, so the search text is typed in the same font as the cells it is compared
        // with.
        const std::uint32_t lcid = LangTagToLCID(Grid->Model()->LangTag(std::max(0, Grid->currentIndex().column())));
        if (PolyxGridFonts && PolyxGridFonts->IndexOf(lcid) >= 0)
            dlg.TextToFind->setFont(PolyxGridFonts->GetFont(lcid)->ToQFont());
    }
    // Leaving the dialog without OK keeps the previous search text for Find Next.
    if (ShowModalForm(&dlg) != mrOk) return;
    FSearchText = dlg.TextToFind->currentText();
    PolyxINTOptionProps->PolyxHistoryManager.Add(QStringLiteral("hlRepositorySearchText"), FSearchText);
    // A new search passes false. FindNextRepository passes true with the same remembered text.
    Grid->Find(FSearchText, false);
}

void TRepositoryFrame::FindNextRepository()
{
    if (!Grid->Empty()) Grid->Find(FSearchText, true);
}

QStringList TRepositoryFrame::ReopenCaptions() const
{
    // Built from the same history list that Reopen indexes, so a caption's position is also its
    // file's position.
    return PolyxReopenCaptions(PolyxINTOptionProps->PolyxHistoryManager.Items(hlRepositoryFilename));
}

bool TRepositoryFrame::Reopen(int index)
{
    const QStringList files = PolyxINTOptionProps->PolyxHistoryManager.Items(hlRepositoryFilename);
    // The history is read anew here and may have changed since the menu was filled, so the index
    // is checked against its present size as well as the menu's limit.
    if (index < 0 || index >= files.size() || index >= PolyxReopenMax) return false;
    const QString name = PolyxExpandRootMacro(files[index]);
    // Checked before the save question, so the user is not asked about changes for a file that
    // cannot be opened.
    if (!QFileInfo::exists(name)) {
        MessageDlg(QStringLiteral("File %1 does not exist.").arg(name), mtError, mbOK);
        return false;
    }
    if (!SaveChangesQuery()) return false;
    return OpenFile(name);
}

// ---- search dialog ----------------------------------------------------------------------------------------

TfrmRepositorySearchForm::TfrmRepositorySearchForm(QWidget* parent) : QDialog(parent)
{
    auto& o = *PolyxINTOptionProps;
    setWindowTitle(QStringLiteral("Find Text"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("&Text to find:"), this));
    TextToFind = new QComboBox(this);
    TextToFind->setEditable(true);
    // Filled from the history that FindRepository adds each accepted text to.
    TextToFind->addItems(o.PolyxHistoryManager.Items(QStringLiteral("hlRepositorySearchText")));
    TextToFind->setObjectName(QStringLiteral("TextToFind"));
    layout->addWidget(TextToFind);
    auto* options = new QGroupBox(QStringLiteral(" Options "), this);
    auto* ol = new QVBoxLayout(options);
    cbCaseSensitive = new TPropCheckBox(options);
    cbCaseSensitive->setText(QStringLiteral("&Case sensitive"));
    // The check boxes are tied to their option fields, whereas the direction buttons are plain
    // ones that the destructor copies back by hand.
    cbCaseSensitive->SetField(&o.RepositorySearchCaseSensitive);
    cbWholeWords = new TPropCheckBox(options);
    cbWholeWords->setText(QStringLiteral("&Whole words only"));
    cbWholeWords->SetField(&o.RepositorySearchWholeWords);
    ol->addWidget(cbCaseSensitive);
    ol->addWidget(cbWholeWords);
    auto* direction = new QGroupBox(QStringLiteral(" Direction "), this);
    auto* dl = new QVBoxLayout(direction);
    rbForward = new QRadioButton(QStringLiteral("Forwar&d"), direction);
    rbBackward = new QRadioButton(QStringLiteral("&Backward"), direction);
    dl->addWidget(rbForward);
    dl->addWidget(rbBackward);
    (o.RepositorySearchForward.Value() ? rbForward : rbBackward)->setChecked(true);
    auto* row = new QHBoxLayout;
    row->addWidget(options);
    row->addWidget(direction);
    layout->addLayout(row);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

// Settles the search options by how the dialog ended: OK saves them, anything else reloads the
// stored ones and so drops changes made in the dialog.
TfrmRepositorySearchForm::~TfrmRepositorySearchForm()
{
    auto& o = *PolyxINTOptionProps;
    // An exception leaving a destructor would end the program, so errors from saving or loading
    // stop here.
    try {
        if (result() == QDialog::Accepted) {
            o.RepositorySearchForward.SetValue(rbForward->isChecked());
            o.RepositorySearchPropSet.Save();
        } else {
            o.RepositorySearchPropSet.Load();
        }
    } catch (const std::exception&) {
        // The stored options stay as they were.
    }
}

// ---- stand-alone window -----------------------------------------------------------------------------------

TfrmRepository::TfrmRepository(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(kTitle);
    resize(632, 446);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    F = new TRepositoryFrame(this);
    layout->addWidget(F);
    // The frame must already be inside the dialog, because FrameCreate sets the geometry through
    // window(). That geometry replaces the size given above.
    F->FrameCreate();
}

// Called while the dialog still exists, as the frame reads its geometry for the options. The
// frame's own destructor later finds FCreated false and skips this step.
TfrmRepository::~TfrmRepository() { F->FrameDestroy(); }

void TfrmRepository::Open(const QString& fileName)
{
    // An existing file that fails to load leaves the open repository as it
    // was; a name without a file starts an empty, unnamed one.
    if (QFileInfo::exists(fileName)) {
        F->OpenFile(fileName);
        return;
    }
    // The name has to be set first, since the frame's Open takes no argument and works with the
    // repository's current name.
    F->SetFileName(fileName);
    F->Open();
}

void TfrmRepository::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each show opens the repository again under its current name.
    F->FrameShow();
}

void TfrmRepository::hideEvent(QHideEvent* event)
{
    F->FrameHide();
    QDialog::hideEvent(event);
}

void RepositoryExec()
{
    if (!frmRepository) return;
    // Changing a window flag hides a visible window, so this is done before the form is shown.
    frmRepository->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    ShowModalForm(frmRepository, 7201);
    if (frmRepository->isMinimized()) frmRepository->showNormal();
}

void RepositoryOpen(const QString& fileName)
{
    if (frmRepository) frmRepository->Open(fileName);
}

void PolyxRepositoryFrame::initialization()
{
    // Only the stand-alone workspace has the window, and only with widgets.
    if (InIDE || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // The constructor runs FrameCreate, which reads PolyxINTOptionProps, so the options must exist
    // by now.
    frmRepository = new TfrmRepository;
    RepositoryFrame = frmRepository->F;
    PolyxRepositoryFormattedXML = PolyxINTOptionProps->RepositoryFormattedXML.Value();
    // Lets other code open a repository through a function pointer, without knowing this window.
    PolyxOpenRepositoryEntry = [](const QString& fileName) { RepositoryOpen(fileName); };
}

void PolyxRepositoryFrame::finalization()
{
    // Taken away before the window is deleted, so no call through it arrives during the teardown.
    PolyxOpenRepositoryEntry = nullptr;
    // Deleting the window runs FrameDestroy, which may save the repository and writes the options,
    // so both must still be usable at this point.
    delete frmRepository;
    frmRepository = nullptr;
    RepositoryFrame = nullptr;
}
