// Data-aware controls: a grid (a Qt table view over a data set) and a
// navigator.
//
//     TDBGrid grid;
//     grid.SetDataSet(&query);        // an open data set; Refresh after reopening
//     grid.OnToggle = [](int row, int field, bool on) { ...post...; return true; };
//
// The grid shows the rows the data set holds and asks it for more as the
// view scrolls (a data set that fetches on demand).  Boolean fields are
// check boxes; ticking one calls OnToggle, whose answer says whether the
// change took (the grid then shows the data set's value again).  A click on
// a column title calls OnTitleClick.  Row headers show record numbers.
//
// Over a data set that can be modified, text cells are edited in place
// (the data set goes into edit state); moving to another row posts the
// edit, and a post that fails keeps the row current and hands the error to
// the application's handler.  The row header marks a record being edited
// ("✎") or inserted ("*").  Ctrl+Delete asks "Delete record?" (Yes/No)
// and on Yes deletes the current record (a failure goes to the handler);
// over a data set that cannot be modified, or an empty one, it does
// nothing.  The grid hears the data set's changes.
//
// Columns: by default one per field of the data set, following it.  In the
// customized state the grid keeps its own persistent columns (field name,
// title, width), made from the fields when it switched (a grid without an
// open data set has none and stays in the default state); they stay as they
// are when the data set is reopened, a column whose field is gone shows
// nothing, and back in the default state they are dropped.
#pragma once

#include "data/DataSet.h"
#include "rtl/Export.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <QToolButton>
#include <QWidget>

#include <functional>

enum TDBGridColumnsState { csDefault, csCustomized };

// A persistent column of a grid.
struct LOOM_EXPORT TColumn {
    QString FieldName;
    QString Title;
    int Width = -1; // -1: the view's choice
};

class LOOM_EXPORT TDataSetModel : public QAbstractTableModel {
public:
    explicit TDataSetModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    ~TDataSetModel() override;
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    // The field a column shows (none: no data set, or a persistent
    // column whose field the data set lacks).
    TDataSetField* ColumnField(int column) const;
    TDBGridColumnsState ColumnsState() const { return columnsState_; }
    void SetColumnsState(TDBGridColumnsState state);
    // The persistent columns (empty in the default state).
    std::vector<TColumn>& Columns() { return columns_; }
    const std::vector<TColumn>& Columns() const { return columns_; }
    // The data set was opened, closed or changed: show it anew.
    void Refresh();
    // Text longer than this is cut in the cells (a very large value).
    static constexpr int kMaxCellText = 1024;

    std::function<bool(int row, int field, bool value)> OnToggle;
    bool ShowRecordNumbers = true;
    // While the data set takes a row away (the view's current row moves
    // on its own then), and after it did.
    bool Removing() const { return removing_; }
    std::function<void()> OnRowRemoved;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    bool isBoolean(int column) const;
    void hear(TDataEvent event, int row);
    TDataSet* dataSet_ = nullptr;
    TDBGridColumnsState columnsState_ = csDefault;
    std::vector<TColumn> columns_;
    bool removing_ = false;
};

class LOOM_EXPORT TDBGrid : public QTableView {
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;
    void SetDataSet(TDataSet* dataSet) { model_.SetDataSet(dataSet); }
    TDataSet* DataSet() const { return model_.DataSet(); }
    void Refresh() { model_.Refresh(); }
    TDataSetModel& Model() { return model_; }
    std::function<bool(int row, int field, bool value)>& OnToggle() { return model_.OnToggle; }
    // A click on the title of a column (the field's index).
    std::function<void(int field)> OnTitleClick;

    // The field of the current column (none without one).
    TDataSetField* SelectedField() const;
    // Default or customized columns (see above).
    TDBGridColumnsState ColumnsState() const { return model_.ColumnsState(); }
    void SetColumnsState(TDBGridColumnsState state);
    int ColumnCount() const { return int(model_.Columns().size()); }
    const TColumn& Column(int index) const { return model_.Columns().at(std::size_t(index)); }
    void SetColumnWidth(int index, int width);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyWidths();
    TDataSetModel model_;
    bool reverting_ = false;
};

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbRefresh, nbPost, nbCancel };

// Buttons that move a data set's cursor and post or cancel its edit;
// OnClick hears each (after the move), and a refresh is only told.  Post
// and Cancel are enabled while the data set is in edit or insert state; a
// failing post or move raises (the edit stays).
class LOOM_EXPORT TDBNavigator : public QWidget {
public:
    explicit TDBNavigator(QWidget* parent = nullptr);
    ~TDBNavigator() override;
    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const { return dataSet_; }
    QToolButton* Button(TNavigateBtn button) const { return buttons_[button]; }
    // Moves as the button does; nothing on a closed or missing data set.
    void BtnClick(TNavigateBtn button);
    // Enables the buttons by the cursor (Bof, Eof).
    void UpdateButtons();
    std::function<void(TNavigateBtn)> OnClick;

private:
    TDataSet* dataSet_ = nullptr;
    QToolButton* buttons_[nbCancel + 1] = {};
};
