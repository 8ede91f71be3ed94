// The main window's pages: the caption line, the page show handlers, the
// Enter SQL page with its query history and the data views.
#include "classicdbbrowser/DbBlobFm.h"
#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbExplMenus.h"
#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/ExplDx.h"

#include "loom/DBGrids.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"
#include "vqe/Errors.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace DbExplIF;

namespace DbExplFm {

namespace {

// Restores the cursor however the operation ends.
struct TBusyCursor {
    // Qt keeps override cursors on a stack, so these objects may nest as long as each one is
    // destroyed again.
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

// The text memo: leaving it tells the window.
class TTextMemo : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    // Optional callback; makeTextPage() uses it to hand an edited text to its object.
    std::function<void()> OnExit;

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        // The base class finishes its own focus handling first, so the callback meets a memo that
        // has already settled, even if it opens a message.
        QPlainTextEdit::focusOutEvent(event);
        if (OnExit) OnExit();
    }
};

// Tells a control's focus coming and going.
class TFocusWatch : public QObject {
public:
    // The watch is parented to the view it watches and is deleted with it. The shared object name
    // lets releaseFocusWatches() find it earlier than that.
    TFocusWatch(QObject* parent, std::function<void(bool)> changed) : QObject(parent), changed_(std::move(changed))
    {
        setObjectName(kName);
    }
    static inline const QString kName = QStringLiteral("kxFocusWatch");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) changed_(true);
        else if (event->type() == QEvent::FocusOut) changed_(false);
        // The event goes on to the view, which needs it for its own focus drawing and selection.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(bool)> changed_;
};

} // namespace

// Climbs the owner chain, starting with the object itself, to the nearest database. A null object,
// or a chain without a database, gives null.
ExplDb::TDb* TDbExplorerForm::DatabaseOf(TExploreObject* object)
{
    for (TExploreObject* o = object; o; o = o->Owner())
        if (auto* db = dynamic_cast<ExplDb::TDb*>(o)) return db;
    return nullptr;
}

