/*
 * Builds a pane with an SQL memo and its buttons above a grid, navigator and record counter, and
 * runs the memo's text. showTable fills the memo with a SELECT and runs it at once, while
 * showSQLWindow opens the memo for typing and leaves the run to the user. Both end up in ExecSQL,
 * which sends other statements straight to the connection and opens the data set for a SELECT.
 * FTableName, set only for a table and not for a view, decides whether toggle may write a changed
 * boolean back. Actions started from the widgets run through guarded, which turns an Exception
 * into a message box.
 */
#include "dbviewservices/DataViewFrame.h"

#include "hostdesign/ComponentRoot.h"
#include "loom/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QVBoxLayout>

namespace DataViewFrames {

namespace {

// Both the height of the collapsed memo and the splitter position that splitterMoved takes as
// collapsed, so the two must stay the same number.
constexpr int kMinimumSize = 30;
constexpr int kExpandedHeight = 200;

// The hint serves as tooltip and as button text; the layout places the button, the parent owns it.
QToolButton* button(QWidget* parent, QLayout* layout, const char* name, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setText(hint);
    b->setAutoRaise(true);
    layout->addWidget(b);
    return b;
}

// Enter (with Ctrl when `ctrl`) in a key event of `watched`.
class EnterFilter : public QObject {
public:
    // The callback answers whether it used the key: true swallows the event, false lets the
    // watched widget handle Enter as usual.
    EnterFilter(QObject* parent, std::function<bool(Qt::KeyboardModifiers)> onEnter)
        : QObject(parent), onEnter_(std::move(onEnter))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && onEnter_(key->modifiers()))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(Qt::KeyboardModifiers)> onEnter_;
};

} // namespace

TDataViewFrameBase::TDataViewFrameBase(const TDataViewCaptions& captions, QWidget* AOwner) : QWidget(AOwner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    // Without this a drag could squeeze a panel to nothing; now it stops at the memo's minimum
    // height, the position that minimizes it.
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1);

    PanelSQL = new QWidget(Splitter1);
    PanelSQL->setMinimumHeight(kMinimumSize);
    auto* sqlLayout = new QVBoxLayout(PanelSQL);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    sqlLayout->setSpacing(0);
    PanelSQLCtrls = new QWidget(PanelSQL);
    auto* ctrls = new QHBoxLayout(PanelSQLCtrls);
    ctrls->setContentsMargins(0, 0, 0, 0);
    ButtonExecuteSQL = button(PanelSQLCtrls, ctrls, "ButtonExecuteSQL", captions.ExecuteSQL);
    ButtonClearSQL = button(PanelSQLCtrls, ctrls, "ButtonClearSQL", captions.ClearSQL);
    ButtonRollbackTransaction = button(PanelSQLCtrls, ctrls, "ButtonRollbackTransaction", captions.Rollback);
    ButtonBeginTransaction = button(PanelSQLCtrls, ctrls, "ButtonBeginTransaction", captions.BeginTransaction);
    ButtonMultipleSQL = button(PanelSQLCtrls, ctrls, "ButtonMultipleSQL", captions.FormatSQL);
    // The checked state is the only record of the one-statement-per-line mode; ExecSQL and the
    // wrap settings read it from here.
    ButtonMultipleSQL->setCheckable(true);
    ButtonCommitTransaction = button(PanelSQLCtrls, ctrls, "ButtonCommitTransaction", captions.Commit);
    ctrls->addStretch();
    for (QToolButton* b : {ButtonExecuteSQL, ButtonClearSQL, ButtonRollbackTransaction, ButtonBeginTransaction,
                           ButtonMultipleSQL, ButtonCommitTransaction})
        connect(b, &QToolButton::clicked, this, [this, b] { guarded([this, b] { OnSQLCtrlClick(b); }); });
    sqlLayout->addWidget(PanelSQLCtrls);
    MemoSQL = new QPlainTextEdit(PanelSQL);
    MemoSQL->setObjectName(QStringLiteral("MemoSQL"));
    // In the one-line memo plain Enter runs the SQL; in the expanded memo it must still type a
    // line break, so running there takes Ctrl+Enter.
    MemoSQL->installEventFilter(new EnterFilter(this, [this](Qt::KeyboardModifiers m) {
        if (!MemoMinimized && !(m & Qt::ControlModifier)) return false;
        guarded([this] { ExecSQL(); });
        return true;
    }));
    sqlLayout->addWidget(MemoSQL);

    PanelData = new QWidget(Splitter1);
    auto* dataLayout = new QVBoxLayout(PanelData);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new TDBGrid(PanelData);
    DBGrid1->OnToggle() = [this](int row, int field, bool value) { return toggle(row, field, value); };
    DBGrid1->OnTitleClick = [this](int field) { guarded([this, field] { DBGrid1TitleClick(field); }); };
    DBGrid1->Model().ShowRecordNumbers = false;
    // Grid rows count from 0 and records from 1, so selecting row 4 moves the data set to record
    // 5. The counter follows only if the move succeeded.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                TDataSet& d = shownDataSet();
                if (current.isValid() && d.Active() && d.SetRecNo(current.row() + 1)) afterScroll();
            });
    // An empty label means the counter is off or the data closed, so only a count already showing
    // is renewed when the grid gains rows.
    connect(&DBGrid1->Model(), &QAbstractItemModel::rowsInserted, this, [this] {
        if (!LabelCount->text().isEmpty())
            LabelCount->setText(QStringLiteral(" / %1").arg(shownDataSet().RecordCount()));
    });
    dataLayout->addWidget(DBGrid1);
    PanelControls = new QWidget(PanelData);
    auto* controls = new QHBoxLayout(PanelControls);
    controls->setContentsMargins(0, 0, 0, 0);
    DBNavigator1 = new TDBNavigator(PanelControls);
    controls->addWidget(DBNavigator1);
    controls->addStretch();
    EditRecNo = new QLineEdit(QStringLiteral("0"), PanelControls);
    EditRecNo->setObjectName(QStringLiteral("EditRecNo"));
    EditRecNo->setAlignment(Qt::AlignCenter);
    EditRecNo->setMaximumWidth(80);
    EditRecNo->hide();
    // Enter is swallowed whether or not the text was a usable record number.
    EditRecNo->installEventFilter(new EnterFilter(this, [this](Qt::KeyboardModifiers) {
        guarded([this] { EditRecNoKeyDown(); });
        return true;
    }));
    controls->addWidget(EditRecNo);
    LabelCount = new QLabel(PanelControls);
    LabelCount->setObjectName(QStringLiteral("LabelCount"));
    controls->addWidget(LabelCount);
    dataLayout->addWidget(PanelControls);

    // A drag back to the minimum collapses the memo, and the first move away from it expands it.
    // The false leaves the sizes alone, since the user is just setting them.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this](int pos, int) {
        if (pos == kMinimumSize) MinimizeSQLWindow();
        else if (MemoMinimized) ExpandSQLWindow(false);
    });

    ButtonBeginTransaction->setEnabled(true);
    ButtonRollbackTransaction->setEnabled(false);
    ButtonCommitTransaction->setEnabled(false);
    MinimizeSQLWindow();
    ShowDataView(kMinimumSize);
}

