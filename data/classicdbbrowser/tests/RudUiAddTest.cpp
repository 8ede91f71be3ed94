// The dictionary add-on on a real dictionary kept in a SQLite database: the
// Dictionary menu of a window, choosing, making and unregistering
// dictionaries through their dialogs.
#include "classicdbbrowser/RudUiAdd.h"

#include "classicdbbrowser/DbExplMenus.h"
#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/ExplDbNodes.h"

#include "ClassicUnits.h"
#include "classicdbbrowser/DbExplDialogs.h"
#include "classicdbbrowser/DbSql.h"
#include "classicdbbrowser/ExplDb.h"
#include "classicdbbrowser/ExptFile.h"
#include "hostdesign/HelpAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "kxtest/QtPrinters.h"
#include "kxtest/SqliteShell.h"
#include "loom/DBGrids.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"
#include "vqe/Session.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace DbExplIF;
using DbExplFm::TDbExplorerForm;
using DbExplFm::TRuDForm;
using ExplDr::TRepository;

namespace rudaddtest {

class RudUiAddTest : public ::testing::Test {
protected:
    classictest::DatabaseUnits units{false};
    // The order matters: the session is isolated before an alias is added, and the definitions are
    // loaded before the units start and the window is built, because the Dictionary menu depends
    // on what they describe.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        classictest::IsolateSession(dir);
        DbFmMisc::finalization();
        kx::DialogScript::clear();
        // Errors that reach the application's handler are collected as text, and most tests expect
        // the list to stay empty. The handler captures this fixture, so TearDown has to remove it
        // before the object goes away.
        kx::applicationExceptionHandler() = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
        RudCtrl::MDManager()->Load();
        ExplDr::initialization();
        RudUiAdd::initialization();
        Session().SetConfigMode(cfmSession);
        // This only names the database file. A test that needs tables in it beforehand creates
        // them with the SQLite shell.
        Session().AddAlias(QStringLiteral("DrDb"), QStringLiteral("SQLITE"),
                           {QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("dr.sqlite"))});
        Session().SetConfigMode(cmAll);
        root = new TRuDForm();
        form = new TDbExplorerForm({});
        root->SetForm(form);
        // Finds the dictionary tree the add-on gave to this window. Without it no test here could
        // run, so the setup stops.
        repository = RudUiAdd::Repository(form);
        ASSERT_NE(repository, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at an assertion, in which case root may still be
        // null.
        if (root) root->Release();
        ExplDr::finalization();
        DbFmMisc::finalization();
        kx::applicationExceptionHandler() = nullptr;
        kx::DialogScript::clear();
        // Comes before the members are destroyed: dir removes its folder then, and the databases
        // the session's aliases point to lie in it.
        ResetSession();
    }
    // Answers the next dialog by picking the list entry.
    static void pick(const QString& entry)
    {
        kx::DialogAnswer answer;
        answer.onForm = [entry](QWidget* dialog) {
            auto* list = dialog->findChild<QComboBox*>(QStringLiteral("DRList"));
            list->setCurrentIndex(list->findText(entry));
        };
        answer.press = QStringList{QStringLiteral("OKBtn")};
        kx::DialogScript::push(answer);
    }
    // Reads the session anew on each call, so a test can compare the registrations before and
    // after a dialog.
    QStringList dictionaries() const
    {
        QStringList names;
        for (const TDrInfo& info : Session().Dictionaries()) names << info.Name;
        return names;
    }
    bool enabled(const char* name) const { return form->MenuItem(QString::fromLatin1(name))->Enabled(); }

    QTemporaryDir dir;
    TRuDForm* root = nullptr;
    TDbExplorerForm* form = nullptr;
    TRepository* repository = nullptr;
    QStringList shown;
};

