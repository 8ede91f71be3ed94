// The DadoVAD data view frame: the editor tab that shows the rows of a table
// or view and runs SQL typed into its memo against the node's connection.
//
// The memo is reduced to one line over the data view (Enter runs it) or
// expanded above it with its toolbar (Ctrl+Enter runs it).  Running it: in
// per-line mode each line is a statement, else the whole text is one;
// blank statements are skipped, a SELECT becomes the query shown (the last
// one wins), any other statement is executed at once; the query opens at
// the end even when a statement failed, and the failure then propagates.
// Statements are never split at semicolons.  Begin starts a real
// transaction on the query's connection; Commit and Rollback end it; one
// still open when the frame goes is rolled back.
#pragma once

#include "dadovad/Connection.h"
#include "dbviewaccessdriver/Export.h"
#include "hostdesign/DataExplorerAPI.h"
#include "loom/DBGrids.h"

#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolButton>
#include <QWidget>

#include <memory>

namespace DadoVADObjects {
class TConnectionObject;
class TEntityObject;
} // namespace DadoVADObjects

namespace DadoVADDataViewFrameForm {

class DBVIEWACCESSDRIVER_EXPORT TDataViewFrame : public QWidget, public IDataExplorerFrame {
public:
    KX_INTERFACES(IDataExplorerFrame)
    explicit TDataViewFrame(QWidget* AOwner = nullptr);
    ~TDataViewFrame() override;

    // Shows the rows of a table or view: the memo holds "SELECT * FROM " and
    // the node's name and runs; a view's memo is read-only.
    void InitQuery(DadoVADObjects::TConnectionObject* ConnObj, DadoVADObjects::TEntityObject* TableObject);
    // An expanded SQL window without data view, with Text when given;
    // nothing runs.
    void InitSQLWindow(DadoVADObjects::TConnectionObject* ConnObj, const QString& Text);
    // Runs the memo (above).  Raises what a statement or the query raised.
    void ExecSQL();
    // A toolbar button as clicked (errors go to the error dialog).
    void OnSQLCtrlClick(QToolButton* Sender);

    int GetEditState() override;
    bool EditAction(int Action) override;

    QPlainTextEdit* MemoSQL;
    QToolButton* ButtonExecuteSQL;
    QToolButton* ButtonClearSQL;
    QToolButton* ButtonRollbackTransaction;
    QToolButton* ButtonBeginTransaction;
    QToolButton* ButtonMultipleSQL;
    QToolButton* ButtonCommitTransaction;
    QWidget* PanelSQL;
    QWidget* PanelSQLCtrls;
    QWidget* PanelData;
    QSplitter* Splitter1;
    TDBGrid* DBGrid1;
    TDBNavigator* DBNavigator1;
    TDVQuery DVQuery1;
    bool MemoMinimized = false;
    bool InTransaction() const { return FTransaction != nullptr; }

    void MinimizeSQLWindow();
    void ExpandSQLWindow(bool setHeight);
    void ShowDataView(int height);
    void HideDataView();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::int32_t addRefImpl() { return -1; }
    std::int32_t releaseImpl() { return -1; }
    void bind(DadoVADObjects::TConnectionObject* ConnObj);
    // Runs a handler, showing its error in the error dialog.
    void guarded(const std::function<void()>& action);
    // Puts the toggled boolean into the row shown and back (a table only).
    bool toggle(int row, int field, bool value);

    std::unique_ptr<TDVTransaction> FTransaction;
    DadoVADObjects::TConnectionObject* FConnObj = nullptr;
    QString FTableName;
};

} // namespace DadoVADDataViewFrameForm