void TDbExplorerForm::makeTextPage()
{
    auto* memo = new TTextMemo(textSplitter_);
    memo->setObjectName(QStringLiteral("DefinitionMemo"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The callback runs inside a Qt focus event, through which an exception must not pass, so a
    // failed change is reported here.
    memo->OnExit = [this] {
        try {
            DefinitionMemoExit();
        } catch (...) {
            DbFmMisc::ShowCurrentException();
        }
    };
    definitionMemo_ = memo;
    // The signal also fires when the program fills the memo; definitionTextChanged() tells the two
    // cases apart by loadingText_.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [this] { definitionTextChanged(); });
    editsMemo_ = new QPlainTextEdit(textSplitter_);
    editsMemo_->setObjectName(QStringLiteral("EditsMemo"));
    editsMemo_->setReadOnly(true);
    editsMemo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editsMemo_->setBackgroundRole(QPalette::Button);
}

void TDbExplorerForm::makeDataPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The table starts without a database or table name. showDataPage() recognizes the empty
    // database name and sets the table up on first use.
    dbTable_ = std::make_unique<TTable>();
    tableGrid_ = new TDBGrid(page);
    tableGrid_->setObjectName(QStringLiteral("TableGrid"));
    layout->addWidget(tableGrid_);
    // The tool bar's data panel: the navigator, which follows the current
    // grid, and the transaction buttons.
    dataPanel_ = new QWidget(toolBar_);
    dataPanel_->setObjectName(QStringLiteral("DataPanel"));
    auto* panel = new QHBoxLayout(dataPanel_);
    panel->setContentsMargins(0, 0, 0, 0);
    navigator_ = new TDBNavigator(dataPanel_);
    navigator_->setObjectName(QStringLiteral("DbNavigator"));
    panel->addWidget(navigator_);
    makeTransactionControls(dataPanel_);
    // The panel stays hidden until SetSBDataEnabled() finds a database for the current object.
    dataPanel_->hide();
    toolBar_->layout()->addWidget(dataPanel_);
}

void TDbExplorerForm::makeTransactionControls(QWidget* panel)
{
    auto guarded = [](const std::function<void()>& action) {
        // The action is copied into the returned closure, which stays connected after this method
        // has returned.
        return [action] {
            try {
                action();
            } catch (...) {
                DbFmMisc::ShowCurrentException();
            }
        };
    };
    auto* transaction = new QToolButton(panel);
    transaction->setObjectName(QStringLiteral("SBTransaction"));
    transaction->setText(QStringLiteral("Begin or Commit Transaction"));
    transaction->setCheckable(true);
    auto* rollback = new QToolButton(panel);
    rollback->setObjectName(QStringLiteral("SBRollback"));
    rollback->setText(QStringLiteral("Rollback Transaction"));
    panel->layout()->addWidget(transaction);
    panel->layout()->addWidget(rollback);
    // The button's look follows the database, not the click.
    QObject::connect(transaction, &QToolButton::clicked, transaction, guarded([this] { BeginOrCommit(); }));
    QObject::connect(rollback, &QToolButton::clicked, rollback, guarded([this] { RollbackTransaction(); }));
    // "&Transaction Isolation" with its three levels.
    auto* isolation = new TMenuItem(this);
    isolation->SetName(QStringLiteral("MTransIsolation"));
    isolation->SetCaption(QStringLiteral("&Transaction Isolation"));
    isolation->OnPopup = [this](TMenuItem*) { IsolationPopup(); };
    // MOptions must exist before this point. TExplorerCommands later adds the submenu to it once
    // more to settle the order.
    MenuItem(QStringLiteral("MOptions"))->Add(isolation);
    int level = 0;
    // The position of an entry is its level, and it must agree with kIsolationItems and with
    // TTransIsolation, to which BeginTransaction() casts it.
    for (auto [name, caption] : {std::pair{"MTIDirtyRead", "&Dirty Read"},
                                 {"MTICommittedRead", "&Committed Read"},
                                 {"MTIRepeatableRead", "&Repeatable Read"}}) {
        auto* item = new TMenuItem(this);
        item->SetName(QString::fromLatin1(name));
        item->SetCaption(QString::fromLatin1(caption));
        // Level 1, Committed Read, is the initial choice and also what Isolation() answers when
        // nothing is checked.
        item->SetChecked(level == 1);
        // The level is captured by value, so each item keeps its own number while the counter
        // moves on.
        item->OnClick = [this, level](TComponent*) { SetIsolation(level); };
        isolation->Add(item);
        ++level;
    }
}

namespace {
const char* const kIsolationItems[] = {"MTIDirtyRead", "MTICommittedRead", "MTIRepeatableRead"};
}

// The check marks in the menu are the store of the chosen level; no field repeats it.
int TDbExplorerForm::Isolation() const
{
    for (int i = 0; i < 3; ++i)
        if (MenuItem(QString::fromLatin1(kIsolationItems[i]))->Checked()) return i;
    return 1;
}

// Sets all three marks in one pass, so that one level at most is checked. A level outside 0 to 2
// would clear them, and Isolation() would then answer 1.
void TDbExplorerForm::SetIsolation(int level)
{
    for (int i = 0; i < 3; ++i) MenuItem(QString::fromLatin1(kIsolationItems[i]))->SetChecked(i == level);
}

void TDbExplorerForm::IsolationPopup()
{
    TDatabase* database = ExplDb::DbOf(ActiveObject());
    // During a transaction the level cannot be changed, so just the one it runs at stays enabled:
    // with level 2, Repeatable Read. The test below asks the database for its level only if this
    // is true, and therefore not when there is no database.
    const bool inTransaction = database && database->InTransaction();
    for (int i = 0; i < 3; ++i)
        MenuItem(QString::fromLatin1(kIsolationItems[i]))
            ->SetEnabled(!inTransaction || int(database->TransIsolation()) == i);
}

void TDbExplorerForm::SetSBDataEnabled(TExploreObject* object)
{
    TDatabase* database = ExplDb::DbOf(object);
    // The panel needs both a database behind the object and an Enter SQL page to work with.
    const bool on = database && PageVisible(QStringLiteral("Enter SQL"));
    dataPanel_->setVisible(on);
    QToolButton* transaction = ToolButton(QStringLiteral("SBTransaction"));
    transaction->setEnabled(on);
    const bool inTransaction = database && database->InTransaction();
    // A click has already toggled the checkable button. Setting it from the database takes that
    // back if the begin or commit failed.
    transaction->setChecked(inTransaction);
    ToolButton(QStringLiteral("SBRollback"))->setEnabled(inTransaction);
}

void TDbExplorerForm::transact(const std::function<void(TDatabase*)>& action)
{
    // The buttons follow the database however it went.
    TExploreObject* object = ActiveObject();
    // The object is fetched before the action, so the buttons are refreshed for the same object
    // even if the action moves the selection. Without a database the action is skipped, but the
    // refresh still happens. An error is passed on after it.
    try {
        if (TDatabase* database = ExplDb::DbOf(object)) action(database);
    } catch (...) {
        SetSBDataEnabled(object);
        throw;
    }
    SetSBDataEnabled(object);
}

void TDbExplorerForm::BeginOrCommit()
{
    // The database decides, not the button's check mark, which the click has already flipped.
    // Without a database the call goes to BeginTransaction(), which then just refreshes the
    // buttons.
    TDatabase* database = ExplDb::DbOf(ActiveObject());
    if (database && database->InTransaction()) CommitTransaction();
    else BeginTransaction();
}

void TDbExplorerForm::BeginTransaction()
{
    transact([this](TDatabase* database) {
        // The level is read from the menu at each start, so a new choice counts from the next
        // transaction on.
        database->SetTransIsolation(TTransIsolation(Isolation()));
        database->StartTransaction();
    });
}

void TDbExplorerForm::CommitTransaction()
{
    transact([](TDatabase* database) { database->Commit(); });
}

void TDbExplorerForm::RollbackTransaction()
{
    transact([](TDatabase* database) { database->Rollback(); });
}

void TDbExplorerForm::makeQueryPage()
{
    // Connects the summary views, which must therefore have been created before this page.
    makeSummaryHandlers();
    // The statement text over the buttons and the query's grid.
    queryText_ = new QPlainTextEdit(querySplitter_);
    queryText_->setObjectName(QStringLiteral("QueryText"));
    auto* lower = new QWidget(querySplitter_);
    auto* layout = new QVBoxLayout(lower);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    for (auto [name, caption] : {std::pair{"ExecuteBtn", "Execute Query"},
                                 {"PrevQueryBtn", "Previous Query"},
                                 {"NextQueryBtn", "Next Query"}}) {
        auto* button = new QPushButton(QString::fromLatin1(caption), lower);
        button->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    queryGrid_ = new TDBGrid(lower);
    queryGrid_->setObjectName(QStringLiteral("QueryGrid"));
    // The grid stays hidden until ExecuteQuery() has a result set to put in it.
    queryGrid_->hide();
    layout->addWidget(queryGrid_, 1);
    // The history is empty at first, so there is nothing to go back to; enablePrevious() keeps the
    // button up to date from here on. Next Query needs no such care, because a step past the last
    // entry gives an empty memo.
    QueryButton(QStringLiteral("PrevQueryBtn"))->setEnabled(false);
    auto guarded = [](const std::function<void()>& action) {
        return [action] {
            try {
                action();
            } catch (...) {
                DbFmMisc::ShowCurrentException();
            }
        };
    };
    QObject::connect(QueryButton(QStringLiteral("ExecuteBtn")), &QPushButton::clicked, queryText_,
                     guarded([this] { ExecuteQuery(); }));
    QObject::connect(QueryButton(QStringLiteral("PrevQueryBtn")), &QPushButton::clicked, queryText_,
                     guarded([this] { PreviousQuery(); }));
    QObject::connect(QueryButton(QStringLiteral("NextQueryBtn")), &QPushButton::clicked, queryText_,
                     guarded([this] { NextQuery(); }));
    // Changing the page by hand runs its show handler.
    QObject::connect(pages_, &QTabWidget::currentChanged, pages_, [this](int) {
        // ShowPage() switches pages inside an update bracket and calls the handler itself, so the
        // count must be zero here or the page would be filled twice. While the window closes,
        // pages are not filled any more.
        if (updateCount_ == 0 && !closing_) runPageShow(CurrentPage());
    });
}

QPushButton* TDbExplorerForm::QueryButton(const QString& name) const
{
    return querySplitter_->findChild<QPushButton*>(name);
}

QString TDbExplorerForm::DataInfo() const { return dataInfoLine_->text(); }

void TDbExplorerForm::ShowTabInfo(const QString& text) { dataInfoLine_->setText(text); }

void TDbExplorerForm::ShowPage(const QString& caption)
{
    // The bracket silences the page-change signal, and the show handler is then called directly.
    // In this way it runs exactly once, even if the page was already current and Qt reports no
    // change.
    BeginUpdate();
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->tabText(i) == caption) pages_->setCurrentIndex(i);
    EndUpdate();
    runPageShow(caption);
}

void TDbExplorerForm::runPageShow(const QString& caption)
{
    // The object pages do nothing without an object, while Enter SQL can be shown without one.
    TExploreObject* object = showingObject_;
    if (caption == QLatin1String("Definition")) {
        if (object) showDefinitionPage(object);
    } else if (caption == QLatin1String("Summary")) {
        if (!object) return;
        ShowTabInfo(QStringLiteral("Summary of %1").arg(object->Name()));
        if (summaryActive_) summaryView_->clearSelection();
        // Children are loaded on first need, and this must come before GetSummary(), which reads
        // the list without loading it. The wait cursor covers just the loading.
        if (!object->Children()->Loaded()) {
            TBusyCursor busy;
            object->Children()->Load();
        }
        GetSummary(object);
    } else if (caption == QLatin1String("Text")) {
        if (object) showTextPage(object);
    } else if (caption == QLatin1String("Data")) {
        if (object) showDataPage(object);
    } else if (caption == QLatin1String("Enter SQL")) {
        showSqlPage();
    }
}

void TDbExplorerForm::showDefinitionPage(TExploreObject* object)
{
    ShowTabInfo(QStringLiteral("Definition of %1").arg(object->Name()));
    propertyBox_->Reset();
    TEProperties* properties = object->Properties();
    for (int i = 0; i < properties->Count(); ++i) {
        TEProperty* property = properties->Property(i);
        const int level = property->TitleLevel();
        const TFieldType type = property->DataType();
        // With all attributes shown the data type decides, and blob, memo and graphic values are
        // left out. Otherwise the title level decides: levels 1 and 2 appear here, while the
        // Summary columns take level 1 alone. A level 2 property is thus listed on this page but
        // gets no column there.
        const bool taken =
            ShowAllAttrs() ? type != ftBlob && type != ftMemo && type != ftGraphic : level >= 1 && level <= 2;
        if (taken) propertyBox_->AddProperty(property, ShowAllAttrs());
    }
    // Nothing to show but an editable text: the Text page instead.
    if (propertyBox_->Count() == 0 && PageVisible(QStringLiteral("Text")) && object->Attributes().contains(eaEditText))
        ShowPage(QStringLiteral("Text"));
}

void TDbExplorerForm::showTextPage(TExploreObject* object)
{
    ShowTabInfo(
        (viewCompleteText_ ? QStringLiteral("Complete text of %1") : QStringLiteral("Text of %1")).arg(object->Name()));
    // The hook is optional. An object being edited elsewhere is shown read-only here, and OnEdit
    // is called for it once the page is filled.
    const bool outside = IsEditingFn && IsEditingFn(object);
    if (viewEditText_) editsMemo_->setPlainText(object->EditText());
    // Keeps definitionTextChanged() from taking the fill below for typing and marking the object
    // modified. It has to be reset on the error path too, or later keystrokes would go unnoticed.
    loadingText_ = true;
    try {
        // The complete text comes from AllText(), whereas leaving the memo passes its content to
        // SetObjectText(). Editing is therefore allowed just for the object's own text.
        const bool readOnly = outside || viewCompleteText_ || !object->Attributes().contains(eaEditText);
        definitionMemo_->setReadOnly(readOnly);
        QPalette palette = definitionMemo_->palette();
        palette.setColor(QPalette::Text, readOnly ? QApplication::palette().color(QPalette::Dark) : QColor(Qt::black));
        definitionMemo_->setPalette(palette);
        definitionMemo_->setPlainText(viewCompleteText_ ? object->AllText() : object->Text());
        // DefinitionMemoExit() returns early on an unmodified document, so merely looking at a
        // text writes nothing back.
        definitionMemo_->document()->setModified(false);
    } catch (...) {
        loadingText_ = false;
        throw;
    }
    loadingText_ = false;
    if (outside && OnEdit) OnEdit(object);
}

void TDbExplorerForm::definitionTextChanged()
{
    // The first keystroke marks the object modified.
    TExploreObject* object = showingObject_;
    // Text filled in by the program does not count, and an object whose state is no longer esOld
    // is already marked, so later keystrokes end here.
    if (loadingText_ || !object || object->State() != esOld) return;
    ExceptionHint([object] {
        object->BeginModifying();
        object->EndModifying();
    });
}

void TDbExplorerForm::DefinitionMemoExit()
{
    TExploreObject* object = showingObject_;
    if (!object || !definitionMemo_->document()->isModified()) return;
    // Cleared before the text is handed over: if the call makes the memo lose focus again, for
    // example through a message, the nested exit finds nothing to do.
    definitionMemo_->document()->setModified(false);
    try {
        object->SetObjectText(0, definitionMemo_->toPlainText());
    } catch (...) {
        // The edit text is read again after a failure as well, so the lower memo shows what the
        // object really holds.
        if (viewEditText_) editsMemo_->setPlainText(object->EditText());
        throw;
    }
    if (viewEditText_) editsMemo_->setPlainText(object->EditText());
}

void TDbExplorerForm::showDataPage(TExploreObject* object)
{
    // Errors show; the page stays with what it had.
    try {
        ShowTabInfo(QStringLiteral("Contents of %1").arg(object->Name()));
        // A table that already belongs to this object is kept open as it is, so returning to the
        // page does not start over. The empty database name marks a table that has not been set up
        // yet.
        if (dbTable_->DatabaseName().isEmpty() || dbTable_->TableName() != object->Name())
            ResetDataset(dbTable_.get(), object);
        setDataView(tableGrid_);
        // Declared inside the try block, so the wait cursor is gone before the handler shows its
        // message.
        TBusyCursor busy;
        if (!dbTable_->Active()) dbTable_->Open();
        tableGrid_->Refresh();
        navigator_->UpdateButtons();
    } catch (...) {
        DbFmMisc::ShowCurrentException();
    }
}

void TDbExplorerForm::showSqlPage()
{
    // Errors show; the page stays with what it had.
    try {
        TExploreObject* root = DatabaseOf(showingObject_);
        ShowTabInfo(QStringLiteral("Execute SQL queries in database %1").arg(root ? root->Name() : QString()));
        // The query's grid becomes the current view just when the query is open. Otherwise the
        // present data view is left alone.
        if (dbQuery_->Active()) setDataView(queryGrid_);
        queryText_->setFocus();
    } catch (...) {
        DbFmMisc::ShowCurrentException();
    }
}

void TDbExplorerForm::setDataView(TDBGrid* grid)
{
    // Everything that follows the data is switched here together: the grid's data set, the
    // navigator and an open BLOB viewer. The grid pointer selects the data set, and null detaches
    // the navigator. Null does not detach the grids themselves, since each keeps its data set
    // until told otherwise. The commands object may be missing while the form is being built, so
    // it is tested before use.
    currentGrid_ = grid;
    TDataSet* data = grid == queryGrid_   ? static_cast<TDataSet*>(dbQuery_.get())
                     : grid == tableGrid_ ? static_cast<TDataSet*>(dbTable_.get())
                                          : nullptr;
    if (grid) {
        grid->SetDataSet(data);
        grid->Refresh();
    }
    navigator_->SetDataSet(data);
    // An open BLOB viewer follows the grid (not while the window goes).
    if (auto* commands = closing_ ? nullptr : DbExplMenus::TExplorerCommands::Of(this))
        if (DbBlobFm::TBlobForm* viewer = commands->BlobViewer()) viewer->ShowBlob(grid);
}

void TDbExplorerForm::releaseDataViews()
{
    // The navigator and the viewer let go first, then each grid, because setDataView(nullptr)
    // leaves the grids attached.
    setDataView(nullptr);
    tableGrid_->SetDataSet(nullptr);
    queryGrid_->SetDataSet(nullptr);
}

void TDbExplorerForm::ResetDataset(TDataSet* dataSet, TExploreObject* object)
{
    // An edit in progress is posted first.
    dataSet->CheckBrowseMode();
    if (dataSet == dbQuery_.get()) queryGrid_->hide();
    dataSet->Close();
    // This has to come before setDataView(nullptr), which forgets the current grid. The column
    // state goes back to default so that the columns of the old table are not applied to the next
    // one.
    if (currentGrid_) {
        currentGrid_->SetDataSet(nullptr);
        currentGrid_->SetColumnsState(csDefault);
        currentGrid_->horizontalHeader()->reset();
    }
    setDataView(nullptr);
    // The names are changed after the data set was closed and detached. Without a database it
    // stays closed with its former names.
    if (ExplDb::TDb* db = DatabaseOf(object)) {
        if (auto* data = dynamic_cast<TDBDataSet*>(dataSet)) data->SetDatabaseName(db->Name());
        if (dataSet == dbTable_.get()) {
            dbTable_->SetTableName(object->Name());
            // The old table's sort fields need not exist in the new one.
            dbTable_->SetIndexFieldNames(QString());
        }
    }
}

// ---- the Summary list

QTreeWidgetItem* TDbExplorerForm::EOToItem(TExploreObject* object) const
{
    // An item can exist just while the Summary page shows the object's owner, so other cases are
    // answered without a search.
    if (!object || CurrentPage() != QLatin1String("Summary") || object->Owner() != showingObject_) return nullptr;
    for (int i = 0; i < summaryView_->topLevelItemCount(); ++i)
        if (NodeToEO(summaryView_->topLevelItem(i)) == object) return summaryView_->topLevelItem(i);
    return nullptr;
}

void TDbExplorerForm::GetSummary(TExploreObject* object)
{
    auto* set = dynamic_cast<ExplDx::TEObjectSet*>(object);
    // Other kinds of objects have no such list, and the present content stays.
    if (!set) return;
    // 1. The columns: the properties the reference's target type titles.
    QList<TEPropertyDef*> columns;
    ExplDx::TEObjectRef* ref = set->ObjectRef();
    // For these two kinds of reference no columns are collected, which leaves "Name" alone.
    if (ref && ref->RefType() != ExplDx::rfRefers && ref->RefType() != ExplDx::rfIsA) {
        if (ExplDx::TEObjectDef* def = ref->TargetDef()) {
            TEPropertyDefs* defs = def->PropDefs();
            for (int i = 0; i < defs->Count(); ++i) {
                TEPropertyDef* d = defs->Items(i);
                const TFieldType type = d->DataType();
                const bool taken =
                    ShowAllAttrs() ? type != ftBlob && type != ftMemo && type != ftGraphic : d->TitleLevel() == 1;
                if (taken) columns << d;
            }
        }
    }
    // 2. Filled with its change handler detached, restored however it ends.
    const QSignalBlocker blocker(summaryView_);
    summaryView_->setUpdatesEnabled(false);
    // The guard turns painting on again on every way out. Being declared after the signal blocker,
    // it is destroyed before it.
    struct TRestore {
        QTreeWidget* view;
        ~TRestore() { view->setUpdatesEnabled(true); }
    } restore{summaryView_};
    summaryView_->clear();
    // 3. One item per child.
    const QFontMetrics metrics(summaryView_->font());
    QList<int> widths(columns.size(), 0);
    // Widths are counted in characters at first, starting from the title, so a column is not
    // narrower than its heading even when its values are short or missing.
    for (int c = 0; c < columns.size(); ++c) widths[c] = int(columns[c]->TitleName().size());
    QList<QTreeWidgetItem*> items;
    TExploreList* children = set->Children();
    items.reserve(children->Count());
    for (int i = 0; i < children->Count(); ++i) {
        TExploreObject* child = children->Items(i);
        auto* item = new QTreeWidgetItem;
        item->setText(0, child->Name());
        // Makes renaming in place possible; the itemChanged handler takes up the new text.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        // The item holds the child's bare address and does not own it. It must not outlive the
        // child, because selection, renaming and double clicks go from the item back to the
        // object.
        item->setData(0, ObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(child)));
        // The state icons are copied from the tree's node if there is one; updateSummaryItem()
        // carries later changes of the same four roles over.
        if (QTreeWidgetItem* node = EOToNode(child)) {
            for (int role : {ImageRole, OverlayRole, StateRole, int(Qt::DecorationRole)})
                item->setData(0, role, node->data(0, role));
        }
        // Column 0 is the name, so property c goes to column c + 1. A child without the property
        // gets an empty text, which keeps the other values under their own titles.
        for (int c = 0; c < columns.size(); ++c) {
            TEProperty* property = child->Properties()->FindProperty(columns[c]->Name());
            const QString text = property ? property->DisplayText() : QString();
            item->setText(c + 1, text);
            widths[c] = std::max(widths[c], int(text.size()));
        }
        items << item;
    }
    // 4. "Name", then a column per property as wide as its longest text.
    QStringList labels{QStringLiteral("Name")};
    for (TEPropertyDef* d : columns) labels << d->TitleName();
    summaryView_->setColumnCount(int(labels.size()));
    summaryView_->setHeaderLabels(labels);
    summaryView_->addTopLevelItems(items);
    summaryView_->resizeColumnToContents(0);
    const int m = metrics.horizontalAdvance(QLatin1Char('M'));
    // Characters are turned into pixels by the width of an 'M', plus 15 as margin. If the longest
    // text has 8 characters and an 'M' is 10 pixels wide, the column becomes 8 * 10 + 15 = 95
    // pixels.
    for (int c = 0; c < columns.size(); ++c) summaryView_->setColumnWidth(c + 1, widths[c] * m + 15);
}

