/*
 * Exercises statement parameters and the data set cursor. Parameters are tested by kind name,
 * through their Qt properties and by lookup in a list. For the cursor, two small data sets
 * implement InternalOpen, which runs during Open: one defines fields and appends rows, the other
 * throws after its first field. First, Next and Last then move over the rows that were appended.
 */
#include "data/Params.h"
#include "data/DataSet.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QMetaProperty>

namespace {

TEST(ParamsTest, ParamTypeNamesReadBackExactly)
{
    const char* names[] = {"ptUnknown", "ptInput", "ptOutput", "ptInputOutput", "ptResult"};
    ASSERT_EQ(ParamTypeCount, 5);
    for (int i = 0; i < ParamTypeCount; ++i) {
        EXPECT_EQ(ParamTypeName(TParamType(i)), names[i]);
        TParamType t = ptUnknown;
        ASSERT_TRUE(ParamTypeFromName(names[i], t));
        EXPECT_EQ(int(t), i);
    }
    TParamType t = ptInput;
    EXPECT_FALSE(ParamTypeFromName("ptinput", t));
    EXPECT_EQ(t, ptInput);
    EXPECT_EQ(ParamTypeName(TParamType(9)), QString());
}

// Each As... property is visible through the meta-object; writing it sets
// the value and the data type, and reading gives the value back.
TEST(ParamsTest, AsPropertiesThroughTheMetaObject)
{
    struct Case {
        const char* property;
        QVariant value;
        TFieldType type;
        QString asString;
    };
    // AsDate takes a day count: 45000 days after 1899-12-30 is 2023-03-15. The AsLargeInt value
    // needs 41 bits, so a detour through a 32-bit integer would lose it.
    const Case cases[] = {
        {"AsString", QVariant(QStringLiteral("Grüße")), ftString, QStringLiteral("Grüße")},
        {"AsInteger", QVariant(-42), ftInteger, QStringLiteral("-42")},
        {"AsSmallInt", QVariant(7), ftSmallint, QStringLiteral("7")},
        {"AsLargeInt", QVariant(qint64(1) << 40), ftLargeint, QStringLiteral("1099511627776")},
        {"AsFloat", QVariant(2.5), ftFloat, QStringLiteral("2.5")},
        {"AsBoolean", QVariant(true), ftBoolean, QStringLiteral("True")},
        {"AsDate", QVariant(45000.0), ftDate, QStringLiteral("2023-03-15")},
        {"AsMemo", QVariant(QStringLiteral("long text")), ftMemo, QStringLiteral("long text")},
        {"AsBlob", QVariant(QByteArray("\x01\x02", 2)), ftBlob, QString::fromLatin1("\x01\x02", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        TParam p(QStringLiteral("P1"));
        const int index = p.metaObject()->indexOfProperty(c.property);
        // indexOfProperty gives -1 for an unknown name, so this must hold before the property is
        // fetched.
        ASSERT_GE(index, 0);
        const QMetaProperty prop = p.metaObject()->property(index);
        ASSERT_TRUE(prop.isWritable());
        ASSERT_TRUE(prop.write(&p, c.value));
        EXPECT_EQ(p.DataType, c.type);
        EXPECT_FALSE(p.IsNull());
        EXPECT_EQ(prop.read(&p), c.value);
        EXPECT_EQ(p.AsString(), c.asString);
    }
}

TEST(ParamsTest, ListFindsNamesIgnoringCaseAndRefusesUnknownOnes)
{
    TParams params;
    params.CreateParam(ftInteger, QStringLiteral("Id"), ptInput);
    TParam* out = params.CreateParam(ftString, QStringLiteral("Name"), ptOutput);
    EXPECT_EQ(params.Count(), 2);
    EXPECT_EQ(params.FindParam(QStringLiteral("NAME")), out);
    EXPECT_EQ(params.FindParam(QStringLiteral("Other")), nullptr);
    try {
        params.ParamByName(QStringLiteral("Other"));
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Parameter 'Other' not found"));
    }
    // Two parameters have the indexes 0 and 1, so 2 is the first one out of range.
    EXPECT_THROW(params.Items(2), EDatabaseError);
    TParam* p = params.Items(0);
    EXPECT_TRUE(p->IsNull());
    // A null reads as 0 here, so IsNull is needed to tell it from a stored zero.
    EXPECT_EQ(p->AsInteger(), 0);
    // Setting the type through the property system checks its range, and the exception passes out
    // through setProperty.
    EXPECT_THROW(p->setProperty("DataType", 200), EDatabaseError);
}

// Field definitions come first, then rows whose values follow the field order.
class FixedRows : public TDataSet {
protected:
    void InternalOpen() override
    {
        AddFieldDef({QStringLiteral("ID"), ftInteger, 0});
        AddFieldDef({QStringLiteral("NAME"), ftString, 20});
        AppendRow({Variant(1), Variant(QStringLiteral("one"))});
        AppendRow({Variant(2)}); // a short row: the rest is null
    }
};

// Throws after a field was defined, so the test can see whether a failed Open leaves that field
// behind.
class FailingOpen : public TDataSet {
protected:
    void InternalOpen() override
    {
        AddFieldDef({QStringLiteral("ID"), ftInteger, 0});
        throw EDatabaseError(QStringLiteral("refused"));
    }
};

TEST(DataSetTest, CursorWalksTheRowsAndFieldsGiveTheirValues)
{
    FixedRows ds;
    // Moving the cursor of a data set that is not open is an error.
    EXPECT_THROW(ds.Next(), EDatabaseError);
    ds.Open();
    ASSERT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.FieldNames(), QStringList({"ID", "NAME"}));
    EXPECT_EQ(ds.RecordCount(), 2);
    QStringList seen;
    for (ds.First(); !ds.Eof(); ds.Next())
        seen << ds.FieldByName(QStringLiteral("id"))->AsString() + u':' + ds.Fields(1)->AsString();
    // The short second row has a null NAME, which reads as empty text and gives "2:".
    EXPECT_EQ(seen, QStringList({"1:one", "2:"}));
    // The loop ended at Eof; Last puts the cursor back on row 2, and RecNo counts from 1.
    ds.Last();
    EXPECT_TRUE(ds.Fields(1)->IsNull());
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_THROW(ds.FieldByName(QStringLiteral("missing")), EDatabaseError);
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 0);

    FailingOpen bad;
    EXPECT_THROW(bad.Open(), EDatabaseError);
    EXPECT_FALSE(bad.Active());
    // The ID field added before the throw is gone again, as after Close.
    EXPECT_EQ(bad.FieldCount(), 0);
}

} // namespace
