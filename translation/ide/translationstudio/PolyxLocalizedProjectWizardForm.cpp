// The localized-project wizard form: its pages and controls, the project
// records it collects, the page movement and the finish summary.  The
// in-place editors and the page checks are in
// PolyxLocalizedProjectWizardChecks.cpp.
#include "translationstudio/PolyxLocalizedProjectWizardForm.h"

#include "translationstudio/PolyxBaseResDLLProject.h"
#include "translationstudio/PolyxOpts.h"
#include "translationstudio/PolyxProject.h"

#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxIntlUtils.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/ProjectIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Languages.h"
#include "rtl/Paths.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

// Builds the wizard dialog in code, works out which pages a run goes through, and loads the open
// projects into the TProj records that the pages edit. SetRun has to come before Execute: it
// stores the mode and page list, and Execute then calls FormShow, which makes the records (except
// for rdmUpdateResDLL) and shows the first page before the form goes modal. Each list page pairs a
// project list with a detail view, tied together by a Tag number that also picks the status bar.
// Widget signals either refill a view from the records or store it back, and FFilling blocks both
// while code is changing the widgets.
const QString sCreateNew = QStringLiteral("Create new");
// These texts are data as well as labels: the chosen one is stored in TLang::FUpdateMode, shown in
// the update mode cell and used as the verb of the finish log, so changing the wording changes
// stored values too.
const QString sUpdate = QStringLiteral("Update");
const QString sOverwrite = QStringLiteral("Overwrite");

namespace polyxwizard {

// Passes mouse presses on a list view's cells to a handler (row, column).
class TCellPressFilter : public QObject {
public:
    // The filter is a child of the view, so it can be created with a bare new and is deleted
    // together with the view it points to.
    TCellPressFilter(TPolyxListView* view, std::function<void(QTreeWidgetItem*, int)> handler)
        : QObject(view), view_(view), handler_(std::move(handler))
    {
        // Mouse presses on an item view are delivered to its viewport, not to the view itself, and
        // the viewport's coordinates are also what itemAt and columnAt expect.
        view->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
            // A press on the empty area below the last row finds no item and is passed over.
            if (QTreeWidgetItem* item = view_->itemAt(pos)) handler_(item, view_->columnAt(pos.x()));
        }
        // Returning false lets the press go on to the view, so selection and check boxes still
        // work after the handler has run.
        return false;
    }

private:
    TPolyxListView* view_;
    std::function<void(QTreeWidgetItem*, int)> handler_;
};

// Calls a handler whenever the watched widget changes its size.
class TResizeFilter : public QObject {
public:
    // Owned by the watched widget, so the handler cannot be called after that widget is gone.
    TResizeFilter(QWidget* watched, std::function<void()> handler) : QObject(watched), handler_(std::move(handler))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize) handler_();
        return false;
    }

private:
    std::function<void()> handler_;
};

// Gives a usable locale ID even when PolyxDefaultLCID returns 0. The result must not be 0, because
// AddToProjList reads 0 as "no language given" and GetLangsForProject falls back to this value
// when the options hold none.
std::uint32_t threadLocale()
{
    const std::uint32_t lcid = PolyxDefaultLCID();
    return lcid ? lcid : 0x409;
}

} // namespace polyxwizard

using namespace polyxwizard;

// The order in each list is the order of the Next button. The closing entries pgDone and
// pgNoChange are not included here, since SetRun appends them. rdmUpdateResDLL gives an empty
// list, for which NextPage answers pgNoChange.
TWizPages PolyxWizardPagesFor(TResDLLMode Mode)
{
    switch (Mode) {
    case rdmNormal: return {pgStart, pgSelectProjects, pgSelectLanguages, pgPath, pgMiscFiles, pgUpdateMode, pgFinish};
    case rdmAddLang: return {pgSelectProjects, pgSelectLanguages, pgPath, pgUpdateMode, pgFinish};
    case rdmRemoveLang: return {pgRemoveLangs, pgFinish};
    case rdmSetActiveLang: return {pgSetActiveLang};
    case rdmUpdateResDLL: break;
    }
    return {};
}

