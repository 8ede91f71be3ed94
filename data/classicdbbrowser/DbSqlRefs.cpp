// The SQL root's references: texts of sets, catalog-row references by key
// columns, path references and method references (see DbSql.h).
#include "classicdbbrowser/DbSql.h"

#include "hostcore/Registrations.h"

#include "classicdbbrowser/DbSqlDialects.h"
#include "classicdbbrowser/DbSqlObjects.h"
#include "classicdbbrowser/ExplMisc.h"
#include "classicdbbrowser/RudCtrl.h"

#include "rtl/CodePages.h"
#include "vqe/Session.h"

namespace DbSql {

using namespace DbExplIF;
using namespace ExplDx;

namespace {

// Null when the root is not a TDbSQL.
TDbSQL* SqlRootOf(TEObjectRef* ref) { return dynamic_cast<TDbSQL*>(ref->ObjectRefs()->Root()); }

// A list without a source definition belongs to the root itself, so the root's class stands in.
QString SourceClass(TEObjectRef* ref)
{
    TEObjectDef* source = ref->ObjectRefs()->SourceDef();
    return source ? source->ObjectClass() : ref->ObjectRefs()->Root()->GetObjectClass();
}

// Character class 1 of the definitions' expressions: everything but line
// ends, blanks and parentheses.
RegExp::TCharSet NameChars()
{
    RegExp::TCharSet set;
    set.set();
    for (char c : {'\n', '\r', ' ', '(', ')'}) set.reset(static_cast<unsigned char>(c));
    return set;
}

} // namespace

// Shared builder for the expressions that split definition texts. Character set 1 has to be in
// place before Compile() runs, and the caller owns the result.
std::unique_ptr<RegExp::TRegularExpression> MakeDefinitionRE(const QString& pattern)
{
    auto re = std::make_unique<RegExp::TRegularExpression>(kx::toAnsi(pattern), RegExp::reCaseInsensitive);
    re->SetCharSet(1, NameChars());
    re->Compile();
    return re;
}

// ---- Set texts ---------------------------------------------------------------------------

TDbSQLObjectRef::TDbSQLObjectRef(TEObjectRefs* list, const QString& item) : TDbObjectRef(list, item) {}

void TDbSQLObjectRef::DescribeRef()
{
    TDbObjectRef::DescribeRef();
    // The key joins the source's class, "Reference" and the title in double quotes; the Text and
    // RE items are read beneath it.
    const QString key =
        RudCtrl::MDKey({SourceClass(this), QStringLiteral("Reference"), QLatin1Char('"') + Title() + QLatin1Char('"')});
    TDbSQL* root = SqlRootOf(this);
    if (!root) return;
    textTemplate_ = SqlItem(root, RudCtrl::MDKey({key, QStringLiteral("Text")}));
    const QString re = SqlItem(root, RudCtrl::MDKey({key, QStringLiteral("RE")}));
    // A null re_ is what tells SetText() to keep a text whole instead of splitting it.
    re_ = re.isEmpty() ? nullptr : MakeDefinitionRE(re);
}

// The template serves only index 0; other indexes, and references without a template, use the
// inherited text. A cached text wins over the template, so the template is expanded again only
// once the cache is empty.
QString TDbSQLObjectRef::GetText(int index, TEObjectSet* set)
{
    Describe();
    if (textTemplate_.isEmpty() || index != 0) return TDbObjectRef::GetText(index, set);
    if (!set->CachedText().isEmpty()) return set->CachedText();
    auto* owner = dynamic_cast<TEObjects*>(set->Owner());
    return owner ? owner->ExpandTemplates(textTemplate_) : QString();
}

// Takes a set's text in one of two ways. Without an expression the text is cached whole and
// locked. With one, it is cut into pieces and each piece becomes a new child of the set.
void TDbSQLObjectRef::SetText(TEObjectSet* set, const QString& text)
{
    Describe();
    if (!re_) {
        set->ResetCachedText({}, true, text);
        set->SetTextLocked(true);
        return;
    }
    try {
        // The old children go; each match makes a child whose text is the
        // last group, the whole match consumed before the next.
        const QList<TExploreObject*> old = set->Children()->RawItems();
        // The loop walks a copy of the list, so deleting a child cannot disturb the iteration.
        // Children already marked deleted are skipped.
        for (TExploreObject* child : old) {
            if (child->State() != esDeleted) child->Delete();
        }
        // The text stays in code page bytes while it is matched, because the match positions are
        // byte offsets; only the child's piece is turned back into a QString.
        QByteArray rest = kx::toAnsi(text);
        while (!rest.trimmed().isEmpty()) {
            if (!re_->Match(rest)) RuDError(Res::SSyntaxError);
            const int last = re_->MatchCount() - 1;
            const QString childText = kx::fromAnsi(re_->GetMatch(last));
            TExploreObject* child = nullptr;
            set->DoNew(child, QString());
            child->SetText(childText);
            // Group 1 has to span the whole item, since its end is where the next match starts. If
            // it begins at 0 and is 12 bytes long, the first 12 bytes of rest are dropped.
            const int consumed = re_->GetMatchPos(1) + re_->GetMatchLen(1);
            // Without progress rest would stay the same and the loop would never end.
            if (consumed <= 0) break;
            rest = rest.mid(consumed);
        }
        // The children now hold the content. With the cache empty, GetText() builds the text from
        // the template again.
        set->ResetCachedText({}, true, QString());
    } catch (...) {
        // For a set owned by a TDbSQLObject the unparsed text is kept and locked, as if there were
        // no expression, and the caller still gets the original error. For other owners the error
        // is replaced by SErrorNotSupported.
        if (dynamic_cast<TDbSQLObject*>(set->Owner())) {
            set->ResetCachedText({}, true, text);
            set->SetTextLocked(true);
            throw;
        }
        RuDError(DbExplIF::Res::SErrorNotSupported);
    }
}

// ---- Constraint and table references -------------------------------------------------------

QString TDbConstraintRef::ConstraintText(TExploreObject*) { return QString(); }

void TDbTableRef::DescribeRef()
{
    TDbSQLObjectRef::DescribeRef();
    TDbSQL* root = SqlRootOf(this);
    TEObjectDef* source = ObjectRefs()->SourceDef();
    // A missing source definition is accepted, but one that is present must describe a table.
    if (source && !dynamic_cast<TDbSQLTableObjectDef*>(source))
        RuDErrorCxt(DbExplIF::Res::SErrorInternal, QStringLiteral("DbSQL: Unknown source table def"));
    // Both lists are emptied first, so a repeated description does not add the same pairs twice.
    // Each pair has the source property as its name and the target column as its value.
    pairs_.clear();
    root->GetReferenceDesc(this, QStringLiteral("reference attrs"), pairs_);
    targetColumns_.clear();
    for (const QString& pair : pairs_) targetColumns_ << ExplMisc::ValueOf(pair);
}

// Builds the condition that selects the target row for one source object, with the target under
// alias A. The pairs CUST=ID and REG=REGION compare ID with the source's CUST and REGION with its
// REG. No pairs give an empty text.
QString TDbTableRef::ConstraintText(TExploreObject* source)
{
    Describe();
    TDbSQL* root = SqlRootOf(this);
    QString text;
    TJunction junction = query::jopNone;
    for (const QString& pair : pairs_) {
        const QString from = ExplMisc::NameOf(pair);
        const QString to = ExplMisc::ValueOf(pair);
        TEPropertyDef* target = TargetDef()->PropDefs()->FindByName(to);
        if (!target) RuDErrorFmt(Res::SPropNotExist, {to});
        const Variant value = source->Properties()->ByName(from)->Value();
        text += root->ConstraintText(junction, QStringLiteral("A"), value, QStringLiteral("="), target);
        // Only the first clause goes without a junction; the rest are tied by AND, so every key
        // column has to match.
        junction = query::jopAnd;
    }
    return text;
}

// Uses the same pairs_ that ConstraintText() writes into the query, so the test in memory and the
// one on the server rest on the same keys.
bool TDbTableRef::IsTarget(TExploreObject* source, TExploreObject* target)
{
    Describe();
    return ExplDb::TDbObjectRef::KeysEqual(pairs_, source, target);
}

// ---- Path references -----------------------------------------------------------------------

TDbPathRef::TDbPathRef(TEObjectRefs* list, const QString& item) : TDbSQLObjectRef(list, item)
{
    // The arguments are taken in order, the set's path and then the target's. An empty target path
    // is the switch used throughout this class: it means the target is found by key pairs and not
    // by a path.
    QString rest = Rest();
    setPath_ = ExplMisc::NextArgOf(rest);
    targetPath_ = ExplMisc::NextArgOf(rest);
    // With no path given, the set is looked for under the target's class name: a class Table gives
    // "^>Table".
    if (setPath_.isEmpty()) setPath_ = QStringLiteral("^>") + TargetClass();
}

void TDbPathRef::DescribeRef()
{
    TDbSQLObjectRef::DescribeRef();
    pairs_.clear();
    // The pairs are needed only when there is no target path; IsNil() and IsTarget() read them in
    // just that case.
    if (targetPath_.isEmpty()) SqlRootOf(this)->GetReferenceDesc(this, QStringLiteral("reference attrs"), pairs_);
}

namespace {

// The node at the path, or none when a step names nothing.
TExploreObject* FindPath(TExploreObject* source, const QString& path)
{
    // Only ERuDError counts as "not found"; other exceptions pass through to the caller.
    try {
        return source->Find(path);
    } catch (const DbExplIF::ERuDError&) {
        return nullptr;
    }
}

} // namespace

TEObjectSet* TDbPathRef::GetTargets(TExploreObject* source)
{
    // A path that leads to something other than a set fails the same way as one that leads
    // nowhere. No Describe() is needed, as the constructor has already fixed setPath_.
    auto* set = dynamic_cast<TEObjectSet*>(FindPath(source, setPath_));
    if (!set)
        RuDErrorCxt(DbExplIF::Res::SErrorMapping,
                    QStringLiteral("No set for ") + source->Name() + QStringLiteral(": ") + setPath_);
    return set;
}

TExploreObject* TDbPathRef::GetTarget(TExploreObject* source)
{
    Describe();
    // Without a target path the inherited lookup does the work. With one, a path that finds
    // nothing is a mapping error and not a null result.
    if (targetPath_.isEmpty()) return TDbSQLObjectRef::GetTarget(source);
    TExploreObject* target = FindPath(source, targetPath_);
    if (!target)
        RuDErrorCxt(DbExplIF::Res::SErrorMapping,
                    QStringLiteral("No target for ") + source->Name() + QStringLiteral(": ") + targetPath_);
    return target;
}

bool TDbPathRef::IsNil(TExploreObject* source)
{
    Describe();
    if (!targetPath_.isEmpty()) return TDbSQLObjectRef::IsNil(source);
    // One null key is enough: with two key columns and only one filled in, the reference is nil.
    return ExplDb::TDbObjectRef::IsAnyKeyNil(pairs_, source);
}

bool TDbPathRef::IsTarget(TExploreObject* source, TExploreObject* target)
{
    Describe();
    // The path case compares the nodes themselves, not their keys.
    if (!targetPath_.isEmpty()) return FindPath(source, targetPath_) == target;
    return ExplDb::TDbObjectRef::KeysEqual(pairs_, source, target);
}

// ---- Method references ---------------------------------------------------------------------

TDbMethodRef::TDbMethodRef(TEObjectRefs* list, const QString& item) : TDbSQLObjectRef(list, item)
{
    QString rest = Rest();
    method_ = ExplMisc::NextArgOf(rest);
}

void TDbMethodRef::DoLoadChildren(TEObjectSet* set)
{
    // The handler is looked up by name at the root on each load, and gets the set both as sender
    // and as object.
    TEBoundEvent event = ObjectRefs()->Root()->GetEvent(method_);
    TERootCall call;
    call.sender = set;
    call.object = set;
    event(call);
}

// ---- The unit ------------------------------------------------------------------------------

namespace {

// Gives each reference class a plain function that can be registered under its letter.
template <class T>
TEObjectRef* MakeRef(TEObjectRefs* list, const QString& item)
{
    return new T(list, item);
}

// Holds the undo step for RegisterDialects(); resetting it in finalization() runs
// UnregisterDialects().
kx::RegistrationHandle gDialects;

} // namespace

void initialization()
{
    RegisterDialects();
    gDialects = kx::RegistrationHandle([] { UnregisterDialects(); });
    // These letters select the reference class. A letter added here also belongs in the loop in
    // finalization(), or its factory stays registered.
    ExplDb::RegisterObjectRef(MakeRef<TDbSQLObjectRef>, QLatin1Char('Q'));
    ExplDb::RegisterObjectRef(MakeRef<TDbTableRef>, QLatin1Char('T'));
    ExplDb::RegisterObjectRef(MakeRef<TDbPathRef>, QLatin1Char('P'));
    ExplDb::RegisterObjectRef(MakeRef<TDbMethodRef>, QLatin1Char('M'));
}

void finalization()
{
    gDialects.reset();
    // The SQL roots' connections (Firebird's through Qt's driver) close
    // while the drivers are loaded, not when the process ends.
    if (TSession* session = CurrentSession()) session->DropConnections();
    // Registering nullptr under a letter takes its factory away.
    for (QChar code : {QLatin1Char('Q'), QLatin1Char('T'), QLatin1Char('P'), QLatin1Char('M')})
        ExplDb::RegisterObjectRef(nullptr, code);
}

} // namespace DbSql