TEST_F(RudUiAddTest, TheDictionaryMenuAndSyncPagesShowWhenTheDefinitionsHaveADictionary)
{
    ASSERT_TRUE(RudUiAdd::DictionaryDefined());
    EXPECT_TRUE(form->MenuItem(QStringLiteral("MDictionary"))->Visible());
    EXPECT_TRUE(form->MenuItem(QStringLiteral("MSyncPages"))->Visible());
    // The add-on hooks into changes of the active tree; the page sync tests further down rely on
    // that.
    EXPECT_TRUE(bool(form->OnTreeChange));
    // The named entries became visible, with their handlers.
    for (const char* name : {"MDRSelect", "MDRUnregister", "MDRDelete", "MDRRegister", "MDRNew"})
        EXPECT_TRUE(form->MenuItem(QString::fromLatin1(name))->Visible()) << name;
    // No dictionary chosen: the choices are there, the imports are not.
    form->MenuItem(QStringLiteral("MDictionary"))->OnPopup(nullptr);
    EXPECT_TRUE(enabled("MDRSelect"));
    EXPECT_TRUE(enabled("MDRNew"));
    EXPECT_FALSE(enabled("MDRImportFile"));
    EXPECT_FALSE(enabled("MDRImportDb"));
}

TEST_F(RudUiAddTest, EachDialogsHelpShowsItsTopicAndContentsShowsTheWindowsTopic)
{
    // Each item is paired with the topic number its dialog must carry. The same number is checked
    // twice: on the recorded dialog and in the help that was shown.
    struct Case {
        const char* item;
        int helpContext;
    } const cases[] = {
        {"MDRSelect", 2100}, {"MDRUnregister", 2110}, {"MDRDelete", 2120}, {"MDRRegister", 2150},
        {"MDRNew", 2160},    {"MQuery", 2050},        {"MNewAlias", 2030},
    };
    // The alias's database exists: registering lists its tables.
    kxtest::RunSqliteShell(dir.filePath(QStringLiteral("dr.sqlite")), "CREATE TABLE parts (id INTEGER);\n");
    for (const Case& c : cases) {
        // Clears the records of the previous item, so that exactly one dialog is on record and
        // index 0 is the one just opened.
        kx::DialogScript::clear();
        kx::resetHelp();
        // Help leaves the dialog open; Cancel then closes it.
        kx::DialogAnswer answer;
        answer.result = mrCancel;
        answer.press = QStringList{QStringLiteral("HelpBtn")};
        kx::DialogScript::push(answer);
        // This dialog is opened by its own function and not through the menu. The result must be
        // false, because the answer ends in Cancel.
        if (QLatin1String(c.item) == QLatin1String("MNewAlias")) {
            QString driver;
            EXPECT_FALSE(DbExplDialogs::AskNewAliasDriver(driver));
        } else {
            form->MenuItem(QString::fromLatin1(c.item))->Click();
        }
        ASSERT_EQ(kx::DialogScript::asked().size(), 1) << c.item;
        EXPECT_EQ(kx::DialogScript::asked()[0].helpContext, c.helpContext) << c.item;
        EXPECT_EQ(kx::DialogScript::asked()[0].result, mrCancel) << c.item;
        EXPECT_EQ(kx::helpShown(), QStringList{QStringLiteral("context %1").arg(c.helpContext)}) << c.item;
        EXPECT_EQ(shown, QStringList()) << c.item;
    }
    // All the dictionary dialogs were cancelled, so none of them may have registered anything.
    EXPECT_TRUE(dictionaries().isEmpty());
    // A host without its services: Help shows nothing and the dialog goes on.
    kx::DialogScript::clear();
    kx::resetHelp();
    kx::setIDEServicesAvailable(false);
    kx::DialogAnswer alone;
    alone.result = mrCancel;
    alone.press = QStringList{QStringLiteral("HelpBtn")};
    kx::DialogScript::push(alone);
    form->MenuItem(QStringLiteral("MQuery"))->Click();
    // Restored before the assertion that follows: a failing ASSERT leaves the test at once, and
    // later tests would then run without the services.
    kx::setIDEServicesAvailable(true);
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].result, mrCancel);
    EXPECT_TRUE(kx::helpShown().isEmpty());
    // "&Contents" opens no dialog: the help shows the main window's topic.
    kx::DialogScript::clear();
    kx::resetHelp();
    form->MenuItem(QStringLiteral("MContents"))->Click();
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(kx::helpShown(), QStringList{QStringLiteral("context 1000")});
}

