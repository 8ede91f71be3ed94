// The Duv Evidar producers (Producers.h).
#include "duvevidar/Producers.h"

#include "data/DataSet.h"
#include "loom/SharedClasses.h"

// Turns a data set into an HTML table, with header and footer text around it, and describes the
// producers and their properties for the class registry. A changed column finds its producer
// through the collection that holds it; the producer passes the change to its one listener, or
// just notes it while an update is open. HtmlTable takes settings and columns from the producer
// and walks the data set from its current row. Data sets are watched for their end but not owned.
// The class descriptions are built once, on first use, and handed out by pointer.
QString HTMLAlignName(THTMLAlign align)
{
    // The enumerator's value is the index, so the names have to stay in the order of THTMLAlign.
    static const char* const names[HTMLAlignCount] = {"haDefault", "haLeft", "haRight", "haCenter"};
    const int i = int(align);
    // A value outside the table, such as a cast from a bad integer, gives an empty string.
    return i >= 0 && i < HTMLAlignCount ? QString::fromLatin1(names[i]) : QString();
}

// ---- columns ------------------------------------------------------------------------------------------------

TDSTableProducer* THTMLTableColumn::Producer() const
{
    // A column held by no collection, or by one of another type, has no producer; changed() then
    // tells nobody.
    auto* columns = dynamic_cast<THTMLTableColumns*>(Collection());
    return columns ? columns->Producer() : nullptr;
}

// Goes through PostChange rather than Changed, so the listener can tell an edit of one column from
// a change of the whole table.
void THTMLTableColumn::changed()
{
    if (TDSTableProducer* p = Producer()) p->PostChange();
}

void THTMLTableColumn::SetFieldName(const QString& name)
{
    // Setting the same name again stops here, so writing a value back causes no notification. The
    // comparison is case-sensitive, although State() ignores case: going from "name" to "NAME" is
    // reported as a change.
    if (name == fieldName_) return;
    fieldName_ = name;
    changed();
}

void THTMLTableColumn::SetTitle(const QString& title)
{
    if (title == title_) return;
    title_ = title;
    changed();
}

void THTMLTableColumn::SetAlign(THTMLAlign align)
{
    if (align == align_) return;
    align_ = align;
    changed();
}

void THTMLTableColumn::SetBgColor(const QString& color)
{
    if (color == bgColor_) return;
    bgColor_ = color;
    changed();
}

// Resets title, colour and alignment but keeps the field name, so the column goes on showing the
// same field. The fields are cleared directly rather than through the setters, which gives one
// notification instead of up to three.
void THTMLTableColumn::RestoreDefaults()
{
    if (IsDefault()) return;
    title_.clear();
    bgColor_.clear();
    align_ = haDefault;
    changed();
}

// The factory makes every item a THTMLTableColumn. The producer is kept as a plain back pointer
// and may be null, which the methods below check for.
THTMLTableColumns::THTMLTableColumns(TDSTableProducer* producer)
    : TCollection([](TCollection* c) { return std::make_unique<THTMLTableColumn>(c); }), producer_(producer)
{}

// Tells whether the columns are just what RebuildColumns would make: one untouched column per
// field, in field order. For a data set with Name and City, the columns Name, City are default;
// City, Name are customized, and so is Name alone.
THTMLColumnsState THTMLTableColumns::State() const
{
    // No columns counts as default, because HtmlTable then shows the data set's own fields.
    if (Count() == 0) return csDefault;
    TDataSet* ds = producer_ ? producer_->DataSet() : nullptr;
    // Columns without a data set have nothing to match and count as customized. Equal counts also
    // keep the index into Fields within range in the loop below.
    if (!ds || ds->FieldCount() != Count()) return csCustomized;
    for (int i = 0; i < Count(); ++i) {
        const THTMLTableColumn* c = Items(i);
        if (!c->IsDefault() || c->FieldName().compare(ds->Fields(i)->FieldName(), Qt::CaseInsensitive) != 0)
            return csCustomized;
    }
    return csDefault;
}

// Replaces the columns with one per field, or with none when there is no data set. Titles, colours
// and alignments set before are lost.
void THTMLTableColumns::RebuildColumns()
{
    // Each SetFieldName below posts a change. The open update gathers them all, so the listener
    // hears a single Changed when the outermost update ends.
    BeginUpdate();
    Clear();
    if (TDataSet* ds = producer_ ? producer_->DataSet() : nullptr)
        for (int i = 0; i < ds->FieldCount(); ++i) Add()->SetFieldName(ds->Fields(i)->FieldName());
    // Marks the update as changed even when no field was added, for instance when the columns were
    // cleared without a data set.
    if (producer_) producer_->Changed();
    EndUpdate();
}

