// Data sets: a named list of fields over rows of values, with a cursor.
//
// A data set is opened by its kind (a query over a connection, a stored
// procedure, a server method's result) through InternalOpen, which fills
// the field definitions and the rows; the rows are then held in memory and
// the cursor walks them (First, Next, Eof).  Fields give the current row's
// values.
//
// A data set that can write its rows (CanModify) edits the current record
// in place: Edit or Insert starts, SetFieldValue changes the record, Post
// writes it through InternalPost and Cancel gives the old values back.
// Delete removes the current record through InternalDelete.
// Moving the cursor posts first; a post that fails raises and keeps the
// edit.  Closing drops an unposted edit.
#pragma once

#include "data/Export.h"
#include "data/FieldTypes.h"
#include "data/Fields.h"
#include "data/Params.h"
#include "rtl/Variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// What a data set tells those who show it: the current record's values
// or state changed, or a row is about to come or came (its 0-based index),
// or is about to go or went.  deUpdateRecord comes first in Post: a
// control holding a change of the record writes it now (SetFieldValue).
// deDestroyed: the data set is going away.
enum TDataEvent {
    deUpdateRecord,
    deRecordChange,
    deStateChange,
    deRowAboutToInsert,
    deRowInserted,
    deRowAboutToRemove,
    deRowRemoved,
    deDestroyed
};

// A field of a data set: the column's value in the data set's current row.
class DATA_EXPORT TDataSetField : public TField {
public:
    TDataSetField(TDataSet* dataSet, const TFieldDef& def, int index);

    int Index() const { return index_; }
    TDataSet* DataSet() const { return dataSet_; }

    // The current row's value; null on an empty data set.
    Variant Value() const override;
    bool IsNull() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;

private:
    TDataSet* dataSet_;
    int index_;
};

class DATA_EXPORT TDataSet {
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    bool Active() const { return active_; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }

    int FieldCount() const { return int(fields_.size()); }
    TDataSetField* Fields(int index) const;
    TDataSetField* FindField(const QString& name) const;
    // Raises EDatabaseError ("Field 'X' not found") when absent.
    TDataSetField* FieldByName(const QString& name) const;
    QStringList FieldNames() const;

    int RecordCount() const { return int(rows_.size()); }
    // 1-based; 0 on an empty data set.
    int RecNo() const { return rows_.empty() ? 0 : cursor_ + 1; }
    // Moves to record `recNo` (1-based) of the rows held so far; false,
    // not moving, outside them.
    bool SetRecNo(int recNo);

    // The fields the rows are ordered by, ";"-separated; empty: the order
    // the source gave.  Setting it on an open data set fetches every row
    // and sorts them, stable, nulls first; the order holds across reopening.
    // An unknown field raises EDatabaseError and changes nothing.
    QString IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const QString& names);
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const { return rows_.empty(); }

    // The value of field `index` in the current row (null when none).
    Variant CurrentValue(int index) const;
    // The value of field `field` in row `row` (0-based) of the rows held so
    // far; null outside them.
    Variant ValueAt(int row, int field) const;
    // Whether rows remain to be fetched (a data set that fetches on demand).
    bool CanFetchMore() const { return active_ && moreRows_; }
    // Fetches further rows on demand; how many came.
    int FetchMore();

    // ---- editing
    TDataSetState State() const;
    // Whether the rows may be written (the base: never).
    virtual bool CanModify() const { return false; }
    // Starts editing the current record (nothing when already editing);
    // raises on a read-only or empty data set.
    void Edit();
    // Adds an empty record after the last row (every row fetched) and
    // edits it.
    void Insert();
    // Writes the record being edited (InternalPost) and browses again; a
    // failure raises and leaves the edit as it was.  Nothing in browse
    // state.
    void Post();
    // Drops the edit: the record's old values again, an inserted record
    // gone.  Nothing in browse state.
    void Cancel();
    // Posts a pending edit (before the cursor moves).
    void CheckBrowseMode();
    // Deletes the current record (InternalDelete, by its values as read:
    // an edit of it is dropped) and browses the next one; a record being
    // inserted is cancelled.  Raises on a read-only or empty data set; a
    // failure raises and leaves the record and any edit as they were.
    void Delete();
    // Sets a field of the record being edited; raises outside edit or
    // insert state.
    void SetFieldValue(int field, const Variant& value);
    // Whether a field of the record being edited was set.
    bool Modified() const { return modified_; }
    // The record's values as they were before the edit (empty when
    // inserting or browsing).
    const std::vector<Variant>& OldValues() const { return oldRow_; }

    // Those who show the data set hear its changes; a key removes them.
    using TDataListener = std::function<void(TDataEvent event, int row)>;
    void AddDataListener(const void* key, TDataListener listener);
    void RemoveDataListener(const void* key);

protected:
    // Writes the record: `old` holds its values before the edit (empty for
    // a new record), `values` its values now.  The base raises.
    virtual void InternalPost(const std::vector<Variant>& old, const std::vector<Variant>& values);
    // Deletes the record whose values were read as `values`.  The base
    // raises.
    virtual void InternalDelete(const std::vector<Variant>& values);
    // Fills the definitions and rows (AddFieldDef, AppendRow); raises on
    // failure, leaving the data set closed.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    void AddFieldDef(const TFieldDef& def);
    void AppendRow(std::vector<Variant> row);
    // Reopen's reset: no fields, no rows.
    void ClearData();
    // A data set that fetches on demand says after InternalOpen that rows
    // remain; FetchRows then appends further ones (AppendRow), returning
    // false when the source has no more.  Next and Last fetch as they go.
    void SetMoreRows(bool more) { moreRows_ = more; }
    virtual bool FetchRows() { return false; }

private:
    void checkActive() const;
    void notify(TDataEvent event, int row) const;
    // Fetches every row and orders them by indexFieldNames_ (the source's
    // order when empty).
    void sortRows();
    std::vector<int> sortFields(const QString& names) const;

    bool active_ = false;
    bool moreRows_ = false;
    std::vector<std::unique_ptr<TDataSetField>> fields_;
    std::vector<std::vector<Variant>> rows_;
    // Each row's position in the source's order, once the rows were sorted.
    std::vector<int> natural_;
    QString indexFieldNames_;
    int cursor_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    TDataSetState editState_ = dsBrowse;
    bool modified_ = false;
    std::vector<Variant> oldRow_;
    std::vector<std::pair<const void*, TDataListener>> listeners_;
};
