// Importing a server database's rules into the data dictionary: the texts
// of domains, rules and defaults by driver, the check of an SQL expression
// (a refused one is kept commented out) and the upgrade of an older
// dictionary to the current version.
#pragma once

#include "classicdbbrowser/Export.h"

#include "vqe/Dictionary.h"

#include <QList>
#include <QString>

namespace DbExplIF {
class TExploreObject;
}
namespace ExplDr {
class TRepository;
}

namespace ExplImp {

// Group 1 of the pattern matched without regard to case (empty without a
// match or a pattern); `matched` tells whether it matched at all.
CLASSICDBBROWSER_EXPORT QString Group1(const char* pattern, const QString& text, bool* matched = nullptr);

// The text of a domain, rule or check: group 1 of the driver's pattern
// (empty without a match or a pattern); control characters become blanks,
// and for MSSQL and SYBASE at-signs too.
CLASSICDBBROWSER_EXPORT QString DomainText(const QString& driver, const QString& text);

struct TDefaultText {
    QString Default;
    bool Required = false;
};
// The default of a column's or domain's definition text, and whether it is
// NOT NULL.
CLASSICDBBROWSER_EXPORT TDefaultText DefaultText(const QString& driver, const QString& text);

// The text as a comment: "/*", the text, "*/", with any "*/" inside broken
// up so that the comment ends where it should.
CLASSICDBBROWSER_EXPORT QString CommentOut(const QString& text);

// An expression checked by the engine: itself when valid (or empty), else
// commented out.
CLASSICDBBROWSER_EXPORT QString CheckSQL(const QList<TDrFieldDesc>& fields, int kind, const QString& fieldName,
                                         const QString& text);

// Upgrades the dictionary kept in <table> of <file> to the current version:
// everything is exported to a temporary file created for this alone, the
// export is read back before anything is deleted, the dictionary is made
// again with its name and description and the export imported; the file is
// removed only then.  On failure the error names the kept export.
CLASSICDBBROWSER_EXPORT void UpgradeDictionary(const QString& file, const QString& table);

// ---- Rules of a server table in the dictionary ------------------------------------------

// What the server says of one column: its own definition text, and the
// texts (and names) of its rule, default and type with the type's rule and
// default, as the driver has them.
struct CLASSICDBBROWSER_EXPORT TServerColumn {
    QString Name;
    QString Text;
    QString RuleName, RuleText;
    QString DefaultName, DefaultValueText;
    QString TypeName, TypeText;
    QString TypeRuleName, TypeRuleText;
    QString TypeDefaultName, TypeDefaultText;
};

// The six values of a column: its own check, default and NOT NULL, and its
// domain's (with the domain's name).
struct CLASSICDBBROWSER_EXPORT TColumnRules {
    QString ColumnCheck, ColumnDefault;
    bool ColumnRequired = false;
    QString DomainCheck, DomainDefault;
    bool DomainRequired = false;
    QString Domain;
    bool ColumnEmpty() const { return ColumnCheck.isEmpty() && ColumnDefault.isEmpty() && !ColumnRequired; }
    bool DomainEmpty() const { return DomainCheck.isEmpty() && DomainDefault.isEmpty() && !DomainRequired; }
    bool Empty() const { return ColumnEmpty() && DomainEmpty(); }
};

// The driver's reading of a column:
// - QUILLITE: the domain's text gives its check and default (with its NOT
//   NULL); the column's own text its default and NOT NULL;
// - MSSQL, SYBASE: the rule and default give the column's check and
//   default, the type's rule and default the domain's; a column rule or
//   default of the type's name comes from the type and is dropped;
// - DB2, INFORMIX, ORACLE: the column's own text gives its default and NOT
//   NULL;
// - other drivers: nothing.
CLASSICDBBROWSER_EXPORT TColumnRules ColumnRules(const QString& driver, const TServerColumn& column);

// The engine's descriptors of the table's dictionary fields: name (31
// characters) and logical type (LOGTYPE, 0 when missing).
CLASSICDBBROWSER_EXPORT QList<TDrFieldDesc> MakeVQEFldDescs(const TDrStore& store, TDrObjId table);

// A name no object of the type has: the name, else the name followed by
// 1, 2, ...
CLASSICDBBROWSER_EXPORT QString UniqueObjectName(const TDrStore& store, const QString& type, const QString& name);

// Writes the column's rules into the field's attribute sets: the column's
// values into a column set, the domain's into a domain set (SRVDOMAINNAME
// its name), chained field -> column set -> domain set (each link only when
// that set is there).  An existing set standing for a domain gets a new
// column set before it; one shared by other fields with another SRVCHECK
// or DEFAULT is cloned for this field; the domain set is the existing one
// of that domain, else a clone or a new set named after the domain.
// Without a set, the column set is the one named by table and field
// (a new one when missing or used elsewhere), the domain set the one of
// the domain's SRVDOMAINNAME or name, else a new one.  SRVCHECK is
// checked as a field constraint, DEFAULT as a default value (trimmed);
// REQUIRED is "True" when required.
CLASSICDBBROWSER_EXPORT void ApplyColumnRules(TDrStore& store, TDrObjId table, TDrObjId field,
                                              const TColumnRules& rules);

// One server check constraint into the table's CONSTRAINT set: the
// condition of "CHECK (...)" (nothing without one), checked as a record
// constraint, as SRVCHECK of the constraint of that name (made, with a
// unique name, when missing).  Oracle's system constraints are skipped.
// Answers whether one was written.
CLASSICDBBROWSER_EXPORT bool ImportCheckConstraint(TDrStore& store, TDrObjId table, const QString& driver,
                                                   const QString& name, const QString& text, bool systemConstraint);
// The table's constraints without LOCCHECK whose names the server no
// longer has go.
CLASSICDBBROWSER_EXPORT void DropGoneConstraints(TDrStore& store, TDrObjId table, const QStringList& serverNames);

// A server domain (a type's definition text) into its attribute set: the
// set of that SRVDOMAINNAME, else of that name, is updated (its texts
// checked against a field that references it); else a new set named after
// the domain (unique when taken) gets SRVCHECK, DEFAULT and SRVDOMAINNAME.
CLASSICDBBROWSER_EXPORT TDrObjId ImportDomainRules(TDrStore& store, const QString& driver, const QString& domain,
                                                   const QString& text);

// ---- Importing from the explorer's databases ------------------------------------------

// One import into the selected dictionary of the explorer's dictionary root.
class CLASSICDBBROWSER_EXPORT TDRImport {
public:
    explicit TDRImport(ExplDr::TRepository* repository);
    TDRImport(const TDRImport&) = delete;
    TDRImport& operator=(const TDRImport&) = delete;