void THTMLTableColumns::BeginUpdate()
{
    if (producer_) producer_->BeginUpdate();
}

void THTMLTableColumns::EndUpdate()
{
    if (producer_) producer_->EndUpdate();
}

// ---- the listener -------------------------------------------------------------------------------------------

TDSTableProducerEditor::TDSTableProducerEditor(TDSTableProducer* producer) : producer_(producer)
{
    // A producer has one listener: a new one takes the place of the one before.
    if (producer_) producer_->editor_ = this;
}

TDSTableProducerEditor::~TDSTableProducerEditor()
{
    // A listener that has since been replaced must not clear its successor's place, hence the
    // comparison. A null producer_ means that the producer went first.
    if (producer_ && producer_->editor_ == this) producer_->editor_ = nullptr;
}

// ---- table producers ----------------------------------------------------------------------------------------

TDSTableProducer::TDSTableProducer(TComponent* owner)
    : TComponent(owner), columns_(std::make_unique<THTMLTableColumns>(this))
{}

// The connection is cut while the members its lambda writes still exist. Clearing the listener's
// pointer lets the listener outlive the producer, since its destructor then has nothing to reach
// back to.
TDSTableProducer::~TDSTableProducer()
{
    QObject::disconnect(gone_);
    if (editor_) editor_->producer_ = nullptr;
}

// Watches the new data set so that the pointer is cleared when it is destroyed. This works just
// for a data set that is also a TComponent; any other has to be taken out by the caller before it
// goes. Null is accepted and means no data set.
void TDSTableProducer::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == dataSet_) return;
    // Without this the old data set, destroyed later, would clear the pointer to the new one.
    QObject::disconnect(gone_);
    dataSet_ = dataSet;
    if (auto* component = dynamic_cast<TComponent*>(dataSet))
        gone_ = QObject::connect(component, &QObject::destroyed, this, [this] {
            // The signal comes from the QObject base, when the data set part may already be gone.
            // The pointer is cleared before Changed, so a listener that reads DataSet() gets null.
            dataSet_ = nullptr;
            Changed();
        });
    Changed();
}

void TDSTableProducer::SetHeader(const QStringList& lines)
{
    if (lines == header_) return;
    header_ = lines;
    Changed();
}

void TDSTableProducer::SetFooter(const QStringList& lines)
{
    if (lines == footer_) return;
    footer_ = lines;
    Changed();
}

// A negative number means all rows and 0 means none, as HtmlTable reads it.
void TDSTableProducer::SetMaxRows(int rows)
{
    if (rows == maxRows_) return;
    maxRows_ = rows;
    Changed();
}

void TDSTableProducer::SetTableAttributes(const THTMLTableAttributes& attributes)
{
    if (attributes == attributes_) return;
    attributes_ = attributes;
    Changed();
}

// Tells the listener at once, or leaves a mark while an update is open. However many changes an
// update holds, its end reports them once.
void TDSTableProducer::Changed()
{
    if (updates_ > 0) {
        pending_ = true;
        return;
    }
    if (editor_) editor_->Changed();
}

void TDSTableProducer::EndUpdate()
{
    // Updates nest, and the call that brings the count to 0 reports. A surplus EndUpdate finds 0
    // and does nothing, so the count never goes negative here.
    if (updates_ > 0 && --updates_ == 0 && pending_) {
        // Cleared before the call, so changes the listener makes in an update of its own are noted
        // afresh and not lost.
        pending_ = false;
        if (editor_) editor_->Changed();
    }
}

// Within an update a posted change shares the mark with Changed, so at the end the listener gets
// Changed and not PostChange.
void TDSTableProducer::PostChange()
{
    if (updates_ > 0) {
        pending_ = true;
        return;
    }
    if (editor_) editor_->PostChange();
}

// Header and footer are HTML and go in as written, while HtmlTable escapes titles and values. The
// parts are set apart by line breaks: header H and footer F give H, the table, then F. A header
// that joins to empty text adds no blank line.
QString TDSTableProducer::Content()
{
    QString html = header_.join(u'\n');
    if (!html.isEmpty()) html += u'\n';
    html += HtmlTable(dataSet_, this, maxRows_);
    if (!footer_.isEmpty()) html += u'\n' + footer_.join(u'\n');
    return html;
}