// ---- construction -----------------------------------------------------------------

TfrmLocalizedProjectWizard::TfrmLocalizedProjectWizard(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLocalizedProjectWizard"));
    setWindowTitle(QStringLiteral("Resource DLL Wizard"));
    resize(599, 356);
    setMinimumSize(520, 260);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    MarkerImage = new QLabel(this);
    MarkerImage->setObjectName(QStringLiteral("MarkerImage"));
    MarkerImage->setFixedWidth(16);
    top->addWidget(MarkerImage);
    PageControl = new QStackedWidget(this);
    top->addWidget(PageControl, 1);
    layout->addLayout(top, 1);
    // Fills PageControl and creates the controls that the other methods use through member
    // pointers, so it must run before any of them is called.
    buildPages();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BackBtn = new QPushButton(QStringLiteral("< &Back"), this);
    BackBtn->setObjectName(QStringLiteral("BackBtn"));
    NextBtn = new QPushButton(QStringLiteral("&Next >"), this);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    NextBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    for (QPushButton* b : {BackBtn, NextBtn, CancelBtn}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(BackBtn, &QPushButton::clicked, this, [this] { NextPrevClick(BackBtn); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { NextPrevClick(NextBtn); });
    // Goes through the form's own done, which asks for confirmation before a cancel.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    Timer1 = new QTimer(this);
    // The timer is only set up here. FormShow starts it when a run has no project to work on, and
    // Timer1Timer then closes the form.
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Has no Qt parent, so the destructor has to delete it.
    OpenDialog1 = new TOpenDialog;
    OpenDialog1->AllowMultiSelect = true;
    // Default language source, which can be replaced from outside. Each line is the extension,
    // character 4 and the language name, for example DEU, character 4, German; SetDataToUI splits
    // it at that character, so a replacement has to keep the format.
    CreatorLanguages = [](const QString&) {
        std::vector<TCreatorLanguage> result;
        const TLanguages& table = Languages();
        for (int i = 0; i < table.Count(); ++i)
            result.push_back({table.Ext(i) + QChar(4) + table.Name(i), table.LocaleID(i)});
        return result;
    };
    // The default allows every extension to be edited; like CreatorLanguages this is a replaceable
    // hook.
    CanEditExtension = [](const QString&) { return true; };
    // The idle handler captures this, so the cookie is kept for the destructor to unregister it.
    idleCookie_ = kx::HostIdle().Add([this] { ApplicationEvents1Idle(); });
}

TfrmLocalizedProjectWizard::~TfrmLocalizedProjectWizard()
{
    // Unregistered before anything is torn down, as an idle call after this point would reach a
    // form that no longer exists.
    kx::HostIdle().Remove(idleCookie_);
    delete OpenDialog1;
}

// Makes one page with a project list on the left and a detail view under a status bar on the
// right. List and View are output parameters that set the caller's members. Tag must be one of the
// numbers known to viewOfTag, 1 to 6, and unique to the page, because it indexes sbProject and is
// how the shared handlers find out which page a signal came from.
QWidget* TfrmLocalizedProjectWizard::buildListPage(int Tag, const QString& Text, THintListBox*& List,
                                                   TPolyxListView*& View, const QStringList& Columns,
                                                   const QList<int>& Widths)
{
    auto* page = new QWidget(PageControl);
    auto* layout = new QVBoxLayout(page);
    auto* text = new QLabel(Text, page);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* splitter = new QSplitter(page);
    // The splitter, the list, the view and the status bar all carry the Tag, since each of them
    // can be the sender that UpdateProjNameHintText or lvLanguagesClick reads it from.
    splitter->setProperty("Tag", Tag);
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("Project"), left));
    List = new THintListBox(left);
    List->setProperty("Tag", Tag);
    // Several projects can be selected at once; GetDataFromUI then stores the view's rows into
    // each selected project.
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    leftLayout->addWidget(List);
    left->setMinimumWidth(50);
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    sbProject[Tag] = new QStatusBar(right);
    sbProject[Tag]->setObjectName(QStringLiteral("sbProject%1").arg(Tag));
    sbProject[Tag]->setSizeGripEnabled(false);
    rightLayout->addWidget(sbProject[Tag]);
    View = new TPolyxListView(right);
    View->setProperty("Tag", Tag);
    View->setRootIsDecorated(false);
    View->setHeaderLabels(Columns);
    for (int i = 0; i < Widths.size(); ++i) View->setColumnWidth(i, Widths[i]);
    rightLayout->addWidget(View);
    layout->addWidget(splitter, 1);
    THintListBox* list = List;
    TPolyxListView* view = View;
    // A new selection updates the status bar and refills the view for the current project. The
    // guard matters because FillProjectList changes the selection itself while it builds the list.
    connect(list, &QListWidget::itemSelectionChanged, this, [this, list] {
        if (!FFilling) UpdateProjNameHintText(list);
    });
    // The project name in the status bar is shortened to the bar's width:
    // moving the splitter or resizing the bar shortens it anew.
    sbProject[Tag]->setProperty("Tag", Tag);
    QStatusBar* bar = sbProject[Tag];
    connect(splitter, &QSplitter::splitterMoved, this, [this, splitter] {
        if (!FFilling) UpdateProjNameHintText(splitter);
    });
    new TResizeFilter(bar, [this, bar] {
        if (!FFilling) UpdateProjNameHintText(bar);
    });
    // itemChanged is raised by ticking a box or changing a cell, but also by every setText and
    // setCheckState made in code. Without the FFilling check, SetDataToUI would trigger a store
    // after each cell and write incomplete rows into the records.
    connect(view, &QTreeWidget::itemChanged, this, [this, view] {
        if (!FFilling) lvLanguagesClick(view);
    });
    // Selection changes are stored as well, because on the page for the active language the
    // selected row is itself the answer.
    connect(view, &QTreeWidget::itemSelectionChanged, this, [this, view] {
        if (!FFilling) lvLanguagesClick(view);
    });
    return page;
}

