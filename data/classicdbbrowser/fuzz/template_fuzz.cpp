// Any text as a template expanded against a fixed tree of definition-driven
// objects (a root with its tables, each with its columns, read from small
// in-memory data sets).  The expansion ends with a text or the explorer's
// error (or a data-set error for a format it cannot fill), never a crash or
// a loop.
#include "classicdbbrowser/ExplDx.h"

#include "data/DataSet.h"
#include "data/Fields.h"
#include "rtl/Exceptions.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace DbExplIF;
using namespace ExplDx;

// The rows of one set: tables, or the columns of a table.
class TFixedRows : public TDataSet {
public:
    TFixedRows(QStringList fields, std::vector<std::vector<Variant>> rows)
        : fields_(std::move(fields)), rows_(std::move(rows))
    {}

protected:
    // Field definitions go in before the rows, and a row's values are matched to them by position,
    // so each row needs as many values as there are names in fields_. Every field is a string of
    // up to 40 characters.
    void InternalOpen() override
    {
        for (const QString& f : fields_) AddFieldDef(TFieldDef(f, ftString, 40));
        for (const auto& row : rows_) AppendRow(row);
    }

private:
    QStringList fields_;
    std::vector<std::vector<Variant>> rows_;
};

class TFuzzRoot : public TERoot {
public:
    TFuzzRoot() : TERoot(nullptr) { SetName(QStringLiteral("Fuzz")); }
    // The function-local static gives the class one descriptor at a fixed address, linked to
    // TERoot's. ClassType returns the same pointer for every instance.
    static TExploreObjectClass StaticClass()
    {
        static const TExploreClass cls{"TFuzzRoot", TERoot::StaticClass()};
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }
    bool GetActive() const override { return true; }
    // The depth of the tree is bounded here: a source without a definition (the root) gets Tables,
    // a Table gets Columns, and a Column gets nothing, so the nesting ends there.
    void CreateRefs(TEObjectRefs* refs) override
    {
        const QString source = refs->SourceDef() ? refs->SourceDef()->ObjectClass() : QString();
        if (source.isEmpty())
            (new TEObjectRef(refs, QStringLiteral("Table"), QStringLiteral("Tables")))->SetRefType(rfOwns);
        else if (source == QLatin1String("Table"))
            (new TEObjectRef(refs, QStringLiteral("Column"), QStringLiteral("Columns")))->SetRefType(rfOwns);
    }
    TEObjectDef* CreateDef(const QString& objectClass) override
    {
        auto* def = new TEObjectDef(this, objectClass);
        def->SetNewObject(PlainObjectClass);
        def->DescribeDataset(PropDefClass);
        def->Describe();
        return def;
    }
    // A set of tables gets two fixed rows; any other set is taken as the columns of its owner. The
    // owner's name goes into the first column's name, so under EMP the rows are EMP_ID and NOTE.
    // NOTE has a null Type, which lets a template meet a missing value.
    TDataSet* CreateDataset(TEObjectSet* set) override
    {
        if (set->ObjectClass() == QLatin1String("Table"))
            return new TFixedRows({QStringLiteral("NAME"), QStringLiteral("Type")},
                                  {{Variant(QStringLiteral("EMP")), Variant(QStringLiteral("TABLE"))},
                                   {Variant(QStringLiteral("DEPT")), Variant(QStringLiteral("VIEW"))}});
        const QString table = set->Owner()->Name();
        return new TFixedRows({QStringLiteral("NAME"), QStringLiteral("Type")},
                              {{Variant(table + QStringLiteral("_ID")), Variant(QStringLiteral("INTEGER"))},
                               {Variant(QStringLiteral("NOTE")), Variant::null()}});
    }
};

struct Tree {
    // Order matters: both modules are initialized before MDManager is used, and the definitions
    // are loaded before the root and its sets are made. Each later node is reached through the one
    // before it.
    Tree()
    {
        DbExplIF::initialization();
        RudCtrl::initialization();
        // Template Self names itself in its own body, so an input that uses it tests that a
        // self-referring expansion ends.
        RudCtrl::MDManager()->LoadFromText(QStringLiteral("[FuzzRoot Properties]\n"
                                                          "Table:Name=NAME\n"
                                                          "Table:Dataset=NAME=ftString:40,Type=ftString:40\n"
                                                          "Table:Attrs=NAME=Name:1,Type=Type:1\n"
                                                          "Column:Name=NAME\n"
                                                          "Column:Dataset=NAME=ftString:40,Type=ftString:40\n"
                                                          "Column:Attrs=NAME=Name:1,Type=Type:1\n"
                                                          "Template:Decl=`N` `=Type`\n"
                                                          "Template:Self=`ETemplates Self`\n"));
        root = new TFuzzRoot;
        tables = root->GetOSet(QStringLiteral("Table"));
        emp = static_cast<TEObjects*>(tables->Children()->ByName(QStringLiteral("EMP")));
        column = static_cast<TEObjects*>(emp->GetOSet(QStringLiteral("Column"))->Children()->Items(0));
    }
    TFuzzRoot* root;
    TEObjectSet* tables;
    TEObjects* emp;
    TEObjects* column;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An empty input has no selector byte to read. The upper limit keeps the work of one run
    // small.
    if (size == 0 || size > 4096) return 0;
    // Built on the first run and never deleted, so the later runs share one tree and no destructor
    // runs at exit.
    static Tree& tree = *new Tree;
    // The first byte chooses the node, the rest is the text.
    TEObjects* nodes[] = {tree.root, tree.tables, tree.emp, tree.column};
    // For example, a first byte of 6 gives 6 % 4 = 2, the EMP table.
    TEObjects* node = nodes[data[0] % 4];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        const QString result = node->ExpandTemplates(text);
        // Text without a backquote holds no template and must come back unchanged. The comparison
        // uses the decoded text, so bytes that are not valid UTF-8 cannot cause a false mismatch.
        if (!text.contains(QLatin1Char('`')) && result != text) std::abort();
    } catch (const Exception&) {
        // The explorer's error (or a format the data cannot fill).
    }
    return 0;
}