void TDbExplorerForm::makeSummaryHandlers()
{
    summaryView_->installEventFilter(new TFocusWatch(summaryView_, [this](bool in) { SetSummaryActive(in); }));
    // Editing starts from the edit key alone, which leaves the double click free for jumping to
    // the object.
    summaryView_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    QObject::connect(summaryView_, &QTreeWidget::itemSelectionChanged, summaryView_, [this] {
        if (summaryActive_) refreshButtons(ActiveObject());
    });
    // A double click shows the object in the tree.
    QObject::connect(summaryView_, &QTreeWidget::itemDoubleClicked, summaryView_,
                     [this](QTreeWidgetItem* item) { summaryDoubleClick(item); });
    // The icons and the list show the same items with the same selection.
    summaryIcons_->installEventFilter(new TFocusWatch(summaryIcons_, [this](bool in) { SetSummaryActive(in); }));
    // The index can be turned into an item because the icon view works on the tree widget's model;
    // with a model of its own this would fail.
    QObject::connect(summaryIcons_, &QListView::doubleClicked, summaryIcons_,
                     [this](const QModelIndex& index) { summaryDoubleClick(summaryView_->itemFromIndex(index)); });
    // Renaming in place as in the trees, without the update bracket.
    QObject::connect(summaryView_, &QTreeWidget::itemChanged, summaryView_, [this](QTreeWidgetItem* item) {
        TExploreObject* object = NodeToEO(item);
        // The signal fires for any change of an item's data, so an unchanged name is ignored. The
        // renaming_ flag stops the recursion that the setText() below would otherwise start.
        if (!object || renaming_ || item->text(0) == object->Name()) return;
        renaming_ = true;
        renameInPlace(object, item->text(0));
        // The object has the last word: if it did not take the new name, its own name is put back
        // in the list.
        item->setText(0, object->Name());
        renaming_ = false;
    });
}