TDataSetPageProducer::~TDataSetPageProducer() { QObject::disconnect(gone_); }

// Has no listener to tell, so it needs no test for an unchanged data set: setting the same one
// again just renews the connection.
void TDataSetPageProducer::SetDataSet(TDataSet* dataSet)
{
    QObject::disconnect(gone_);
    dataSet_ = dataSet;
    if (auto* component = dynamic_cast<TComponent*>(dataSet))
        gone_ = QObject::connect(component, &QObject::destroyed, this, [this] { dataSet_ = nullptr; });
}

// ---- the table --------------------------------------------------------------------------------------------

namespace {

// The leading space lets attributes be appended straight after a tag name or one another. Escaping
// also covers the double quote, so a value cannot end its attribute early.
QString attr(const char* name, const QString& value)
{
    return QStringLiteral(" %1=\"%2\"").arg(QString::fromLatin1(name), value.toHtmlEscaped());
}

// haDefault gives empty text; the callers test for it first and leave the attribute out.
QString alignValue(THTMLAlign a)
{
    switch (a) {
    case haLeft: return QStringLiteral("left");
    case haRight: return QStringLiteral("right");
    case haCenter: return QStringLiteral("center");
    default: return {};
    }
}

} // namespace

// Without a producer the default attributes apply and the data set's own fields are the columns. A
// null or closed data set still gives a table, with a title row if the producer has columns. The
// row position is moved while reading and put back at the end.
QString HtmlTable(TDataSet* dataSet, TDSTableProducer* producer, int maxRows)
{
    const THTMLTableAttributes a = producer ? producer->TableAttributes() : THTMLTableAttributes();
    QString html = QStringLiteral("<table");
    if (a.Align != haDefault) html += attr("align", alignValue(a.Align));
    if (!a.BgColor.isEmpty()) html += attr("bgcolor", a.BgColor);
    // A negative number leaves the attribute out, while 0 is written: a Border of 0 gives
    // border="0". The same goes for the padding, spacing and width below.
    if (a.Border >= 0) html += attr("border", QString::number(a.Border));
    if (a.CellPadding >= 0) html += attr("cellpadding", QString::number(a.CellPadding));
    if (a.CellSpacing >= 0) html += attr("cellspacing", QString::number(a.CellSpacing));
    if (a.Width >= 0) html += attr("width", QString::number(a.Width) + u'%');
    html += QStringLiteral(">\n");

    struct Cell {
        QString title;
        int field;
        THTMLAlign align;
        QString bgColor;
    };
    std::vector<Cell> cells;
    // Fields and rows are touched just when this holds; a closed data set is treated like none.
    const bool open = dataSet && dataSet->Active();
    if (producer && producer->Columns().Count() > 0) {
        for (int i = 0; i < producer->Columns().Count(); ++i) {
            const THTMLTableColumn* c = producer->Columns().Items(i);
            // A name the data set lacks becomes index -1 below. The column keeps its title cell
            // and shows empty value cells, so the other columns stay in place.
            TDataSetField* f = open ? dataSet->FindField(c->FieldName()) : nullptr;
            cells.push_back(
                {c->Title().isEmpty() ? c->FieldName() : c->Title(), f ? f->Index() : -1, c->Align(), c->BgColor()});
        }
    } else if (open) {
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            cells.push_back({dataSet->Fields(i)->FieldName(), i, haDefault, {}});
    }
    auto cellAttrs = [](const Cell& c) {
        QString s;
        if (c.align != haDefault) s += attr("align", alignValue(c.align));
        if (!c.bgColor.isEmpty()) s += attr("bgcolor", c.bgColor);
        return s;
    };
    if (!cells.empty()) {
        html += QStringLiteral("<tr>");
        // Both values go into one arg call, which fills the places in a single pass. With chained
        // calls, a "%2" inside a colour or title would be taken for a place to fill.
        for (const Cell& c : cells) html += QStringLiteral("<th%1>%2</th>").arg(cellAttrs(c), c.title.toHtmlEscaped());
        html += QStringLiteral("</tr>\n");
    }
    if (open && !dataSet->IsEmpty()) {
        // Rows start at the current record, not the first. The number is kept so that the loop,
        // which moves the data set, leaves it where the caller had it.
        const int start = dataSet->RecNo();
        int rows = 0;
        // With three records, the first current and maxRows 2, the loop writes records 1 and 2 and
        // stops at rows == 2. At the end of the data set it writes nothing.
        while (!dataSet->Eof() && (maxRows < 0 || rows < maxRows)) {
            html += QStringLiteral("<tr>");
            for (const Cell& c : cells) {
                const QString v = c.field >= 0 ? dataSet->Fields(c.field)->AsString() : QString();
                html += QStringLiteral("<td%1>%2</td>").arg(cellAttrs(c), v.toHtmlEscaped());
            }
            html += QStringLiteral("</tr>\n");
            ++rows;
            dataSet->Next();
        }
        dataSet->SetRecNo(start);
    }
    html += QStringLiteral("</table>");
    return html;
}

