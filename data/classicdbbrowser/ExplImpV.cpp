// The dictionary import in the explorer: the action, the database dialog,
// and the expression editor with its engine validation.
#include "classicdbbrowser/ExplImpV.h"

#include "classicdbbrowser/DbExplDialogs.h"
#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/ExplDr.h"
#include "classicdbbrowser/ExplImp.h"
#include "classicdbbrowser/RudCtrl.h"
#include "loom/Dialogs.h"
#include "vqe/Errors.h"
#include "vqe/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ExplImpV {

using namespace DbExplIF;

namespace {

// Set by initialization and cleared by finalization; ImportAction returns null outside that span.
TRADRImport* gAction = nullptr;

const QString SImportAction = QStringLiteral("Import to Dictionary");
const QString SImportConfirm = QStringLiteral("Import %s into dictionary %s?");
// Compared with the name of an expression's owner node in EnabledState, so it has to stay equal to
// the name that node carries.
const QString SCheckConstraints = QStringLiteral("Check Constraints");

// The explorer's "Databases" node, or none.
TExploreObject* DatabasesNode()
{
    // The running explorer's root goes first; ExploreRoot is the fallback, and it may be null as
    // well.
    TExploreObject* top = RudCtrl::RuDRoot() ? static_cast<TExploreObject*>(RudCtrl::RuDRoot()) : ExploreRoot();
    return top ? top->Find(QStringLiteral(":Databases")) : nullptr;
}

// The nearest node from the source up that is a database; a database of
// the dictionary stands for the explorer's database of its name.
TExploreObject* DatabaseOf(TExploreObject* source)
{
    for (TExploreObject* o = source; o; o = o->Owner()) {
        // Nodes that only group databases can carry the same category, so object sets are passed
        // over and the walk goes on upwards.
        if (o->Category() != ecDatabase || o->InheritsFrom(ExplDx::TEObjectSet::StaticClass())) continue;
        if (dynamic_cast<ExplDb::TDb*>(o)) return o;
        // The first real database node ends the search. If it is not a TDb, its name is looked up
        // under ":Databases", and the result is null when that node or name is not there.
        TExploreObject* databases = DatabasesNode();
        return databases ? databases->Children()->FindByName(o->Name()) : nullptr;
    }
    return nullptr;
}

// Restores the root's edit flag and the cursor however the import ends.
struct TImportScope {
    // The edit flag is read before the body turns it on, so the destructor can put back the value
    // from before. A null root is allowed.
    explicit TImportScope(RudCtrl::TRuDRoot* root) : root_(root), edits_(root && root->EnableAllEdits())
    {
        if (root_) root_->SetEnableAllEdits(true);
        // A program without a GUI application object has no cursor to set. cursor_ notes whether
        // one was pushed, which keeps Qt's stack of override cursors balanced.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            cursor_ = true;
        }
    }
    ~TImportScope()
    {
        if (cursor_) QGuiApplication::restoreOverrideCursor();
        if (root_) root_->SetEnableAllEdits(edits_);
    }
    // A copy would restore the cursor and the edit flag a second time.
    TImportScope(const TImportScope&) = delete;
    TImportScope& operator=(const TImportScope&) = delete;

private:
    RudCtrl::TRuDRoot* root_;
    bool edits_;
    bool cursor_ = false;
};

// Callers use the result and its handle without a test, so an object outside a repository, or one
// whose repository has no open handle, ends in an error here.
ExplDr::TRepository* RepositoryOf(TExploreObject* object)
{
    auto* node = dynamic_cast<ExplDx::TEObjects*>(object);
    auto* repository = node ? dynamic_cast<ExplDr::TRepository*>(node->Root()) : nullptr;
    if (!repository || !repository->DRHandle()) RuDError(ExplDr::Res::SNoDictionary);
    return repository;
}

} // namespace

// Null when there is no root, no ":DATAREP" node or no dictionary name. It does not open the
// repository; DoExecute does that.
ExplDr::TRepository* SelectedRepository()
{
    TExploreObject* top = RudCtrl::RuDRoot();
    if (!top) return nullptr;
    auto* repository = dynamic_cast<ExplDr::TRepository*>(top->Find(QStringLiteral(":DATAREP")));
    return repository && !repository->DRName().isEmpty() ? repository : nullptr;
}

// ---- The action ----------------------------------------------------------------------

TRADRImport::TRADRImport() : TERegisteredAction(nullptr, QString(), SImportAction, 4050) {}

// Without a dictionary the action is not present at all, while a target that can't be imported
// only disables it.
TEnabledState TRADRImport::EnabledState(TExploreObject* target)
{
    if (!SelectedRepository()) return enNotPresent;
    // No target is fine: DoExecute then asks for a database in the dialog.
    if (!target) return enEnabled;
    if (target->InheritsFrom(ExplDx::TEObjectSet::StaticClass())) return enDisabled;
    switch (target->Category()) {
    case ecDatabase:
    case ecDataset:
    case ecType: return TERegisteredAction::EnabledState(target);
    // Among expressions only those directly under the "Check Constraints" node can be imported.
    case ecExpression:
        if (target->Owner() && target->Owner()->Name() == SCheckConstraints)
            return TERegisteredAction::EnabledState(target);
        return enDisabled;
    default: return enDisabled;
    }
}