// One dictionary is followed through its whole life: made as "Main", deselected, selected,
// unregistered and registered as "Again". Each step needs the state left by the one before, so
// their order cannot be changed.
TEST_F(RudUiAddTest, ADictionaryIsMadeChosenClearedWithNoneAndUnregisteredThroughTheDialogs)
{
    // "&New...": the dialog's table name starts as VQESDD; OK waits for all three fields.
    kx::DialogAnswer create;
    // Runs while the dialog is open, inside the click below. The table name is already filled in,
    // so OK is still disabled only for want of the name and the database, and becomes enabled once
    // both are set.
    create.onForm = [](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Create a new Dictionary"));
        auto* ok = dialog->findChild<QWidget*>(QStringLiteral("OKBtn"));
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("TableEdit"))->text(), QStringLiteral("VQESDD"));
        EXPECT_FALSE(ok->isEnabled());
        dialog->findChild<QLineEdit*>(QStringLiteral("DRName"))->setText(QStringLiteral("Main"));
        dialog->findChild<QComboBox*>(QStringLiteral("DbList"))->setCurrentText(QStringLiteral("DrDb"));
        EXPECT_TRUE(ok->isEnabled());
    };
    create.press = QStringList{QStringLiteral("OKBtn")};
    kx::DialogScript::push(create);
    form->MenuItem(QStringLiteral("MDRNew"))->Click();
    EXPECT_EQ(shown, QStringList());
    EXPECT_EQ(dictionaries(), QStringList{QStringLiteral("Main")});
    EXPECT_EQ(repository->DRName(), QStringLiteral("Main"));
    // Making a dictionary also brings its tree to the front: the active tab's root is now the
    // repository.
    EXPECT_EQ(form->Tree(form->TabIndex()).Root, repository);
    form->MenuItem(QStringLiteral("MDictionary"))->OnPopup(nullptr);
    EXPECT_TRUE(enabled("MDRImportFile"));

    // "&Select..." with "(None)" clears the choice; choosing the name again takes it.
    pick(QStringLiteral("(None)"));
    form->MenuItem(QStringLiteral("MDRSelect"))->Click();
    EXPECT_TRUE(repository->DRName().isEmpty());
    pick(QStringLiteral("Main"));
    form->MenuItem(QStringLiteral("MDRSelect"))->Click();
    EXPECT_EQ(repository->DRName(), QStringLiteral("Main"));
    // Three dialogs have been recorded so far: New, then Select with "(None)", then Select with
    // "Main". Index 1 is therefore the first Select.
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[1].caption, QStringLiteral("Select a Dictionary"));
    EXPECT_EQ(asked[1].helpContext, 2100);

    // Cancelled: nothing changes.
    kx::DialogScript::push(mrCancel);
    form->MenuItem(QStringLiteral("MDRUnregister"))->Click();
    EXPECT_EQ(dictionaries(), QStringList{QStringLiteral("Main")});
    // "&Unregister..." offers no "(None)"; the registration goes, the tables stay.
    kx::DialogAnswer unregister;
    // findText gives -1 for an entry that is not in the list. "Main" is already chosen when the
    // dialog opens, so pressing OK is enough.
    unregister.onForm = [](QWidget* dialog) {
        auto* list = dialog->findChild<QComboBox*>(QStringLiteral("DRList"));
        EXPECT_EQ(list->findText(QStringLiteral("(None)")), -1);
        EXPECT_EQ(list->currentText(), QStringLiteral("Main"));
    };
    unregister.press = QStringList{QStringLiteral("OKBtn")};
    kx::DialogScript::push(unregister);
    form->MenuItem(QStringLiteral("MDRUnregister"))->Click();
    EXPECT_EQ(dictionaries(), QStringList());
    // The unregistered dictionary was the open one, so the repository must also let go of its
    // name.
    EXPECT_TRUE(repository->DRName().isEmpty());

    // "&Register...": the tables are listed from the database and registered again.
    kx::DialogAnswer again;
    again.onForm = [](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Register an existing Dictionary"));
        dialog->findChild<QLineEdit*>(QStringLiteral("DRName"))->setText(QStringLiteral("Again"));
        // The test picks no database itself, so this list has to be filled from the one the dialog
        // starts with. VQESDD still appears because unregistering left the table in place.
        auto* tables = dialog->findChild<QComboBox*>(QStringLiteral("TableBox"));
        QStringList names;
        for (int i = 0; i < tables->count(); ++i) names << tables->itemText(i);
        // A failure here leaves only this lambda, not the test; OK is still pressed, and the
        // checks after the click report the outcome.
        ASSERT_TRUE(names.contains(QStringLiteral("VQESDD"))) << names.join(u',').toStdString();
        tables->setCurrentIndex(names.indexOf(QStringLiteral("VQESDD")));
    };
    again.press = QStringList{QStringLiteral("OKBtn")};
    kx::DialogScript::push(again);
    form->MenuItem(QStringLiteral("MDRRegister"))->Click();
    EXPECT_EQ(shown, QStringList());
    EXPECT_EQ(dictionaries(), QStringList{QStringLiteral("Again")});
    // After all these dialogs no update of the window may be left open.
    EXPECT_EQ(form->UpdateCount(), 0);
}

