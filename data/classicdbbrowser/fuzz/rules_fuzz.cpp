// A server's column, rule, default and domain texts (a peer's replies) read
// by a driver's patterns and written into a field's attribute sets of an
// in-memory dictionary.  The first byte picks the driver; the rest holds up
// to six texts separated by NUL bytes: the column's own text, its rule, its
// default, its type's text, the type's rule and the type's default.  Either
// the chain is written (one set for the field, a chain of inherited sets
// without a cycle, every check and default valid for the engine or one
// whole comment) or the engine's error leaves the dictionary as it was.
#include "classicdbbrowser/ExplImp.h"

#include "vqe/Errors.h"

#include <QByteArray>
#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// "/*", then text whose first "*/" ends it (the opener's star does not
// close it: "/*/" opens a comment holding "/").
bool WholeComment(const QString& text)
{
    return text.size() >= 4 && text.startsWith(QLatin1String("/*"))
           && text.indexOf(QLatin1String("*/"), 2) == text.size() - 2;
}

void CheckValue(const QList<TDrFieldDesc>& fields, int kind, const QString& field, const QString& value)
{
    if (value.isEmpty() || WholeComment(value)) return;
    try {
        DrCheckExpression(fields, kind, field, value);
    } catch (const EDBEngineError& e) {
        fprintf(stderr, "REFUSED kind %d field %s value [%s]: %s\n", kind, qPrintable(field), qPrintable(value),
                qPrintable(e.Message()));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const drivers[] = {"QUILLITE", "MSSQL", "SYBASE", "ORACLE", "DB2", "INFORMIX", "SQLITE"};
    static std::unique_ptr<TDrStore> store;
    static TDrObjId table;
    static int runs = 0;
    if (!store || ++runs % 200 == 0) {
        store = TDrStore::Create(QStringLiteral(":memory:"), QStringLiteral("DICT"));
        const TDrObjId db =
            store->AddObject(QStringLiteral("DATABASE"), {{QStringLiteral("NAME"), QStringLiteral("SHOP")}});
        store->Relate(QStringLiteral("DATABASE"), store->RootId(), db);
        table = store->AddObject(QStringLiteral("TABLE"), {{QStringLiteral("NAME"), QStringLiteral("ORDERS")}});
        store->Relate(QStringLiteral("TABLE"), db, table);
        for (const char* name : {"AMOUNT", "TAX"}) {
            const TDrObjId f =
                store->AddObject(QStringLiteral("FIELD"), {{QStringLiteral("NAME"), QString::fromLatin1(name)}});
            store->Relate(QStringLiteral("FIELD"), table, f);
        }
    }
    if (size == 0) return 0;
    const QString driver = QString::fromLatin1(drivers[data[0] % 7]);
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split('\0');
    const auto part = [&](int i) { return i < parts.size() ? QString::fromUtf8(parts.at(i)) : QString(); };
    ExplImp::TServerColumn column;
    column.Name = QStringLiteral("AMOUNT");
    column.Text = part(0);
    column.RuleName = QStringLiteral("r");
    column.RuleText = part(1);
    column.DefaultName = QStringLiteral("d");
    column.DefaultValueText = part(2);
    column.TypeName = part(3).isEmpty() ? QString() : QStringLiteral("DOM") + QString::number(data[0] % 3);
    column.TypeText = part(3);
    column.TypeRuleName = QStringLiteral("tr");
    column.TypeRuleText = part(4);
    column.TypeDefaultName = QStringLiteral("td");
    column.TypeDefaultText = part(5);
    const ExplImp::TColumnRules rules = ExplImp::ColumnRules(driver, column);
    const TDrObjId field =
        store->FindObject(QStringLiteral("FIELD"), (data[0] & 0x80) ? QStringLiteral("TAX") : QStringLiteral("AMOUNT"));
    const QByteArray before = store->ExportBytes();
    try {
        ExplImp::ApplyColumnRules(*store, table, field, rules);
    } catch (const EDBEngineError&) {
        if (store->ExportBytes() != before) std::abort();
        return 0;
    }
    const QList<TDrObjId> first = store->Related(field, QStringLiteral("EXTFIELD"));
    if (first.size() > 1 || (!rules.Empty() && first.isEmpty())) std::abort();
    const QList<TDrFieldDesc> fields = ExplImp::MakeVQEFldDescs(*store, table);
    const QString fieldName = store->Values(field).value(QStringLiteral("NAME"));
    QSet<qint64> seen;
    for (TDrObjId set = first.value(0); !set.IsNull(); set = store->Related(set, QStringLiteral("INHERITS")).value(0)) {
        if (seen.contains(set.ObjId)) std::abort();
        seen.insert(set.ObjId);
        const QMap<QString, QString> values = store->Values(set);
        CheckValue(fields, drExprField, fieldName, values.value(QStringLiteral("SRVCHECK")));
        CheckValue(fields, drExprDefault, fieldName, values.value(QStringLiteral("DEFAULT")));
    }
    return 0;
}
