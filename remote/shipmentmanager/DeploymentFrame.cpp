// The deployment view's widget (see shipmentmanager/DeploymentFrame.h).
#include "shipmentmanager/DeploymentFrame.h"

#include "shipmentmanager/DeployDialogs.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostdesign/IDEEvents.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/TargetsComboBox.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMetaObject>
#include <QPalette>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace deployframe {

// Shows a project's deployment files in a tree under a toolbar and passes the user's actions to a
// controller, which holds the rows. Toolbar clicks, check boxes, header clicks and committed cell
// texts go to the controller, and it answers through two callbacks, one for changed rows and one
// for the connect state. fill() rebuilds the tree from the controller's rows, so a tree item and
// its file are matched by index alone. FFilling makes the frame ignore the tree's change signals
// while code sets items, and FInEdit puts off a rebuild while a cell text is being applied.
QAction* makeAction(QToolBar* bar, const QString& name, const QString& caption, const QString& hint)
{
    // An empty caption falls back to the hint, so sbCheckAll gets the text "Check All Items",
    // while sbDelete keeps the shorter "Delete Files" beside its longer hint.
    auto* a = bar->addAction(caption.isEmpty() ? hint : caption);
    a->setObjectName(name);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    return a;
}

} // namespace deployframe

using namespace deployframe;

// The in-place editors of the four editable columns: the remote path over
// the history list "hlDeploymentMgrRemotePath", the remote name with one
// empty item, the overwrite flag as "Always" or "Never".  The Platforms
// column opens Select Platforms instead.
class TDeploymentEditors : public QStyledItemDelegate {
public:
    // The frame is also the QObject parent, so Qt deletes the delegate with the frame and FFrame
    // stays valid for the delegate's whole life.
    explicit TDeploymentEditors(TDeploymentFrame* frame) : QStyledItemDelegate(frame), FFrame(frame) {}
    // Returning null tells Qt that the cell has no editor. The editors are combo boxes in all
    // three cases, which setEditorData and setModelData count on when they cast.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        switch (index.column()) {
        case colRemotePath: {
            auto* box = new THistoryComboBox(parent);
            box->setEditable(true);
            box->SetHistoryList(QStringLiteral("hlDeploymentMgrRemotePath"));
            return box;
        }
        case colRemoteName: {
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            box->addItem(QString());
            return box;
        }
        case colOverwrite: {
            auto* box = new QComboBox(parent);
            box->addItems({sDeployAlways, sDeployNever});
            return box;
        }
        default: return nullptr;
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Only ever raises the height: a cell that needs more than DefaultNodeHeight keeps its own
        // size.
        size.setHeight(std::max(size.height(), FFrame->DefaultNodeHeight()));
        return size;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // On the two editable boxes this puts any text into the edit field. The overwrite box is
        // not editable, so there it selects the entry with the same text and changes nothing if
        // none matches.
        if (auto* box = qobject_cast<QComboBox*>(editor)) box->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* box = qobject_cast<QComboBox*>(editor);
        const auto& rows = FFrame->Controller().Rows();
        // The model row is used as an index into the controller's rows, so a row beyond their end
        // is dropped without applying anything.
        if (!box || index.row() >= rows.size()) return;
        // Only the remote path editor is a THistoryComboBox; for the other two the cast gives null
        // and no history is touched.
        if (auto* history = dynamic_cast<THistoryComboBox*>(box)) history->UpdateHistory();
        FFrame->ApplyCellText(rows[index.row()], index.column(), box->currentText());
    }

private:
    TDeploymentFrame* FFrame;
};