void TDbExplorerForm::releaseFocusWatches()
{
    // Deletes the watches of both views ahead of the views themselves, after which their focus
    // changes no longer reach SetSummaryActive(). A view that was not created is skipped.
    for (QWidget* view : {static_cast<QWidget*>(summaryView_), static_cast<QWidget*>(summaryIcons_)})
        if (view) qDeleteAll(view->findChildren<QObject*>(TFocusWatch::kName, Qt::FindDirectChildrenOnly));
}

void TDbExplorerForm::summaryDoubleClick(QTreeWidgetItem* item)
{
    TExploreObject* object = NodeToEO(item);
    if (!object) return;
    // Set directly, without the button refresh of SetSummaryActive(), because the selection is
    // about to move to the tree and ShowCurrent() follows.
    summaryActive_ = false;
    Select(object);
    summaryView_->clearSelection();
    ShowCurrent();
}

void TDbExplorerForm::SetSummaryActive(bool active)
{
    // Focus events that bring no change end here, so the buttons are refreshed just when the list
    // gains or loses its role.
    if (active == summaryActive_) return;
    summaryActive_ = active;
    refreshButtons(ActiveObject());
}

void TDbExplorerForm::updateSummaryItem(TExploreObject* object, QTreeWidgetItem* node)
{
    QTreeWidgetItem* item = EOToItem(object);
    if (!item || !node) return;
    // Copying the icons would otherwise raise itemChanged and run the rename handler.
    const QSignalBlocker blocker(summaryView_);
    for (int role : {ImageRole, OverlayRole, StateRole, int(Qt::DecorationRole)})
        item->setData(0, role, node->data(0, role));
}