// A dictionary "Main" describing database SHOP with tables ORDERS and
// ITEMS, and a SQLite alias SHOP with tables orders and stock.
class PageSyncTest : public RudUiAddTest {
protected:
    // Builds on the base fixture's window and repository, then adds the two sides to be matched: a
    // dictionary written straight into its store and a real database with tables.
    void SetUp() override
    {
        RudUiAddTest::SetUp();
        DbSql::initialization();
        // Tells the explorer how to make the node for a SQLITE alias. Without a registered factory
        // the paths below SHOP could not be walked.
        ExplDb::RegisterDbExplorer([](TExploreObject* p) -> ExplDb::TDb* { return new DbSql::TDbSQL(p); },
                                   QStringLiteral("SQLITE"));
        const QString shop = dir.filePath(QStringLiteral("shop.sqlite"));
        kxtest::RunSqliteShell(shop, "CREATE TABLE orders (no INTEGER);\nCREATE TABLE stock (no INTEGER);\n");
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("SHOP"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + shop});
        Session().SetConfigMode(cmAll);
        // The properties are passed as name=value lines. The dictionary goes into the table DICT
        // of the DrDb database, and Open then provides the store handle used below.
        repository->New(QStringLiteral("DRName=Main\nDRDB=DrDb\nDRTable=DICT\nDRDesc="));
        repository->Open();
        ASSERT_NE(repository->DRHandle(), nullptr);
        TDrStore& store = *repository->DRHandle();
        // Making an object and placing it are two steps: Relate hangs the database below the
        // store's root and each table below the database, which yields paths such as
        // DATABASE/SHOP/TABLE/ORDERS.
        const TDrObjId db = store.AddObject("DATABASE", {{"NAME", "SHOP"}});
        store.Relate("DATABASE", store.RootId(), db);
        for (const char* table : {"ORDERS", "ITEMS"}) {
            const TDrObjId t = store.AddObject("TABLE", {{"NAME", table}});
            store.Relate("TABLE", db, t);
        }
        // The objects were added to the store behind the tree's back, so the tree has to read them
        // again.
        repository->Refresh();
        // The aliases node is rebuilt with the new alias.
        for (int i = 0; i < form->TreeCount(); ++i)
            if (auto* d = dynamic_cast<ExplDb::TDatabases*>(form->Tree(i).Root)) databases = d;
        ASSERT_NE(databases, nullptr);
        databases->Refresh();
    }
    // The base class releases the window and its nodes first. Only after that are the factory and
    // the unit behind those nodes taken away.
    void TearDown() override
    {
        RudUiAddTest::TearDown();
        ExplDb::UnregisterDbExplorer(QStringLiteral("SQLITE"));
        DbSql::finalization();
    }
    // Tabs are found by the identity of their root, so the tests do not depend on the order of the
    // pages. A root that has no page gives -1.
    int tab(TExploreObject* rootObject) const
    {
        for (int i = 0; i < form->TreeCount(); ++i)
            if (form->Tree(i).Root == rootObject) return i;
        return -1;
    }
    // Selects the object in the aliases tree, then switches to the dictionary tab.
    TExploreObject* switchFrom(const QString& path)
    {
        // The aliases tab is brought to the front before selecting, because the synchronisation
        // starts from the tab being left. This switch may itself move the selection in the aliases
        // tree; the Select below then sets the one the test wants.
        form->SetTabIndex(tab(databases));
        TExploreObject* object = databases->Find(path);
        EXPECT_NE(object, nullptr) << path.toStdString();
        if (!object) return nullptr;
        object->Select();
        EXPECT_EQ(form->ActiveObject(), object);
        // The change of tab is what triggers the matching. The object active afterwards is the
        // result that the tests compare.
        form->SetTabIndex(tab(repository));
        return form->ActiveObject();
    }
    ExplDb::TDatabases* databases = nullptr;
};