TDataViewFrameBase::~TDataViewFrameBase() = default;

// Unhooks the grid and navigator from the data set, then rolls back a transaction still open;
// passing false to endTransaction means rollback.
void TDataViewFrameBase::detach()
{
    DBGrid1->SetDataSet(nullptr);
    DBNavigator1->SetDataSet(nullptr);
    if (hasTransaction()) {
        try {
            endTransaction(false);
        } catch (const Exception&) {
            // The connection is gone, and the transaction with it.
        }
    }
}

// Returns normally after showing the error, so a caller that needs the outcome must keep its own
// flag, as toggle does. Exceptions not derived from Exception pass through.
void TDataViewFrameBase::guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, mbOK);
    }
}

// Shrinks the memo to one line without scroll bars or buttons. A pane 500 high is split 30 and
// 470; at 40 the remaining 10 is raised to 30.
void TDataViewFrameBase::MinimizeSQLWindow()
{
    MemoSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoSQL->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PanelSQLCtrls->hide();
    Splitter1->setSizes({kMinimumSize, qMax(height() - kMinimumSize, kMinimumSize)});
    // The single visible line should be the start of the statement, not wherever the cursor was.
    MemoSQL->moveCursor(QTextCursor::Start);
    MemoSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoMinimized = true;
}