// ---- the class registry -------------------------------------------------------------------------------------

namespace {

// One description serves both kinds of producer, which are tried in turn, and the caller picks the
// published name: "DataSet" or "Query".
TPropInfo dataSetProp(const char* name)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkComponent;
    p.TypeName = "TDataSet";
    p.Get = [](TPersistent& o) {
        TDataSet* ds = nullptr;
        if (auto* t = dynamic_cast<TDSTableProducer*>(&o)) ds = t->DataSet();
        else if (auto* pp = dynamic_cast<TDataSetPageProducer*>(&o)) ds = pp->DataSet();
        // The variant carries a QObject pointer, so the data set is cast across to its component
        // side. One that is no component reads as null.
        return QVariant::fromValue<QObject*>(dynamic_cast<TComponent*>(ds));
    };
    p.Set = [](TPersistent& o, const QVariant& v) {
        // A null pointer or an object that is no data set casts to null, and setting it clears the
        // producer's data set.
        auto* ds = dynamic_cast<TDataSet*>(v.value<QObject*>());
        if (auto* t = dynamic_cast<TDSTableProducer*>(&o)) t->SetDataSet(ds);
        else if (auto* pp = dynamic_cast<TDataSetPageProducer*>(&o)) pp->SetDataSet(ds);
    };
    return p;
}

// Publishes a string list as one text with a line break between the lines: "a" and "b" travel as
// "a\nb". The casts need an object that is a TDSTableProducer.
TPropInfo linesProp(const char* name, QStringList (TDSTableProducer::*get)() const,
                    void (TDSTableProducer::*set)(const QStringList&))
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkString;
    p.Get = [get](TPersistent& o) { return QVariant((static_cast<TDSTableProducer&>(o).*get)().join(u'\n')); };
    p.Set = [set](TPersistent& o, const QVariant& v) {
        // Splitting empty text would give a list of one empty string, and an empty footer would
        // then add a line break in Content().
        const QString text = v.toString();
        (static_cast<TDSTableProducer&>(o).*set)(text.isEmpty() ? QStringList() : text.split(u'\n'));
    };
    p.Default = QString();
    return p;
}