TEST_F(PageSyncTest, SwitchingFromAnAliasTableSelectsTheDictionarysTableOfTheSameName)
{
    // The alias's table is "orders" and the dictionary's is "ORDERS", so the names must match
    // without regard to case.
    TExploreObject* found = switchFrom(QStringLiteral("SHOP/Tables/orders"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, repository->Find(QStringLiteral("DATABASE/SHOP/TABLE/ORDERS")));
    // A table the dictionary lacks: the database's TABLE set.
    found = switchFrom(QStringLiteral("SHOP/Tables/stock"));
    // The match goes as deep as it can: SHOP is found and stock is not, so the selection stops at
    // the set of tables within SHOP.
    EXPECT_EQ(found, repository->Find(QStringLiteral("DATABASE/SHOP/TABLE")));
    // And back: the dictionary's ORDERS selects the alias's table.
    form->SetTabIndex(tab(repository));
    // ITEMS exists only in the dictionary. Going the other way therefore also stops one level up,
    // at the alias's Tables node.
    repository->Find(QStringLiteral("DATABASE/SHOP/TABLE/ITEMS"))->Select();
    form->SetTabIndex(tab(databases));
    EXPECT_EQ(form->ActiveObject(), databases->Find(QStringLiteral("SHOP/Tables")));
    // With "Sync Pages" off nothing moves.
    form->MenuItem(QStringLiteral("MSyncPages"))->Click();
    EXPECT_FALSE(form->KeepTreeSync());
    // Gives the dictionary tree a selection of its own. With syncing off, that selection must
    // survive the next switch even though orders is selected on the other page.
    repository->Find(QStringLiteral("DATABASE"))->Select();
    form->SetTabIndex(tab(repository));
    found = switchFrom(QStringLiteral("SHOP/Tables/orders"));
    EXPECT_EQ(found, repository->Find(QStringLiteral("DATABASE")));
    EXPECT_EQ(shown, QStringList());
}

TEST_F(PageSyncTest, AnAliasTheDictionaryLacksSelectsTheDatabaseSet)
{
    Session().SetConfigMode(cfmSession);
    // OTHER points to the same file as SHOP, so its tables could all be matched by name. Only the
    // database name is unknown to the dictionary, and that alone must hold the match at the
    // DATABASE set.
    Session().AddAlias(QStringLiteral("OTHER"), QStringLiteral("SQLITE"),
                       {QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("shop.sqlite"))});
    Session().SetConfigMode(cmAll);
    databases->Refresh();
    TExploreObject* found = switchFrom(QStringLiteral("OTHER/Tables/orders"));
    EXPECT_EQ(found, repository->Find(QStringLiteral("DATABASE")));
    // The function accepts the root of either tree and returns that tree's own node for the name.
    // Given the DATABASE set, which is a node inside the tree, it returns null.
    EXPECT_EQ(RudUiAdd::FindBestDb(repository, QStringLiteral("SHOP")),
              repository->Find(QStringLiteral("DATABASE/SHOP")));
    EXPECT_EQ(RudUiAdd::FindBestDb(databases, QStringLiteral("SHOP")), databases->Find(QStringLiteral("SHOP")));
    EXPECT_EQ(RudUiAdd::FindBestDb(repository->Find(QStringLiteral("DATABASE")), QStringLiteral("SHOP")), nullptr);
}