// With setHeight the memo gets 200, so a pane 500 high is split 200 and 300. Wrapping stays off in
// the per-line mode, where each line is a statement of its own.
void TDataViewFrameBase::ExpandSQLWindow(bool setHeight)
{
    MemoSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MemoSQL->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MemoSQL->setLineWrapMode(ButtonMultipleSQL->isChecked() ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    MemoMinimized = false;
    if (setHeight) Splitter1->setSizes({kExpandedHeight, qMax(height() - kExpandedHeight, kMinimumSize)});
    PanelSQLCtrls->show();
}

void TDataViewFrameBase::ShowDataView(int height)
{
    PanelData->show();
    Splitter1->setSizes({height, qMax(this->height() - height, kMinimumSize)});
}

void TDataViewFrameBase::HideDataView() { PanelData->hide(); }

// FTableName and bind come before ExecSQL, which asks for the data set to show. A view leaves
// FTableName empty, so toggle refuses to post, and its SQL becomes read-only. An exception from
// ExecSQL goes to the caller, as nothing here is guarded.
void TDataViewFrameBase::showTable(const QString& name, bool view, const std::function<void()>& bind)
{
    ButtonMultipleSQL->setChecked(false);
    ShowDataView(kMinimumSize);
    MinimizeSQLWindow();
    MemoSQL->clear();
    MemoSQL->setPlainText(QStringLiteral("SELECT * FROM ") + name);
    FTableName = view ? QString() : name;
    bind();
    ExecSQL();
    MemoSQL->setReadOnly(view);
}

// Clearing FTableName keeps toggle from posting to the table shown before.
void TDataViewFrameBase::showSQLWindow(const QString& text, const std::function<void()>& bind)
{
    ButtonMultipleSQL->setChecked(false);
    MemoSQL->setContextMenuPolicy(Qt::NoContextMenu);
    FTableName.clear();
    ExpandSQLWindow(true);
    HideDataView();
    MemoSQL->clear();
    if (!text.isEmpty()) MemoSQL->setPlainText(text);
    bind();
}

// Runs the memo's text, whole or line by line. A failing statement ends the loop, but a SELECT met
// before it is still opened, and the first failure is thrown again at the end, once grid and
// buttons match the data.
void TDataViewFrameBase::ExecSQL()
{
    TDataSet& data = shownDataSet();
    if (DBGrid1->DataSet() != &data) {
        DBGrid1->SetDataSet(&data);
        DBNavigator1->SetDataSet(&data);
    }
    data.Close();
    // Emptied so that a query text found after the loop can only come from this run.
    setQuerySQL({});
    // A sort field left from the last query might not exist in the next result.
    data.SetIndexFieldNames({});
    afterClose();
    DBGrid1->Refresh();
    const QString text = MemoSQL->toPlainText();
    const QStringList statements = ButtonMultipleSQL->isChecked() ? text.split(u'\n') : QStringList{text};
    std::exception_ptr failure;
    try {
        for (const QString& statement : statements) {
            const QString trimmed = statement.trimmed();
            if (trimmed.isEmpty()) continue;
            // A SELECT is only noted here and opened after the loop, so it sees the effect of
            // statements on later lines too. Of several SELECT lines, the last one noted is
            // opened.
            if (trimmed.toUpper().startsWith(QLatin1String("SELECT"))) setQuerySQL(statement);
            else executeDirect(statement);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!querySQL().isEmpty()) {
        if (PanelData->isHidden()) ShowDataView(kExpandedHeight);
        try {
            data.Open();
        } catch (...) {
            // An earlier statement's failure is kept in preference to this one.
            if (!failure) failure = std::current_exception();
        }
        DBGrid1->Refresh();
        DBNavigator1->UpdateButtons();
        if (data.Active()) afterOpen();
    }
    if (failure) std::rethrow_exception(failure);
}

// The number box reads 0 until a row is selected and afterScroll fills in its record number.
void TDataViewFrameBase::afterOpen()
{
    if (!FShowRecordNumbers) return;
    EditRecNo->setText(QStringLiteral("0"));
    EditRecNo->show();
    LabelCount->setText(QStringLiteral(" / %1").arg(shownDataSet().RecordCount()));
}

void TDataViewFrameBase::afterClose()
{
    LabelCount->clear();
    EditRecNo->hide();
}

void TDataViewFrameBase::afterScroll()
{
    if (FShowRecordNumbers) EditRecNo->setText(QString::number(shownDataSet().RecNo()));
}

// Text that is no number is replaced by the current record number, or 0 with the data closed. A
// number outside 1 to RecordCount does nothing and stays in the box.
void TDataViewFrameBase::EditRecNoKeyDown()
{
    TDataSet& data = shownDataSet();
    bool isNumber = false;
    const int n = EditRecNo->text().trimmed().toInt(&isNumber);
    if (!isNumber) {
        EditRecNo->setText(data.Active() ? QString::number(data.RecNo()) : QStringLiteral("0"));
        return;
    }
    if (!data.Active() || n < 1 || data.RecordCount() < n) return;
    data.SetRecNo(n);
    // Record n is grid row n - 1. The current column is kept; with no current cell it is -1, which
    // becomes 0.
    DBGrid1->setCurrentIndex(DBGrid1->model()->index(n - 1, qMax(0, DBGrid1->currentIndex().column())));
    afterScroll();
}

// Sorts by the clicked column. The count and record number are shown again because the new order
// can change the current record's place.
void TDataViewFrameBase::DBGrid1TitleClick(int field)
{
    TDataSet& data = shownDataSet();
    if (!data.Active() || field < 0 || field >= data.FieldCount()) return;
    data.SetIndexFieldNames(data.Fields(field)->FieldName());
    DBGrid1->Refresh();
    DBNavigator1->UpdateButtons();
    if (FShowRecordNumbers) {
        LabelCount->setText(QStringLiteral(" / %1").arg(data.RecordCount()));
        afterScroll();
    }
}

void TDataViewFrameBase::OnSQLCtrlClick(QToolButton* Sender)
{
    if (Sender == ButtonMultipleSQL) {
        MemoSQL->setLineWrapMode(ButtonMultipleSQL->isChecked() ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    } else if (Sender == ButtonExecuteSQL) {
        ExecSQL();
    } else if (Sender == ButtonClearSQL) {
        MemoSQL->clear();
    } else if (Sender == ButtonBeginTransaction) {
        // A transaction may already be open by other means, such as a statement typed in the memo;
        // then only the buttons change.
        if (!hasTransaction()) beginTransaction();
        ButtonBeginTransaction->setEnabled(false);
        ButtonRollbackTransaction->setEnabled(true);
        ButtonCommitTransaction->setEnabled(true);
    } else if (Sender == ButtonRollbackTransaction || Sender == ButtonCommitTransaction) {
        ButtonBeginTransaction->setEnabled(true);
        ButtonRollbackTransaction->setEnabled(false);
        ButtonCommitTransaction->setEnabled(false);
        // True commits and false rolls back.
        if (hasTransaction()) endTransaction(Sender == ButtonCommitTransaction);
    }
}

// Posts a boolean clicked in the grid as an UPDATE found by primary key, and returns true only
// when the row was written and the data read again. Without a table name, as for a view or free
// SQL, it refuses quietly; a missing key or key field is reported in a message box.
bool TDataViewFrameBase::toggle(int row, int field, bool value)
{
    TDataSet& data = shownDataSet();
    if (FTableName.isEmpty() || !data.Active()) return false;
    bool posted = false;
    guarded([&] {
        const QStringList keys = keyFieldNames(FTableName);
        if (keys.isEmpty())
            throw EDatabaseError(QStringLiteral("%1 has no primary key: the value cannot be posted").arg(FTableName));
        QStringList where;
        // The values follow the order of the question marks: the new value first, then the keys.
        // With keys A and B the statement ends in WHERE A = ? AND B = ?, and the list holds value,
        // A, B.
        std::vector<Variant> values{Variant(value)};
        for (const QString& k : keys) {
            TDataSetField* f = data.FindField(k);
            if (!f)
                throw EDatabaseError(
                    QStringLiteral("The key field %1 is not shown: the value cannot be posted").arg(k));
            where << quoteField(k) + QStringLiteral(" = ?");
            // Read from the clicked row, which need not be the current record.
            values.push_back(data.ValueAt(row, f->Index()));
        }
        executeWithValues(
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                .arg(FTableName, quoteField(data.Fields(field)->FieldName()), where.join(QStringLiteral(" AND "))),
            values);
        // The grid shows the row as the database holds it now.
        data.Close();
        data.Open();
        DBGrid1->Refresh();
        posted = true;
    });
    return posted;
}

// Reports nothing unless the memo has the focus, so the grid and number box offer no edit
// commands.
int TDataViewFrameBase::GetEditState()
{
    if (!MemoSQL->hasFocus()) return 0;
    int state = 0;
    if (MemoSQL->document()->isUndoAvailable()) state |= esCanUndo;
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    if (clip && clip->hasText()) state |= esCanPaste | esCanSelectAll;
    if (MemoSQL->textCursor().hasSelection()) state |= esCanCut | esCanCopy | esCanDelete;
    return state;
}

// True means the action is one the memo knows, even if it changed nothing, such as a cut without a
// selection.
bool TDataViewFrameBase::EditAction(int Action)
{
    switch (Action) {
    case eaUndo: MemoSQL->undo(); return true;
    case eaCut: MemoSQL->cut(); return true;
    case eaCopy: MemoSQL->copy(); return true;
    case eaPaste: MemoSQL->paste(); return true;
    case eaDelete: MemoSQL->textCursor().removeSelectedText(); return true;
    case eaSelectAll: MemoSQL->selectAll(); return true;
    default: return false;
    }
}

} // namespace DataViewFrames