// Adds the pages to the stack. ShowPage uses the TWizPage value directly as the stack index, so
// the order of the addWidget calls has to match that enumeration: start, projects, active
// language, remove languages, languages, paths, misc files, update mode, finish. A page added or
// moved here needs the same change in the enumeration. The Tag numbers are independent of this
// order.
void TfrmLocalizedProjectWizard::buildPages()
{
    auto* start = new QWidget(PageControl);
    auto* sl = new QVBoxLayout(start);
    for (const char* line :
         {"Welcome to the Resource DLL Wizard!", "This wizard allows you to:", "Select multiple projects",
          "Select multiple languages for each project", "Update or overwrite existing resource DLL projects",
          "Press the \"Next\" button to continue, or \"Cancel\" to exit."})
        sl->addWidget(new QLabel(QString::fromLatin1(line), start));
    PageControl->addWidget(start);

    auto* projects = new QWidget(PageControl);
    auto* pl = new QVBoxLayout(projects);
    auto* ptext =
        new QLabel(QStringLiteral("Select one or more projects for which to make resource DLLs. To change a root "
                                  "directory or base language, simply click on it. The root is the top most "
                                  "directory of the project."),
                   projects);
    ptext->setWordWrap(true);
    pl->addWidget(ptext);
    lvProjects = new TPolyxListView(projects);
    lvProjects->setObjectName(QStringLiteral("lvProjects"));
    lvProjects->setRootIsDecorated(false);
    lvProjects->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvProjects->setHeaderLabels(
        {QStringLiteral("Project Name"), QStringLiteral("Root Directory"), QStringLiteral("Base Language")});
    lvProjects->setColumnWidth(0, 150);
    lvProjects->setColumnWidth(1, 145);
    lvProjects->setColumnWidth(2, 90);
    lvProjects->HintCols = QStringLiteral("2");
    pl->addWidget(lvProjects, 1);
    auto* pb = new QHBoxLayout;
    btnSelectAll = new QPushButton(QStringLiteral("&Select All"), projects);
    btnDeselectAll = new QPushButton(QStringLiteral("&Deselect All"), projects);
    btnEditRootDir = new QPushButton(QStringLiteral("&Edit Root Directory"), projects);
    btnEditRootDir->setObjectName(QStringLiteral("btnEditRootDir"));
    for (QPushButton* b : {btnSelectAll, btnDeselectAll, btnEditRootDir}) pb->addWidget(b);
    pl->addLayout(pb);
    // The in-place button and combo box are children of the viewport, so they can be placed in the
    // same coordinates as the cells and are clipped to the list area.
    btnRootDir = new QPushButton(QStringLiteral("..."), lvProjects->viewport());
    btnRootDir->hide();
    cbBaseLang = new TPolyxComboBox(lvProjects->viewport());
    cbBaseLang->hide();
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(btnDeselectAll, &QPushButton::clicked, this, [this] { SelectAll(false); });
    connect(btnEditRootDir, &QPushButton::clicked, this, [this] { btnEditRootDirClick(); });
    connect(btnRootDir, &QPushButton::clicked, this, [this] { btnRootDirClick(btnRootDir); });
    // The handler gets the row and column of the press, which is what clicking on a root directory
    // or base language cell depends on.
    new TCellPressFilter(lvProjects, [this](QTreeWidgetItem* r, int c) { lvProjectsMouseDown(r, c); });
    PageControl->addWidget(projects);

    PageControl->addWidget(buildListPage(5, QStringLiteral("Select language to activate."), hlbSetActiveLang,
                                         lvSetActiveLang, {QStringLiteral("Language")}, {280}));
    PageControl->addWidget(buildListPage(4, QStringLiteral("Select one or more languages to remove."), hlbLangsSelected,
                                         lvLangsSelected, {QStringLiteral("Language")}, {280}));
    PageControl->addWidget(buildListPage(
        1,
        QStringLiteral("Select one or more languages for which to make resource DLLs. To "
                       "edit an extension, simply click on it."),
        hlbSelectedLanguages, lvLanguages,
        {QStringLiteral("Language"), QStringLiteral("Locale ID"), QStringLiteral("Extension")}, {140, 80, 65}));
    PageControl->addWidget(buildListPage(2,
                                         QStringLiteral("These are the languages you selected. Set the path for each "
                                                        "resource DLL project. To edit a path, simply click on it."),
                                         hlbPaths, lvPath, {QStringLiteral("Language"), QStringLiteral("Path")},
                                         {100, 185}));
    QWidget* misc =
        buildListPage(6,
                      QStringLiteral("You can add miscellaneous files to your project. These are files that the IDE "
                                     "does not know about, but you need to do your translations. I.e., Ini, Source "
                                     "code, binary or other OFMs and RCs files that the IDE does not know about."),
                      hlbMiscFiles, lvMiscFiles, {QStringLiteral("File"), QStringLiteral("Type")}, {200, 100});
    auto* mb = new QHBoxLayout;
    btnAddFile = new QPushButton(QStringLiteral("&Add File"), misc);
    btnRemoveFile = new QPushButton(QStringLiteral("&Remove File"), misc);
    mb->addWidget(btnAddFile);
    mb->addWidget(btnRemoveFile);
    // The cast relies on buildListPage giving its page a QVBoxLayout; another layout class there
    // would make it invalid.
    static_cast<QVBoxLayout*>(misc->layout())->addLayout(mb);
    connect(btnAddFile, &QPushButton::clicked, this, [this] { btnAddFileClick(); });
    connect(btnRemoveFile, &QPushButton::clicked, this, [this] { btnRemoveFileClick(); });
    PageControl->addWidget(misc);
    QWidget* modes = buildListPage(
        3,
        QStringLiteral("Please indicate the update mode for each language. To change an update "
                       "mode, simply click on it."),
        hlbUpdateMode, lvUpdateMode, {QStringLiteral("Language"), QStringLiteral("Update Mode")}, {155, 130});
    modes->layout()->addWidget(
        new QLabel(QStringLiteral("Note: There are no options for the \"Create new\" update mode."), modes));
    PageControl->addWidget(modes);

    auto* finish = new QWidget(PageControl);
    auto* fl = new QVBoxLayout(finish);
    fl->addWidget(
        new QLabel(QStringLiteral("Press the \"Finish\" button to create/update/overwrite the Resource DLLs, \"Back\" "
                                  "to make changes, or \"Cancel\" to exit."),
                   finish));
    fl->addWidget(new QLabel(QStringLiteral("The wizard will do the following:"), finish));
    WizMsgLog = new QTextEdit(finish);
    WizMsgLog->setReadOnly(true);
    WizMsgLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fl->addWidget(WizMsgLog, 1);
    cbSkipNotFoundDRCs = new QCheckBox(QStringLiteral("Skip &ORC files that are not found"), finish);
    cbStats = new QCheckBox(QStringLiteral("&Show statistics when done"), finish);
    cbStats->setChecked(true);
    fl->addWidget(cbSkipNotFoundDRCs);
    fl->addWidget(cbStats);
    PageControl->addWidget(finish);

    // The list pages' lists carry their component names, as the form's other controls do.
    for (auto [widget, name] : {std::pair<QWidget*, const char*>{hlbSetActiveLang, "hlbSetActiveLang"},
                                {lvSetActiveLang, "lvSetActiveLang"},
                                {hlbLangsSelected, "hlbLangsSelected"},
                                {lvLangsSelected, "lvLangsSelected"},
                                {hlbSelectedLanguages, "hlbSelectedLanguages"},
                                {lvLanguages, "lvLanguages"},
                                {hlbPaths, "hlbPaths"},
                                {lvPath, "lvPath"},
                                {hlbMiscFiles, "hlbMiscFiles"},
                                {lvMiscFiles, "lvMiscFiles"},
                                {hlbUpdateMode, "hlbUpdateMode"},
                                {lvUpdateMode, "lvUpdateMode"},
                                {cbSkipNotFoundDRCs, "cbSkipNotFoundDRCs"},
                                {cbStats, "cbStats"}})
        widget->setObjectName(QLatin1String(name));
    lvLangsSelected->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only one language can be active, so this view allows a single row, while removal above
    // allows many.
    lvSetActiveLang->setSelectionMode(QAbstractItemView::SingleSelection);
    // Each of these in-place combo boxes carries the Tag of the page it edits, the same number as
    // the view it sits in.
    cbExt = new TPolyxComboBox(lvLanguages->viewport());
    cbExt->setProperty("Tag", 1);
    cbPath = new TPolyxComboBox(lvPath->viewport());
    cbPath->setProperty("Tag", 2);
    btnPathsPath = new QPushButton(QStringLiteral("..."), lvPath->viewport());
    cbUpdateMode = new TPolyxComboBox(lvUpdateMode->viewport());
    cbUpdateMode->setProperty("Tag", 3);
    cbFileType = new TPolyxComboBox(lvMiscFiles->viewport());
    cbFileType->setProperty("Tag", 6);
    // The editors are created once and start hidden; otherwise they would sit over the first cells
    // of their views.
    for (QWidget* w : std::initializer_list<QWidget*>{cbExt, cbPath, btnPathsPath, cbUpdateMode, cbFileType}) w->hide();
    connect(btnPathsPath, &QPushButton::clicked, this, [this] { btnPathsPathClick(); });
    new TCellPressFilter(lvLanguages, [this](QTreeWidgetItem* r, int c) { lvLanguagesMouseDown(r, c); });
    new TCellPressFilter(lvPath, [this](QTreeWidgetItem* r, int c) { lvPathMouseDown(r, c); });
    new TCellPressFilter(lvMiscFiles, [this](QTreeWidgetItem* r, int c) { lvMiscFilesMouseDown(r, c); });
    new TCellPressFilter(lvUpdateMode, [this](QTreeWidgetItem* r, int c) { lvUpdateModeMouseDown(r, c); });
}

