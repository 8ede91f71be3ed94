/*
 * Connects a database object to a backend and loads query and table rows from it into in-memory
 * data sets. A data set borrows its connection through OpenDatabase, which attaches it once, and
 * InternalClose or the destructor gives it back to the session. Results are read whole into a
 * TVqeResult, narrowed by filter or range, and only then handed to Fill. A query filters a kept
 * copy of its rows, so changing the filter does not run the statement again, while a table passes
 * its filter to the backend and applies its range here.
 */
#include "vqe/DBTables.h"

#include "SqliteBackend.h"

#include "Drivers.h"

#include "vqe/Errors.h"
#include "vqe/Session.h"

#include <QMap>

// The base starts with an empty text because the message is built from the stored list: the
// non-empty messages are joined by line breaks, so "a", "" and "b" give two lines.
EDBEngineError::EDBEngineError(QList<TDBError> errors) : EDatabaseError(QString()), errors_(std::move(errors))
{
    QStringList lines;
    for (const TDBError& e : std::as_const(errors_))
        if (!e.Message.isEmpty()) lines.append(e.Message);
    SetMessage(lines.join(QLatin1Char('\n')));
}

EDBEngineError::EDBEngineError(int code, const QString& message, int native)
    : EDBEngineError(QList<TDBError>{TDBError{code, native, message}})
{}

EDBEngineError::~EDBEngineError() = default;
ENoResultSet::~ENoResultSet() = default;

namespace {} // namespace

// A null session stands for the global one, so session_ can be used without a check everywhere
// else.
TDatabase::TDatabase(TSession* session) : session_(session ? session : &::Session()) { session_->AddDatabase(this); }

// Close comes first because it still notifies the session; only then does the object leave the
// session's list.
TDatabase::~TDatabase()
{
    Close();
    session_->RemoveDatabase(this);
}

void TDatabase::SetDatabaseName(const QString& name)
{
    // Open uses this name to look up the alias when no alias name is set, so it must stay fixed
    // while the connection lives.
    if (Connected())
        throw EDBEngineError(VqeErr::InvalidParam, QStringLiteral("Cannot change the name of an open database"));
    databaseName_ = name;
}

void TDatabase::SetAliasName(const QString& name)
{
    if (Connected())
        throw EDBEngineError(VqeErr::InvalidParam, QStringLiteral("Cannot change the alias of an open database"));
    aliasName_ = name;
}

void TDatabase::Open()
{
    // Opening twice does nothing. Until the backend has opened, only locals change, so a throw
    // leaves the database closed.
    if (Connected()) return;
    const QString alias = aliasName_.isEmpty() ? databaseName_ : aliasName_;
    QString driver;
    QStringList lines;
    TConfigModes mode = 0;
    const TConfigModes saved = session_->ConfigMode();
    // The lookup runs under cmAll and the saved mode is put back before the result is tested, so
    // the throw for an unknown name does not leave the session in the wider mode.
    session_->SetConfigMode(cmAll);
    const bool found = session_->FindAlias(alias, &driver, &lines, &mode);
    session_->SetConfigMode(saved);
    if (!found) throw EDBEngineError(VqeErr::Unknown, QStringLiteral("Unknown database: %1").arg(alias));
    QMap<QString, QString> params;
    // Later entries replace earlier ones: driver defaults, then the alias, then this object's own
    // parameters. Keys are upper-cased so that differing case still meets in one entry, and the
    // extra 1 skips the separator after the name.
    for (const QString& line : session_->GetDriverParams(driver) + lines + params_)
        params.insert(ParamName(line).toUpper(), line.mid(ParamName(line).size() + 1));
    const bool odbc = mode == cfmVirtual || session_->IsOdbcDriver(driver);
    std::unique_ptr<TVqeBackend> backend = CreateBackend(driver, odbc);
    // A password the alias lacks comes from the session's list, then its handler.
    QStringList passwords = session_->Passwords();
    // The first try uses the parameters as configured. With two session passwords, tries two and
    // three use them in order, and after that the handler is asked before each further try until
    // it declines.
    for (int attempt = 0;; ++attempt) {
        try {
            backend->Open(params);
            break;
        } catch (const EDBEngineError& e) {
            // Only a missing or refused password is worth another try; other engine errors leave
            // at once.
            if (e.ErrorCode() != VqeErr::PasswordRequired) throw;
            if (attempt < passwords.size()) {
                params.insert(QStringLiteral("PASSWORD"), passwords.at(attempt));
            } else if (session_->GetPassword()) {
                // The list is read again because the handler is expected to have added its
                // password at the end. A true answer therefore requires a non-empty list.
                passwords = session_->Passwords();
                params.insert(QStringLiteral("PASSWORD"), passwords.last());
            } else {
                throw;
            }
            // Each retry gets a new backend, so no state of the failed attempt carries over.
            backend = CreateBackend(driver, odbc);
        }
    }
    backend_ = std::move(backend);
    driverName_ = driver;
    session_->NotifyEvent(TDBEvent::dbOpen, this);
}

