// The table producers: columns and their state, the listener's calls and
// the HTML table.
#include "duvevidar/Producers.h"

#include "data/DataSet.h"

#include <gtest/gtest.h>

namespace {

// Rows in memory as a component data set.
class TRowsDataSet : public TComponent, public TDataSet {
public:
    TRowsDataSet(QStringList fields, std::vector<std::vector<Variant>> rows)
        : fields_(std::move(fields)), rows_(std::move(rows))
    {}

protected:
    // The fields are defined before the rows, whose values follow the same order: first field,
    // first value.
    void InternalOpen() override
    {
        for (const QString& f : fields_) AddFieldDef(TFieldDef(f, ftString, 40));
        for (const auto& r : rows_) AppendRow(r);
    }

private:
    QStringList fields_;
    std::vector<std::vector<Variant>> rows_;
};

// Counts the two calls apart, so a test can tell a change told directly from one that was posted.
struct Listener : TDSTableProducerEditor {
    using TDSTableProducerEditor::TDSTableProducerEditor;
    int changed = 0, posted = 0;
    void Changed() override { ++changed; }
    void PostChange() override { ++posted; }
};

// Three records with two fields, already open and standing on the first.
std::unique_ptr<TRowsDataSet> people()
{
    auto ds = std::make_unique<TRowsDataSet>(
        QStringList{QStringLiteral("Name"), QStringLiteral("City")},
        std::vector<std::vector<Variant>>{{Variant(QStringLiteral("Ann")), Variant(QStringLiteral("Oslo"))},
                                          {Variant(QStringLiteral("Bo")), Variant(QStringLiteral("Rome"))},
                                          {Variant(QStringLiteral("Cy")), Variant(QStringLiteral("Kyiv"))}});
    ds->Open();
    return ds;
}

TEST(ProducersTest, ColumnsStartDefaultAndBecomeCustomized)
{
    auto ds = people();
    TDataSetTableProducer p;
    p.SetDataSet(ds.get());
    EXPECT_EQ(p.Columns().State(), csDefault); // no columns
    // Makes the columns Name and City from the fields, which still counts as default.
    p.Columns().RebuildColumns();
    ASSERT_EQ(p.Columns().Count(), 2);
    EXPECT_EQ(p.Columns().Items(1)->FieldName(), QStringLiteral("City"));
    EXPECT_EQ(p.Columns().State(), csDefault);
    p.Columns().Items(0)->SetTitle(QStringLiteral("Who"));
    EXPECT_EQ(p.Columns().State(), csCustomized);
    // Clears the title but keeps the field name, so the column matches its field again.
    p.Columns().Items(0)->RestoreDefaults();
    EXPECT_EQ(p.Columns().State(), csDefault);
    // The order is now City, Name: the count still fits, but the first column no longer matches
    // the first field.
    p.Columns().Move(0, 1);
    EXPECT_EQ(p.Columns().State(), csCustomized);
    // One column against two fields differs by count alone.
    p.Columns().Delete(0);
    EXPECT_EQ(p.Columns().State(), csCustomized);
}

TEST(ProducersTest, TheListenerHearsChangesOncePerUpdateAndColumnChangesAsPosted)
{
    auto ds = people();
    TDataSetTableProducer p;
    {
        // The inner scope ends the listener before the producer, to show that its destructor
        // clears the producer's Editor().
        Listener l(&p);
        EXPECT_EQ(p.Editor(), &l);
        p.SetMaxRows(5);
        EXPECT_EQ(l.changed, 1);
        p.BeginUpdate();
        p.SetDataSet(ds.get());
        p.SetHeader({QStringLiteral("<h1>People</h1>")});
        // Still 1: the data set and header changes are held back until EndUpdate, which reports
        // both as one.
        EXPECT_EQ(l.changed, 1);
        p.EndUpdate();
        EXPECT_EQ(l.changed, 2);
        p.Columns().RebuildColumns();
        // The two columns added post their changes inside the rebuild's own update, so they arrive
        // as one Changed and posted stays 0.
        EXPECT_EQ(l.changed, 3);
        p.Columns().Items(0)->SetTitle(QStringLiteral("Who"));
        // Outside an update a column change goes to PostChange, and changed stays 3.
        EXPECT_EQ(l.posted, 1);
        ds.reset(); // the data set goes: forgotten, and told
        EXPECT_EQ(p.DataSet(), nullptr);
        EXPECT_EQ(l.changed, 4);
    }
    EXPECT_EQ(p.Editor(), nullptr);
    // A listener outliving its producer lets go of it.
    auto q = std::make_unique<TDataSetTableProducer>();
    // Declared after the producer but ending later than it, because of the reset below. Its own
    // destructor must then find no producer to reach back to.
    Listener l2(q.get());
    q.reset();
    EXPECT_EQ(l2.Producer(), nullptr);
}

TEST(ProducersTest, TheTableFromTheCurrentRowWithAttributesAndEscapedValues)
{
    auto ds = std::make_unique<TRowsDataSet>(
        QStringList{QStringLiteral("Name"), QStringLiteral("Note")},
        std::vector<std::vector<Variant>>{
            {Variant(QStringLiteral("A&B")), Variant(QStringLiteral("<script>alert(1)</script>"))},
            {Variant(QStringLiteral("C")), Variant(QStringLiteral("<img src=\"http://x/y.png\">"))},
            {Variant(QStringLiteral("D")), Variant(QStringLiteral("plain"))}});
    ds->Open();
    TDataSetTableProducer p;
    p.SetDataSet(ds.get());
    THTMLTableAttributes a;
    a.Align = haCenter;
    // Padding and spacing are not set, and the expected table has neither attribute.
    a.Border = 1;
    a.BgColor = QStringLiteral("Silver");
    a.Width = 80;
    p.SetTableAttributes(a);
    // The limit of 2 leaves out the third record, D.
    const QString html = HtmlTable(ds.get(), &p, 2);
    // The attributes come in the fixed order in which HtmlTable writes them, not the order set
    // above. Markup in the values appears escaped, quotes included.
    EXPECT_EQ(html, QStringLiteral("<table align=\"center\" bgcolor=\"Silver\" border=\"1\" width=\"80%\">\n"
                                   "<tr><th>Name</th><th>Note</th></tr>\n"
                                   "<tr><td>A&amp;B</td><td>&lt;script&gt;alert(1)&lt;/script&gt;</td></tr>\n"
                                   "<tr><td>C</td><td>&lt;img src=&quot;http://x/y.png&quot;&gt;</td></tr>\n"
                                   "</table>"));
    // Two records were read, yet the data set stands on the first again.
    EXPECT_EQ(ds->RecNo(), 1);
    // From the current row, all rows; the columns choose and title the cells.
    ds->Next();
    // Name gets a title of its own, while Gone has no field and falls back on its name as title,
    // with empty cells below.
    p.Columns().Add()->SetFieldName(QStringLiteral("Name"));
    p.Columns().Items(0)->SetTitle(QStringLiteral("Who"));
    p.Columns().Add()->SetFieldName(QStringLiteral("Gone"));
    // -1 sets no limit. Reading starts at the second record, so C and D appear and A&B does not.
    EXPECT_EQ(HtmlTable(ds.get(), &p, -1),
              QStringLiteral("<table align=\"center\" bgcolor=\"Silver\" border=\"1\" width=\"80%\">\n"
                             "<tr><th>Who</th><th>Gone</th></tr>\n<tr><td>C</td><td></td></tr>\n<tr><td>D</td><td></"
                             "td></tr>\n</table>"));
    // Back on the second record, where the call began, and not on the first.
    EXPECT_EQ(ds->RecNo(), 2);
    // No data set: an empty table; header and footer around it.
    TDataSetTableProducer empty;
    empty.SetHeader({QStringLiteral("<h1>H</h1>")});
    empty.SetFooter({QStringLiteral("<p>F</p>")});
    // The width of 100% comes from the default attributes, as nothing was set on this producer.
    EXPECT_EQ(empty.Content(), QStringLiteral("<h1>H</h1>\n<table width=\"100%\">\n</table>\n<p>F</p>"));
}

TEST(ProducersTest, TheClassesArePublishedWithTheirProperties)
{
    duvevidar::RegisterProducerClasses();
    for (const char* name :
         {"TDataSetTableProducer", "TSQLQueryTableProducer", "TDataSetPageProducer", "THTMLTableColumn"})
        EXPECT_TRUE(GetClass(QString::fromLatin1(name))) << name;
    // Query stands where the other table producer has DataSet.
    EXPECT_TRUE(TSQLQueryTableProducer::Class()->FindProperty("Query"));
    // Columns is declared by the parent class, so finding it here shows that the lookup climbs to
    // the parent.
    EXPECT_TRUE(TDataSetTableProducer::Class()->FindProperty("Columns"));
    EXPECT_TRUE(TDataSetTableProducer::Class()->InheritsFrom(TDSTableProducer::Class()));
    EXPECT_EQ(TDataSetPageProducer::Class()->FindProperty("HTMLFile")->TypeName, QByteArray("TFileName"));
    TDataSetTableProducer p;
    p.Columns().Add();
    EXPECT_EQ(ClassOf(*p.Columns().Items(0)), THTMLTableColumn::Class());
    auto ds = people();
    // Sets the property the way a form reader would, with the object passed as a QObject pointer.
    TDataSetTableProducer::Class()->FindProperty("DataSet")->Set(p, QVariant::fromValue<QObject*>(ds.get()));
    EXPECT_EQ(p.DataSet(), ds.get());
    duvevidar::UnregisterProducerClasses();
    // Holds only if this test had the last registration; one left open elsewhere in the program
    // would keep the class.
    EXPECT_FALSE(GetClass(QStringLiteral("TDataSetTableProducer")));
}

} // namespace