// Prepares a run and must be called before Execute. FMaxPageIndex is taken before the closing
// entries are added, so it points at the last real page. With the two pages of rdmRemoveLang it
// becomes 1 and the list grows to four entries; Next on index 1 then reaches pgDone at index 2,
// which ends the dialog with mrOk. For rdmUpdateResDLL the page list stays as given and the
// caption is ignored.
void TfrmLocalizedProjectWizard::SetRun(TResDLLMode Mode, const TWizPages& Pages, const QString& Caption)
{
    FResDLLMode = Mode;
    FWizPages = Pages;
    if (Mode != rdmUpdateResDLL) {
        FMaxPageIndex = int(Pages.size()) - 1;
        FWizPages.push_back(pgDone);
        FWizPages.push_back(pgNoChange);
        if (!Caption.isEmpty()) setWindowTitle(Caption);
    }
}

// Fills the records and shows the first page before the modal loop starts, then resets the state
// that a further run of the same form depends on.
int TfrmLocalizedProjectWizard::Execute()
{
    FormShow();
    const int result = ShowModalForm(this);
    // Makes the next run fill the project list again; while it is false, NextPrevClick keeps the
    // rows it already has.
    FFirstTimeSelecLang = true; // FormHide
    // Stops a pending tick, so the "no active project" message cannot appear after the form has
    // closed.
    Timer1->stop();
    return result;
}

