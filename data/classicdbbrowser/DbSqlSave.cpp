// The objects of an SQL root: their texts, and the statements a save
// builds from their edits and runs (see DbSqlObjects.h).
#include "ClassicLog.h"
#include "classicdbbrowser/DbSqlObjects.h"

#include "classicdbbrowser/ExplMisc.h"

#include "data/SqlNames.h"
#include "rtl/CodePages.h"
#include "rtl/Exceptions.h"

#include <algorithm>

namespace DbSql {

using namespace DbExplIF;
using namespace ExplDx;

void TDbSQLOp::Execute()
{
    if (definition->OnExecute()) {
        TERootCall call;
        call.sender = target;
        call.object = target;
        definition->OnExecute()(call);
        return;
    }
    definition->RunText(target, text);
}

TExploreObjectClass TDbSQLObject::StaticClass()
{
    static const TExploreClass cls{"TDbSQLObject", TEObject::StaticClass()};
    return &cls;
}

TDbSQLObject::TDbSQLObject(TEObjectSet* set) : TEObject(set) {}

TDbSQLObjectDef* TDbSQLObject::SqlDef() const { return static_cast<TDbSQLObjectDef*>(ObjectDef()); }

// ---- Texts ---------------------------------------------------------------------------------

QString TDbSQLObject::GetText(int index)
{
    TDbSQLObjectDef* def = SqlDef();
    switch (index) {
    case 0: {
        if (!CachedText().isEmpty() || def->TextTemplate().isEmpty()) return CachedText();
        const QString text = ExpandTemplates(def->TextTemplate());
        ResetCachedText({}, false, text);
        return text;
    }
    case 1: {
        QString text = SqlDef()->SqlRoot()->DelimitText(false, this) + GetText(0);
        for (TExploreObject* child : Children()->RawItems()) {
            auto* set = dynamic_cast<TEObjectSet*>(child);
            if (!set || set->ObjectRef()->RefType() == rfContains || set->ObjectRef()->RefType() == rfHasPart) continue;
            const QString childText = set->GetObjectText(1);
            if (!childText.isEmpty()) text += def->SqlRoot()->DelimitText(true, nullptr) + childText;
        }
        return text;
    }
    case 2: {
        QStringList texts;
        TEWarning warning = ewNone;
        for (const TDbSQLOp& op : BuildOps(warning)) texts << op.text;
        if (State() != esDeleted) {
            for (TExploreObject* child : Children()->RawItems()) {
                for (TExploreObject* object : child->Children()->RawItems()) {
                    if (object->State() == esOld) continue;
                    const QString childText = object->GetObjectText(2);
                    if (!childText.isEmpty()) texts << childText;
                }
            }
        }
        return texts.join(def->SqlRoot()->DelimitText(true, nullptr));
    }
    default: return TEObject::GetText(index);
    }
}

void TDbSQLObject::SetText(const QString& text)
{
    TDbSQLObjectDef* def = SqlDef();
    TextChanging();
    if (RegExp::TRegularExpression* re = def->TextRE()) {
        if (re->Match(kx::toAnsi(text))) {
            ReplaceTemplates(re, def->TextSet());
            ForceValid(vsValid);
        } else {
            ForceValid(vsInvalid);
        }
    }
    TEObject::SetText(text);
}

ERuDError* TDbSQLObject::CheckValidText(const QString& text)
{
    RegExp::TRegularExpression* re = SqlDef()->TextRE();
    if (re && !re->Match(kx::toAnsi(text))) return ERuD(Res::SSyntaxError, {});
    return nullptr;
}

void TDbSQLObject::DoAfterNew()
{
    TEObject::DoAfterNew();
    const QString init = SqlDef()->TextInit();
    if (!init.isEmpty()) ResetCachedText({}, true, ExpandTemplates(init));
}

void TDbSQLObject::DoRename(const QString& name)
{
    // A new object still holding its starting text keeps it under the new
    // name: the rename clears the text, and the class's text template may
    // build nothing sound before the object has parts (a table without
    // columns).
    const QString init = SqlDef()->TextInit();
    const bool starting = State() == esNew && !init.isEmpty() && CachedText() == ExpandTemplates(init);
    TEObject::DoRename(name);
    if (starting) ResetCachedText({}, true, ExpandTemplates(init));
    TDbSQLObjectDef* def = SqlDef();
    RegExp::TRegularExpression* re = def->NameREx();
    if (!re || def->NameText().isEmpty()) return;
    TEProperty* property = Properties()->FindByName(def->NameText())
                               ? static_cast<TEProperty*>(Properties()->FindByName(def->NameText()))
                               : nullptr;
    if (!property) return;
    // The definitions' expressions read 8-bit text: a definition the code
    // page cannot hold, or one whose name they cannot find, is not renamed
    // (the save refuses the rename instead of running it unchanged).
    const QString before = property->GetText(0);
    if (kx::fromAnsi(kx::toAnsi(before)) != before || kx::fromAnsi(kx::toAnsi(name)) != name) return;
    if (!re->Match(kx::toAnsi(before))) return;
    ReplaceTemplates(re, def->NameSet());
    // The definition follows the name whether or not a person may edit it.
    property->ResetText(false, kx::fromAnsi(re->Text()));
    property->SetState(esModified);
}

bool TDbSQLObject::PartSetChanged()
{
    for (TExploreObject* child : Children()->RawItems()) {
        auto* set = dynamic_cast<TEObjectSet*>(child);
        if (set && set->ObjectRef()->RefType() == rfHasPart && set->State() != esOld) return true;
    }
    return false;
}

bool TDbSQLObject::SaveRequired() { return TEObject::SaveRequired() || (State() != esDeleted && PartSetChanged()); }

bool TDbSQLObject::CanCopy()
{
    TEPropertyDefs* defs = ObjectDef()->PropDefs();
    for (int i = 0; i < defs->Count(); ++i) {
        TEPropertyDef* def = defs->Items(i);
        if (def->StoredTitleLevel() == 3 && def->StaticAttrs().contains(paEditable)) return false;
    }
    return TEObject::CanCopy();
}

// ---- The statements of a save --------------------------------------------------------------

bool TDbSQLObject::PartSetNeedsOwner()
{
    for (TExploreObject* child : Children()->RawItems()) {
        auto* set = dynamic_cast<TEObjectSet*>(child);
        if (!set || set->ObjectRef()->RefType() != rfHasPart || set->State() == esOld) continue;
        // A part set changed with nothing left in it to tell (its list
        // changed as a whole) is made by its owner.
        bool told = false;
        for (TExploreObject* item : set->Children()->RawItems()) {
            auto* part = dynamic_cast<TDbSQLObject*>(item);
            if (!part || part->State() == esOld) continue;
            told = true;
            if (!part->CanSaveItselfAsPart()) return true;
        }
        if (!told) return true;
    }
    return false;
}

bool TDbSQLObject::SavesItselfAsPart()
{
    if (!CanSaveItselfAsPart()) return false;
    // An owner made again for another part makes this one with it.
    auto* owner = dynamic_cast<TDbSQLObject*>(OwningObject());
    return !owner || !owner->PartSetNeedsOwner();
}

bool TDbSQLObject::CanSaveItselfAsPart()
{
    auto* set = dynamic_cast<TEObjectSet*>(Owner());
    if (!set || set->ObjectRef()->RefType() != rfHasPart) return false;
    TDbSQLOpDef* op = SqlDef()->Ops()->GetStateAction(State());
    if (!op || !op->IsQuery()) return false;
    auto* owner = dynamic_cast<TDbSQLObject*>(OwningObject());
    if (!owner) return true;
    if (owner->State() == esNew || owner->State() == esDeleted) return false;
    return !owner->OwnChangeNeedsOp();
}

bool TDbSQLObject::StateOpNeeded()
{
    if (State() == esNew || State() == esDeleted) return true;
    if (State() != esModified && State() != esChildModified) return false;
    return OwnChangeNeedsOp() || PartSetNeedsOwner();
}

bool TDbSQLObject::OwnChangeNeedsOp()
{
    if (State() != esModified && State() != esChildModified) return false;
    TDbSQLObjectDef* def = SqlDef();
    const QList<TEPropertyDef*> properties = Properties()->RawItems();
    for (TEPropertyDef* d : properties) {
        auto* property = static_cast<TEProperty*>(d);
        if (property->State() == esOld) continue;
        if (def->Names().contains(property->Name()) || property->Name() == def->NameText()) continue;
        return true;
    }
    if (def->NameREx() && !OldText().isEmpty()) {
        QString before = OldText();
        if (!OldName().isEmpty()) before.replace(OldName(), Name());
        return before != GetText(0);
    }
    return false;
}

void TDbSQLObject::AddOp(QList<TDbSQLOp>& ops, TDbSQLOpDef* op, bool dropCreateAllowed, TEWarning& warning)
{
    // A query, or a new or delete operation that runs the definition text.
    if (op && !op->IsDropCreate()) {
        ops << TDbSQLOp{op, this, op->GetOpText(this)};
        return;
    }
    TDbSQLOps* defs = SqlDef()->Ops();
    TDbSQLOpDef* drop = defs->FindOp(QStringLiteral("Delete"));
    TDbSQLOpDef* create = defs->GetStateAction(esNew);
    if (!dropCreateAllowed || !drop || !create)
        RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("Cannot drop and create ") + Name());
    ops << TDbSQLOp{drop, this, drop->GetOpText(this)};
    ops << TDbSQLOp{create, this, create->GetOpText(this)};
    warning = std::max(warning, SqlDef()->Warning());
}