// Builds the widgets first, then hooks up the controller's callbacks, and connects the signals
// last, so that nothing set during construction is taken for a user's action. UpdateActions at the
// end gives the buttons their state for an empty selection.
TDeploymentFrame::TDeploymentFrame(QWidget* parent) : QWidget(parent), FController(new TDeploymentController)
{
    resize(932, 680);
    FToolBar = new QToolBar(this);
    sbReconcile =
        makeAction(FToolBar, QStringLiteral("sbReconcile"), QStringLiteral("Reconcile"), QStringLiteral("Reconcile"));
    sbAdd = makeAction(FToolBar, QStringLiteral("sbAdd"), QStringLiteral("Add Files"), QStringLiteral("Add Files"));
    sbDelete = makeAction(FToolBar, QStringLiteral("sbDelete"), QStringLiteral("Delete Files"),
                          QStringLiteral("Delete Selected Files"));
    sbAddFeature = makeAction(FToolBar, QStringLiteral("sbAddFeature"), QStringLiteral("Add Feature Files"),
                              QStringLiteral("Add Featured Files"));
    sbDeploy = makeAction(FToolBar, QStringLiteral("sbDeploy"), QStringLiteral("Deploy"), QStringLiteral("Deploy"));
    sbConnect = makeAction(FToolBar, QStringLiteral("sbConnect"), QStringLiteral("Connect"),
                           QStringLiteral("Connect to Remote Machine"));
    // Without this, setChecked would have no effect and the triggered signal would not carry the
    // new up or down state.
    sbConnect->setCheckable(true);
    sbResetDefault =
        makeAction(FToolBar, QStringLiteral("sbResetDefault"), QString(), QStringLiteral("Revert to Default"));
    FToolBar->addSeparator();
    sbCheckAll = makeAction(FToolBar, QStringLiteral("sbCheckAll"), QString(), QStringLiteral("Check All Items"));
    sbUncheckAll = makeAction(FToolBar, QStringLiteral("sbUncheckAll"), QString(), QStringLiteral("Uncheck All Items"));
    sbCheckSelection =
        makeAction(FToolBar, QStringLiteral("sbCheckSelection"), QString(), QStringLiteral("Check Selected Items"));
    sbUncheckSelection =
        makeAction(FToolBar, QStringLiteral("sbUncheckSelection"), QString(), QStringLiteral("Uncheck Selected Items"));
    FToolBar->addSeparator();
    sbChangeRemotePath = makeAction(FToolBar, QStringLiteral("sbChangeRemotePath"), QString(),
                                    QStringLiteral("Change Remote Path for Selected Items"));
    sbChangeOverwrite = makeAction(FToolBar, QStringLiteral("sbChangeOverwrite"), QString(),
                                   QStringLiteral("Change Overwrite value for selected items"));
    FToolBar->addSeparator();
    cbConfig = new TTargetsComboBox(FToolBar);
    cbConfig->setFixedWidth(376);
    FToolBar->addWidget(cbConfig);

    FFiles = new QTreeWidget(this);
    FFiles->setObjectName(QStringLiteral("vtFiles"));
    FFiles->setRootIsDecorated(false);
    FFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    FFiles->setHeaderLabels(DeploymentColumnCaptions());
    // One width for each column, in column order. The loop below runs to colCount, so a new column
    // needs an entry here too or the loop reads past the array.
    const int widths[] = {150, 150, 100, 80, 100, 150, 150, 128, 120};
    for (int c = 0; c < colCount; ++c) FFiles->setColumnWidth(c, widths[c]);
    // Needed for sectionClicked to be emitted. The tree's own sorting is not switched on: the
    // controller orders the rows, and the indicator merely shows its direction.
    FFiles->header()->setSectionsClickable(true);
    FFiles->header()->setSortIndicatorShown(true);
    // The height is not computed yet at this point, which does no harm: sizeHint asks the frame
    // for it at each call, and the tree has no items so far.
    FFiles->setItemDelegate(new TDeploymentEditors(this));
    // Rows at least 20 high, or 1.2 times the text's height; the header
    // as high as a row.
    FDefaultNodeHeight =
        std::max(20, int(std::ceil(1.2 * FFiles->fontMetrics().boundingRect(QStringLiteral("lHjpg")).height())));
    // Uses the value just computed. Text 15 pixels high gives 18, raised to the minimum of 20;
    // text 18 pixels high gives 21.6, rounded up to 22.
    FFiles->header()->setFixedHeight(FDefaultNodeHeight);
    FFiles->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);

    auto* bottom = new QWidget(this);
    bottom->setFixedHeight(41);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FToolBar);
    layout->addWidget(FFiles);
    layout->addWidget(bottom);

    // The lambdas that capture c by reference refer to the controller object itself, not to this
    // local name, so they stay valid after the constructor returns as long as FController is not
    // replaced.
    TDeploymentController& c = *FController;
    // A refill asked while an editor commits its text waits for the event
    // loop: the rows must outlive the editor's own call.
    c.OnRowsChanged = [this] {
        if (FInEdit)
            QMetaObject::invokeMethod(
                this, [this] { fill(); }, Qt::QueuedConnection);
        else fill();
    };
    // setChecked emits toggled but not triggered, so following the controller here does not call
    // SetConnectDown again.
    c.OnConnectChanged = [this] { sbConnect->setChecked(FController->ConnectDown()); };
    connect(sbReconcile, &QAction::triggered, this, [&c] { c.Reconcile(); });
    connect(sbAdd, &QAction::triggered, this, [&c] { c.AddFiles(); });
    connect(sbDelete, &QAction::triggered, this, [this] { FController->DeleteFiles(SelectedFiles()); });
    connect(sbAddFeature, &QAction::triggered, this, [&c] { c.AddFeaturedFiles(); });
    connect(sbDeploy, &QAction::triggered, this, [&c] { c.Deploy(); });
    // The click has already flipped the button when this runs. Its state is then set from the
    // controller, so the button goes back up if the controller did not take the new state.
    connect(sbConnect, &QAction::triggered, this, [this](bool down) {
        FController->SetConnectDown(down);
        sbConnect->setChecked(FController->ConnectDown());
    });
    connect(sbResetDefault, &QAction::triggered, this, [&c] { c.ResetDefault(); });
    connect(sbCheckAll, &QAction::triggered, this, [&c] { c.SetChecked(true, {}, true); });
    connect(sbUncheckAll, &QAction::triggered, this, [&c] { c.SetChecked(false, {}, true); });
    connect(sbCheckSelection, &QAction::triggered, this,
            [this] { FController->SetChecked(true, SelectedFiles(), false); });
    connect(sbUncheckSelection, &QAction::triggered, this,
            [this] { FController->SetChecked(false, SelectedFiles(), false); });
    connect(sbChangeRemotePath, &QAction::triggered, this, [this] { FController->ChangeRemotePath(SelectedFiles()); });
    connect(sbChangeOverwrite, &QAction::triggered, this, [this] { FController->ChangeOverwrite(SelectedFiles()); });
    // HeaderClicked has to come first, since SortAscending is read afterwards for the arrow.
    connect(FFiles->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        FController->HeaderClicked(column);
        FFiles->header()->setSortIndicator(column,
                                           FController->SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    connect(FFiles, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // Setting texts, colours and check states also emits itemChanged, so the flag keeps fill()
        // and the handler's own setCheckState from counting as clicks. The check box sits in
        // column 0, so changes in other columns are of no interest.
        if (FFilling || column != 0) return;
        const int row = FFiles->indexOfTopLevelItem(item);
        if (row < 0 || row >= FController->Rows().size()) return;
        // Taken as a copy, so that f does not depend on the row list staying as it is during
        // CheckBoxClicked.
        const auto f = FController->Rows()[row];
        FController->CheckBoxClicked(f);
        // The controller has the last word on the state: the box is set to what IsChecked says,
        // whatever the click made it. The flag stops this from entering the handler again.
        FFilling = true;
        item->setCheckState(0, FController->IsChecked(f) ? Qt::Checked : Qt::Unchecked);
        FFilling = false;
        UpdateActions();
    });
    connect(FFiles, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
        const int row = FFiles->indexOfTopLevelItem(item);
        // The row test also covers indexOfTopLevelItem returning -1.
        if (column == colPlatforms && row >= 0 && row < FController->Rows().size())
            EditPlatforms(FController->Rows()[row]);
    });
    connect(FFiles, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    connect(cbConfig, &QComboBox::currentIndexChanged, this, [this] { cbConfigChange(); });
    // A platform added to or removed from the host lists the targets again.
    FPlatformAddedCookie = kx::PlatformAdded().Add([this](const QString&) { cbConfig->Populate(); });
    // The cookies are kept because the destructor needs them to take the two handlers off again.
    FPlatformRemovedCookie = kx::PlatformRemoved().Add([this](const QString&) { cbConfig->Populate(); });
    UpdateActions();
}