// ---- opening and the project records -----------------------------------------------

namespace polyxwizard {

// Lists the projects of the open group in group order, or nothing when there is no module service
// or group. Entries are not filtered, because FormShow stores positions in this list in
// FObsoleteQ1Index.
QList<IPtr<IOTAProject>> groupProjectList()
{
    QList<IPtr<IOTAProject>> result;
    if (auto ms = Supports<IOTAModuleServices>(KestrixIDEServices()))
        if (auto group = ms->MainProjectGroup())
            for (int i = 0; i < group->GetProjectCount(); ++i) result.append(group->GetProject(i));
    return result;
}

// Accepts projects that can get resource DLLs: null entries, projects without a file name and
// projects that are resource DLL projects themselves are refused.
bool isNormalProject(const IPtr<IOTAProject>& p)
{
    return p && !p->GetFileName().isEmpty() && !dynamic_cast<TPolyxBaseResDLLProject*>(p.get());
}

} // namespace polyxwizard

void TfrmLocalizedProjectWizard::FormShow()
{
    // Clearing the view raises signals; with FFilling set they are not taken for edits by the
    // user.
    FFilling = true;
    lvLanguages->clear();
    FFilling = false;
    FProjList.clear();
    // FProj points into FProjList without owning anything, so it has to be reset once the records
    // are gone.
    FProj = nullptr;
    if (FResDLLMode == rdmUpdateResDLL) return;
    FObsoleteQ1Proj.clear();
    FObsoleteQ1Index.clear();
    bool found = false;
    QString mainName;
    const QList<IPtr<IOTAProject>> group = groupProjectList();
    for (int i = 0; i < group.size(); ++i) {
        if (!isNormalProject(group[i])) continue;
        const QString n = group[i]->GetFileName();
        FObsoleteQ1Proj.append(n);
        FObsoleteQ1Index.push_back(i);
        // Looks for a file of the same name one directory higher. For /work/app/DEU/app.kpxproj
        // this gives /work/app/app.kpxproj; if that file exists, the open project is taken for a
        // language copy of it. When several projects match, the last one decides mainName.
        const QString up = QDir::cleanPath(ExtractFilePath(n) + QStringLiteral("../") + ExtractFileName(n));
        if (QFileInfo::exists(up)) {
            found = true;
            mainName = up;
        }
    }
    int at = -1;
    // The parent file counts only if it is itself open in the group, and file names are compared
    // without regard to case.
    if (found)
        for (int k = 0; k < FObsoleteQ1Proj.size() && at < 0; ++k)
            if (FObsoleteQ1Proj[k].compare(mainName, Qt::CaseInsensitive) == 0) at = k;
    if (at >= 0) {
        const IPtr<IOTAProject>& p = group[FObsoleteQ1Index[size_t(at)]];
        if (isNormalProject(p)) {
            const QString n = p->GetFileName();
            // Passing 0 as the language makes AddToProjList use the default locale, which
            // GetLangsForProject then replaces if the project has options.
            GetLangsForProject(AddToProjList(n, ExtractFilePath(n), false, true, 0));
        }
        // The main project is taken out, leaving the remaining open projects in the two lists.
        // Both are parallel, so the same position must be removed from each.
        FObsoleteQ1Proj.removeAt(at);
        FObsoleteQ1Index.erase(FObsoleteQ1Index.begin() + at);
    } else {
        // No main project is open, so nothing is treated as a language copy and every normal
        // project gets a record.
        FObsoleteQ1Proj.clear();
        FObsoleteQ1Index.clear();
        for (const IPtr<IOTAProject>& p : group)
            if (isNormalProject(p)) {
                const QString n = p->GetFileName();
                GetLangsForProject(AddToProjList(n, ExtractFilePath(n), false, true, 0));
            }
    }
    FCurrPageIndex = 0;
    // A null sender means no direction: the page at index 0 is filled and shown without asking
    // OkToChange.
    NextPrevClick(nullptr);
    RefreshButtons();
    if (FResDLLMode == rdmRemoveLang || FResDLLMode == rdmSetActiveLang) {
        THintListBox* first = FirstPage() == pgRemoveLangs     ? hlbLangsSelected
                              : FirstPage() == pgSetActiveLang ? hlbSetActiveLang
                                                               : nullptr;
        // An empty list means that no project is enabled for this mode. The form is not on show
        // yet, as Execute calls ShowModalForm only after this method, so the error and the closing
        // are left to the timer.
        if (!first || first->count() == 0) Timer1->start();
    }
}