void TDatabase::Close()
{
    if (!Connected()) return;
    // An open transaction is rolled back, not committed. An engine error from that is dropped so
    // that the connection is still released.
    if (backend_->InTransaction()) {
        try {
            backend_->Rollback();
        } catch (const EDBEngineError&) {
        }
    }
    // The backend is gone before the session hears of the close.
    backend_.reset();
    session_->NotifyEvent(TDBEvent::dbClose, this);
}

namespace {
// Guards the calls that need a connection: a closed database gives a CannotOpen error instead of a
// null pointer.
TVqeBackend* checked(const TDatabase* db)
{
    if (!db->Handle())
        throw EDBEngineError(VqeErr::CannotOpen, QStringLiteral("Database %1 is not open").arg(db->DatabaseName()));
    return db->Handle();
}
} // namespace

void TDatabase::StartTransaction() { checked(this)->StartTransaction(isolation_); }

void TDatabase::Commit() { checked(this)->Commit(); }

void TDatabase::Rollback() { checked(this)->Rollback(); }

// Unlike the calls above, this one answers false on a closed database instead of throwing.
bool TDatabase::InTransaction() const { return backend_ && backend_->InTransaction(); }

// Only the row count is returned; rows the statement may produce are dropped.
qint64 TDatabase::Execute(const QString& sql) { return checked(this)->Execute(sql).RowsAffected; }

QStringList TDatabase::GetTableNames(bool systemTables)
{
    QStringList names;
    // A table with an extension is listed with it: ORDERS and DB give ORDERS.DB.
    for (const TVqeTableInfo& t : checked(this)->Tables(systemTables))
        names.append(t.Extension.isEmpty() ? t.Name : t.Name + QLatin1Char('.') + t.Extension);
    return names;
}

// Data sets

TDBDataSet::TDBDataSet() = default;

TDBDataSet::~TDBDataSet()
{
    // Gives the connection back in case the data set is destroyed while still holding it, with the
    // detach before the session's close as in InternalClose.
    if (database_) {
        database_->DetachDataSet();
        database_->Session()->CloseDatabase(database_);
        database_ = nullptr;
    }
}