// The order matters: the target's path is saved, the repository is opened and refreshed, the
// target is looked up again, and only then are the source and its database settled. A later step
// relies on nodes that the refresh may have replaced.
void TRADRImport::DoExecute(TExploreObject* target)
{
    ExplDr::TRepository* repository = SelectedRepository();
    if (!repository) RuDError(ExplDr::Res::SNoDictionary);
    // A target of the dictionary goes with the refresh: it is found again.
    const bool inDictionary = target && repository->IsOwnerOf(target);
    const QString targetPath = inDictionary ? target->PathName() : QString();
    repository->Open();
    repository->Refresh();
    TImportScope scope(RudCtrl::RuDRoot());
    if (inDictionary) {
        // Find takes a path relative to the repository, so its own path and one separator are cut
        // off. With a repository path of 8 characters, the rest starts at index 9.
        target = repository->Find(targetPath.mid(repository->PathName().size() + 1));
        if (!target) RuDErrorFmt(Res::SErrorNoObject, {targetPath});
    }
    // source is what gets imported; target stays null if the user picks from the dialog, and the
    // question below depends on that.
    TExploreObject* source = target;
    if (!source) {
        TImportDbForm form;
        form.SystemObjects()->setChecked(SysObjects);
        if (DbExplDialogs::ShowDialog(&form, 2010) != mrOk) return;
        // Stored only after OK, so Cancel leaves the last choice alone. The next dialog starts
        // from this value.
        SysObjects = form.SystemObjects()->isChecked();
        TExploreObject* databases = DatabasesNode();
        source = databases ? databases->Children()->FindByName(form.DbList()->currentText()) : nullptr;
        if (!source) RuDErrorFmt(Res::SErrorNoObject, {form.DbList()->currentText()});
    }
    const TECategory category = source->Category();
    // For a table, type or constraint this climbs to the database that holds it.
    TExploreObject* database = DatabaseOf(source);
    if (!database) RuDErrorFmt(Res::SErrorNoObject, {source->Name()});
    // Asked only when the explorer runs with its main window.
    const auto* withWindow = dynamic_cast<DbExplFm::TRuDForm*>(RudCtrl::RuDRoot());
    // A source picked in the dialog has been confirmed there already, so the question is asked
    // only for a given target. Any answer but Yes leaves, and the scope object restores flag and
    // cursor.
    if (target && withWindow && withWindow->Form()
        && MessageDlg(Format(SImportConfirm, {source->Name(), repository->DRName()}), mtConfirmation, mbYes | mbNo, 0)
               != mrYes)
        return;
    ExplImp::TDRImport import(repository);
    // A type brings in its domain rules alone. A table or a check constraint narrows the import to
    // itself, and a database passes null for both.
    if (category == ecType) import.ImportDomain(database, source);
    else
        import.ImportDb(database, SysObjects, true, category == ecDataset ? source : nullptr,
                        category == ecExpression ? source : nullptr);
}

// ---- The database dialog -------------------------------------------------------------

