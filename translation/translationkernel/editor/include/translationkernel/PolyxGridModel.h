// The data side of the translation grid: column definitions, the row objects
// that bind grid rows to items, hidden rows, lookups and the sort order.  The
// grid keeps no cell text: every cell is read and written through the
// owner's events.  Grid coordinates count the header row 0 and the index
// column 0; the Qt model shows the data cells (grid row r + 1, column c + 1
// at model row r, column c) and the fixed cells as its headers.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxIntf.h"
#include "translationkernel/PolyxTypes.h"

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TFont;
class TPolyxGridModel;

enum TSortDirection { sdNone, sdUp, sdDown };
enum TPolyxSortType { stInteger, stFloat, stString, stDate };
enum TDirection { dNone, dUp, dDown, dLeft, dRight };

// The validation handler of a column's cells: true lets the cell be left.
using TValidateEvent = std::function<bool(TPolyxGridModel* grid, int col, int row)>;

// One column definition.
class TRANSLATIONKERNEL_EXPORT TBaseColDef {
public:
    explicit TBaseColDef(TPolyxGridModel* grid) : FGrid(grid) {}
    virtual ~TBaseColDef() = default;

    virtual QString GetCaption() const { return FCaption; }
    virtual TEditType GetEditType() const { return FEditType; }
    virtual int GetEnumOrd() const { return FEnumOrd; }
    virtual TFont* GetFont() const = 0;
    virtual TLCIDType GetLCIDType() const { return FLCIDType; }
    virtual std::uint32_t GetLocaleID() const { return FLocaleID; }
    virtual TSortDirection GetSortDirection() const { return FSortDirection; }
    virtual TValidateEvent GetValidate() const { return FValidate; }
    virtual int GetWidth() const { return FWidth; }
    virtual void SetCaption(const QString& v) { FCaption = v; }
    virtual void SetEditType(TEditType v) { FEditType = v; }
    virtual void SetEnumOrd(int v) { FEnumOrd = v; }
    virtual void SetFont(const TFont* font) = 0;
    virtual void SetLCIDType(TLCIDType v) { FLCIDType = v; }
    virtual void SetLocaleID(std::uint32_t v) { FLocaleID = v; }
    virtual void SetSortDirection(TSortDirection v) { FSortDirection = v; }
    virtual void SetValidate(const TValidateEvent& v) { FValidate = v; }
    virtual void SetWidth(int v) { FWidth = v; }

    TPolyxGridModel* Grid() const { return FGrid; }

protected:
    QString FCaption;
    TEditType FEditType = etNone;
    int FEnumOrd = 0;
    TPolyxGridModel* FGrid;
    TLCIDType FLCIDType = LCIDDefault;
    std::uint32_t FLocaleID = 0;
    TSortDirection FSortDirection = sdNone;
    TValidateEvent FValidate;
    int FWidth = 0;
};

class TColDefs;

class TRANSLATIONKERNEL_EXPORT TColDef : public TBaseColDef {
public:
    TColDef(TPolyxGridModel* grid, TColDefs* colDefs) : TBaseColDef(grid), ColDefs(colDefs) {}
    // The shared font of the column's language; changing it changes every
    // column of that language.  Null only before the fonts exist.
    TFont* GetFont() const override;
    void SetFont(const TFont* font) override;
    QString MenuCaption() const { return ActionCaption.isEmpty() ? GetCaption() : ActionCaption; }

    QString ID;
    QString ActionCaption;
    TColDefs* ColDefs;
    TPolyxSortType SortType = stString;
    TSyncIndex Sync = SyncNull;
};

// An owning list of column definitions; definition I describes grid column I.
class TRANSLATIONKERNEL_EXPORT TBaseColDefs {
public:
    explicit TBaseColDefs(TPolyxGridModel* grid) : FGrid(grid) {}
    virtual ~TBaseColDefs() = default;
    virtual TBaseColDef* GetColDef(int index) const = 0;
    virtual void SetColDef(int index, std::unique_ptr<TBaseColDef> def) = 0;
    virtual TPolyxGridModel* GetGrid() const { return FGrid; }
    virtual void Clear() { FList.clear(); }
    virtual int Count() const { return int(FList.size()); }
    virtual void Delete(int index);
    virtual void MoveDef(int from, int to);

protected:
    TPolyxGridModel* FGrid;
    std::vector<std::unique_ptr<TBaseColDef>> FList;
};

class TRANSLATIONKERNEL_EXPORT TColDefs : public TBaseColDefs {
public:
    using TBaseColDefs::TBaseColDefs;
    TBaseColDef* GetColDef(int index) const override;
    void SetColDef(int index, std::unique_ptr<TBaseColDef> def) override;
    TColDef* Add(const QString& id, const QString& caption, const QString& actionCaption, TPolyxSortType sortType,
                 const TValidateEvent& validate, int enumOrd, TSortDirection sortDirection, TEditType editType,
                 TSyncIndex sync, TLCIDType lcidType);
};

