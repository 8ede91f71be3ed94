// The data-dictionary add-on, its dialogs and the package's add-on
// registrations.
#include "classicdbbrowser/RudUiAdd.h"

#include "classicdbbrowser/DbExplDialogs.h"
#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/DsOrder.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/ExptFile.h"
#include "classicdbbrowser/RudCtrl.h"

#include "loom/Dialogs.h"
#include "vqe/DBTables.h"
#include "vqe/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace DbExplIF;
using DbExplFm::TDbExplorerForm;
using ExplDr::TRepository;

namespace RudUiAdd {

namespace {

// Connects the explorer window to the data dictionary. initialization() registers a set-up routine
// for the window and handlers for its menu items; a handler finds the form from its sender, the
// repository under the form's root, asks through a dialog and runs the operation within the
// window's update. Exceptions of the guarded handlers end in a message at the outermost level, so
// the steps in between only have to restore their own state. TreeChange() keeps the alias tree and
// the dictionary tree in step by selecting the nearest counterpart of a newly chosen object.
const QString kNone = QStringLiteral("(None)");

// Shows the wait cursor for the length of a scope. Qt keeps override cursors on a stack, so each
// set needs exactly one restore; the destructor does it on an exception too, and nested uses are
// allowed.
struct TDictionaryBusy {
    TDictionaryBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TDictionaryBusy() { QApplication::restoreOverrideCursor(); }
};

TDbExplorerForm* formOf(TComponent* sender)
{
    // The sender is usually a menu item, so the search climbs its owners until a form turns up.
    // The sender itself is tested first, and a null sender gives null.
    for (TComponent* c = sender; c; c = c->Owner())
        if (auto* form = dynamic_cast<TDbExplorerForm*>(c)) return form;
    return nullptr;
}

// Runs within the window's update; the bracket is closed in every case.
void withUpdate(TDbExplorerForm* form, const std::function<void()>& operation)
{
    form->BeginUpdate();
    try {
        operation();
    } catch (...) {
        form->EndUpdate();
        // The exception travels on to the registered handler's catch, so the caller's steps after
        // the update, such as showDictionary(), are skipped.
        throw;
    }
    form->EndUpdate();
}

// Afterwards the dictionary's tab becomes current and the object is shown.
void showDictionary(TDbExplorerForm* form, TRepository* repository)
{
    for (int i = 0; i < form->TreeCount(); ++i)
        if (form->Tree(i).Root == repository) form->SetTabIndex(i);
    form->ShowCurrent();
}

// Select, unregister and delete: the dictionary chosen in the list.
void chooseAnd(TComponent* sender, const QString& verb, int help, bool allowNone,
               const std::function<void(TRepository*, const QString&)>& then)
{
    TDbExplorerForm* form = formOf(sender);
    TRepository* repository = Repository(form);
    // A null form has no repository, so this one test also covers a sender without a form.
    if (!repository) return;
    TSelectRepositoryForm dialog(verb, allowNone, repository->DRName());
    if (DbExplDialogs::ShowDialog(&dialog, help) != mrOk) return;
    // The choice is copied out before the update begins. It is empty when "(None)" was chosen.
    const QString chosen = dialog.Chosen();
    withUpdate(form, [&] { then(repository, chosen); });
    showDictionary(form, repository);
}

void newOrRegister(TComponent* sender, bool create)
{
    TDbExplorerForm* form = formOf(sender);
    TRepository* repository = Repository(form);
    if (!repository) return;
    TNewRepositoryForm dialog(create);
    // The two numbers are the help contexts of the create and the register form of the same
    // dialog.
    if (DbExplDialogs::ShowDialog(&dialog, create ? 2160 : 2150) != mrOk) return;
    const ExplDr::DRInfo info = dialog.Info();
    // The dictionary open so far is closed first, for a new one as well as for a registered one.
    // The inner block ends the wait cursor before the second step, which therefore runs under the
    // normal cursor.
    withUpdate(form, [&] {
        {
            TDictionaryBusy busy;
            repository->Close();
        }
        if (create) repository->NewDictionary(info);
        else repository->DRRegister(info);
    });
    showDictionary(form, repository);
}

void importFile(TDbExplorerForm* form)
{
    TRepository* repository = Repository(form);
    if (!repository) return;
    TOpenDialog dialog;
    dialog.Title = QStringLiteral("Import from File into Dictionary");
    dialog.DefaultExt = QStringLiteral("kdx");
    dialog.Filter = QStringLiteral("Kestrix Dictionary Exchange Files (*.kdx)|*.kdx|All Files|*.*");
    // Cancelling leaves before the wait cursor is set and before the repository is opened.
    if (!dialog.Execute()) return;
    TDictionaryBusy busy;
    // The repository is opened before the import and refreshed after it, so that the tree shows
    // what the file brought in.
    repository->Open();
    repository->ImportFile(dialog.FileName);
    if (repository->Attributes().contains(eaRefresh)) repository->Refresh();
}

// The nearest object around the object (itself included) that passes.
TExploreObject* around(TExploreObject* object, const std::function<bool(TExploreObject*)>& test)
{
    // The climb starts at the object itself and ends with null at the top; a null object gives
    // null at once.
    for (TExploreObject* o = object; o; o = o->Owner())
        if (test(o)) return o;
    return nullptr;
}

} // namespace

// ---- the dialogs

TSelectRepositoryForm::TSelectRepositoryForm(const QString& verb, bool allowNone, const QString& current,
                                             QWidget* parent)
    : QDialog(parent), allowNone_(allowNone)
{
    setObjectName(QStringLiteral("SelectRepositoryForm"));
    setWindowTitle(QStringLiteral("%1 a Dictionary").arg(verb));
    list_ = new QComboBox(this);
    list_->setObjectName(QStringLiteral("DRList"));
    // The entry must come first, because Chosen() recognises it by index 0.
    if (allowNone) list_->addItem(kNone);
    for (const TDrInfo& info : Session().Dictionaries()) list_->addItem(info.Name);
    // MatchFixedString compares whole texts without regard to case. If the current dictionary is
    // not listed, or there is none, the first entry is preselected, which is "(None)" where that
    // is offered.
    const int at = current.isEmpty() ? -1 : list_->findText(current, Qt::MatchFixedString);
    list_->setCurrentIndex(at >= 0 ? at : (list_->count() > 0 ? 0 : -1));
    auto* box = new QGroupBox(QStringLiteral("Dictionary Name"), this);
    (new QVBoxLayout(box))->addWidget(list_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    // With an empty list there is nothing to choose, so OK stays disabled. Where "(None)" is
    // offered the list is never empty.
    ok->setEnabled(list_->count() > 0);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole)->setObjectName(QStringLiteral("HelpBtn"));
    QObject::connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(buttons);
}

QString TSelectRepositoryForm::Chosen() const
{
    // The position decides and not the text, so a dictionary that happened to be called "(None)"
    // could still be chosen. The empty string stands for no dictionary.
    if (allowNone_ && list_->currentIndex() == 0) return QString();
    return list_->currentText();
}

TNewRepositoryForm::TNewRepositoryForm(bool create, QWidget* parent) : QDialog(parent), create_(create)
{
    setObjectName(QStringLiteral("NewRepositoryForm"));
    setWindowTitle(QStringLiteral("%1 Dictionary")
                       .arg(create ? QStringLiteral("Create a new") : QStringLiteral("Register an existing")));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("DRName"));
    databases_ = new QComboBox(this);
    databases_->setObjectName(QStringLiteral("DbList"));
    QStringList aliases = Session().GetAliasNames();
    // The aliases are filled in before the signals are connected further down. The handler of this
    // box uses tableBox_ and ok_, which do not exist yet at this point.
    aliases.sort(Qt::CaseInsensitive);
    databases_->addItems(aliases);
    databases_->setCurrentIndex(databases_->count() > 0 ? 0 : -1);
    tableEdit_ = new QLineEdit(create ? QStringLiteral("VQESDD") : QString(), this);
    tableEdit_->setObjectName(QStringLiteral("TableEdit"));
    // Both table fields are always created, but only one is shown: free text for a new dictionary,
    // a list of existing tables for one to register. enableOk() and Info() pick the same one by
    // create_.
    tableEdit_->setVisible(create);
    tableBox_ = new QComboBox(this);
    tableBox_->setObjectName(QStringLiteral("TableBox"));
    tableBox_->setVisible(!create);
    description_ = new QLineEdit(this);
    description_->setObjectName(QStringLiteral("DRDesc"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Dictionary Name:"), name_);
    form->addRow(QStringLiteral("Database:"), databases_);
    form->addRow(QStringLiteral("Table Name:"), create ? static_cast<QWidget*>(tableEdit_) : tableBox_);
    form->addRow(QStringLiteral("Description:"), description_);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("OKBtn"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole)->setObjectName(QStringLiteral("HelpBtn"));
    QObject::connect(ok_, &QPushButton::clicked, this, [this] { done(mrOk); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The description is connected with the others, though enableOk() does not require it. The
    // hidden table edit does no harm, as its text is not looked at when registering.
    for (QLineEdit* edit : {name_, tableEdit_, description_})
        QObject::connect(edit, &QLineEdit::textChanged, this, [this] { enableOk(); });
    QObject::connect(databases_, &QComboBox::currentIndexChanged, this, [this] {
        // The listed tables belong to the alias chosen before, so they are dropped. That leaves no
        // table selected, and OK is disabled when registering.
        tableBox_->clear();
        enableOk();
    });
    QObject::connect(tableBox_, &QComboBox::currentIndexChanged, this, [this] { enableOk(); });
    if (!create) DropDownTables();
    // The dialog starts with an empty name, so this first call disables OK until the user has
    // typed one.
    enableOk();
}

void TNewRepositoryForm::DropDownTables()
{
    tableBox_->clear();
    // Without an alias there is nothing to open, and the list stays empty.
    if (databases_->currentText().isEmpty()) return;
    try {
        // The database object lives only inside this block, under a name of its own and marked
        // temporary. It is destroyed when the block is left, also by an exception.
        TDatabase database;
        database.SetDatabaseName(QStringLiteral("RuDDictionaryTables"));
        database.SetAliasName(databases_->currentText());
        database.SetTemporary(true);
        database.Open();
        // The engine keeps a dictionary in six tables named after it with
        // suffixes: the list names the dictionary's table once, as it is
        // registered.
        const QStringList names = database.GetTableNames(false);
        const QStringList suffixes{QStringLiteral("_TYPES"),   QStringLiteral("_ATTRS"),  QStringLiteral("_RELS"),
                                   QStringLiteral("_OBJECTS"), QStringLiteral("_VALUES"), QStringLiteral("_LINKS")};
        QStringList tables;
        for (const QString& name : names) {
            QString shown = name;
            for (const QString& suffix : suffixes) {
                // For "VQESDD_TYPES" the base is "VQESDD". A name made of the suffix alone has an
                // empty base and is listed as it stands.
                const QString base = name.left(name.size() - suffix.size());
                if (!name.endsWith(suffix, Qt::CaseInsensitive) || base.isEmpty()) continue;
                bool all = true;
                // The shortening needs all six tables: if "VQESDD_LINKS" were missing, the other
                // five would be listed under their full names. An ordinary table that merely ends
                // in "_TYPES" therefore keeps its name.
                for (const QString& other : suffixes) all = all && names.contains(base + other, Qt::CaseInsensitive);
                if (all) shown = base;
                // No suffix is the ending of another one, so once one has matched the rest cannot.
                break;
            }
            // Six complete tables yield the same base six times, and it is listed once. Letter
            // case is ignored here as in the tests above.
            if (!tables.contains(shown, Qt::CaseInsensitive)) tables << shown;
        }
        tables.sort(Qt::CaseInsensitive);
        tableBox_->addItems(tables);
    } catch (...) {
        // A database that cannot be opened is reported, and the dialog stays usable with an empty
        // table list.
        DbFmMisc::ShowCurrentException();
    }
}

void TNewRepositoryForm::enableOk()
{
    const QString table = create_ ? tableEdit_->text() : tableBox_->currentText();
    // Name, database and table are required. This tests only that they are filled in, not that
    // they exist or are still free.
    ok_->setEnabled(!name_->text().isEmpty() && !databases_->currentText().isEmpty() && !table.isEmpty());
}

ExplDr::DRInfo TNewRepositoryForm::Info() const
{
    return {name_->text(), databases_->currentText(), create_ ? tableEdit_->text() : tableBox_->currentText(),
            description_->text()};
}

// ---- the add-on

TRepository* Repository(TDbExplorerForm* form)
{
    if (!form || !form->RuDRoot()) return nullptr;
    TExploreList* children = form->RuDRoot()->Children();
    // The repository is looked up among the root's children on each call and not kept, so a null
    // result has to be handled by every caller. If there were several, the first would be used.
    for (int i = 0; i < children->Count(); ++i)
        if (auto* repository = dynamic_cast<TRepository*>(children->Items(i))) return repository;
    return nullptr;
}

bool DictionaryDefined()
{
    RudCtrl::TMDManager* manager = RudCtrl::RequiresMDManager();
    // The definitions switch the dictionary on by a non-empty "RuDDR" value in their "Version"
    // section. A missing key and an empty one mean the same here.
    return manager && !manager->ReadString(QStringLiteral("Version"), QStringLiteral("RuDDR"), QString()).isEmpty();
}

void SetUp(TDbExplorerForm* form)
{
    const bool defined = DictionaryDefined();
    // Without a dictionary the tree handler is not installed and the two menu items below are
    // hidden, so TreeChange() is not reached through this event.
    if (defined) form->OnTreeChange = [](TDbExplorerForm* sender, TExploreObject* left) { TreeChange(sender, left); };
    form->MenuItem(QStringLiteral("MDictionary"))->SetVisible(defined);
    form->MenuItem(QStringLiteral("MSyncPages"))->SetVisible(defined);
    form->MenuItem(QStringLiteral("MDictionary"))->OnPopup = [form](TMenuItem*) { DictionaryMenuPopup(form); };
    // This item is wired directly to the form and not through registerGuarded(), so it needs its
    // own catch.
    form->MenuItem(QStringLiteral("MDRImportFile"))->OnClick = [form](TComponent*) {
        try {
            importFile(form);
        } catch (...) {
            DbFmMisc::ShowCurrentException();
        }
    };
}

void DictionaryMenuPopup(TDbExplorerForm* form)
{
    TRepository* repository = Repository(form);
    // Commands that change which dictionary is in use need a repository in state esOld. Import and
    // export also need a dictionary to be selected, so the second condition includes the first.
    // Without a repository everything is disabled.
    const bool old = repository && repository->State() == esOld;
    const bool selected = old && !repository->DRName().isEmpty();
    for (const char* name : {"MDRSelect", "MDRRegister", "MDRUnregister", "MDRNew", "MDRDelete"})
        form->MenuItem(QString::fromLatin1(name))->SetEnabled(old);
    for (const char* name : {"MDRImportDb", "MDRImportFile", "MDRExport"})
        form->MenuItem(QString::fromLatin1(name))->SetEnabled(selected);
}

TExploreObject* FindBestDb(TExploreObject* object, const QString& name)
{
    TExploreObject* set = nullptr;
    if (auto* repository = dynamic_cast<TRepository*>(object))
        set = repository->Children()->FindByClass(nullptr, QStringLiteral("DATABASE"));
    else if (dynamic_cast<ExplDb::TDatabases*>(object)) set = object;
    if (!set) return nullptr;
    if (TExploreObject* found = set->Children()->FindByName(name)) return found;
    // If no database has this name the set is returned, so the caller still has something close by
    // to select. Null means that there is no set at all.
    return set;
}

TExploreObject* FindBestClassEO(TExploreObject* object, const QStringList& classes, const QString& name)
{
    // The classes are tried in the order given, so with Table, View and Synonym a table wins over
    // a view of the same name.
    for (const QString& cls : classes) {
        TExploreObject* set = object->Children()->FindByClass(nullptr, cls);
        if (!set) continue;
        TExploreObject* found = set->Children()->FindByName(name);
        // The name is tried as written and then in capitals: "Orders" also finds "ORDERS".
        if (!found) found = set->Children()->FindByName(name.toUpper());
        // A hit of another class does not count, and the search goes on with the next class.
        if (found && found->ObjectClass() == cls) return found;
    }
    if (!classes.isEmpty())
        if (TExploreObject* first = object->Children()->FindByClass(nullptr, classes.first())) return first;
    return object;
}

TExploreObject* FindBestCategoryEO(TExploreObject* object, const QList<TECategory>& categories, const QString& name)
{
    for (TECategory category : categories) {
        // This is the same search as in FindBestClassEO(), by category and with the name only as
        // written. The fallbacks are the same: the first category's set, then the object.
        TExploreObject* set = object->Children()->FindByCategory(nullptr, category);
        if (!set) continue;
        TExploreObject* found = set->Children()->FindByName(name);
        if (found && found->Category() == category) return found;
    }
    if (!categories.isEmpty())
        if (TExploreObject* first = object->Children()->FindByCategory(nullptr, categories.first())) return first;
    return object;
}

void TreeChange(TDbExplorerForm* form, TExploreObject* left)
{
    if (!form->KeepTreeSync() || !left) return;
    TRepository* repository = Repository(form);
    ExplDb::TDatabases* databases = nullptr;
    // The alias tree is recognised by the type of its root; the first one found ends the loop.
    for (int i = 0; i < form->TreeCount() && !databases; ++i)
        databases = dynamic_cast<ExplDb::TDatabases*>(form->Tree(i).Root);
    if (!repository || !databases) return;
    // The side is decided by ownership, and the root of a side counts as part of it. An object in
    // neither tree has no counterpart.
    const bool fromAliases = databases->IsOwnerOf(left) || left == databases;
    const bool fromDictionary = repository->IsOwnerOf(left) || left == repository;
    if (!fromAliases && !fromDictionary) return;
    // 1. The nearest object with a category.
    TExploreObject* object = around(left, [](TExploreObject* o) { return o->Category() != ecNone; });
    if (!object) return;
    // 2. The database on the other side.
    TExploreObject* target = nullptr;
    if (fromAliases) {
        // On the alias side the database is the nearest enclosing TDb, which may be the object
        // itself.
        auto* alias = dynamic_cast<ExplDb::TDb*>(
            around(object, [](TExploreObject* o) { return dynamic_cast<ExplDb::TDb*>(o) != nullptr; }));
        if (!alias) return;
        // The repository is opened only if a dictionary is selected. The search below runs in
        // either case.
        if (!repository->DRName().isEmpty()) repository->Open();
        target = FindBestDb(repository, alias->Name());
    } else {
        TExploreObject* database =
            object->Category() == ecDatabase ? object : around(object->Owner(), [](TExploreObject* o) {
                return o->ObjectClass() == QLatin1String("DATABASE");
            });
        if (!database) return;
        target = FindBestDb(databases, database->Name());
    }
    if (!target) return;
    // 3. The dataset of the same name.
    if (target->Category() == ecDatabase && (target->Active() || !target->LoadOpens())) {
        if (TExploreObject* dataset = around(object, [](TExploreObject* o) { return o->Category() == ecDataset; })) {
            // The dictionary keeps its datasets under one class, the alias side under three. If
            // the dataset has no counterpart, the target becomes the first class's set or stays at
            // the database.
            target = fromAliases
                         ? FindBestClassEO(target, {QStringLiteral("TABLE")}, dataset->Name())
                         : FindBestClassEO(target,
                                           {QStringLiteral("Table"), QStringLiteral("View"), QStringLiteral("Synonym")},
                                           dataset->Name());
        }
    }
    // 4. Within the dataset, the object of the same category and name.
    if (target->Category() == ecDataset && object->Category() != ecDataset)
        target = FindBestCategoryEO(target, {object->Category()}, object->Name());
    // 5.
    target->Select();
}

// ---- registrations

// Errors of the dictionary's operations go to the application's handler.
void registerGuarded(const QString& name, const DbFmMisc::TRuDAddOn& handler)
{
    // The handler is captured by value, because the registered function outlives this call.
    DbFmMisc::RegisterRuDAddOn(name, [handler](TComponent* sender) {
        try {
            handler(sender);
        } catch (...) {
            DbFmMisc::ShowCurrentException();
        }
    });
}

void initialization()
{
    // The empty name stands for the window itself: this function gets the window instead of a menu
    // item, and windows of other types are ignored.
    DbFmMisc::RegisterRuDAddOn(QString(), [](TComponent* window) {
        if (auto* form = dynamic_cast<TDbExplorerForm*>(window)) SetUp(form);
    });
    // The data-set dialogs' items.
    DsOrder::RegisterAddOns();
    registerGuarded(QStringLiteral("MDRSelect"), [](TComponent* sender) {
        chooseAnd(sender, QStringLiteral("Select"), 2100, true, [](TRepository* repository, const QString& name) {
            {
                TDictionaryBusy busy;
                // The old dictionary is closed while its name is still set; only then does the
                // name change. An empty name, from "(None)", leaves no dictionary selected.
                repository->Close();
            }
            repository->SetDRName(name);
        });
    });
    registerGuarded(QStringLiteral("MDRUnregister"), [](TComponent* sender) {
        chooseAnd(sender, QStringLiteral("Unregister"), 2110, false, [](TRepository* repository, const QString& name) {
            // The chosen dictionary is made the current one first, because DRUnregister() takes no
            // name. An empty name ends the work before anything is closed or unregistered.
            repository->SetDRName(name);
            if (name.isEmpty()) return;
            TDictionaryBusy busy;
            repository->Close();
            repository->DRUnregister();
        });
    });
    registerGuarded(QStringLiteral("MDRDelete"), [](TComponent* sender) {
        chooseAnd(sender, QStringLiteral("Delete"), 2120, false, [](TRepository* repository, const QString& name) {
            // As with unregistering, the name selects what Delete() works on, so it has to be set
            // before the call.
            repository->SetDRName(name);
            if (name.isEmpty()) return;
            TDictionaryBusy busy;
            repository->Close();
            repository->Delete();
        });
    });
    registerGuarded(QStringLiteral("MDRRegister"), [](TComponent* sender) { newOrRegister(sender, false); });
    registerGuarded(QStringLiteral("MDRNew"), [](TComponent* sender) { newOrRegister(sender, true); });
    registerGuarded(QStringLiteral("MDRExport"),
                    [](TComponent* sender) { ExptFile::ExportDictionary(Repository(formOf(sender))); });
    registerGuarded(QStringLiteral("MQuery"), [](TComponent* sender) {
        if (TDbExplorerForm* form = formOf(sender)) DbExplDialogs::EditQueryOptions(form->DbQuery());
    });
}

void finalization() {}

} // namespace RudUiAdd
