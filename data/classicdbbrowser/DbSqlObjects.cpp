// The SQL object types: how a class is described from the definition file,
// its computed properties, actions and edit operations (see DbSqlObjects.h).
#include "classicdbbrowser/DbSqlObjects.h"

#include "classicdbbrowser/ExplMisc.h"
#include "classicdbbrowser/RudCtrl.h"

#include "rtl/CodePages.h"

#include <QRegularExpression>

#include <iterator>

namespace DbSql {

using namespace DbExplIF;
using namespace ExplDx;

namespace {

// Builds the types of SQL objects from the definition file and runs the statements that edit them.
// The constructors for table and query types first create the property definitions, then call
// Describe and DescribeSql, which add computed properties, operations and actions and work out
// what an object can do. When an object is saved, its state selects an operation, GetOpText makes
// the statement's text and RunText executes it on the root's one shared query. A computed property
// gets its value from its definition's Compute each time it is read.
TEObject* SqlObjectClass(TEObjectSet* set) { return new TDbSQLObject(set); }

// A property whose value its definition computes on reading.
class TDbSQLComputedProp : public TEProp {
public:
    using TEProp::TEProp;
    Variant GetValue() override
    {
        // The cast is unchecked: DescribeSql gives this class only to template definitions and
        // those derived from them. The value is stored first and then read through the base class,
        // so the usual reading path stays in use.
        auto* def = static_cast<TDbSQLTemplatePropDef*>(PropDef());
        ResetValue(def->Compute(Object(), this));
        return TEProp::GetValue();
    }
};

TEProp* ComputedPropClass(TEProperties* properties, TEPropDef* definition)
{
    return new TDbSQLComputedProp(properties, definition);
}

// The attribute of a name (the empty text and unknown names: custom).
TExploreAttribute AttributeNamed(const QString& name)
{
    // The position in this list is cast to the attribute, so the order must follow
    // TExploreAttribute. "Open" is at position 3 and gives the attribute with value 3.
    static const char* const names[] = {"",    "Data",   "Text",   "Open",   "Refresh", "EditText",
                                        "New", "Delete", "Modify", "Rename", "Save",    "Cancel"};
    for (int i = 0; i < int(std::size(names)); ++i) {
        if (name == QLatin1String(names[i])) return TExploreAttribute(i);
    }
    return eaCustom;
}

// Takes the first character that is not blank, so " ; " gives a semicolon. Empty text gives a null
// character, which stands for no delimiter.
QChar DelimiterOf(const QString& arg)
{
    const QString trimmed = arg.trimmed();
    return trimmed.isEmpty() ? QChar() : trimmed.at(0);
}

} // namespace

// ---- Actions and operations ------------------------------------------------------------------

TDbSQLAction::TDbSQLAction(TEActions* actions, TDbSQLObjectDef* definition, const QString& text, QChar delimiter)
    : TEAction(actions, text), definition_(definition), delimit_(delimiter)
{}

void TDbSQLAction::RunText(TExploreObject*, const QString& text)
{
    TDbSQL* root = definition_->SqlRoot();
    TQueryScript* query = root->Query();
    // The query belongs to the root and is used for one statement after another, so anything an
    // earlier use left open is closed first.
    query->Close();
    // A null delimiter is passed as a zero character. It is set each time, as the shared query
    // would otherwise keep the previous action's delimiter.
    query->Script().SetStmtDelimit(delimit_.isNull() ? '\0' : char(delimit_.toLatin1()));
    // Removes any handler left from an earlier use, so errors in this text are not sent to it.
    query->SetOnException({});
    query->SetSQL(text);
    root->ExecuteQuery(query);
    // Not reached when execution throws; the Close at the start of the next run covers that case.
    query->Close();
}

void TDbSQLAction::DoExecute(TExploreObject* object)
{
    auto* node = dynamic_cast<TEObjects*>(object);
    RunText(object, node ? node->ExpandTemplates(template_) : template_);
}

TDbSQLOpDef::TDbSQLOpDef(TEActions* actions, TDbSQLObjectDef* definition, const QString& text, QChar delimiter)
    : TDbSQLAction(actions, definition, text, delimiter)
{}

// Reads the operation's parts from the definition file under the key made of the object class and
// the operation's name. The replacement list is read only with an expression, since GetOpText uses
// the two together.
void TDbSQLOpDef::Describe(const QString& eventName)
{
    TDbSQL* root = Definition()->SqlRoot();
    const QString key = RudCtrl::MDKey({Definition()->ObjectClass(), Text()});
    SetTemplate(SqlItem(root, RudCtrl::MDKey({key, QStringLiteral("Text")})));
    const QString re = SqlItem(root, RudCtrl::MDKey({key, QStringLiteral("RE")}));
    if (!re.isEmpty()) {
        re_ = MakeDefinitionRE(re);
        set_ = SqlItems(root, RudCtrl::MDKey({key, QStringLiteral("Set")}));
    }
    // An event named in the definition file comes first. Without one, a handler named after the
    // operation is looked for, such as OpDelete for Delete.
    if (!eventName.isEmpty()) onExecute_ = root->GetEvent(eventName);
    else onExecute_ = root->FindEvent(QStringLiteral("Op") + Text());
}

bool TDbSQLOpDef::IsNewOrDelete() const
{
    // These operations can do without a template because the object's own definition text can
    // serve as the statement.
    return Text() == QLatin1String("New") || Text() == QLatin1String("Delete") || Text() == QLatin1String("Text");
}

// The text comes from the template or, failing that, from the object. The expression then rewrites
// it if there is one, and its templates are expanded last, so those put in by the rewrite are
// expanded too.
QString TDbSQLOpDef::GetOpText(TExploreObject* object)
{
    auto* node = dynamic_cast<TEObject*>(object);
    QString text = Template();
    if (text.isEmpty()) {
        // With neither a template nor an expression, an operation such as Modify or Rename has
        // nothing to build its statement from, so an error is raised.
        if (!IsNewOrDelete() && !re_) RuDError(DbExplIF::Res::SErrorNotSupported);
        text = object->GetObjectText(0);
        // A deleted object may no longer give its text, so the text kept from before is used.
        if (text.isEmpty() && object->State() == esDeleted) text = node->CachedText();
    }
    if (re_ && node) {
        // The match has to come first: ReplaceTemplates works on the matched groups, and Text then
        // returns the changed statement.
        if (!re_->Match(kx::toAnsi(text))) RuDError(Res::SSyntaxError);
        node->ReplaceTemplates(re_.get(), set_);
        text = kx::fromAnsi(re_->Text());
    }
    return node ? node->ExpandTemplates(text) : text;
}

TEAction* TDbSQLOps::GetItem(int index)
{
    // Indexes outside the own operations go to the base class. With three of them, 0 to 2 are
    // answered here and 3 is passed on.
    if (index < 0 || index >= OwnCount()) return TEActions::GetItem(index);
    return OwnItem(index);
}

TDbSQLOpDef* TDbSQLOps::FindOp(const QString& text)
{
    for (int i = 0; i < OwnCount(); ++i) {
        // The cast relies on DescribeSql putting nothing but TDbSQLOpDef objects into this list.
        // Names are compared exactly, and an unknown name gives null.
        if (OwnItem(i)->Text() == text) return static_cast<TDbSQLOpDef*>(OwnItem(i));
    }
    return nullptr;
}

// Maps an object's unsaved state to the operation that writes it. A change in a child counts as a
// change of the object itself, and null means that there is no operation for the state.
TDbSQLOpDef* TDbSQLOps::GetStateAction(TEDirtyState state)
{
    switch (state) {
    case esChildModified:
    case esModified: return FindOp(QStringLiteral("Modify"));
    case esNew: {
        TDbSQLOpDef* op = FindOp(QStringLiteral("New"));
        // The Text operation, made for types that have a definition text, stands in when there is
        // no New.
        return op ? op : FindOp(QStringLiteral("Text"));
    }
    case esDeleted: return FindOp(QStringLiteral("Delete"));
    default: return nullptr;
    }
}

// ---- Object types ------------------------------------------------------------------------------

TDbSQLObjectDef::TDbSQLObjectDef(TDbSQL* root, const QString& objectClass)
    : TEObjectDef(root, objectClass), sqlRoot_(root), ops_(std::make_unique<TDbSQLOps>()),
      actions_(std::make_unique<TEActions>())
{
    SetNewObject(SqlObjectClass);
}

TDbSQLObjectDef::~TDbSQLObjectDef() = default;

ERuDError* TDbSQLObjectDef::SplitName(bool textFlag, const QString& name, QStringList& parts)
{
    // An error from the base split goes to the caller, who then owns it, and the dialect's rule is
    // not tried.
    if (ERuDError* error = TEObjectDef::SplitName(textFlag, name, parts)) return error;
    if (Category() != ecSystem) sqlRoot_->SplitName(textFlag, this, name, parts);
    return nullptr;
}

QString TDbSQLObjectDef::QualifyName(bool textFlag, const QStringList& parts)
{
    // Works on a copy because the dialect changes the parts in place. The order is the reverse of
    // SplitName: the dialect quotes the parts before the base class puts the name together.
    QStringList qualified = parts;
    if (Category() != ecSystem) sqlRoot_->QualifyName(textFlag, this, qualified);
    return TEObjectDef::QualifyName(textFlag, qualified);
}

// Must run after the constructor has created the column definitions, because the "R" items below
// look up existing properties by title.
void TDbSQLObjectDef::DescribeSql()
{
    const QString cls = ObjectClass();
    const auto computed = [&](const QString& kind, int level, bool query) {
        // The item is a copy because describing a property may use up its text argument by
        // argument.
        for (QString item : SqlItems(sqlRoot_, RudCtrl::MDKey({cls, QStringLiteral("Attrs"), kind}))) {
            TDbSQLTemplatePropDef* def =
                query ? new TDbSQLQueryPropDef(propDefs_.get()) : new TDbSQLTemplatePropDef(propDefs_.get());
            def->SetProp(ComputedPropClass);
            def->SetTitleLevel(level);
            // This mark tells the dialects' clause-stripping handlers to leave the property alone.
            def->SetStaticAttrs(def->StaticAttrs() + TEPropertyAttributes{paGetValue});
            def->SetDataType(ftString);
            def->Describe(sqlRoot_, item);
            // Comes after Describe, since the template's key contains the name that Describe takes
            // from the item.
            def->SetTemplate(SqlItem(sqlRoot_, RudCtrl::MDKey({cls, def->Name(), QStringLiteral("Template")})));
        }
    };
    // Items under P are filled from a template and items under Q from a query. Apart from the
    // title level, they are set up the same way.
    computed(QStringLiteral("P"), 2, false);
    computed(QStringLiteral("Q"), 3, true);
    for (QString item : SqlItems(sqlRoot_, RudCtrl::MDKey({cls, QStringLiteral("Attrs"), QStringLiteral("R")}))) {
        const QString title = ExplMisc::NextArgOf(item);
        // The title has been cut off the item, so Describe gets only the rest. A title that
        // matches no property is skipped.
        auto* def = dynamic_cast<TEPropDef*>(propDefs_->ByTitleName(title));
        if (def) def->Describe(sqlRoot_, item);
    }

    TExploreAttributes attrs = DefaultAttrs();
    bool text = false;
    for (QString item : SqlItems(sqlRoot_, RudCtrl::MDKey({cls, QStringLiteral("EAttrs")}))) {
        const QString name = ExplMisc::NextArgOf(item).trimmed();
        const TExploreAttribute attr = AttributeNamed(name);
        attrs += {attr};
        const QString key = RudCtrl::MDKey({cls, name});
        switch (attr) {
        // These attributes only say what the object can do and need no statement, so no operation
        // is made.
        case eaData:
        case eaOpen:
        case eaRefresh: break;
        case eaText: {
            text = true;
            textInit_ = SqlItem(sqlRoot_, RudCtrl::MDKey({key, QStringLiteral("Init")}));
            textTemplate_ = SqlItem(sqlRoot_, RudCtrl::MDKey({key, QStringLiteral("Get")}));
            const QString re = SqlItem(sqlRoot_, RudCtrl::MDKey({key, QStringLiteral("RE")}));
            if (!re.isEmpty()) {
                textRE_ = MakeDefinitionRE(re);
                textSet_ = SqlItems(sqlRoot_, RudCtrl::MDKey({key, QStringLiteral("Set")}));
            }
            QString nameRE = SqlItem(sqlRoot_, RudCtrl::MDKey({key, QStringLiteral("NameRE")}));
            if (!nameRE.isEmpty()) {
                // The item holds two things: the first argument is the text to examine and the
                // remainder is the expression. NextArgOf removes the first, so the order of these
                // lines matters.
                nameText_ = ExplMisc::NextArgOf(nameRE);
                nameREx_ = MakeDefinitionRE(nameRE);
                nameSet_ = SqlItems(sqlRoot_, RudCtrl::MDKey({key, QStringLiteral("NameSet")}));
            }
            // A new object without a "New" operation is created from its
            // definition text.
            attrs += {eaNew};
            // This operation has no delimiter and no event name, so Describe falls back to a
            // handler called OpText. GetStateAction picks it for a new object when there is no
            // New.
            auto* op = new TDbSQLOpDef(ops_.get(), this, QStringLiteral("Text"), QChar());
            op->Describe(QString());
            break;
        }
        default: {
            // The delimiter is read before the event because each NextArgOf takes the next
            // argument off the front of the item.
            const QChar delimiter = DelimiterOf(ExplMisc::NextArgOf(item));
            const QString event = ExplMisc::NextArgOf(item).trimmed();
            auto* op = new TDbSQLOpDef(ops_.get(), this, name, delimiter);
            op->Describe(event);
            break;
        }
        }
    }
    // An object type that offers its text must say how to get it, so a missing Get template stops
    // the description with an error.
    if (text && textTemplate_.isEmpty()) RuDErrorFmt(Res::SNoDefined, {QStringLiteral("defn text"), cls});
    attrs += {eaCancel};
    // Dropping and creating stands in for a missing modify or rename; any
    // edit is saved.
    if (attrs.contains(eaNew) && attrs.contains(eaDelete)) attrs += {eaModify, eaRename};
    // Tested after modify and rename may have been added. A type listing just New and Delete ends
    // up with Modify, Rename, Save and Cancel as well.
    if (!(attrs * TExploreAttributes{eaNew, eaDelete, eaModify, eaRename}).isEmpty()) attrs += {eaSave};
    for (QString item : SqlItems(sqlRoot_, RudCtrl::MDKey({cls, QStringLiteral("Actions")}))) {
        // The name loses its quotes for display and gets them back in the lookup key below.
        const QString actionText = ExplMisc::DeDQuote(ExplMisc::NextArgOf(item).trimmed());
        auto* action = new TDbSQLAction(actions_.get(), this, actionText, DelimiterOf(ExplMisc::NextArgOf(item)));
        action->SetTemplate(SqlItem(
            sqlRoot_, RudCtrl::MDKey({cls, QLatin1Char('"') + actionText + QLatin1Char('"'), QStringLiteral("Text")})));
        attrs += {eaCustom};
    }
    SetDefaultAttrs(attrs);
}

TDbSQLTableObjectDef::TDbSQLTableObjectDef(TDbSQL* root, const QString& objectClass, const QString& table)
    : TDbSQLObjectDef(root, objectClass)
{
    rootDef_ = root->Dictionary()->Get(table);
    // The dictionary table's settings are taken over first, and the type's own description is
    // applied on top at the end.
    Assign(*rootDef_);
    TEPropertyDefs* columns = rootDef_->PropDefs();
    for (int i = 0; i < columns->Count(); ++i) {
        auto* def = new TEBasedPropDef(propDefs_.get());
        def->CreateBase(columns, columns->Items(i)->Name());
    }
    for (const QString& item :
         SqlItems(root, RudCtrl::MDKey({objectClass, QStringLiteral("Attrs"), QStringLiteral("T")}))) {
        const QString target = ExplMisc::NameOf(item);
        QString description = ExplMisc::ValueOf(item);
        // Split at the last dot, so a qualified table keeps its owner: "A.B.C" means column C of
        // table A.B.
        const int dot = target.lastIndexOf(QLatin1Char('.'));
        const QString tableName = target.left(dot);
        const QString column = target.mid(dot + 1);
        TDbSQLTableDef* joined = root->Dictionary()->Get(tableName);
        auto* def = new TDbJoinField(propDefs_.get());
        def->CreateBase(joined->PropDefs(), column);
        const QString key = RudCtrl::MDKey({objectClass, QStringLiteral("AttrReference"), column});
        QList<QPair<QString, QString>> pairs;
        for (const QString& pair : SqlItems(root, key)) {
            if (!pair.contains(QLatin1Char('=')))
                RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("Bad column join description ") + key);
            pairs << qMakePair(ExplMisc::NameOf(pair).trimmed(), ExplMisc::ValueOf(pair).trimmed());
        }
        // A join needs at least one pair of columns, because nothing else ties the joined table's
        // rows to the object's.
        if (pairs.isEmpty())
            RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("Bad column join description ") + key);
        def->SetJoin(joined, pairs);
        if (!description.isEmpty()) def->Describe(root, description);
    }
    values_ = Item(QStringLiteral("Values"));
    filter_ = Item(QStringLiteral("FilterSystemObjects"));
    // The type's own filter wins, and the table's is used only when the type gives none.
    if (filter_.isEmpty()) filter_ = rootDef_->FilterSystemObjects();
    Describe();
    DescribeSql();
}

