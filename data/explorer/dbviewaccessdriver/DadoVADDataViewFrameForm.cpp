#include "dbviewaccessdriver/DadoVADDataViewFrameForm.h"

#include "dbviewaccessdriver/DadoVADExplorerResStrs.h"
#include "dbviewaccessdriver/DadoVADObjects.h"
#include "hostdesign/ComponentRoot.h"
#include "loom/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace DadoVADDataViewFrameForm {

using namespace DadoVADExplorerResStrs;
using DadoVADObjects::TConnectionObject;
using DadoVADObjects::TEntityObject;

namespace {

constexpr int kMinimumSize = 30;
constexpr int kExpandedHeight = 200;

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

// A key value as Qt binds it.
QVariant qtValue(const Variant& v)
{
    switch (v.varType()) {
    case varNull:
    case varEmpty:
        return {};
    case varBoolean:
        return v.toBoolean();
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return QVariant::fromValue(qint64(v.toInt64()));
    case varSingle:
    case varDouble:
        return v.toDouble();
    default:
        return v.toString();
    }
}

} // namespace

TDataViewFrame::TDataViewFrame(QWidget* AOwner) : QWidget(AOwner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, this);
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
    ButtonExecuteSQL = button(PanelSQLCtrls, ctrls, "ButtonExecuteSQL", sExecuteSQLCaption);
    ButtonClearSQL = button(PanelSQLCtrls, ctrls, "ButtonClearSQL", sClearSQLCaption);
    ButtonRollbackTransaction = button(PanelSQLCtrls, ctrls, "ButtonRollbackTransaction", sRollbackCaption);
    ButtonBeginTransaction = button(PanelSQLCtrls, ctrls, "ButtonBeginTransaction", sBeginTransactionCaption);
    ButtonMultipleSQL = button(PanelSQLCtrls, ctrls, "ButtonMultipleSQL", sFormatSQLCaption);
    ButtonMultipleSQL->setCheckable(true);
    ButtonCommitTransaction = button(PanelSQLCtrls, ctrls, "ButtonCommitTransaction", sCommitCaption);
    ctrls->addStretch();
    for (QToolButton* b : {ButtonExecuteSQL, ButtonClearSQL, ButtonRollbackTransaction, ButtonBeginTransaction,
                           ButtonMultipleSQL, ButtonCommitTransaction})
        connect(b, &QToolButton::clicked, this, [this, b] { guarded([this, b] { OnSQLCtrlClick(b); }); });
    sqlLayout->addWidget(PanelSQLCtrls);
    MemoSQL = new QPlainTextEdit(PanelSQL);
    MemoSQL->setObjectName(QStringLiteral("MemoSQL"));
    MemoSQL->installEventFilter(this);
    sqlLayout->addWidget(MemoSQL);

    PanelData = new QWidget(Splitter1);
    auto* dataLayout = new QVBoxLayout(PanelData);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new TDBGrid(PanelData);
    DBGrid1->SetDataSet(&DVQuery1);
    DBGrid1->OnToggle() = [this](int row, int field, bool value) { return toggle(row, field, value); };
    // No record numbers in this frame.
    DBGrid1->Model().ShowRecordNumbers = false;
    dataLayout->addWidget(DBGrid1);
    DBNavigator1 = new TDBNavigator(PanelData);
    DBNavigator1->SetDataSet(&DVQuery1);
    dataLayout->addWidget(DBNavigator1);

    connect(Splitter1, &QSplitter::splitterMoved, this, [this](int pos, int) {
        if (pos == kMinimumSize)
            MinimizeSQLWindow();
        else if (MemoMinimized)
            ExpandSQLWindow(false);
    });

    ButtonBeginTransaction->setEnabled(true);
    ButtonRollbackTransaction->setEnabled(false);
    ButtonCommitTransaction->setEnabled(false);
    MinimizeSQLWindow();
    ShowDataView(kMinimumSize);
}

TDataViewFrame::~TDataViewFrame()
{
    DBGrid1->SetDataSet(nullptr);
    DBNavigator1->SetDataSet(nullptr);
    if (FTransaction && DVQuery1.Connection) {
        try {
            FTransaction->Rollback();
        } catch (const Exception&) {
            // The connection is gone, and the transaction with it.
        }
    }
    FTransaction.reset();
}