void TDBDataSet::SetDatabaseName(const QString& name)
{
    if (Active()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    databaseName_ = name;
}

TSession* TDBDataSet::DBSession() const { return database_ ? database_->Session() : &::Session(); }

TDatabase* TDBDataSet::OpenDatabase()
{
    // Attaches only when no connection is held, so repeated calls stay matched by the single
    // detach on close.
    if (!database_) {
        database_ = ::Session().OpenDatabase(databaseName_);
        database_->AttachDataSet();
    }
    return database_;
}

void TDBDataSet::InternalClose()
{
    if (database_) {
        TDatabase* db = database_;
        // Cleared before the calls below, so a second call finds nothing to release. Error paths
        // can therefore call this whether or not a connection was taken.
        database_ = nullptr;
        db->DetachDataSet();
        db->Session()->CloseDatabase(db);
    }
}

// Consumes the result: the rows are moved out. A caller that needs them later must copy them
// first, as TQuery does with read_.
void TDBDataSet::Fill(TVqeResult&& result)
{
    nativeTypes_ = std::move(result.NativeTypes);
    for (const TFieldDef& def : result.Fields) AddFieldDef(def);
    for (auto& row : result.Rows) AppendRow(std::move(row));
}

CURProps TDBDataSet::GetCursorProps() const
{
    if (!Active()) throw EDBEngineError(VqeErr::InvalidParam, QStringLiteral("The data set is not open"));
    return CURProps{FieldCount(), tableType_.left(260), xltMode_};
}

QList<FLDDesc> TDBDataSet::GetFieldDescs() const
{
    const CURProps props = GetCursorProps();
    QList<FLDDesc> descs;
    for (int i = 0; i < props.iFields; ++i) {
        const TDataSetField* f = Fields(i);
        FLDDesc d;
        // Field numbers count from 1 while Fields counts from 0.
        d.iFldNum = i + 1;
        d.szName = f->FieldName();
        d.iFldType = f->DataType();
        // The list of native types may be shorter than the field list; fields past its end get an
        // empty name here.
        const QString native = i < int(nativeTypes_.size()) ? nativeTypes_[size_t(i)] : QString();
        // Translation mode 0 shows the database's own type name; other modes, or a field without a
        // native name, show the general one.
        d.szType = props.iXltMode == 0 && !native.isEmpty() ? native : FieldTypeName(f->DataType());
        d.iUnits1 = f->Size();
        descs.push_back(d);
    }
    return descs;
}

int TDBDataSet::GetIntProp(unsigned id) const
{
    if (id == curXltMode) return xltMode_;
    throw EDBEngineError(VqeErr::InvalidParam,
                         QStringLiteral("Unknown cursor property 0x%1").arg(id, 8, 16, QLatin1Char('0')));
}

void TDBDataSet::SetIntProp(unsigned id, int value)
{
    if (id != curXltMode)
        throw EDBEngineError(VqeErr::InvalidParam,
                             QStringLiteral("Unknown cursor property 0x%1").arg(id, 8, 16, QLatin1Char('0')));
    // Any value is stored, but GetFieldDescs only tells zero from non-zero.
    xltMode_ = value;
}

QString TDBDataSet::GetStringProp(unsigned id) const
{
    if (id == curTableType) return tableType_.left(260);
    throw EDBEngineError(VqeErr::InvalidParam,
                         QStringLiteral("Unknown cursor property 0x%1").arg(id, 8, 16, QLatin1Char('0')));
}

TQuery::TQuery() = default;
TQuery::~TQuery() = default;

void TQuery::SetSQL(const QString& text) { SetSQL(text.split(QLatin1Char('\n'))); }

void TQuery::SetSQL(const QStringList& lines)
{
    // The handler runs before the close and the assignment, so it still sees the old text, and if
    // it throws, nothing has changed.
    if (onSQLChange_) onSQLChange_();
    if (Active()) Close();
    sql_ = lines;
}

// Returns null when the statement has no result set, with rowsAffected_ set either way. The
// connection stays attached on return and on a throw, so the caller must release it.
std::unique_ptr<TVqeResult> TQuery::CreateHandle()
{
    TDatabase* db = OpenDatabase();
    TVqeResult result = checked(db)->Execute(SQLText());
    rowsAffected_ = result.RowsAffected;
    if (!result.HasRows) return nullptr;
    return std::make_unique<TVqeResult>(std::move(result));
}

void TQuery::ExecSQL()
{
    if (Active()) Close();
    const bool saved = execMode_;
    execMode_ = true;
    std::unique_ptr<TVqeResult> result;
    try {
        result = CreateHandle();
    } catch (...) {
        execMode_ = saved;
        // The base version is called by name: it only releases the connection and leaves read_
        // alone.
        TDBDataSet::InternalClose();
        throw;
    }
    execMode_ = saved;
    TDBDataSet::InternalClose();
}

namespace {

// A filter must stay one expression: no statement end, no comment and no
// unbalanced parenthesis outside its quoted parts.
void checkFilter(const QString& filter)
{
    // Depth doubles as the error flag, since -1 stops the loop. In "a = 1) OR (b = 2" the first
    // parenthesis already gives -1, although the counts balance at the end.
    int depth = 0;
    QChar quote;
    for (int i = 0; i < filter.size(); ++i) {
        const QChar c = filter[i];
        if (!quote.isNull()) {
            // A doubled quote, as in 'it''s', closes the quoted part and opens it again at the
            // next character, so it needs no special case.
            if (c == quote) quote = QChar();
            continue;
        }
        const QChar next = i + 1 < filter.size() ? filter[i + 1] : QChar();
        if (c == u'\'' || c == u'"' || c == u'[') quote = c == u'[' ? QChar(u']') : c;
        else if (c == u';' || (c == u'-' && next == u'-') || (c == u'/' && next == u'*')) depth = -1;
        else if (c == u'(') ++depth;
        else if (c == u')') --depth;
        if (depth < 0) break;
    }
    if (depth != 0 || !quote.isNull())
        throw EDatabaseError(QStringLiteral("Invalid filter expression: %1").arg(filter));
}

} // namespace

void TQuery::InternalOpen()
{
    std::unique_ptr<TVqeResult> result;
    // reusing_ is set only by refilter, which wants the rows already read instead of a new run of
    // the statement.
    if (reusing_ && read_) {
        result = std::make_unique<TVqeResult>(*read_);
    } else {
        try {
            result = CreateHandle();
        } catch (...) {
            TDBDataSet::InternalClose();
            throw;
        }
        if (!result) {
            TDBDataSet::InternalClose();
            throw ENoResultSet();
        }
        // Copied before the filter is applied, so a later filter starts from all the rows and can
        // bring back ones hidden now.
        read_ = std::make_unique<TVqeResult>(*result);
    }
    const QString condition = filtered_ ? filter_.trimmed() : QString();
    if (!condition.isEmpty()) {
        try {
            checkFilter(condition);
            KeepRowsWhere(*result, condition);
        } catch (...) {
            read_.reset();
            TDBDataSet::InternalClose();
            throw;
        }
    }
    Fill(std::move(*result));
}

void TQuery::InternalClose()
{
    // During refilter the copy must outlive this close, as the open that follows reads from it.
    if (!reusing_) read_.reset();
    TDBDataSet::InternalClose();
}

void TQuery::SetFilter(const QString& filter) { refilter(filter, filtered_); }

void TQuery::SetFiltered(bool on) { refilter(filter_, on); }

void TQuery::refilter(const QString& filter, bool filtered)
{
    const QString before = filtered_ ? filter_.trimmed() : QString();
    const QString after = filtered ? filter.trimmed() : QString();
    // Only the condition in effect counts: text changed while filtering is off, or by outer spaces
    // alone, is stored without a reload.
    if (!Active() || !read_ || before == after) {
        filter_ = filter;
        filtered_ = filtered;
        return;
    }
    if (!after.isEmpty()) {
        // Checked on a copy first: a refused condition changes nothing.
        checkFilter(after);
        TVqeResult probe = *read_;
        KeepRowsWhere(probe, after);
    }
    filter_ = filter;
    filtered_ = filtered;
    // Stays set across both calls: Close then keeps read_ and Open loads from it. It is cleared on
    // both ways out, or a later open would show old rows.
    reusing_ = true;
    try {
        Close();
        Open();
    } catch (...) {
        reusing_ = false;
        throw;
    }
    reusing_ = false;
}

void TTable::InternalOpen()
{
    const QString condition = filtered_ ? filter_.trimmed() : QString();
    // Checked before a connection is taken, so a refusal leaves nothing to release.
    if (!condition.isEmpty()) checkFilter(condition);
    TDatabase* db = OpenDatabase();
    try {
        TVqeResult result = condition.isEmpty() ? checked(db)->OpenTable(tableName_)
                                                : checked(db)->OpenTableWhere(tableName_, condition);
        // Looked up only while still empty. The part before the first dot is compared, so
        // orders.db matches a table listed as ORDERS.
        if (tableType_.isEmpty()) {
            for (const TVqeTableInfo& t : db->Handle()->Tables(true))
                if (t.Name.compare(tableName_.section(QLatin1Char('.'), 0, 0), Qt::CaseInsensitive) == 0)
                    tableType_ = t.Type;
        }
        if (!range_.IsEmpty()) keepRange(result);
        Fill(std::move(result));
    } catch (...) {
        TDBDataSet::InternalClose();
        throw;
    }
}

namespace {

// Nulls first, then as the variants compare; values that cannot be
// compared by their text.
int compareKey(const Variant& a, const Variant& b)
{
    // Two nulls are equal, and a null sorts below any value, so null against 5 gives -1.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : a.isNull() ? -1 : 1;
    const auto byText = [&] { return QString::compare(a.toString(), b.toString()); };
    try {
        switch (VarCompareValue(a, b)) {
        case TVariantRelationship::vrLessThan: return -1;
        case TVariantRelationship::vrGreaterThan: return 1;
        case TVariantRelationship::vrEqual: return 0;
        default: return byText();
        }
    } catch (...) {
        return byText(); // a comparison the variants refuse
    }
}

} // namespace

// Drops the rows outside the range by comparing their index columns with both bounds, in the order
// the index fields are listed.
void TTable::keepRange(TVqeResult& result) const
{
    const QStringList keys = IndexFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (keys.isEmpty()) throw EDatabaseError(QStringLiteral("A range needs index fields"));
    std::vector<int> columns;
    for (const QString& key : keys) {
        int at = -1;
        for (int i = 0; i < int(result.Fields.size()); ++i)
            if (result.Fields[std::size_t(i)].Name().compare(key.trimmed(), Qt::CaseInsensitive) == 0) at = i;
        if (at < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(key.trimmed()));
        columns.push_back(at);
    }
    auto compare = [&](const std::vector<Variant>& row, const QList<Variant>& bound) {
        // A bound may have fewer values than the index has fields; only those leading columns are
        // compared. With fields A;B and a bound of 5, the row (5, 9) counts as equal to it.
        for (int i = 0; i < bound.size() && i < int(columns.size()); ++i)
            if (const int c = compareKey(row[std::size_t(columns[std::size_t(i)])], bound[i]); c != 0) return c;
        return 0;
    };
    std::vector<std::vector<Variant>> kept;
    for (auto& row : result.Rows) {
        // An empty side leaves the range open there. With start 3 and an exclusive end of 7, a row
        // with 3 stays and one with 7 goes.
        if (!range_.Start.isEmpty()) {
            const int c = compare(row, range_.Start);
            if (c < 0 || (c == 0 && range_.StartExclusive)) continue;
        }
        if (!range_.End.isEmpty()) {
            const int c = compare(row, range_.End);
            if (c > 0 || (c == 0 && range_.EndExclusive)) continue;
        }
        kept.push_back(std::move(row));
    }
    result.Rows = std::move(kept);
}

// ---- indexes of a table

void TTable::UpdateIndexDefs()
{
    // A closed table borrows a connection for this and gives it back on both ways out. The list is
    // built aside, so a failure keeps the old definitions.
    const bool wasOpen = Active();
    TDatabase* db = wasOpen ? Database() : OpenDatabase();
    QList<TIndexDef> defs;
    try {
        QString type = tableType_;
        for (const TVqeIndex& index : checked(db)->Indexes(tableName_)) {
            TIndexDef def;
            // The engine gives a Paradox table's primary index no name.
            const bool paradox = type.compare(QLatin1String("PARADOX"), Qt::CaseInsensitive) == 0
                                 || tableName_.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive);
            def.Name = index.Primary && paradox ? QString() : index.Name;
            def.Fields = index.Columns.join(QLatin1Char(';'));
            def.Primary = index.Primary;
            def.Unique = index.Unique;
            defs << def;
        }
    } catch (...) {
        if (!wasOpen) TDBDataSet::InternalClose();
        throw;
    }
    if (!wasOpen) TDBDataSet::InternalClose();
    indexDefs_ = defs;
}