TDbSQLDatasetObjectDef::TDbSQLDatasetObjectDef(TDbSQL* root, const QString& objectClass, const QString& sql)
    : TDbSQLObjectDef(root, objectClass), sql_(sql)
{
    TQuery query;
    // The fields of the query describe the properties; its templates need
    // an object, so the text is prepared with them left as empty names.
    QString prepared = sql;
    // Each part between backquotes becomes NULL: "ID = `Id`" turns into "ID = NULL", which can be
    // prepared without an object.
    prepared.replace(QRegularExpression(QStringLiteral("`[^`]*`")), QStringLiteral("NULL"));
    // The condition is never true, so no rows come back, yet the result still describes its
    // fields.
    query.SetSQL(QStringLiteral("SELECT * FROM (%1) WHERE 0=1").arg(prepared));
    root->ExecuteQuery(&query);
    for (int i = 0; i < query.FieldCount(); ++i) {
        TDataSetField* field = query.Fields(i);
        auto* def = new TETablePropDef(propDefs_.get());
        def->GetFieldInfo(TFieldDef(field->FieldName(), field->DataType(), field->Size()));
        def->SetProp(FieldPropClass);
    }
    Describe();
    DescribeSql();
}

// ---- Computed properties -----------------------------------------------------------------------

Variant TDbSQLTemplatePropDef::Compute(TExploreObject* object, TEProperty*)
{
    // Without an object that can expand templates the value is empty text and not null.
    auto* node = dynamic_cast<TEObjects*>(object);
    return Variant(node ? node->ExpandTemplates(template_) : QString());
}