// Finds or makes the record for a project and overwrites its basic fields. A record with the same
// name is updated; otherwise ReuseSingle lets a sole existing record be taken over under the new
// name, and in the remaining cases a new one is added. Language and file lists of a reused record
// are left as they were. The returned pointer stays valid while the list grows, because the list
// holds unique_ptr and not the records themselves.
TProj* TfrmLocalizedProjectWizard::AddToProjList(const QString& Name, const QString& BaseDir, bool ReuseSingle,
                                                 bool Enabled, std::uint32_t LCID)
{
    if (LCID == 0) LCID = threadLocale();
    const int index = ProjListLoc(Name);
    TProj* proj = nullptr;
    if (index >= 0) {
        proj = FProjList[size_t(index)].get();
    } else if (ReuseSingle && FProjList.size() == 1) {
        proj = FProjList.front().get();
    } else {
        FProjList.push_back(std::make_unique<TProj>());
        proj = FProjList.back().get();
        // Only a newly added record becomes the current project; updating an existing one leaves
        // FProj alone.
        FProj = proj;
    }
    proj->FName = Name;
    proj->FBaseDir = BaseDir;
    proj->FBaseLang = LCID;
    proj->FEnabled = Enabled;
    return proj;
}

// Loads the stored options of a project into its record and adapts them to the mode. Without an
// options list, a record or options for that name it returns at once, and the record keeps what
// AddToProjList gave it.
void TfrmLocalizedProjectWizard::GetLangsForProject(TProj* Proj)
{
    TPolyxOptions* options = PolyxOptionsList && Proj ? PolyxOptionsList->GetPolyxOptions(Proj->FName) : nullptr;
    if (!options) return;
    const QString root = options->GetBaseDir();
    if (!root.isEmpty()) Proj->FBaseDir = root;
    // Relative language directories expand against the root.
    const QDir base(kx::fromWindowsPath(Proj->FBaseDir));
    const bool noLangs = options->LangCount() == 0;
    Proj->FOrigLangList.clear();
    Proj->FLangList.clear();
    for (int i = 0; i < options->LangCount(); ++i) {
        const TPolyxLangRec rec = options->GetLang(i);
        // FOrigLangList keeps the languages exactly as stored. It is the reference for hiding
        // languages already present when adding, and for reporting dropped ones on the finish
        // page, so the pages must not edit it.
        Proj->FOrigLangList.push_back(std::make_unique<TLang>(rec));
        auto lang = std::make_unique<TLang>(rec);
        // With the root /work/app a stored path DEU becomes /work/app/DEU, while an absolute path
        // stays absolute. An empty path is left empty so that the path page can supply its
        // default.
        if (!lang->FPath.isEmpty())
            lang->FPath = QDir::cleanPath(base.absoluteFilePath(kx::fromWindowsPath(lang->FPath)));
        Proj->FLangList.push_back(std::move(lang));
    }
    SortLangList(Proj->FLangList);
    Proj->FMiscFilesList.clear();
    for (int i = 0; i < options->MiscFileCount(); ++i)
        Proj->FMiscFilesList.push_back(std::make_unique<TMiscFile>(options->GetMiscFile(i)));
    Proj->FBaseLang = options->ProjLang() ? options->ProjLang() : threadLocale();
    // A project without languages has nothing to remove, so it is disabled and does not appear in
    // the page's project list.
    if (FResDLLMode == rdmRemoveLang && noLangs) Proj->FEnabled = false;
    // Only the active project can have its language switched; the others are disabled and thereby
    // hidden.
    if (FResDLLMode == rdmSetActiveLang && PolyxCompareFileName(Proj->FName, ActiveProjectName()) != 0)
        Proj->FEnabled = false;
    if (FResDLLMode == rdmSetActiveLang) {
        // The base language is offered as a first choice, written in angle brackets to set it
        // apart from the resource languages. It is inserted after the sorting, which could
        // otherwise move it away from the front.
        auto pseudo = std::make_unique<TLang>();
        pseudo->FName = QStringLiteral("<") + LCIDToLangName(Proj->FBaseLang) + QStringLiteral(">");
        Proj->FLangList.insert(Proj->FLangList.begin(), std::move(pseudo));
    }
    // Adding starts with nothing chosen. The languages already present live on in FOrigLangList,
    // which SetDataToUI uses to leave them out of the choice.
    if (FResDLLMode == rdmAddLang) Proj->FLangList.clear();
}