// The platform events are not owned by the frame and their handlers capture this, so they must be
// removed here or a later platform change would call into a deleted widget. The controller's
// callbacks capture this as well and are cleared before the members are destroyed.
TDeploymentFrame::~TDeploymentFrame()
{
    kx::PlatformAdded().Remove(FPlatformAddedCookie);
    kx::PlatformRemoved().Remove(FPlatformRemovedCookie);
    FController->OnRowsChanged = nullptr;
    FController->OnConnectChanged = nullptr;
}

// Makes the frame show another project. The controller must have the project before fill() runs,
// because the tree is built from its rows and model.
void TDeploymentFrame::InitializeData(const IPtr<IOTAProject>& Project)
{
    {
        // Selecting the active target is not a change of the user's.
        const QSignalBlocker quiet(cbConfig);
        // With the signals blocked, cbConfigChange does not run here, so the controller is not
        // told of a configuration before it has been given the project.
        cbConfig->SetProject(Project);
    }
    // A project named App1 gives the object name "App1_DeploymentFrame". A project without
    // ICustomProject leaves the name as it was.
    if (const auto custom = Supports<ICustomProject>(Project))
        setObjectName(custom->GetSanitizedProjectName() + QStringLiteral("_DeploymentFrame"));
    FController->InitializeData(Project);
    fill();
}