    // Whether rules are imported in this run.
    bool ImpConstr() const { return impConstr_; }
    // Rules are imported unless the dictionary is older than version 2.0
    // and the user, asked once per import "Upgrade VQE Dictionary to
    // version 2.0 ?", says No; Yes upgrades it first; Cancel answers false
    // (the import stops without changes).
    bool CheckForUpgrade();
    // A database node's objects into the dictionary (all its tables, or
    // `table`: a table of the database, or of the dictionary), then with
    // `constraints` its rules; `expression` imports one check constraint of
    // the table alone.  A database that asks for a password gets one from
    // the session (asked for) and is tried again.
    void ImportDb(DbExplIF::TExploreObject* database, bool systemObjects, bool constraints,
                  DbExplIF::TExploreObject* table = nullptr, DbExplIF::TExploreObject* expression = nullptr);
    // A server type (domain) into its attribute set.
    void ImportDomain(DbExplIF::TExploreObject* database, DbExplIF::TExploreObject* type);

private:
    void ImportTableRules(DbExplIF::TExploreObject* database, DbExplIF::TExploreObject* table,
                          DbExplIF::TExploreObject* expression);
    void LoadDbObjects(const QString& database, bool systemObjects, const QString& table);
    void RefreshPath(const QStringList& steps);

    ExplDr::TRepository* repository_;
    bool impConstr_ = true;
    int upgradeAnswer_ = 0; // the question's answer, once asked
};

// What a column of a server database says of its rules: its own text, its
// domain (type) and that type's texts, read from the explorer's nodes.
CLASSICDBBROWSER_EXPORT TServerColumn ServerColumn(const QString& driver, DbExplIF::TExploreObject* database,
                                                   DbExplIF::TExploreObject* column);
// A server type's definition text.
CLASSICDBBROWSER_EXPORT QString ServerTypeText(DbExplIF::TExploreObject* type);

} // namespace ExplImp