// ---- the query and its history

void TDbExplorerForm::ExecuteQuery()
{
    // 1. The status text goes; a changed text is kept; the query closes.
    statusBar_->clearMessage();
    // The text is appended as a new history entry instead of replacing the one it was edited from,
    // so the earlier statement stays available.
    CacheQuery(false);
    // The old result is hidden and closed before the statement is replaced, so that a failure
    // below does not leave old rows next to a new text.
    queryGrid_->hide();
    dbQuery_->Close();
    // 2. The text, the object view and the exception handler of creation
    // (an earlier "Ignore All" is forgotten).
    dbQuery_->SetSQL(queryText_->toPlainText());
    dbQuery_->SetOnException(dbQueryException_);
    // 3. The rows show when there are any.
    queryGrid_->SetDataSet(nullptr);
    setDataView(nullptr);
    {
        // Its block ends before the status message is made, so the normal cursor is back by then.
        TBusyCursor busy;
        // A statement without a result set is a normal outcome, for example an update: the grid
        // simply stays hidden and the row count is reported. Other errors leave the method before
        // the status message.
        try {
            dbQuery_->Open();
            setDataView(queryGrid_);
            queryGrid_->show();
        } catch (const ENoResultSet&) {
        }
    }
    // 4. What the statements did.
    const qint64 rows = dbQuery_->RowsAffected();
    statusBar_->showMessage(rows < 0 ? SExecutionComplete
                                     : QString(SRowsAffected).replace(QStringLiteral("%d"), QString::number(rows)));
}

