#include "data/ClientDataSet.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Rows 1..total of one integer field, counting what is asked of it.
class CountingProvider : public TDataSetProvider {
public:
    CountingProvider(int total, bool failOpen = false) : total_(total), failOpen_(failOpen) {}
    std::vector<TFieldDef> Open() override
    {
        if (failOpen_) throw EDatabaseError("no such table");
        next_ = 1;
        open = true;
        return {TFieldDef("N", ftInteger, 0)};
    }
    std::vector<std::vector<Variant>> Fetch(int count) override
    {
        ++fetches;
        std::vector<std::vector<Variant>> rows;
        while (next_ <= total_ && (count < 0 || int(rows.size()) < count))
            rows.push_back({Variant(static_cast<long long>(next_++))});
        return rows;
    }
    void Close() override { open = false; }

    int fetches = 0;
    bool open = false;

private:
    int total_, next_ = 1;
    bool failOpen_;
};

} // namespace

TEST(ClientDataSetTest, FetchesInPacketsAsTheCursorMoves)
{
    TClientDataSet cds;
    auto* provider = new CountingProvider(25);
    cds.SetProvider(std::unique_ptr<TDataSetProvider>(provider));
    cds.PacketRecords = 10;
    cds.Open();
    EXPECT_EQ(cds.RecordCount(), 10);
    EXPECT_EQ(provider->fetches, 1);
    EXPECT_TRUE(cds.CanFetchMore());
    EXPECT_EQ(cds.ValueAt(9, 0).toInteger(), 10);
    EXPECT_TRUE(cds.ValueAt(10, 0).isNull());

    // Walking past the packet fetches the next one.
    for (int i = 0; i < 10; ++i) cds.Next();
    EXPECT_EQ(cds.RecordCount(), 20);
    EXPECT_EQ(cds.Fields(0)->AsInteger(), 11);
    EXPECT_EQ(cds.RecNo(), 11);

    cds.Last();
    EXPECT_EQ(cds.RecordCount(), 25);
    EXPECT_EQ(cds.Fields(0)->AsInteger(), 25);
    EXPECT_FALSE(cds.CanFetchMore());
    EXPECT_FALSE(provider->open) << "a source at its end is let go";
    cds.Next();
    EXPECT_TRUE(cds.Eof());

    // Closed before the end: the source goes too.
    cds.Close();
    cds.Open();
    EXPECT_TRUE(provider->open);
    EXPECT_EQ(cds.RecordCount(), 10);
    cds.Close();
    EXPECT_FALSE(provider->open);
}

TEST(ClientDataSetTest, EdgesOfPacketsAndSources)
{
    struct Case {
        int total, packet, firstCount;
        bool more;
    } cases[] = {{0, 10, 0, false}, {10, 10, 10, true}, {9, 10, 9, false}, {25, -1, 25, false}, {3, 1, 1, true}};
    for (const Case& c : cases) {
        TClientDataSet cds;
        cds.SetProvider(std::make_unique<CountingProvider>(c.total));
        cds.PacketRecords = c.packet;
        cds.Open();
        EXPECT_EQ(cds.RecordCount(), c.firstCount) << c.total << "/" << c.packet;
        EXPECT_EQ(cds.CanFetchMore(), c.more) << c.total << "/" << c.packet;
        EXPECT_EQ(cds.Eof(), c.total == 0);
        int seen = 0;
        for (cds.First(); !cds.Eof(); cds.Next()) ++seen;
        EXPECT_EQ(seen, c.total) << c.total << "/" << c.packet;
    }

    TClientDataSet failing;
    failing.SetProvider(std::make_unique<CountingProvider>(5, true));
    EXPECT_THROW(failing.Open(), EDatabaseError);
    EXPECT_FALSE(failing.Active());
    TClientDataSet none;
    EXPECT_THROW(none.Open(), EDatabaseError);
}

namespace {

// Rows of a name and a number, some null, handed out two at a time.
class TableProvider : public TDataSetProvider {
public:
    std::vector<TFieldDef> Open() override
    {
        next_ = 0;
        return {TFieldDef("Name", ftString, 10), TFieldDef("N", ftInteger, 0)};
    }
    std::vector<std::vector<Variant>> Fetch(int count) override
    {
        static const std::vector<std::pair<const char*, int>> rows = {
            {"b", 2}, {"a", 10}, {nullptr, 3}, {"c", 2}, {"a", 1}};
        std::vector<std::vector<Variant>> out;
        while (next_ < rows.size() && (count < 0 || int(out.size()) < count)) {
            const auto& [name, n] = rows[next_++];
            out.push_back({name ? Variant(QString::fromLatin1(name)) : Variant::null(), Variant(n)});
        }
        return out;
    }
    void Close() override {}

private:
    std::size_t next_ = 0;
};

QStringList rowsOf(const TDataSet& d)
{
    QStringList out;
    for (int r = 0; r < d.RecordCount(); ++r)
        out << (d.ValueAt(r, 0).isNull() ? QString() : d.ValueAt(r, 0).toString()) + u':' + d.ValueAt(r, 1).toString();
    return out;
}

} // namespace