// Exact, case-sensitive comparison of the full name; -1 means that there is no record yet.
int TfrmLocalizedProjectWizard::ProjListLoc(const QString& Name) const
{
    for (size_t i = 0; i < FProjList.size(); ++i)
        if (FProjList[i]->FName == Name) return int(i);
    return -1;
}

// Any index out of range gives null, including the -1 of HintListBoxToProj, so the two can be
// chained without a check in between.
TProj* TfrmLocalizedProjectWizard::GetProj(int Index) const
{
    return Index >= 0 && Index < ProjCount() ? FProjList[size_t(Index)].get() : nullptr;
}

// Translates a row of the project list into an index in FProjList. They differ as soon as a
// project is disabled: with three projects and the second one disabled, row 1 stands for record 2.
// The index was stored in the item by FillProjectList.
int TfrmLocalizedProjectWizard::HintListBoxToProj(int ListIndex) const
{
    if (!FHintListBox || FHintListBox->count() == 0 || ListIndex < 0 || ListIndex >= FHintListBox->count()) return -1;
    return FHintListBox->item(ListIndex)->data(Qt::UserRole).toInt();
}

TProj* TfrmLocalizedProjectWizard::GetCurrProj() const
{
    if (!FHintListBox || FHintListBox->count() == 0) return nullptr;
    // Without a current row, currentRow gives -1, and the first project is used instead.
    return GetProj(HintListBoxToProj(qMax(0, FHintListBox->currentRow())));
}

// Orders by FName with PolyxCompareFileName. The loop condition adds to i rather than subtracting
// from the size, so an empty list does not wrap around to a huge unsigned bound.
void TfrmLocalizedProjectWizard::SortLangList(std::vector<std::unique_ptr<TLang>>& List)
{
    // Selection sort exchanging the values; the objects and their selection stay.
    for (size_t i = 0; i + 1 < List.size(); ++i) {
        size_t m = i;
        for (size_t j = i + 1; j < List.size(); ++j)
            if (PolyxCompareFileName(List[j]->FName, List[m]->FName) < 0) m = j;
        if (m == i) continue;
        TLang& a = *List[i];
        TLang& b = *List[m];
        std::swap(a.FName, b.FName);
        std::swap(a.FLCID, b.FLCID);
        std::swap(a.FExt, b.FExt);
        std::swap(a.FPath, b.FPath);
        std::swap(a.FUpdateMode, b.FUpdateMode);
    }
}