void TDbExplorerForm::enablePrevious() { QueryButton(QStringLiteral("PrevQueryBtn"))->setEnabled(queryPosition_ > 0); }

// Stores the memo's text in the history if it was changed since the last store or load. In place
// it overwrites the entry at the current position; otherwise, or when the position lies past the
// end, it appends. With the history A, B and the position at 2, a newly typed C is appended even
// in place, and the position stays 2, now on C.
void TDbExplorerForm::CacheQuery(bool inPlace)
{
    if (!queryText_->document()->isModified()) return;
    // Trimming makes a text of blanks count as empty, which is not stored.
    const QString text = queryText_->toPlainText().trimmed();
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (inPlace && queryPosition_ >= 0 && queryPosition_ < queryHistory_.size()) {
        // Emptying an entry removes it, and the position then points at the one that followed.
        // With A, B and the position at 1, erasing B leaves A and the position at 1, the empty
        // place past the end, from which Previous Query loads A.
        if (!text.isEmpty()) queryHistory_[queryPosition_] = lines;
        else queryHistory_.removeAt(queryPosition_);
    } else if (!text.isEmpty()) {
        queryHistory_.append(lines);
        queryPosition_ = int(queryHistory_.size()) - 1;
        // Over the limit the oldest entry goes, and the position moves down with the rest so that
        // it still names the entry just added.
        if (queryHistory_.size() > QueryHistoryLimit) {
            queryHistory_.removeFirst();
            --queryPosition_;
        }
    }
    // Without this, the next call would store the same text a second time.
    queryText_->document()->setModified(false);
    enablePrevious();
}