TEST_F(PageSyncTest, TheExportDialogWritesTheWholeDictionaryOrTheChosenDatabases)
{
    // The dialog is driven directly and is not shown, so the only recorded dialogs are the
    // questions it asks itself.
    ExptFile::TExportFileForm dialog(repository);
    // All contents: one disabled entry, selected.
    ASSERT_EQ(dialog.ExportList()->count(), 1);
    EXPECT_EQ(dialog.ExportList()->item(0)->text(), QStringLiteral("[All Dictionary Contents]"));
    EXPECT_FALSE(dialog.ExportList()->isEnabled());
    EXPECT_FALSE(dialog.SelectAllButton()->isEnabled());
    EXPECT_EQ(dialog.FileName()->text(), QStringLiteral("Export.kdx"));
    const QString file = dir.filePath(QStringLiteral("all.kdx"));
    dialog.FileName()->setText(file);
    // The file does not exist yet, so nothing is asked and the result is true.
    EXPECT_TRUE(dialog.Export());
    QFile all(file);
    ASSERT_TRUE(all.open(QIODevice::ReadOnly));
    EXPECT_EQ(all.readAll(), repository->DRHandle()->ExportBytes());
    // Typed over an existing file: asked first; Cancel writes nothing.
    kx::DialogScript::push(mrCancel);
    dialog.SetExportType(ExptFile::etDatabases);
    EXPECT_EQ(dialog.ExportList()->count(), 1);
    EXPECT_EQ(dialog.ExportList()->item(0)->text(), QStringLiteral("SHOP"));
    EXPECT_TRUE(dialog.ExportList()->item(0)->isSelected());
    // A refused replacement makes Export return false, which lets the caller tell it from a
    // finished export.
    EXPECT_FALSE(dialog.Export());
    EXPECT_EQ(kx::DialogScript::asked().at(0).text, file + QStringLiteral(" already exists.  Replace it?"));
    // Nothing selected: OK is disabled.
    dialog.ExportList()->clearSelection();
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.SelectAllButton()->click();
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    // The same question comes again, this time with OK, and the file written for the whole
    // dictionary is replaced.
    kx::DialogScript::push(mrOk);
    EXPECT_TRUE(dialog.Export());
    QFile part(file);
    ASSERT_TRUE(part.open(QIODevice::ReadOnly));
    const QByteArray bytes = part.readAll();
    // Looks only for the names of the database and one of its tables, and does not compare the
    // complete bytes as the full export above does.
    EXPECT_TRUE(bytes.contains("SHOP") && bytes.contains("ORDERS"));
    // Through the menu: its Help shows the dialog's topic; Cancel writes nothing.
    ASSERT_TRUE(QFile::remove(file));
    kx::DialogScript::clear();
    kx::resetHelp();
    kx::DialogAnswer help;
    help.result = mrCancel;
    help.press = QStringList{QStringLiteral("HelpBtn")};
    kx::DialogScript::push(help);
    form->MenuItem(QStringLiteral("MDRExport"))->Click();
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].caption, QStringLiteral("Export Dictionary to a File"));
    EXPECT_EQ(kx::DialogScript::asked()[0].helpContext, 2020);
    EXPECT_EQ(kx::helpShown(), QStringList{QStringLiteral("context 2020")});
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(RudUiAddTest, QueryOptionsAreShownInCharacterNotationAndWrittenBack)
{
    TQueryScript* query = form->DbQuery();
    query->Script().SetStmtDelimit(';');
    query->Script().SetEscape(0);
    query->Script().SetComments({QStringLiteral("--"), QStringLiteral("/*,*/")});
    kx::DialogAnswer answer;
    answer.onForm = [](QWidget* dialog) {
        auto* d = static_cast<DbExplDialogs::TQueryOptionsForm*>(dialog);
        EXPECT_EQ(d->StmtDelimit()->text(), QStringLiteral(";"));
        EXPECT_EQ(d->Escape()->text(), QStringLiteral("#0"));
        EXPECT_EQ(d->CommentStyles()->toPlainText(), QStringLiteral("--\n/*,*/"));
        // Uses three notations: "#$2F" is hexadecimal 47, the slash; the quoted form holds a
        // single backslash, doubled here only for C++; and the line break after "#" must not add
        // an empty comment style.
        d->StmtDelimit()->setText(QStringLiteral("#$2F"));
        d->Escape()->setText(QStringLiteral("'\\'"));
        d->CommentStyles()->setPlainText(QStringLiteral("#\n"));
        d->RequestLive()->setChecked(true);
    };
    answer.press = QStringList{QStringLiteral("OKBtn")};
    kx::DialogScript::push(answer);
    form->MenuItem(QStringLiteral("MQuery"))->Click();
    EXPECT_EQ(shown, QStringList());
    EXPECT_EQ(query->Script().StmtDelimit(), '/');
    EXPECT_EQ(query->Script().Escape(), '\\');
    EXPECT_EQ(query->Script().Comments(), QStringList{QStringLiteral("#")});
    EXPECT_TRUE(query->RequestLive());
    EXPECT_EQ(kx::DialogScript::asked().at(0).helpContext, 2050);

    // A text that is no character: the error names the field; nothing is written.
    DbExplDialogs::TQueryOptionsForm options;
    // A second form is filled from the query without being shown, so the field check can be called
    // directly for each text.
    options.Load(query);
    // Accepted texts are rewritten in one standard form: "#59" becomes ";", "#$09" becomes "#9"
    // because a tab is not printable, and an empty field means the character 0. "abc" is too long,
    // "#999" is out of range and "#x" has no number.
    const struct {
        const char* text;
        const char* shownAs;
        bool good;
    } cases[] = {{"#59", ";", true}, {"#$09", "#9", true}, {"#0", "#0", true}, {"", "#0", true},
                 {"abc", "", false}, {"#999", "", false},  {"#x", "", false}};
    for (const auto& c : cases) {
        options.StmtDelimit()->setText(QString::fromLatin1(c.text));
        if (c.good) {
            options.NormalizeChar(options.StmtDelimit(), QStringLiteral("&Stmt delimiter:"));
            EXPECT_EQ(options.StmtDelimit()->text(), QString::fromLatin1(c.shownAs)) << c.text;
        } else {
            try {
                options.NormalizeChar(options.StmtDelimit(), QStringLiteral("&Stmt delimiter:"));
                // Reached only when no exception came, so a wrongly accepted text is reported
                // while the remaining cases still run.
                ADD_FAILURE() << "accepted " << c.text;
            } catch (const ERuDError& e) {
                // The label is passed as "&Stmt delimiter:", yet the message must name the field
                // without the "&" and the colon.
                EXPECT_EQ(e.Message(),
                          QStringLiteral("Stmt delimiter cannot have a value of ") + QString::fromLatin1(c.text));
            }
        }
    }
    // Normalizing touches only the edit field. The query still has the slash set through the first
    // dialog, whatever the cases above typed.
    EXPECT_EQ(query->Script().StmtDelimit(), '/');
}

} // namespace rudaddtest