// The descriptions point at each other through Parent, so an Infos must stay where it was built;
// infos() keeps the single one and returns it by reference.
struct Infos {
    TPersistentClassInfo column, table, dataSetTable, queryTable, page, dataSetPage;
    Infos()
    {
        column.ClassName = "THTMLTableColumn";
        {
            TPropInfo f;
            f.Name = "FieldName";
            f.Kind = pkString;
            f.Get = [](TPersistent& o) { return QVariant(static_cast<THTMLTableColumn&>(o).FieldName()); };
            f.Set = [](TPersistent& o, const QVariant& v) {
                static_cast<THTMLTableColumn&>(o).SetFieldName(v.toString());
            };
            TPropInfo t;
            t.Name = "Title";
            t.Kind = pkString;
            t.Get = [](TPersistent& o) { return QVariant(static_cast<THTMLTableColumn&>(o).Title()); };
            t.Set = [](TPersistent& o, const QVariant& v) { static_cast<THTMLTableColumn&>(o).SetTitle(v.toString()); };
            t.Default = QString();
            column.Properties = {f, t};
        }

        table.ClassName = "TDSTableProducer";
        {
            TPropInfo columns;
            columns.Name = "Columns";
            columns.Kind = pkClass;
            columns.TypeName = "THTMLTableColumns";
            // Hands out the producer's own collection, to be filled in place; the producer keeps
            // ownership, so there is no setter.
            columns.Object = [](TPersistent& o) -> TPersistent* {
                return &static_cast<TDSTableProducer&>(o).Columns();
            };
            TPropInfo maxRows;
            maxRows.Name = "MaxRows";
            maxRows.Kind = pkInteger;
            maxRows.Get = [](TPersistent& o) { return QVariant(static_cast<TDSTableProducer&>(o).MaxRows()); };
            maxRows.Set = [](TPersistent& o, const QVariant& v) {
                static_cast<TDSTableProducer&>(o).SetMaxRows(v.toInt());
            };
            maxRows.Default = 20;
            table.Properties = {columns, linesProp("Header", &TDSTableProducer::Header, &TDSTableProducer::SetHeader),
                                linesProp("Footer", &TDSTableProducer::Footer, &TDSTableProducer::SetFooter), maxRows};
        }

        dataSetTable.ClassName = "TDataSetTableProducer";
        // Columns, Header, Footer and MaxRows are found through the parent and are not listed
        // again.
        dataSetTable.Parent = &table;
        dataSetTable.Properties = {dataSetProp("DataSet")};
        dataSetTable.Create = [](TComponent* owner) -> TComponent* { return new TDataSetTableProducer(owner); };

        queryTable.ClassName = "TSQLQueryTableProducer";
        queryTable.Parent = &table;
        // The same data set as in TDataSetTableProducer, published under another name.
        queryTable.Properties = {dataSetProp("Query")};
        queryTable.Create = [](TComponent* owner) -> TComponent* { return new TSQLQueryTableProducer(owner); };

        page.ClassName = "TPageProducer";
        {
            TPropInfo doc;
            doc.Name = "HTMLDoc";
            doc.Kind = pkString;
            doc.Get = [](TPersistent& o) { return QVariant(static_cast<TPageProducer&>(o).HTMLDoc.join(u'\n')); };
            doc.Set = [](TPersistent& o, const QVariant& v) {
                const QString text = v.toString();
                static_cast<TPageProducer&>(o).HTMLDoc = text.isEmpty() ? QStringList() : text.split(u'\n');
            };
            doc.Default = QString();
            TPropInfo file;
            file.Name = "HTMLFile";
            file.Kind = pkString;
            file.TypeName = "TFileName";
            file.Get = [](TPersistent& o) { return QVariant(static_cast<TPageProducer&>(o).HTMLFile); };
            file.Set = [](TPersistent& o, const QVariant& v) {
                static_cast<TPageProducer&>(o).HTMLFile = v.toString();
            };
            file.Default = QString();
            page.Properties = {doc, file};
        }
        page.Create = [](TComponent* owner) -> TComponent* { return new TPageProducer(owner); };

        dataSetPage.ClassName = "TDataSetPageProducer";
        dataSetPage.Parent = &page;
        dataSetPage.Properties = {dataSetProp("DataSet")};
        dataSetPage.Create = [](TComponent* owner) -> TComponent* { return new TDataSetPageProducer(owner); };
    }
};

// Built on the first call and kept for the whole run, so a class pointer stays valid and classes
// can be compared by address.
Infos& infos()
{
    static Infos i;
    return i;
}

// The entries come from a function, not a ready list, so the Class() calls wait until that
// function is run.
TSharedClassRegistration& registration()
{
    static TSharedClassRegistration r([] {
        return std::vector<TSharedClassRegistration::Entry>{
            TSharedClassRegistration::Of<THTMLTableColumn>(THTMLTableColumn::Class()),
            TSharedClassRegistration::Of<TDSTableProducer>(TDSTableProducer::Class()),
            TSharedClassRegistration::Of<TDataSetTableProducer>(TDataSetTableProducer::Class()),
            TSharedClassRegistration::Of<TSQLQueryTableProducer>(TSQLQueryTableProducer::Class()),
            TSharedClassRegistration::Of<TPageProducer>(TPageProducer::Class()),
            TSharedClassRegistration::Of<TDataSetPageProducer>(TDataSetPageProducer::Class()),
        };
    });
    return r;
}

} // namespace

TPersistentClass THTMLTableColumn::Class() { return &infos().column; }
TPersistentClass TDSTableProducer::Class() { return &infos().table; }
TPersistentClass TDataSetTableProducer::Class() { return &infos().dataSetTable; }
TPersistentClass TSQLQueryTableProducer::Class() { return &infos().queryTable; }
TPersistentClass TPageProducer::Class() { return &infos().page; }
TPersistentClass TDataSetPageProducer::Class() { return &infos().dataSetPage; }

namespace duvevidar {

// Pair each call with one UnregisterProducerClasses; the shared registration counts its users.
void RegisterProducerClasses() { registration().Acquire(); }

void UnregisterProducerClasses() { registration().Release(); }

} // namespace duvevidar