// The controller gets the new platform and configuration first, since fill() reads back the rows
// and cell texts that go with them.
void TDeploymentFrame::cbConfigChange()
{
    FController->ConfigurationChanged(cbConfig->SelectedPlatform(), cbConfig->SelectedConfiguration());
    fill();
}

// Returns the files in the order of the rows, not in the order they were selected. Item i stands
// for rows[i], which holds as long as the tree was filled from the current rows; the size check
// guards the index if the list is shorter.
TDeploymentFiles TDeploymentFrame::SelectedFiles() const
{
    TDeploymentFiles r;
    const auto& rows = FController->Rows();
    for (int i = 0; i < FFiles->topLevelItemCount(); ++i)
        if (FFiles->topLevelItem(i)->isSelected() && i < rows.size()) r.append(rows[i]);
    return r;
}

void TDeploymentFrame::fill()
{
    cbConfig->Populate();
    FFilling = true;
    const TDeploymentFiles selected = SelectedFiles();
    FFiles->clear();
    const TDeploymentViewModel& m = FController->Model();
    const QColor grey = palette().color(QPalette::Disabled, QPalette::ButtonText);
    for (const auto& f : FController->Rows()) {
        // Giving the tree as parent appends the item at the top level, so its index equals the
        // index of f in Rows(). Skipping a row here would break every lookup by index.
        auto* item = new QTreeWidgetItem(FFiles);
        for (int c = 0; c < colCount; ++c) item->setText(c, m.CellText(f, c));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, FController->IsChecked(f) ? Qt::Checked : Qt::Unchecked);
        // Greying changes the text colour and nothing else: the item stays enabled and can still
        // be selected and checked.
        if (m.IsGreyed(f))
            for (int c = 0; c < colCount; ++c) item->setForeground(c, grey);
        item->setSelected(selected.contains(f));
    }
    FFilling = false;
    UpdateActions();
}

// FInEdit is set around ApplyEdit so that an OnRowsChanged call arriving meanwhile queues the
// refill instead of clearing the tree under the delegate that is still committing.
void TDeploymentFrame::ApplyCellText(const IPtr<IProjectDeploymentFile>& File, int Column, const QString& Text)
{
    FInEdit = true;
    FController->ApplyEdit(File, Column, Text);
    FInEdit = false;
}

// Runs the Select Platforms dialog between a Begin and End pair on the update notifier, which
// closes whether the dialog was accepted or not. Returns true if it was accepted.
bool TDeploymentFrame::EditPlatforms(const IPtr<IProjectDeploymentFile>& File)
{
    FController->BeginUpdateNotifier();
    const bool ok = SelectPlatform(FController->Model().Project(), File);
    FController->EndUpdateNotifier();
    // The cell is modified: the cache entry and the project follow.
    if (ok) FController->ApplyEdit(File, colPlatforms, QString());
    return ok;
}

// Derives the button states from the selection and the controller, so it has to be called whenever
// either changes. Deploy and Connect depend on the controller alone, Delete on what CanDelete says
// of the selected files, and the other four need at least one selected row.
void TDeploymentFrame::UpdateActions()
{
    const TDeploymentFiles selected = SelectedFiles();
    sbDelete->setEnabled(TDeploymentController::CanDelete(selected));
    sbCheckSelection->setEnabled(!selected.isEmpty());
    sbUncheckSelection->setEnabled(!selected.isEmpty());
    sbChangeRemotePath->setEnabled(!selected.isEmpty());
    sbChangeOverwrite->setEnabled(!selected.isEmpty());
    sbDeploy->setEnabled(FController->DeployEnabled());
    sbConnect->setEnabled(FController->ConnectEnabled());
    sbConnect->setChecked(FController->ConnectDown());
}
