// A server table's rules in the dictionary: the six values of a column by
// driver, the attribute-set chains of its field, check constraints and
// domains.
#include "classicdbbrowser/ExplImp.h"

#include "vqe/Errors.h"

namespace ExplImp {

namespace {

const QString kName = QStringLiteral("NAME");
// EXTFIELD names two things: the object type of an attribute set, and the relation that leads from
// a field to the set it uses.
const QString kExtField = QStringLiteral("EXTFIELD");
const QString kSrvCheck = QStringLiteral("SRVCHECK");
const QString kDefault = QStringLiteral("DEFAULT");
const QString kRequired = QStringLiteral("REQUIRED");
// A non-empty value here marks a set as a domain's; ApplyColumnRules tells domain sets from column
// sets by it.
const QString kDomainName = QStringLiteral("SRVDOMAINNAME");

QString NameOf(const TDrStore& store, TDrObjId id) { return store.Values(id).value(kName); }

// The attribute set that stands for the domain, else the one named so.
TDrObjId FindDomainSet(const TDrStore& store, const QString& domain)
{
    // The stored domain name is tried first because the set's own name can differ from it: NewSet
    // may have shortened or numbered it. The first match wins.
    for (const TDrObjId& id : store.Objects(kExtField)) {
        if (store.Values(id).value(kDomainName) == domain) return id;
    }
    return store.FindObject(kExtField, domain);
}

// Creates a set under a free name and hangs it on the dictionary's root. A NAME in the given
// values is overwritten, so callers can pass copied values.
TDrObjId NewSet(TDrStore& store, const QString& name, const QMap<QString, QString>& values = {})
{
    QMap<QString, QString> all = values;
    all.insert(kName, UniqueObjectName(store, kExtField, name));
    const TDrObjId id = store.AddObject(kExtField, all);
    store.Relate(QStringLiteral("EXTFIELDS"), store.RootId(), id);
    return id;
}

// A field's table, or null.
TDrObjId TableOf(const TDrStore& store, TDrObjId field)
{
    // The last argument turns the relation round, from the field to the table that holds it.
    // Without one, value(0) yields a default id.
    return store.Related(field, QStringLiteral("FIELD"), true).value(0);
}

// The values of one attribute set, checked by the engine.
QMap<QString, QString> SetValues(const QList<TDrFieldDesc>& fields, const QString& fieldName, const QString& check,
                                 const QString& deflt, bool required)
{
    // A check of blanks alone is no check.
    return {{kSrvCheck, check.trimmed().isEmpty() ? QString() : CheckSQL(fields, drExprField, fieldName, check)},
            {kDefault, CheckSQL(fields, drExprDefault, fieldName, deflt).trimmed()},
            {kRequired, required ? QStringLiteral("True") : QString()}};
}

} // namespace

// Splits what the server reports into the column's own rules and those of its type, which becomes
// the domain. A driver that matches no branch gets a result with nothing filled in.
TColumnRules ColumnRules(const QString& driver, const TServerColumn& column)
{
    const QString d = driver.toUpper();
    TColumnRules r;
    // Takes the default and the required flag from the column's text, but no check. Several driver
    // branches share it.
    const auto own = [&] {
        const TDefaultText text = DefaultText(d, column.Text);
        r.ColumnDefault = text.Default;
        r.ColumnRequired = text.Required;
    };
    if (d == QLatin1String("QUILLITE")) {
        // One type text yields the domain's check, default and required flag. The column's own
        // text is still read afterwards, so a column can have rules on both levels.
        if (!column.TypeText.isEmpty()) {
            r.Domain = column.TypeName;
            r.DomainCheck = DomainText(d, column.TypeText);
            const TDefaultText text = DefaultText(d, column.TypeText);
            r.DomainDefault = text.Default;
            r.DomainRequired = text.Required;
        }
        own();
    } else if (d == QLatin1String("MSSQL") || d == QLatin1String("SYBASE")) {
        // A rule or default the column has from its type belongs to the type.
        if (!column.RuleText.isEmpty() && (column.RuleName.isEmpty() || column.RuleName != column.TypeRuleName))
            r.ColumnCheck = DomainText(d, column.RuleText);
        // An unnamed default counts as the column's own. If the column and its type both name D1,
        // the default is left to the domain below.
        if (!column.DefaultValueText.isEmpty()
            && (column.DefaultName.isEmpty() || column.DefaultName != column.TypeDefaultName))
            r.ColumnDefault = DefaultText(d, column.DefaultValueText).Default;
        if (!column.TypeName.isEmpty()) {
            r.Domain = column.TypeName;
            r.DomainCheck = DomainText(d, column.TypeRuleText);
            r.DomainDefault = DefaultText(d, column.TypeDefaultText).Default;
        }
    } else if (d == QLatin1String("DB2") || d == QLatin1String("INFORMIX") || d == QLatin1String("ORACLE")) {
        own();
    }
    // A check of blanks alone (an at-sign blanked away) is no check.
    if (r.ColumnCheck.trimmed().isEmpty()) r.ColumnCheck.clear();
    if (r.DomainCheck.trimmed().isEmpty()) r.DomainCheck.clear();
    return r;
}

QList<TDrFieldDesc> MakeVQEFldDescs(const TDrStore& store, TDrObjId table)
{
    // Builds the field list that expressions are checked against. Names are cut to 31 characters,
    // and a LOGTYPE that is missing or not a number becomes 0.
    QList<TDrFieldDesc> fields;
    if (table.IsNull()) return fields;
    for (const TDrObjId& id : store.Related(table, QStringLiteral("FIELD"))) {
        const QMap<QString, QString> values = store.Values(id);
        fields << TDrFieldDesc{values.value(kName).left(31), values.value(QStringLiteral("LOGTYPE")).toInt()};
    }
    return fields;
}

QString UniqueObjectName(const TDrStore& store, const QString& type, const QString& name)
{
    // The cut to 31 characters comes before the lookup, so the name tested is the very name that
    // gets stored.
    const QString base = name.left(31);
    if (store.FindObject(type, base).IsNull()) return base;
    // Counts up until a name is free: if PRICE is taken, PRICE1 is tried, then PRICE2. The base
    // gives way to the number, so a base of 31 characters keeps 29 of them before "10".
    for (int i = 1;; ++i) {
        const QString number = QString::number(i);
        const QString candidate = base.left(31 - number.size()) + number;
        if (store.FindObject(type, candidate).IsNull()) return candidate;
    }
}

// Works in two stages inside one atomic step: first it picks or creates the column set and the
// domain set, then it writes their values and links field, column set and domain set into a chain.
void ApplyColumnRules(TDrStore& store, TDrObjId table, TDrObjId field, const TColumnRules& rules)
{
    // Empty rules leave the field as it is, with any set it already uses.
    if (rules.Empty()) return;
    const QList<TDrFieldDesc> fields = MakeVQEFldDescs(store, table);
    const QString fieldName = NameOf(store, field);
    const QString tableName = NameOf(store, table);
    // A domain that has a name but no rules gets no set.
    const bool withDomain = !rules.Domain.isEmpty() && !rules.DomainEmpty();
    store.Atomically([&] {
        // Copies a set's values under a new name, so that other users of the original keep theirs
        // unchanged.
        const auto clone = [&](TDrObjId from, const QString& name) {
            QMap<QString, QString> values = store.Values(from);
            values.remove(kName);
            return NewSet(store, name, values);
        };
        TDrObjId columnSet;
        TDrObjId domainSet;
        TDrObjId existingDomain;
        // A field is treated as having one set; the first relation found decides which case
        // applies.
        const TDrObjId current = store.Related(field, kExtField).value(0);
        if (!current.IsNull()) {
            const QMap<QString, QString> currentValues = store.Values(current);
            if (!currentValues.value(kDomainName).isEmpty()) {
                // The field used its domain's set: its own values go before it.
                if (!rules.ColumnEmpty()) columnSet = NewSet(store, fieldName);
                existingDomain = current;
            } else {
                // The values are built the way they will be stored, so they can be compared with
                // what the set holds now.
                const QMap<QString, QString> wanted =
                    SetValues(fields, fieldName, rules.ColumnCheck, rules.ColumnDefault, rules.ColumnRequired);
                // Writing to a set that several fields use would change them all. If the check or
                // default differs, this field gets a copy; otherwise the set is written in place.
                const bool shared = store.Related(current, kExtField, true).size() > 1;
                if (shared
                    && (currentValues.value(kSrvCheck) != wanted.value(kSrvCheck)
                        || currentValues.value(kDefault) != wanted.value(kDefault)))
                    columnSet = clone(current, fieldName);
                else columnSet = current;
                // Behind a column set, the domain set is the one it inherits from.
                existingDomain = store.Related(current, QStringLiteral("INHERITS")).value(0);
            }
            // The existing domain set is reused only if it stands for the same domain. One for
            // another domain is copied, and the copy gets the new domain name further down.
            if (withDomain) {
                if (!existingDomain.IsNull() && store.Values(existingDomain).value(kDomainName) == rules.Domain)
                    domainSet = existingDomain;
                else if (!existingDomain.IsNull()) domainSet = clone(existingDomain, rules.Domain);
                else domainSet = NewSet(store, rules.Domain);
            }
        } else {
            // No set yet: for field QTY of table ORDERS the name is ORDERSQTY. A set of that name
            // is taken over if no field uses it; otherwise a new set gets a numbered name.
            if (!rules.ColumnEmpty()) {
                const QString name = tableName + fieldName;
                const TDrObjId named = store.FindObject(kExtField, name);
                const QList<TDrObjId> users =
                    named.IsNull() ? QList<TDrObjId>() : store.Related(named, kExtField, true);
                columnSet = !named.IsNull() && users.isEmpty() ? named : NewSet(store, name);
            }
            if (withDomain) {
                domainSet = FindDomainSet(store, rules.Domain);
                if (domainSet.IsNull()) domainSet = NewSet(store, rules.Domain);
            }
        }
        if (!columnSet.IsNull())
            store.SetValues(columnSet,
                            SetValues(fields, fieldName, rules.ColumnCheck, rules.ColumnDefault, rules.ColumnRequired));
        // Checked with this field's name and list, as a domain has no field of its own.
        if (!domainSet.IsNull()) {
            QMap<QString, QString> values =
                SetValues(fields, fieldName, rules.DomainCheck, rules.DomainDefault, rules.DomainRequired);
            values.insert(kDomainName, rules.Domain);
            store.SetValues(domainSet, values);
        }
        // The chain: field, column set, domain set.
        const TDrObjId first = columnSet.IsNull() ? domainSet : columnSet;
        // With neither set chosen, the field's relation stays. Otherwise the old relations go
        // first, so that the field ends up with exactly one set.
        if (!first.IsNull()) {
            for (const TDrObjId& old : store.Related(field, kExtField)) store.Unrelate(kExtField, field, old);
            store.Relate(kExtField, field, first);
        }
        // The comparison keeps a set from inheriting from itself. Old parents are dropped first,
        // which leaves the column set with one.
        if (!columnSet.IsNull() && !domainSet.IsNull() && columnSet != domainSet) {
            for (const TDrObjId& old : store.Related(columnSet, QStringLiteral("INHERITS")))
                store.Unrelate(QStringLiteral("INHERITS"), columnSet, old);
            store.Relate(QStringLiteral("INHERITS"), columnSet, domainSet);
        }
    });
}

// Returns false, with nothing stored, for a system constraint of ORACLE and for text without a
// CHECK clause.
bool ImportCheckConstraint(TDrStore& store, TDrObjId table, const QString& driver, const QString& name,
                           const QString& text, bool systemConstraint)
{
    if (systemConstraint && driver.compare(QLatin1String("ORACLE"), Qt::CaseInsensitive) == 0) return false;
    bool matched = false;
    // The group reaches to the last closing bracket: CHECK(A IN (1,2)) gives A IN (1,2).
    const QString condition = Group1("CHECK\\_*\\((.*)\\)", text, &matched);
    if (!matched) return false;
    // Checked before the store is changed, against all fields of the table, since a record check
    // may name several.
    const QString checked = CheckSQL(MakeVQEFldDescs(store, table), drExprRecord, QString(), condition);
    store.Atomically([&] {
        TDrObjId constraint;
        for (const TDrObjId& id : store.Related(table, QStringLiteral("CONSTRAINT"))) {
            if (NameOf(store, id) == name) constraint = id;
        }
        if (constraint.IsNull()) {
            constraint = store.AddObject(QStringLiteral("CONSTRAINT"), {{kName, name.left(31)}});
            store.Relate(QStringLiteral("CONSTRAINT"), table, constraint);
        }
        store.SetValues(constraint, {{kSrvCheck, checked}});
    });
    return true;
}

// A constraint with a LOCCHECK is kept even when the server no longer has it. An empty name list
// removes those without one.
void DropGoneConstraints(TDrStore& store, TDrObjId table, const QStringList& serverNames)
{
    store.Atomically([&] {
        for (const TDrObjId& id : store.Related(table, QStringLiteral("CONSTRAINT"))) {
            const QMap<QString, QString> values = store.Values(id);
            if (values.value(QStringLiteral("LOCCHECK")).isEmpty() && !serverNames.contains(values.value(kName)))
                store.DeleteObject(id);
        }
    });
}

// One text supplies both the check and the default. Returns the id of the set that was updated or
// created.
TDrObjId ImportDomainRules(TDrStore& store, const QString& driver, const QString& domain, const QString& text)
{
    const QString check = DomainText(driver, text);
    const TDefaultText deflt = DefaultText(driver, text);
    TDrObjId set = FindDomainSet(store, domain);
    store.Atomically([&] {
        if (!set.IsNull()) {
            // Checked against a field that uses the set.
            const TDrObjId field = store.Related(set, kExtField, true).value(0);
            const QList<TDrFieldDesc> fields =
                field.IsNull() ? QList<TDrFieldDesc>() : MakeVQEFldDescs(store, TableOf(store, field));
            const QString fieldName = field.IsNull() ? QStringLiteral("x") : NameOf(store, field);
            store.SetValues(set, SetValues(fields, fieldName, check, deflt.Default, deflt.Required));
        } else {
            // No field uses a new set yet, so "x" stands in as the field name and the field list
            // is empty.
            QMap<QString, QString> values = SetValues({}, QStringLiteral("x"), check, deflt.Default, deflt.Required);
            values.insert(kDomainName, domain);
            set = NewSet(store, domain, values);
        }
    });
    return set;
}

} // namespace ExplImp