void TDataViewFrame::guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
    }
}

void TDataViewFrame::MinimizeSQLWindow()
{
    MemoSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoSQL->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PanelSQLCtrls->hide();
    Splitter1->setSizes({kMinimumSize, qMax(height() - kMinimumSize, kMinimumSize)});
    MemoSQL->moveCursor(QTextCursor::Start);
    MemoSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoMinimized = true;
}

void TDataViewFrame::ExpandSQLWindow(bool setHeight)
{
    MemoSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MemoSQL->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MemoSQL->setLineWrapMode(ButtonMultipleSQL->isChecked() ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    MemoMinimized = false;
    if (setHeight)
        Splitter1->setSizes({kExpandedHeight, qMax(height() - kExpandedHeight, kMinimumSize)});
    PanelSQLCtrls->show();
}

void TDataViewFrame::ShowDataView(int height)
{
    PanelData->show();
    Splitter1->setSizes({height, qMax(this->height() - height, kMinimumSize)});
}

void TDataViewFrame::HideDataView()
{
    PanelData->hide();
}

void TDataViewFrame::bind(TConnectionObject* ConnObj)
{
    FConnObj = ConnObj;
    auto* connection = dynamic_cast<TDVConnection*>(ConnObj->GetObject());
    if (!connection)
        throw EDVException(QStringLiteral("The connection \"%1\" has no DadoVAD connection").arg(ConnObj->GetName()));
    DVQuery1.Close();
    DVQuery1.Connection = connection;
    connection->Open();
}

void TDataViewFrame::InitQuery(TConnectionObject* ConnObj, TEntityObject* TableObject)
{
    ButtonMultipleSQL->setChecked(false);
    FConnObj = ConnObj;
    ShowDataView(kMinimumSize);
    MinimizeSQLWindow();
    MemoSQL->clear();
    const QString name = ConnObj->GetObjName(TableObject->CatalogName(), TableObject->SchemaName(),
                                             TableObject->EntityName());
    MemoSQL->setPlainText(QStringLiteral("SELECT * FROM ") + name);
    const bool view = dynamic_cast<DadoVADObjects::TViewObject*>(TableObject) != nullptr;
    FTableName = view ? QString() : name;
    bind(ConnObj);
    ExecSQL();
    MemoSQL->setReadOnly(view);
}

void TDataViewFrame::InitSQLWindow(TConnectionObject* ConnObj, const QString& Text)
{
    ButtonMultipleSQL->setChecked(false);
    MemoSQL->setContextMenuPolicy(Qt::NoContextMenu);
    FConnObj = ConnObj;
    FTableName.clear();
    ExpandSQLWindow(true);
    HideDataView();
    MemoSQL->clear();
    if (!Text.isEmpty())
        MemoSQL->setPlainText(Text);
    bind(ConnObj);
}

void TDataViewFrame::ExecSQL()
{
    DVQuery1.Close();
    DVQuery1.SQL.clear();
    DBGrid1->Refresh();
    const QString text = MemoSQL->toPlainText();
    const QStringList statements = ButtonMultipleSQL->isChecked() ? text.split(u'\n') : QStringList{text};
    std::exception_ptr failure;
    try {
        for (const QString& statement : statements) {
            const QString trimmed = statement.trimmed();
            if (trimmed.isEmpty())
                continue;
            if (trimmed.toUpper().startsWith(QLatin1String("SELECT")))
                DVQuery1.SQL = statement;
            else if (DVQuery1.Connection)
                DVQuery1.Connection->ExecSQL(statement);
            else
                throw EDVException(QStringLiteral("The SQL window has no connection"));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!DVQuery1.SQL.isEmpty()) {
        if (PanelData->isHidden())
            ShowDataView(kExpandedHeight);
        try {
            DVQuery1.Open();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        DBGrid1->Refresh();
        DBNavigator1->UpdateButtons();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TDataViewFrame::OnSQLCtrlClick(QToolButton* Sender)
{
    if (Sender == ButtonMultipleSQL) {
        MemoSQL->setLineWrapMode(ButtonMultipleSQL->isChecked() ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    } else if (Sender == ButtonExecuteSQL) {
        ExecSQL();
    } else if (Sender == ButtonClearSQL) {
        MemoSQL->clear();
    } else if (Sender == ButtonBeginTransaction) {
        if (!FTransaction) {
            if (!DVQuery1.Connection)
                throw EDVException(QStringLiteral("The SQL window has no connection"));
            auto transaction = std::make_unique<TDVTransaction>(DVQuery1.Connection);
            transaction->StartTransaction();
            FTransaction = std::move(transaction);
        }
        ButtonBeginTransaction->setEnabled(false);
        ButtonRollbackTransaction->setEnabled(true);
        ButtonCommitTransaction->setEnabled(true);
    } else if (Sender == ButtonRollbackTransaction || Sender == ButtonCommitTransaction) {
        ButtonBeginTransaction->setEnabled(true);
        ButtonRollbackTransaction->setEnabled(false);
        ButtonCommitTransaction->setEnabled(false);
        if (FTransaction) {
            std::unique_ptr<TDVTransaction> transaction = std::move(FTransaction);
            if (Sender == ButtonRollbackTransaction)
                transaction->Rollback();
            else
                transaction->Commit();
        }
    }
}

bool TDataViewFrame::toggle(int row, int field, bool value)
{
    TDVConnection* c = DVQuery1.Connection;
    if (!c || FTableName.isEmpty() || !DVQuery1.Active())
        return false;
    bool posted = false;
    guarded([&] {
        const QStringList keys = c->GetKeyFieldNames({}, {}, FTableName);
        if (keys.isEmpty())
            throw EDVException(QStringLiteral("%1 has no primary key: the value cannot be posted").arg(FTableName));
        const TDVDialect d = c->Dialect();
        QStringList where;
        for (const QString& k : keys)
            where << DVEncodeObjectName(d, {{}, {}, {}, k}) + QStringLiteral(" = ?");
        QSqlQuery q(c->Database());
        if (!q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                           .arg(FTableName, DVEncodeObjectName(d, {{}, {}, {}, DVQuery1.Fields(field)->FieldName()}),
                                where.join(QStringLiteral(" AND ")))))
            throw EDVException(q.lastError().text().trimmed());
        q.addBindValue(value);
        for (const QString& k : keys) {
            TDataSetField* f = DVQuery1.FindField(k);
            if (!f)
                throw EDVException(QStringLiteral("The key field %1 is not shown: the value cannot be posted").arg(k));
            q.addBindValue(qtValue(DVQuery1.ValueAt(row, f->Index())));
        }
        if (!q.exec())
            throw EDVException(q.lastError().text().trimmed());
        // The grid shows the row as the database holds it now.
        DVQuery1.Close();
        DVQuery1.Open();
        DBGrid1->Refresh();
        posted = true;
    });
    return posted;
}

bool TDataViewFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MemoSQL && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (MemoMinimized || (key->modifiers() & Qt::ControlModifier))) {
            guarded([this] { ExecSQL(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int TDataViewFrame::GetEditState()
{
    if (!MemoSQL->hasFocus())
        return 0;
    int state = 0;
    if (MemoSQL->document()->isUndoAvailable())
        state |= esCanUndo;
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    if (clip && clip->hasText())
        state |= esCanPaste | esCanSelectAll;
    if (MemoSQL->textCursor().hasSelection())
        state |= esCanCut | esCanCopy | esCanDelete;
    return state;
}

bool TDataViewFrame::EditAction(int Action)
{
    switch (Action) {
    case eaUndo:
        MemoSQL->undo();
        return true;
    case eaCut:
        MemoSQL->cut();
        return true;
    case eaCopy:
        MemoSQL->copy();
        return true;
    case eaPaste:
        MemoSQL->paste();
        return true;
    case eaDelete:
        MemoSQL->textCursor().removeSelectedText();
        return true;
    case eaSelectAll:
        MemoSQL->selectAll();
        return true;
    default:
        return false;
    }
}

} // namespace DadoVADDataViewFrameForm
