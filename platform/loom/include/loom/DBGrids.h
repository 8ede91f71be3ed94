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
#pragma once

#include "data/DataSet.h"
#include "rtl/Export.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <QToolButton>
#include <QWidget>

#include <functional>

class LOOM_EXPORT TDataSetModel : public QAbstractTableModel {
public:
    explicit TDataSetModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    ~TDataSetModel() override;
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    // The data set was opened, closed or changed: show it anew.
    void Refresh();
    // Text longer than this is cut in the cells (a very large value).
    static constexpr int kMaxCellText = 1024;

    std::function<bool(int row, int field, bool value)> OnToggle;
    bool ShowRecordNumbers = true;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    bool isBoolean(int field) const;
    TDataSet* dataSet_ = nullptr;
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

private:
    TDataSetModel model_;
};

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbRefresh };

// Buttons that move a data set's cursor; OnClick hears each (after the
// move), and a refresh is only told.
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
    QToolButton* buttons_[nbRefresh + 1] = {};
};