namespace rudaddtest {

// The query's filter item: the rows of the script's result that hold are
// shown, the script is not run again, a refused filter keeps the rows.
TEST_F(RudUiAddTest, TheQueryFilterShowsTheRowsOfTheResultThatHoldWithoutRunningTheScriptAgain)
{
    const QString file = dir.filePath(QStringLiteral("q.sqlite"));
    kxtest::RunSqliteShell(file, "CREATE TABLE t (id INTEGER PRIMARY KEY, v VARCHAR(10));\n"
                                 "INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c');\n");
    Session().SetConfigMode(cfmSession);
    Session().AddAlias(QStringLiteral("Q"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + file});
    Session().SetConfigMode(cmAll);
    form->DbQuery()->SetDatabaseName(QStringLiteral("Q"));
    ASSERT_TRUE(form->MenuItem(QStringLiteral("PMQFilter"))->Visible());
    // The UPDATE makes repeated runs visible: one run turns "c" into "cx", and a second would make
    // it "cxx". The filter may therefore work only on the rows already fetched.
    form->QueryMemo()->setPlainText(
        QStringLiteral("UPDATE t SET v = v || 'x' WHERE id = 3;\nSELECT id, v FROM t ORDER BY id"));
    // Setting the text from code leaves the document marked as unmodified, so the flag is set by
    // hand, as typing would have done.
    form->QueryMemo()->document()->setModified(true);
    form->ExecuteQuery();
    ASSERT_EQ(form->QueryGrid()->model()->rowCount(), 3);
    // Column 1 is v. The values are read from the grid's model, so the check covers what the
    // window shows and not what the table holds.
    auto rows = [this] {
        QStringList values;
        for (int r = 0; r < form->QueryGrid()->model()->rowCount(); ++r)
            values << form->QueryGrid()->model()->index(r, 1).data().toString();
        return values;
    };
    // OK is pressed in every case. An accepted filter closes the dialog with mrOk; a refused one
    // leaves it open, and the given mrCancel then closes it.
    auto filterWith = [](const QString& text, TModalResult result) {
        kx::DialogAnswer answer;
        answer.result = result;
        answer.onForm = [text](QWidget* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("FilterEdit"))->setText(text);
        };
        answer.press = QStringList{QStringLiteral("OKBtn")};
        kx::DialogScript::push(answer);
    };
    // The cases build on one another. The two refused filters expect the rows of the case before
    // them, "a" and "cx". "id >= 2" brings back "b", so a new filter replaces the old one and does
    // not narrow it further, and a blank text shows all three rows again.
    const struct {
        const char* filter;
        TModalResult result;
        QStringList rows;
        bool refused;
    } cases[] = {
        {"v <> 'b'", mrOk, {"a", "cx"}, false},      {"id = 1 OR v LIKE 'c%'", mrOk, {"a", "cx"}, false},
        {"nosuch = 1", mrCancel, {"a", "cx"}, true}, {"1); DELETE FROM t; --", mrCancel, {"a", "cx"}, true},
        {"id >= 2", mrOk, {"b", "cx"}, false},       {"  ", mrOk, {"a", "b", "cx"}, false},
    };
    for (const auto& c : cases) {
        // Both records are emptied for each case, so an error or a dialog from the previous filter
        // is not counted again.
        shown.clear();
        kx::DialogScript::clear();
        filterWith(QString::fromLatin1(c.filter), c.result);
        form->MenuItem(QStringLiteral("PMQFilter"))->Click();
        ASSERT_EQ(kx::DialogScript::asked().size(), 1) << c.filter;
        EXPECT_EQ(kx::DialogScript::asked()[0].caption, QStringLiteral("Set  Filter")) << c.filter;
        EXPECT_EQ(kx::DialogScript::asked()[0].helpContext, 2090) << c.filter;
        // An error must be shown exactly when the filter is refused; the shown text is printed if
        // the two disagree.
        EXPECT_EQ(shown.isEmpty(), !c.refused) << c.filter << shown.join(u'\n').toStdString();
        EXPECT_EQ(rows(), c.rows) << c.filter;
        // After a refusal the earlier filter is still in force, so the query counts as filtered.
        // Only the blank text, trimmed to nothing, switches filtering off.
        EXPECT_EQ(form->DbQuery()->Filtered(), !QString::fromLatin1(c.filter).trimmed().isEmpty() || c.refused)
            << c.filter;
    }
    // The script ran once; nothing of a refused filter ran.
    EXPECT_EQ(kxtest::RunSqliteShell(file, "SELECT group_concat(v, ',') FROM t ORDER BY id;").trimmed(),
              QStringLiteral("a,b,cx"));
}

} // namespace rudaddtest
