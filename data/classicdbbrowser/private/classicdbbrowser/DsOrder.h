// The data-set dialogs of the main window's Data page: the common base
// (the data set and its table name), the order dialog and the dBASE index
// files dialog, and how the window's popup items open them.
#pragma once

#include "classicdbbrowser/Export.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLineEdit;
class QTableWidget;
class QListWidget;
class QPushButton;
class TDBDataSet;
class TTable;
class TComponent;

namespace DsOrder {

// The base of the data-set dialogs.
class CLASSICDBBROWSER_EXPORT TDatasetForm : public QDialog {
public:
    explicit TDatasetForm(QWidget* parent = nullptr) : QDialog(parent) {}
    TDBDataSet* Dataset() const { return dataset_; }
    // False when the dialog has nothing to show for its data set (it is
    // then not shown).
    virtual bool CanShow() const { return true; }
    // Sets the data set and fills the dialog from it.
    void SetDataset(TDBDataSet* dataset);
    // The table's name when the data set is a table, else empty.
    QString DatasetName() const;
    // Whether the table is a Paradox or dBASE table of a database that is
    // not SQL-based.
    bool IsParadoxTable() const;
    bool IsDBaseTable() const;

protected:
    virtual void DatasetChanged() {}
    TTable* Table() const;

private:
    TDBDataSet* dataset_ = nullptr;
};

// Makes the dialog, sets its data set, shows it modally; its modal result.
using TDatasetFormFactory = std::function<TDatasetForm*()>;
CLASSICDBBROWSER_EXPORT int ShowDatasetForm(TDBDataSet* dataset, const TDatasetFormFactory& make, int helpContext);

// "Set %s Order".
class CLASSICDBBROWSER_EXPORT TDatasetOrderForm : public TDatasetForm {
public:
    explicit TDatasetOrderForm(QWidget* parent = nullptr);
    QListWidget* IndexList() const { return list_; }
    QLineEdit* IndexFields() const { return fields_; }
    QPushButton* IndicesButton() const { return indices_; }
    // Reads the index list from the table.
    void ReadIndexes();
    // Typing in the fields: the index covering them, or "<none>".
    void FieldsTyped(const QString& text);
    // A list entry chosen: its fields into the edit.
    void EntryClicked(int row);
    // OK: the order set on the table, which is opened.
    void Apply();

protected:
    void DatasetChanged() override;

private:
    QListWidget* list_;
    QLineEdit* fields_;
    QPushButton* indices_;
};

// "Set %s Indices": the index files of a dBASE table.
class CLASSICDBBROWSER_EXPORT TDatasetIndicesForm : public TDatasetForm {
public:
    explicit TDatasetIndicesForm(QWidget* parent = nullptr);
    QListWidget* Indices() const { return list_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* ClearButton() const { return clear_; }
    // The folder the file dialog starts in.
    QString StartFolder() const;
    void AddFile(const QString& path);
    void DeleteSelected();
    void ClearList();
    // OK: the list becomes the table's index files.
    void Apply();

protected:
    void DatasetChanged() override;

private:
    QStringList files() const;
    void showList(const QStringList& files);
    void enableButtons();
    QListWidget* list_;
    QPushButton* add_;
    QPushButton* delete_;
    QPushButton* clear_;
};

// "Set %s Filter": the filter text of a table or of the window's query.
class CLASSICDBBROWSER_EXPORT TDatasetFilterForm : public TDatasetForm {
public:
    explicit TDatasetFilterForm(QWidget* parent = nullptr);
    QLineEdit* FilterText() const { return filter_; }
    // OK: filtering off, the trimmed text as the filter, filtering on when
    // it is not empty; an open table reopens with it, an open query keeps
    // the rows it read that hold.  A filter the data set refuses raises
    // and the data set keeps its filter before.
    void Apply();

protected:
    void DatasetChanged() override;

private:
    QLineEdit* filter_;
};

// "Set %s Range": the key range over the table's index fields.
class CLASSICDBBROWSER_EXPORT TDatasetRangeForm : public TDatasetForm {
public:
    explicit TDatasetRangeForm(QWidget* parent = nullptr);
    bool CanShow() const override { return !fields_.isEmpty(); }
    QTableWidget* Grid() const { return grid_; }
    QCheckBox* StartExclusive() const { return start_; }
    QCheckBox* EndExclusive() const { return end_; }
    // A cell's text as its field's value; a text that is none raises
    // "%s cannot have a value of %s" and the cell gets its text back.
    void CellEdited(int row, int column);
    // OK: the range from the non-empty cells, applied; the table opened.
    void Apply();
    // "&Reset": no range, applied, the dialog read again.
    void Reset();

protected:
    void DatasetChanged() override;

private:
    void readRange();
    QStringList fields_;
    QTableWidget* grid_;
    QCheckBox* start_;
    QCheckBox* end_;
    QStringList before_;
    bool reading_ = false;
};

// Registers the window's add-ons of these dialogs ("PMTOrder", "PMTRange",
// "PMQFilter", "PMTFilter").
CLASSICDBBROWSER_EXPORT void RegisterAddOns();

} // namespace DsOrder
