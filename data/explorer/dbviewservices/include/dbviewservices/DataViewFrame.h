// The data view frame both driver plug-ins show in an editor tab: the rows
// of a table or view, and SQL typed into its memo run against the node's
// connection.  Each plug-in derives its frame from this one and supplies
// its data path (the data set shown, the query's text, direct execution,
// transactions, how a changed value is posted).
//
// The memo is reduced to one line over the data view (Enter runs it) or
// expanded above it with its toolbar (Ctrl+Enter runs it).  Running it: in
// per-line mode each line is a statement, else the whole text is one;
// blank statements are skipped, a SELECT becomes the query shown (the last
// one wins), any other statement is executed at once; the data set opens at
// the end even when a statement failed, and the failure then propagates.
// Statements are never split at semicolons.  A click on a column title
// sorts by that column; a boolean cell is a check box whose click posts the
// inverted value (a table with a primary key only).  A frame that shows
// record numbers has the number of the current record in an edit (Enter
// moves to the number typed) and the count of the records fetched beside it.
#pragma once

#include "data/DataSet.h"
#include "dbviewservices/Export.h"
#include "hostdesign/DataExplorerIntf.h"
#include "loom/DBGrids.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <vector>

namespace DataViewFrames {

// The toolbar's hints, from the plug-in's resource strings.
struct TDataViewCaptions {
    QString ExecuteSQL, ClearSQL, BeginTransaction, Rollback, FormatSQL, Commit;
};

class DBVIEWSERVICES_EXPORT TDataViewFrameBase : public QWidget, public IDataExplorerFrame {
public:
    KX_INTERFACES(IDataExplorerFrame)
    TDataViewFrameBase(const TDataViewCaptions& captions, QWidget* AOwner);
    ~TDataViewFrameBase() override;

    // Runs the memo (above).  Raises what a statement or the data set raised.
    void ExecSQL();
    // A toolbar button as clicked.
    void OnSQLCtrlClick(QToolButton* Sender);
    // Sorts the data shown by the field of column `field`.
    void DBGrid1TitleClick(int field);
    // Enter in the record-number edit: moves to the record typed when there
    // is one; shows the current number again when the text is no integer.
    void EditRecNoKeyDown();

    int GetEditState() override;
    bool EditAction(int Action) override;

    bool InTransaction() const { return hasTransaction(); }
    void MinimizeSQLWindow();
    void ExpandSQLWindow(bool setHeight);
    void ShowDataView(int height);
    void HideDataView();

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
    QWidget* PanelControls;
    QSplitter* Splitter1;
    TDBGrid* DBGrid1;
    TDBNavigator* DBNavigator1;
    QLineEdit* EditRecNo;
    QLabel* LabelCount;
    bool MemoMinimized = false;

protected:
    // The data set the grid shows.
    virtual TDataSet& shownDataSet() = 0;
    virtual QString querySQL() = 0;
    virtual void setQuerySQL(const QString& sql) = 0;
    // Runs a statement without rows on the connection at once.
    virtual void executeDirect(const QString& sql) = 0;
    virtual void beginTransaction() = 0;
    // Commits or rolls back the open transaction and lets it go.
    virtual void endTransaction(bool commit) = 0;
    virtual bool hasTransaction() const = 0;
    // Posting a value: the table's primary-key fields, a field name quoted
    // for the dialect, and a statement with "?" marks run with the values.
    virtual QStringList keyFieldNames(const QString& table) = 0;
    virtual QString quoteField(const QString& name) = 0;
    virtual void executeWithValues(const QString& sql, const std::vector<Variant>& values) = 0;

    // InitQuery's common part: the memo holds "SELECT * FROM " and `name`;
    // `bind` binds the query to the node's connection and opens it; then the
    // memo runs.  A view's memo is read-only and its data is not posted.
    void showTable(const QString& name, bool view, const std::function<void()>& bind);
    // InitSQLWindow's: an expanded SQL window without data view, with
    // `text` when given; nothing runs.
    void showSQLWindow(const QString& text, const std::function<void()>& bind);
    // Record number and count beside the navigator (hidden by default).
    void setRecordNumbersShown(bool shown) { FShowRecordNumbers = shown; }
    // Lets go of the data set and rolls back an open transaction (errors
    // swallowed); a derived frame calls it first in its destructor.
    void detach();
    // Runs a handler, showing its error in the error dialog.
    void guarded(const std::function<void()>& action);

private:
    std::int32_t addRefImpl() { return -1; }
    std::int32_t releaseImpl() { return -1; }
    bool toggle(int row, int field, bool value);
    void afterOpen();
    void afterClose();
    void afterScroll();

    bool FShowRecordNumbers = false;
    // The table whose values a boolean click posts; empty for a view or
    // an SQL window.
    QString FTableName;
};

} // namespace DataViewFrames