Variant TDbSQLQueryPropDef::Compute(TExploreObject* object, TEProperty* property)
{
    if (Template().isEmpty()) RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("No query for ") + Name());
    // A new object has nothing stored to query, so the value it holds is returned. The call names
    // TEProperty explicitly: a virtual call would reach the computed GetValue, which calls Compute
    // again without end.
    if (property->State() == esNew || object->State() == esNew) return property->TEProperty::GetValue();
    auto* node = dynamic_cast<TEObjects*>(object);
    auto* root = dynamic_cast<TDbSQL*>(node ? node->Root() : nullptr);
    if (!root) return Variant::null();
    TQuery query;
    query.SetSQL(Template());
    root->ExecuteInContext(object, &query);
    // A statement that gives no result set, or one without columns, yields null.
    if (!query.Active() || query.FieldCount() == 0) return Variant::null();
    TDataSetField* field = query.Fields(0);
    CheckField(*field);
    const bool fixed = root->IsFixedChar(field);
    while (query.CanFetchMore()) query.FetchMore();
    QString text;
    // Counted after the loop above has fetched the remaining rows, as a long text may be spread
    // over many of them.
    const int rows = query.RecordCount();
    for (int row = 0; row < rows; ++row) {
        const Variant value = query.ValueAt(row, 0);
        QString piece = value.isNull() ? QString() : value.toString();
        // A fixed-length piece is filled up to the field's size so that blanks at the join are
        // kept. With size 5, "ab" and "cd" give "ab   cd". The last piece is not filled, so the
        // text gets no extra blanks at its end.
        if (fixed && row + 1 < rows) piece = piece.leftJustified(field->Size(), QLatin1Char(' '));
        text += piece;
    }
    // A query without rows gives empty text here, unlike the null returned above when there is no
    // result set.
    return Variant(text);
}

} // namespace DbSql