TImportDbForm::TImportDbForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Import Database"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Database:"), this);
    dbList_ = new QComboBox(this);
    dbList_->setObjectName(QStringLiteral("DbList"));
    dbList_->setEditable(false);
    label->setBuddy(dbList_);
    // Sorted without regard to case, so aliases in mixed spelling stand in plain alphabetical
    // order.
    QStringList aliases = Session().GetAliasNames();
    aliases.sort(Qt::CaseInsensitive);
    dbList_->addItems(aliases);
    systemObjects_ = new QCheckBox(QStringLiteral("Include System Tables"), this);
    systemObjects_->setObjectName(QStringLiteral("SystemObjects"));
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    ok_ = box->button(QDialogButtonBox::Ok);
    ok_->setObjectName(QStringLiteral("OK"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    box->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("HelpBtn"));
    // With no alias there is nothing to import, and OK stays disabled.
    ok_->setEnabled(dbList_->count() > 0);
    if (dbList_->count() > 0) dbList_->setCurrentIndex(0);
    // The dialog ends with the mr codes, because DoExecute compares the result with mrOk.
    connect(box, &QDialogButtonBox::accepted, this, [this] { done(mrOk); });
    connect(box, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
    layout->addWidget(label);
    layout->addWidget(dbList_);
    layout->addWidget(systemObjects_);
    layout->addWidget(box);
}

// ---- The expression editor -----------------------------------------------------------

TDataSources GetDataSources(TExploreObject* object, const QString& propertyName)
{
    // Works out what an expression may refer to: all fields of a table for a constraint, or a
    // single field for an attribute set.
    ExplDr::TRepository* repository = RepositoryOf(object);
    const TDrStore& store = *repository->DRHandle();
    TDataSources sources;
    // Any table above the object makes it a record check, and the walk stops at the nearest one.
    for (TExploreObject* o = object; o; o = o->Owner()) {
        if (o->Category() == ecDataset && !o->InheritsFrom(ExplDx::TEObjectSet::StaticClass())) {
            sources.Kind = drExprRecord;
            sources.Table = ExplDr::DrObjectId(o);
            return sources;
        }
    }
    sources.Kind = propertyName == QLatin1String("DEFAULT") ? drExprDefault : drExprField;
    const TDrObjId id = ExplDr::DrObjectId(object);
    if (!id.IsNull() && store.TypeOf(id) == QLatin1String("EXTFIELD")) {
        // An attribute set has no field of its own, so the first field that uses it stands in. If
        // none does, Field, FieldId and Table stay unset.
        sources.FieldId = store.Related(id, QStringLiteral("EXTFIELD"), true).value(0);
        if (!sources.FieldId.IsNull()) {
            sources.Field = store.Values(sources.FieldId).value(QStringLiteral("NAME"));
            sources.Table = store.Related(sources.FieldId, QStringLiteral("FIELD"), true).value(0);
        }
    }
    return sources;
}

// Returns an empty string if the engine accepts the text, else the engine's message. Only
// EDBEngineError is turned into a message; other exceptions reach the caller.
QString ValidateExpression(TEProperty* property, const QString& text)
{
    const TDataSources sources = GetDataSources(property->Object(), property->Name());
    const TDrStore& store = *RepositoryOf(property->Object())->DRHandle();
    QList<TDrFieldDesc> fields;
    if (sources.Kind == drExprRecord) {
        fields = ExplImp::MakeVQEFldDescs(store, sources.Table);
    } else if (!sources.FieldId.IsNull()) {
        const QMap<QString, QString> values = store.Values(sources.FieldId);
        // Built by the same rule as in MakeVQEFldDescs, but for this one field; a set that no
        // field uses is checked with an empty list.
        fields << TDrFieldDesc{sources.Field.left(31), values.value(QStringLiteral("LOGTYPE")).toInt()};
    }
    try {
        DrCheckExpression(fields, sources.Kind, sources.Field, text);
    } catch (const EDBEngineError& e) {
        return e.Message();
    }
    return QString();
}

// The dialog keeps the property's pointer for Validate, so the property has to outlive it.
TSQLValidateDlg::TSQLValidateDlg(TEProperty* property, QWidget* parent) : QDialog(parent), property_(property)
{
    setWindowTitle(QStringLiteral("Expression Editor"));
    auto* layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("ExpressionText"));
    text_->setPlainText(property->GetText(0));
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // A button with ActionRole emits neither accepted nor rejected, so the dialog stays open while
    // the text is tried out.
    auto* validate = box->addButton(QStringLiteral("&Validate"), QDialogButtonBox::ActionRole);
    validate->setObjectName(QStringLiteral("Validate"));
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    box->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("HelpBtn"));
    connect(validate, &QPushButton::clicked, this, [this] { Validate(); });
    connect(box, &QDialogButtonBox::accepted, this, [this] { done(mrOk); });
    connect(box, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
    layout->addWidget(text_);
    layout->addWidget(box);
}

// Shows a message only on refusal; accepted text gives no sign.
void TSQLValidateDlg::Validate()
{
    const QString refused = ValidateExpression(property_, text_->toPlainText());
    if (!refused.isEmpty()) MessageDlg(refused, mtError, mbOK);
}

// The text goes into the property only on OK, and as typed: validation runs when its button is
// pressed, not here.
void TExprPropEditor::Edit(TEProperty* property)
{
    TSQLValidateDlg dialog(property);
    if (DbExplDialogs::ShowDialog(&dialog, 4052) == mrOk)
        property->SetPropertyValue(Variant(dialog.ExpressionText()->toPlainText()));
}

// ---- Unit ----------------------------------------------------------------------------

TRADRImport* ImportAction() { return gAction; }

void initialization()
{
    // The registries own what registers itself in them.
    gAction = new TRADRImport;
    // The editor is tied to LOCCHECK and DEFAULT of attribute sets and to LOCCHECK of constraints.
    // SRVCHECK, which the import writes, is not among them.
    const TExploreObjectClass objects = ExplDr::TDRObject::StaticClass();
    new TExprPropEditor(objects, QStringLiteral("EXTFIELD"), QStringLiteral("LOCCHECK"));
    new TExprPropEditor(objects, QStringLiteral("EXTFIELD"), QStringLiteral("DEFAULT"));
    new TExprPropEditor(objects, QStringLiteral("CONSTRAINT"), QStringLiteral("LOCCHECK"));
}

// Only the pointer is cleared; deleting the action is up to the registry that owns it.
void finalization() { gAction = nullptr; }

} // namespace ExplImpV