void TDbExplorerForm::LoadCachedQuery(int position)
{
    // Valid positions run from 0 to the size of the history, inclusive; the size itself stands for
    // an empty, not yet stored statement. Positions beyond either end are pulled back.
    queryPosition_ = std::clamp(position, 0, int(queryHistory_.size()));
    if (queryPosition_ < queryHistory_.size())
        queryText_->setPlainText(queryHistory_[queryPosition_].join(QLatin1Char('\n')));
    else queryText_->clear();
    // Loading from the history is not an edit, so moving on must not store the text again.
    queryText_->document()->setModified(false);
    enablePrevious();
}

void TDbExplorerForm::PreviousQuery()
{
    // The edits are stored before the position moves, since CacheQuery() may change both the
    // history and the position that the next line starts from.
    CacheQuery(true);
    LoadCachedQuery(queryPosition_ - 1);
}

void TDbExplorerForm::LoadQueryFromFile()
{
    TOpenDialog dialog;
    dialog.Title = QStringLiteral("Load Query");
    dialog.DefaultExt = QStringLiteral("sql");
    dialog.Filter = QStringLiteral("SQL Files (*.sql)|*.sql|All Files|*.*");
    if (!dialog.Execute()) return;
    QFile file(dialog.FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file %1: %2").arg(dialog.FileName, file.errorString()));
    const QString text = QString::fromUtf8(file.readAll());
    // The file has been read by now, so a file that cannot be opened leaves the memo and the
    // history as they were. The text about to be replaced is stored first, in place if it came
    // from an entry.
    CacheQuery(queryPosition_ < queryHistory_.size());
    queryText_->setPlainText(text);
    // Read after CacheQuery(), which may have changed the size. The loaded text takes the place
    // past the end, so it will be appended and not written over an entry.
    queryPosition_ = int(queryHistory_.size());
    // Qt treats freshly set text as unmodified; the flag makes CacheQuery() store the loaded
    // statement even if the user runs it without typing.
    queryText_->document()->setModified(true);
    enablePrevious();
}

void TDbExplorerForm::SaveQueryToFile()
{
    TSaveDialog dialog;
    dialog.Title = QStringLiteral("Save Query");
    dialog.DefaultExt = QStringLiteral("sql");
    dialog.Filter = QStringLiteral("SQL Files(*.sql)|*.sql|All Files|*.*");
    dialog.OverwritePrompt = true;
    if (!dialog.Execute()) return;
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a failed write
    // leaves an existing file intact.
    QSaveFile file(dialog.FileName);
    QByteArray text = queryText_->toPlainText().toUtf8();
    // A text that is not empty gets a final line break if it lacks one; an empty text gives an
    // empty file.
    if (!text.isEmpty() && !text.endsWith('\n')) text += '\n';
    // The conditions are tested in order and stop at the first failure, so a short write is not
    // committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw Exception(QStringLiteral("Cannot write file %1: %2").arg(dialog.FileName, file.errorString()));
}

void TDbExplorerForm::NextQuery()
{
    // From the last entry the step leads to the empty place past the end, and a further step stays
    // there. With two entries the position goes from 1 to 2, and a request for 3 is pulled back to
    // 2.
    CacheQuery(true);
    LoadCachedQuery(queryPosition_ + 1);
}

} // namespace DbExplFm
