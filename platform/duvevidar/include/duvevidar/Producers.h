// The Duv Evidar producers: components that turn a data set into HTML.
//
// A table producer (TDataSetTableProducer over a data set, TSQLQueryTable-
// Producer over a query) makes its header lines, an HTML table of the data
// set's rows and its footer lines.  Its columns say which fields the table
// shows and how; with no columns it shows every field.  Columns in their
// default state are the data set's fields in field order with their default
// looks; adding, deleting, moving or restyling them customizes them.
//
// A producer tells its change listener (TDSTableProducerEditor, a design
// window) when it changed: Changed at once for the producer's own
// properties, PostChange for a column's change; inside BeginUpdate either
// becomes one Changed at the outermost EndUpdate.
//
// Values of the data set are written as text (HTML-escaped): a field's
// content never becomes markup or script of the page.
#pragma once

#include "duvevidar/Export.h"

#include "loom/Classes.h"
#include "loom/Component.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <memory>

class TDataSet;
class TDSTableProducer;

// The table alignment, 0 to 3.
enum THTMLAlign { haDefault, haLeft, haRight, haCenter };
inline constexpr int HTMLAlignCount = 4;
// "haDefault", "haLeft", "haRight", "haCenter".
DUVEVIDAR_EXPORT QString HTMLAlignName(THTMLAlign align);

// The <table> tag's attributes; -1 (100 for the width) leaves one out.
struct THTMLTableAttributes {
    THTMLAlign Align = haDefault;
    QString BgColor;
    int Border = -1;
    int CellPadding = -1;
    int CellSpacing = -1;
    // Percent of the page.
    int Width = 100;
    friend bool operator==(const THTMLTableAttributes&, const THTMLTableAttributes&) = default;
};

class DUVEVIDAR_EXPORT THTMLTableColumn : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    static TPersistentClass Class();
    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    // The header cell's text; empty: the field name.
    QString Title() const { return title_; }
    void SetTitle(const QString& title);
    THTMLAlign Align() const { return align_; }
    void SetAlign(THTMLAlign align);
    QString BgColor() const { return bgColor_; }
    void SetBgColor(const QString& color);
    // The looks a column of its field starts with (its field name stays).
    void RestoreDefaults();
    bool IsDefault() const { return title_.isEmpty() && align_ == haDefault && bgColor_.isEmpty(); }
    // The producer whose columns hold this one (null when none).
    TDSTableProducer* Producer() const;

private:
    void changed();
    QString fieldName_, title_, bgColor_;
    THTMLAlign align_ = haDefault;
};

enum THTMLColumnsState { csDefault, csCustomized };

class DUVEVIDAR_EXPORT THTMLTableColumns : public TCollection {
public:
    explicit THTMLTableColumns(TDSTableProducer* producer);
    TDSTableProducer* Producer() const { return producer_; }
    THTMLTableColumn* Items(int index) const { return static_cast<THTMLTableColumn*>(TCollection::Items(index)); }
    THTMLTableColumn* Add() { return static_cast<THTMLTableColumn*>(TCollection::Add()); }
    // Default: no columns, or exactly the data set's fields in field order
    // with default looks.
    THTMLColumnsState State() const;
    // One default column per field of the producer's data set (none
    // without one); the producer is told.
    void RebuildColumns();
    // Changes inside are told once, at the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();

private:
    TDSTableProducer* producer_;
};

// The listener of a table producer: attached by its constructor, detached
// by its destructor (or when the producer goes).
class DUVEVIDAR_EXPORT TDSTableProducerEditor {
public:
    explicit TDSTableProducerEditor(TDSTableProducer* producer);
    virtual ~TDSTableProducerEditor();
    TDSTableProducerEditor(const TDSTableProducerEditor&) = delete;
    TDSTableProducerEditor& operator=(const TDSTableProducerEditor&) = delete;
    TDSTableProducer* Producer() const { return producer_; }
    virtual void Changed() {}
    virtual void PostChange() {}

private:
    friend class TDSTableProducer;
    TDSTableProducer* producer_;
};

class DUVEVIDAR_EXPORT TDSTableProducer : public TComponent {
public:
    explicit TDSTableProducer(TComponent* owner = nullptr);
    ~TDSTableProducer() override;
    static TPersistentClass Class();

    // Not owned; a data set that is a component is forgotten when it goes.
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    THTMLTableColumns& Columns() { return *columns_; }
    const THTMLTableColumns& Columns() const { return *columns_; }
    QStringList Header() const { return header_; }
    void SetHeader(const QStringList& lines);
    QStringList Footer() const { return footer_; }
    void SetFooter(const QStringList& lines);
    // Rows at most; -1: all.
    int MaxRows() const { return maxRows_; }
    void SetMaxRows(int rows);
    THTMLTableAttributes TableAttributes() const { return attributes_; }
    void SetTableAttributes(const THTMLTableAttributes& attributes);

    // Changes inside are told once, at the outermost EndUpdate.
    void BeginUpdate() { ++updates_; }
    void EndUpdate();
    void Changed();
    void PostChange();

    TDSTableProducerEditor* Editor() const { return editor_; }

    // Header, table of the data set's rows from its current one, footer.
    QString Content();

private:
    friend class TDSTableProducerEditor;
    TDataSet* dataSet_ = nullptr;
    QMetaObject::Connection gone_;
    std::unique_ptr<THTMLTableColumns> columns_;
    QStringList header_, footer_;
    int maxRows_ = 20;
    THTMLTableAttributes attributes_;
    int updates_ = 0;
    bool pending_ = false;
    TDSTableProducerEditor* editor_ = nullptr;
};

// Publishes its data set as "DataSet".
class DUVEVIDAR_EXPORT TDataSetTableProducer : public TDSTableProducer {
public:
    using TDSTableProducer::TDSTableProducer;
    static TPersistentClass Class();
};

// Publishes its data set, a query, as "Query".
class DUVEVIDAR_EXPORT TSQLQueryTableProducer : public TDSTableProducer {
public:
    using TDSTableProducer::TDSTableProducer;
    static TPersistentClass Class();
};

// A page producer: its page from the HTML lines, or from the file when
// it names one.
class DUVEVIDAR_EXPORT TPageProducer : public TComponent {
public:
    using TComponent::TComponent;
    static TPersistentClass Class();
    QStringList HTMLDoc;
    QString HTMLFile;
};

class DUVEVIDAR_EXPORT TDataSetPageProducer : public TPageProducer {
public:
    explicit TDataSetPageProducer(TComponent* owner = nullptr) : TPageProducer(owner) {}
    ~TDataSetPageProducer() override;
    static TPersistentClass Class();
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);

private:
    TDataSet* dataSet_ = nullptr;
    QMetaObject::Connection gone_;
};

// The HTML table of the data set's rows, from its current row, at most
// maxRows of them (-1: all), with the producer's columns and attributes
// (every field when it has no columns; a column whose field is missing
// gives empty cells).  The data set stays on the row it was on.  A closed
// or missing data set gives an empty table.
DUVEVIDAR_EXPORT QString HtmlTable(TDataSet* dataSet, TDSTableProducer* producer, int maxRows);

namespace duvevidar {
// The producers and the column in the class registry.  Counted: the
// classes go with the last unregister.
DUVEVIDAR_EXPORT void RegisterProducerClasses();
DUVEVIDAR_EXPORT void UnregisterProducerClasses();
} // namespace duvevidar