void TTable::SetIndexName(const QString& name)
{
    // The definitions are read when they were not yet.
    if (indexDefs_.isEmpty()) UpdateIndexDefs();
    QString fields;
    // An empty name selects the primary index; without one the field list stays empty.
    if (name.isEmpty()) {
        for (const TIndexDef& def : indexDefs_)
            if (def.Primary) fields = def.Fields;
    } else {
        const TIndexDef* found = nullptr;
        for (const TIndexDef& def : indexDefs_)
            if (def.Name.compare(name, Qt::CaseInsensitive) == 0) found = &def;
        if (!found) throw EDatabaseError(QStringLiteral("Index '%1' not found").arg(name));
        fields = found->Fields;
    }
    // The base version is needed, since this class's own one clears indexName_. Both calls follow
    // the lookup, so an unknown name leaves the current index in place.
    TDBDataSet::SetIndexFieldNames(fields);
    indexName_ = name;
}

void TTable::SetIndexFieldNames(const QString& names)
{
    TDBDataSet::SetIndexFieldNames(names);
    indexName_.clear();
}

// Finds the first index whose leading fields are the wanted ones in the same order: A;B serves A
// and A;B but not B. The pointer leads into indexDefs_, so it must not be kept across
// UpdateIndexDefs.
const TIndexDef* TTable::FindIndexForFields(const QString& fields) const
{
    const QStringList wanted = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (wanted.isEmpty()) return nullptr;
    for (const TIndexDef& def : indexDefs_) {
        const QStringList keys = def.Fields.split(QLatin1Char(';'));
        if (keys.size() < wanted.size()) continue;
        bool covers = true;
        for (int i = 0; i < wanted.size() && covers; ++i)
            covers = keys[i].trimmed().compare(wanted[i].trimmed(), Qt::CaseInsensitive) == 0;
        if (covers) return &def;
    }
    return nullptr;
}