TEST(ClientDataSetTest, IndexFieldNamesSortTheRowsAndRecNoMoves)
{
    TClientDataSet cds;
    cds.SetProvider(std::make_unique<TableProvider>());
    cds.PacketRecords = 2;
    cds.Open();
    ASSERT_EQ(cds.RecordCount(), 2);

    // Numbers by value (10 after 2), ties in the source's order; every row
    // is fetched first.
    cds.SetIndexFieldNames("N");
    EXPECT_EQ(rowsOf(cds), QStringList({"a:1", "b:2", "c:2", ":3", "a:10"}));
    EXPECT_EQ(cds.RecNo(), 1);
    // Nulls first, then by the second field.
    cds.SetIndexFieldNames("name;n");
    EXPECT_EQ(rowsOf(cds), QStringList({":3", "a:1", "a:10", "b:2", "c:2"}));
    // An unknown field raises and keeps the order.
    EXPECT_THROW(cds.SetIndexFieldNames("Nowhere"), EDatabaseError);
    EXPECT_EQ(cds.IndexFieldNames(), "name;n");
    EXPECT_EQ(rowsOf(cds), QStringList({":3", "a:1", "a:10", "b:2", "c:2"}));
    // The order holds across reopening; clearing it gives the source's back.
    cds.Close();
    cds.Open();
    EXPECT_EQ(rowsOf(cds), QStringList({":3", "a:1", "a:10", "b:2", "c:2"}));
    cds.SetIndexFieldNames("");
    EXPECT_EQ(rowsOf(cds), QStringList({"b:2", "a:10", ":3", "c:2", "a:1"}));

    // Record numbers: within the rows held, else nothing moves.
    EXPECT_TRUE(cds.SetRecNo(4));
    EXPECT_EQ(cds.RecNo(), 4);
    EXPECT_EQ(cds.Fields(0)->AsString(), "c");
    for (int bad : {0, 6, -1}) {
        EXPECT_FALSE(cds.SetRecNo(bad)) << bad;
        EXPECT_EQ(cds.RecNo(), 4) << bad;
    }
    cds.Close();
    EXPECT_THROW(cds.SetRecNo(1), EDatabaseError);
}

// A copy of a data set fetched in packets holds every row; a parameter
// holds such a data set as its value until another value replaces it.
TEST(ClientDataSetTest, RowsProviderCopiesAWholeDataSetAndAParameterHoldsOne)
{
    TClientDataSet source;
    source.SetProvider(std::make_unique<TableProvider>());
    source.PacketRecords = 2;
    auto copy = std::make_shared<TClientDataSet>();
    copy->SetProvider(TRowsProvider::FromDataSet(source));
    copy->PacketRecords = 3;
    copy->Open();
    EXPECT_EQ(copy->FieldNames(), QStringList({"Name", "N"}));
    EXPECT_EQ(copy->Fields(1)->DataType(), ftInteger);
    copy->Last();
    EXPECT_EQ(rowsOf(*copy), QStringList({"b:2", "a:10", ":3", "c:2", "a:1"}));
    // Reopened, the rows come again from the first.
    copy->Close();
    copy->Open();
    EXPECT_EQ(copy->Fields(0)->AsString(), "b");

    TParam param("Result", ptResult);
    param.SetAsDataSet(copy);
    EXPECT_EQ(param.DataType, ftDataSet);
    EXPECT_EQ(param.AsDataSet(), copy.get());
    EXPECT_FALSE(param.IsNull());
    EXPECT_EQ(param.AsString(), "");
    param.SetAsString("x");
    EXPECT_EQ(param.AsDataSet(), nullptr);
    EXPECT_EQ(param.DataType, ftString);
    param.SetAsDataSet(copy);
    param.Clear();
    EXPECT_EQ(param.AsDataSet(), nullptr);
    EXPECT_TRUE(param.IsNull());
}