// The object of column 0 of every row.
struct TRANSLATIONKERNEL_EXPORT TRowDef {
    int MgrIndex = -1;
    int DisplayIndex = -1;
    int ObjDel = 0;
    bool Selected = false;
    IPtr<IPolyxNotesItem> Intf;
};

// The positions after the grid's selection sort of `count` rows: for each
// position P from the first on, the earliest remaining row whose value is
// smallest (largest for a negative `factor`) is exchanged with the row at P.
// Equal values keep the order this rule gives, which is not a stable order.
// `compare` (a, b) compares the rows at positions a and b before sorting;
// the answer holds at position P the row that ends there.  O(n log n).
TRANSLATIONKERNEL_EXPORT std::vector<int>
PolyxSelectionSortOrder(int count, const std::function<int(int, int)>& compare, int factor);

class TRANSLATIONKERNEL_EXPORT TPolyxGridModel : public QAbstractTableModel {
public:
    using TGetCellValueEvent = std::function<void(int col, int row, QString& value)>;
    using TSetCellValueEvent = std::function<void(int col, int row, const QString& value)>;
    using TCompareCellValuesEvent = std::function<void(int col, int row1, int row2, int& result)>;

    explicit TPolyxGridModel(QObject* parent = nullptr, std::unique_ptr<TBaseColDefs> colDefs = nullptr);
    ~TPolyxGridModel() override;

    TGetCellValueEvent OnGetCellValue;
    TSetCellValueEvent OnSetCellValue;
    TCompareCellValuesEvent OnCompareCellValues;

    TBaseColDefs* ColDefs() const { return FColDefs.get(); }
    TColDefs* ColDefList() const { return dynamic_cast<TColDefs*>(FColDefs.get()); }
    TColDef* ColDef(int col) const;

    // ---- grid dimensions (header row and index column included) ----
    int RowCount() const { return int(FRows.size()); }
    int ColCount() const { return FColCount; }
    void SetRowCount(int count);
    void SetColCount(int count);
    int FixedRows() const { return 1; }
    int FixedCols() const { return 1; }
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    // Every row, hidden ones included, takes the new height.
    void SetDefaultRowHeight(int height);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int height);

    // ---- cells, read and written through the owner's events ----
    // A raising handler reads as empty text.
    QString GetCells(int col, int row) const;
    // A raising handler shows its message; the cell keeps its text.
    void SetCells(int col, int row, const QString& value);
    int CompareCellValues(int col, int row1, int row2) const;

    // ---- row objects ----
    TRowDef* RowDef(int row) const;
    void AddRowDef(int row, const IPtr<IPolyxNotesItem>& intf);
    void AddRowDef(std::unique_ptr<TRowDef> rowDef, int row);
    void AddRowDef(int mgrIndex, int displayIndex, int objDel, int row, const IPtr<IPolyxNotesItem>& intf);
    // Frees every row object; keeps the header and one empty data row.
    void ClearGrid();
    int GetMgrIndex(int row) const;
    void SetMgrIndex(int row, int value);
    int GetDisplayIndex(int row) const;
    void SetDisplayIndex(int row, int value);
    int GetObjectDelimeter(int row) const;
    void SetObjectDelimeter(int row, int value);
    bool GetSelected(int row) const;
    void SetSelected(int row, bool value);
    int GetMgrToRow(int mgrIndex) const;
    int GetDisplayToRow(int displayIndex) const;
    int GetIndexToRow(int displayIndex) const;

    // ---- shown and hidden rows ----
    bool GetShowRow(int row) const;
    // Only the height; the grid moves its cursor off a row it hides.
    void SetShowRowHeight(int row, bool show);
    int NextVisibleRow(int row) const;
    int PrevVisibleRow(int row) const;
    int UnfilteredRowCount() const;
    int SelectedShownRows() const;

    // ---- sorting ----
    // Reorders the row objects by column `col` in `direction` and answers
    // where the row `followRow` went.  The row's shown state follows its object.
    int SortRows(int col, TSortDirection direction, int followRow);

    // ---- languages ----
    std::uint32_t OrigLCID() const { return FOrigLCID; }
    std::uint32_t XlatLCID() const { return FXlatLCID; }
    void SetOrigLCID(std::uint32_t lcid) { FOrigLCID = lcid; }
    void SetXlatLCID(std::uint32_t lcid) { FXlatLCID = lcid; }

    // ---- QAbstractTableModel ----
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct RowSlot {
        std::unique_ptr<TRowDef> def;
        int height = 0;
    };
    std::unique_ptr<TBaseColDefs> FColDefs;
    std::vector<RowSlot> FRows;
    int FColCount = 1;
    int FDefaultRowHeight = 17;
    std::uint32_t FOrigLCID = 0;
    std::uint32_t FXlatLCID = 0;
};
