// The code-query service over our declaration parser (see PascalCodeQuery.h).
#include "ornithhostcore/PascalCodeQuery.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Gives each TPasCodeQuery its own connection name, since Qt keeps connections in one table by
// name. Relaxed ordering is enough because only uniqueness counts.
QAtomicInt pcqConnections;

// Packs the details into one text of Key=Value lines. The parser's columns count from 0 and the
// stored ones from 1, hence the added 1; lines are stored unchanged.
QString pcqAttributes(const TPasRoutine& R)
{
    QStringList lines;
    if (R.ParamsSpan.IsValid()) {
        lines << QStringLiteral("ParamsStartLine=%1").arg(R.ParamsSpan.Start.Line)
              << QStringLiteral("ParamsStartCol=%1").arg(R.ParamsSpan.Start.Column + 1)
              << QStringLiteral("ParamsEndLine=%1").arg(R.ParamsSpan.End.Line)
              << QStringLiteral("ParamsEndCol=%1").arg(R.ParamsSpan.End.Column + 1);
    }
    if (R.Kind == TPasRoutineKind::Function || R.Kind == TPasRoutineKind::Operator)
        lines << QStringLiteral("ReturnType=%1").arg(R.ResultType);
    return lines.join(u'\n');
}

// The bind positions follow the column order of the methods table, so a change to either must be
// made in both.
void pcqInsert(QSqlQuery& Q, const TPasRoutine& R, const QString& Qualified, int Subtype)
{
    // An implementation ends where its body ends. A declaration, or an implementation without a
    // body, ends with the routine's own span.
    const TPasPos end = Subtype == PasSymbolImplementation && R.HasBody ? R.Body.End : R.Span.End;
    Q.bindValue(0, R.Name);
    Q.bindValue(1, Qualified);
    Q.bindValue(2, R.Span.Start.Line);
    Q.bindValue(3, R.Span.Start.Column + 1);
    Q.bindValue(4, end.Line);
    Q.bindValue(5, end.Column + 1);
    Q.bindValue(6, pcqAttributes(R));
    Q.bindValue(7, Subtype);
    Q.exec();
}

// Adds the methods of a type and, by recursion, of its nested types, all as declarations. The name
// is built from the types only, as in "TOuter.TInner.Run", with no unit in front.
void pcqInsertType(QSqlQuery& Q, const TPasType& T, const QString& Outer)
{
    const QString name = Outer.isEmpty() ? T.Name : Outer + u'.' + T.Name;
    for (const TPasRoutine& m : T.Methods) pcqInsert(Q, m, name + u'.' + m.Name, PasSymbolDeclaration);
    for (const TPasType& n : T.NestedTypes) pcqInsertType(Q, n, name);
}

// Owns the query object, so the database lasts as long as this connection. Copies of the
// QSqlDatabase should be dropped before it goes, because its end removes the Qt connection they
// refer to.
class TPasCodeQueryConnection : public TInterfacedObject, public IOTACodeQueryConnection {
public:
    KX_INTERFACES(IOTACodeQueryConnection)
    explicit TPasCodeQueryConnection(const QString& Source) : query_(Source) {}
    QSqlDatabase Database() override { return query_.Database(); }
    bool IsOpen() const { return query_.IsOpen(); }

private:
    TPasCodeQuery query_;
};

class TPasCodeQueryServices : public TInterfacedObject, public IOTACodeQueryServices {
public:
    KX_INTERFACES(IOTACodeQueryServices)
    IPtr<IOTACodeQueryConnection> OpenConnection(const IPtr<IOTAEditBuffer>& Buffer) override
    {
        if (!Buffer) return {};
        const IPtr<IOTAEditReader> reader = Buffer->CreateReader();
        if (!reader) return {};
        // The whole buffer is read and parsed once, here. Later edits show only in a connection
        // opened after them.
        IPtr<TPasCodeQueryConnection> c(new TPasCodeQueryConnection(reader->GetText(0, reader->GetSize())));
        return c->IsOpen() ? IPtr<IOTACodeQueryConnection>(c) : IPtr<IOTACodeQueryConnection>();
    }
};

} // namespace

kx::ExtensionHandle kx::addPascalCodeQueryService()
{
    return kx::addExtension(IPtr<IInterface>(static_cast<IOTACodeQueryServices*>(new TPasCodeQueryServices)),
                            QStringLiteral("TPasCodeQueryServices"));
}

// Parses the source and fills a database in memory that belongs to this one connection. If it
// cannot be opened no table is made, and IsOpen tells the caller.
TPasCodeQuery::TPasCodeQuery(const QString& Source)
    : FConnection(QStringLiteral("ornith-codequery-%1").arg(pcqConnections.fetchAndAddRelaxed(1))),
      FUnit(ParsePascalUnit(Source))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open()) return;
    QSqlQuery q(db);
    q.exec(QStringLiteral(
        "CREATE TABLE methods (name TEXT, qualified_name TEXT, start_line INTEGER, "
        "start_col INTEGER, end_line INTEGER, end_col INTEGER, attributes TEXT, symbol_subtype INTEGER)"));
    // One transaction spans all the inserts; SQLite would otherwise commit after each of them.
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO methods VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const TPasType& t : FUnit.Types) pcqInsertType(q, t, QString());
    for (const TPasRoutine& r : FUnit.Routines) {
        // A body settles it. Without one, a routine still counts as implemented in a module that
        // is not a unit, or behind "implementation" in a unit, unless it is marked forward. An
        // external routine in the implementation part is thus an implementation, and one in the
        // interface part a declaration.
        const bool implemented =
            r.HasBody || r.InlineCode
            || (FUnit.Kind != TPasModuleKind::Unit && !r.Directives.contains(QStringLiteral("forward")))
            || (FUnit.ImplementationStart.IsValid() && r.Span.Start.Offset > FUnit.ImplementationStart.Offset
                && !r.Directives.contains(QStringLiteral("forward")));
        pcqInsert(q, r, r.QualifiedName, implemented ? PasSymbolImplementation : PasSymbolDeclaration);
    }
    db.commit();
}

TPasCodeQuery::~TPasCodeQuery()
{
    {
        // The inner block ends the life of this handle before removeDatabase runs; Qt warns that
        // the connection is still in use if a handle remains. The false keeps the lookup from
        // opening a connection that is closed.
        QSqlDatabase db = QSqlDatabase::database(FConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(FConnection);
}

// Passing false matters here, as the default would try to open a closed connection merely because
// someone asked.
bool TPasCodeQuery::IsOpen() const { return QSqlDatabase::database(FConnection, false).isOpen(); }

QSqlDatabase TPasCodeQuery::Database() const { return QSqlDatabase::database(FConnection, false); }