QList<TDbSQLOp> TDbSQLObject::BuildOps(TEWarning& warning)
{
    QList<TDbSQLOp> ops;
    TDbSQLObjectDef* def = SqlDef();
    TDbSQLOpDef* stateOp = def->Ops()->GetStateAction(State());
    auto* set = dynamic_cast<TEObjectSet*>(Owner());
    if (set && set->ObjectRef()->RefType() == rfHasPart && !SavesItselfAsPart()) return ops;
    bool needed = StateOpNeeded();
    const bool renamed =
        (State() == esModified || State() == esChildModified) && !OldName().isEmpty() && OldName() != Name();
    if (renamed && ((stateOp && stateOp->IsQuery()) || !needed)) {
        TDbSQL* root = def->SqlRoot();
        TDbSQLOpDef* rename = nullptr;
        if (root->CanRename(this)) rename = def->Ops()->FindOp(QStringLiteral("Rename"));
        else if (root->CanChangeOwner(this)) rename = def->Ops()->FindOp(QStringLiteral("ChangeOwner"));
        AddOp(ops, rename, true, warning);
        if (!rename || rename->IsDropCreate()) {
            needed = false;
            // A definition run again under the old name would report a
            // rename that did not happen: the statement that creates the
            // object again must name it by its new name.
            const QString created = ops.isEmpty() ? QString() : ops.last().text;
            const QString last = Name().section(u'.', -1);
            const bool named = created.contains(Name()) || created.contains(SqlQuotedName(Name()))
                               || created.contains(last) || created.contains(SqlQuotedName(last));
            if (!named)
                RuDErrorCxt(DbExplIF::Res::SErrorMapping,
                            QStringLiteral("Cannot rename %1 to %2: its definition does not take the new name")
                                .arg(OldName(), Name()));
        }
    }
    if (needed) AddOp(ops, stateOp, State() == esModified || State() == esChildModified, warning);
    return ops;
}

void TDbSQLObject::DoBeforeSave()
{
    GetText(1);
    TEWarning warning = ewNone;
    QList<TDbSQLOp> ops = BuildOps(warning);
    WarningEvent(warning);
    TEObject::DoBeforeSave();
    if (ops.isEmpty()) return;
    TDbSQL* root = SqlDef()->SqlRoot();
    root->DoBeforeSaveOp();
    try {
        if (ops.size() > 1) root->StartSaveTransactionIfNone();
        for (TDbSQLOp& op : ops) {
            currentOp_ = &op;
            op.Execute();
        }
    } catch (...) {
        currentOp_ = nullptr;
        // What the failed save ran inside the root's own transaction goes
        // back; the object stays as edited.
        try {
            root->DoAfterSaveOp(true);
        } catch (...) {
            // The save's own failure is what the caller hears of.
            qCWarning(lcClassicDbBrowser) << "rolling back a failed save raised:" << currentExceptionText();
        }
        throw;
    }
    currentOp_ = nullptr;
    root->DoAfterSaveOp(false);
}

} // namespace DbSql
