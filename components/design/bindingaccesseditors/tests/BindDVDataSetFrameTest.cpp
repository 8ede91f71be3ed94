// The DadoVAD page of the binding wizard over a real SQLite file: the
// connection choices of a form, drivers limiting definition names, the
// table list fetched behind the wait dialog when the list is dropped down
// (and not for a query), validation and the command test, the login of the
// design connection, and a whole wizard run that makes the components.
#include "bindingaccesseditors/BindCompDVReg.h"
#include "bindingaccesseditors/BindDVDataSetFrameUnit.h"

#include "bindwise/BindSource.h"
#include "dadovad/Classes.h"
#include "dadovad/Connection.h"
#include "dadovad/DesignTime.h"
#include "dadovad/Manager.h"
#include "data/Params.h"
#include "hostbindingdesign/BindScopeWizard.h"
#include "hostdbdesign/ThreadedMessageDialog.h"
#include "hostdesign/PropertyEditors.h"
#include "kxtest/QtPrinters.h"
#include "kxtest/SqliteShell.h"
#include "loom/Classes.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"
#include "vevizeriv/LoginDialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>

using BindDVDataSetFrameUnit::TBindDVDataSetFrame;

namespace {

// Copies the texts in list order, so comparing the result checks order and count along with
// content.
QStringList itemsOf(QComboBox* Box)
{
    QStringList l;
    for (int i = 0; i < Box->count(); ++i) l << Box->itemText(i);
    return l;
}

class BindDVDataSetFrameTest : public ::testing::Test {
protected:
    // The order matters. The manager gets file names in the temporary folder before Load(), so it
    // reads those, and the definitions are added after it. The classes are registered before a
    // test asks FindClass() for one, and the handler at the end keeps this fixture's address,
    // which TearDown must take out again.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        DVManager().SetConnectionDefFileName(dir.filePath(QStringLiteral("definitions.dvdef")));
        DVManager().SetDriverDefFileName(dir.filePath(QStringLiteral("drivers.dvdef")));
        DVManager().Load();
        file = dir.filePath(QStringLiteral("shop.sqlite"));
        // One table name holds a space, so it has to be quoted in a command and cannot be used
        // unchanged in a component name. Several tests below depend on both.
        kxtest::RunSqliteShell(file, "CREATE TABLE \"Order Details\" (Id INTEGER, Item TEXT);\n"
                                     "CREATE TABLE Customers (Id INTEGER);\n"
                                     "INSERT INTO \"Order Details\" VALUES (1, 'pen');\n");
        // Two definitions share a driver and a file and a third has another driver, so a filter on
        // SQLite must leave exactly two of three names.
        for (const char* name : {"Lite", "Lite2"})
            DVManager().AddConnectionDef(QString::fromLatin1(name), QStringLiteral("SQLite"),
                                         {{QStringLiteral("Database"), file}}, false);
        // Has no parameters because the tests only list this definition and do not open it.
        DVManager().AddConnectionDef(QStringLiteral("Fire"), QStringLiteral("FB"), {}, false);
        RegisterDadoVADClasses();
        bindwise::RegisterBindSourceClasses();
        designer = IPtr<TRootDesigner>(new TRootDesigner(&root));
        // Errors that reach the application handler are collected here. A test that expects none
        // compares the list with an empty one.
        kx::applicationExceptionHandler() = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
        kx::DialogScript::clear();
    }
    // Components are destroyed while their classes are still registered. The manager and the
    // exception handler outlive the fixture, so the definitions and the lambda holding this must
    // not stay behind for the next test.
    void TearDown() override
    {
        kx::DialogScript::clear();
        kx::applicationExceptionHandler() = nullptr;
        root.DestroyComponents();
        bindwise::UnregisterBindSourceClasses();
        UnregisterDadoVADClasses();
        DVManager().GetConnectionDefs().Clear();
    }
    // Creates the connection through the designer, as a form would, so the page can find it there.
    // FindClass() relies on the registration made in SetUp, and the prompt is turned off so that
    // opening asks for nothing.
    TDVConnection* addConnection(const QString& Def)
    {
        auto* c = dynamic_cast<TDVConnection*>(designer->CreateComponent(FindClass(QStringLiteral("TDVConnection"))));
        c->SetConnectionDefName(Def);
        c->LoginPrompt = false;
        return c;
    }
    // Leaves Initialize() to the caller, so a test can set the command type first. The page
    // belongs to the caller and must go before the fixture's designer and root do.
    std::unique_ptr<TBindDVDataSetFrame> page()
    {
        auto p = std::make_unique<TBindDVDataSetFrame>();
        p->Designer = IPtr<IDesigner>(designer.get());
        return p;
    }
    // Picks out every message box, so the success message of TestCommand() is found here too. The
    // records add up over a test: call clearAsked() before checking a second step.
    static QStringList errorBoxes()
    {
        QStringList l;
        for (const kx::DialogRecord& r : kx::DialogScript::asked())
            if (r.kind == kx::DialogKind::Message) l << r.text;
        return l;
    }

    QTemporaryDir dir;
    QString file;
    // Declared before the designer that is built on it. Members are destroyed in reverse order, so
    // the root is still there when the designer reference is dropped.
    TComponent root;
    IPtr<TRootDesigner> designer;
    QStringList shown;
};

} // namespace

TEST_F(BindDVDataSetFrameTest, OneConnectionOfTheFormIsPreselectedTwoAreNot)
{
    TDVConnection* first = addConnection(QStringLiteral("Lite"));
    {
        // The block ends this page before the second connection is added, so the next page builds
        // its choices from the new state of the form.
        auto p = page();
        p->Initialize();
        // Entry 0 stands for a new connection and the form's components follow it. With a single
        // component the page selects entry 1.
        EXPECT_EQ(itemsOf(p->ComboBoxConnectionComponents), (QStringList{"(New connection)", first->Name()}));
        EXPECT_EQ(p->ConnectionComponent(), first);
        EXPECT_FALSE(p->NewConnection());
        EXPECT_EQ(p->ConnectionDefName(), QStringLiteral("Lite")) << "the name box shows the component's definition";
        EXPECT_EQ(itemsOf(p->ComboBoxCommandType), (QStringList{"Table", "Query"}));
    }
    addConnection(QStringLiteral("Lite2"));
    auto p = page();
    p->Initialize();
    // With two candidates the page makes no choice between them and stays on entry 0, a new
    // connection.
    EXPECT_EQ(p->ComboBoxConnectionComponents->currentIndex(), 0);
    EXPECT_TRUE(p->NewConnection());
}

TEST_F(BindDVDataSetFrameTest, ADriverLimitsTheDefinitionNames)
{
    auto p = page();
    p->Initialize();
    EXPECT_EQ(p->ComboBoxDriver->itemText(0), QString()) << "an empty first line";
    EXPECT_TRUE(itemsOf(p->ComboBoxDriver).contains(QStringLiteral("SQLite")));
    EXPECT_EQ(itemsOf(p->ComboBoxConnectionName), (QStringList{"Fire (FB)", "Lite (SQLite)", "Lite2 (SQLite)"}));

    p->ComboBoxDriver->setCurrentText(QStringLiteral("SQLite"));
    // Idle() is called by hand because the test runs no event loop; the narrowed list is read
    // after it.
    p->Idle();
    EXPECT_EQ(itemsOf(p->ComboBoxConnectionName), (QStringList{"Lite (SQLite)", "Lite2 (SQLite)"}));
    p->ComboBoxDriver->setCurrentText(QString());
    p->Idle();
    EXPECT_EQ(p->ComboBoxConnectionName->count(), 3) << "an empty driver shows all";

    // The text differs in case from the listed one. The lookup still finds the definition and
    // gives back its stored spelling, without the driver in brackets: "lite2 (sqlite)" becomes
    // Lite2 with driver SQLite.
    p->ComboBoxConnectionName->setCurrentText(QStringLiteral("lite2 (sqlite)"));
    EXPECT_EQ(p->ConnectionDefName(), QStringLiteral("Lite2"));
    EXPECT_EQ(p->ConnectionDefDriverName(), QStringLiteral("SQLite"));
    p->SetConnectionDefName(QStringLiteral("Lite"));
    EXPECT_EQ(p->ComboBoxConnectionName->currentText(), QStringLiteral("Lite (SQLite)"));
    // A name the manager does not know is kept as given instead of being refused; only its driver
    // name is empty.
    p->SetConnectionDefName(QStringLiteral("Unknown"));
    EXPECT_EQ(p->ConnectionDefName(), QStringLiteral("Unknown"));
    EXPECT_EQ(p->ConnectionDefDriverName(), QString());
}

TEST_F(BindDVDataSetFrameTest, CompletenessAndValidationMessages)
{
    // As the only component of the form it is preselected, yet it supplies no definition name, so
    // the first check of Validate() fails.
    addConnection(QString()); // a component without a definition
    auto p = page();
    p->Initialize();
    EXPECT_FALSE(p->IsComplete());
    EXPECT_FALSE(p->Validate());
    EXPECT_EQ(errorBoxes(), QStringList{BindDVDataSetFrameUnit::SChooseConnectionName});
    // Only this call separates the two validations. Before it the absent definition name is
    // reported; after it, with the name box disabled, the complaint is about the empty command
    // text.
    p->Idle(); // the name box is disabled while a component is chosen
    EXPECT_FALSE(p->ComboBoxConnectionName->isEnabled());
    // Drops the first message, so the next comparison sees only what the second Validate() showed.
    kx::DialogScript::clearAsked();
    EXPECT_FALSE(p->Validate());
    EXPECT_EQ(errorBoxes(), QStringList{BindDVDataSetFrameUnit::SSpecifyCommandText});
}

TEST_F(BindDVDataSetFrameTest, TheTableListIsFetchedWhenDroppedDownAndNotForAQuery)
{
    TDVConnection* c = addConnection(QStringLiteral("Lite"));
    {
        auto p = page();
        // Set before Initialize(), so the page starts as a query page and dropping down the list
        // has nothing to fetch.
        p->SetCommandType(TBindDVDataSetFrame::TCommandType::Query);
        p->Initialize();
        p->ComboBoxCommandText->showPopup();
        p->Idle();
        EXPECT_EQ(p->ComboBoxCommandText->count(), 0) << "a query lists no tables";
        EXPECT_FALSE(c->Connected()) << "and opens no connection";
    }
    // The same connection component is still closed here, as the block above has checked, so any
    // opening seen below comes from this page.
    auto p = page();
    p->Initialize();
    EXPECT_EQ(p->ComboBoxCommandText->count(), 0) << "a closed connection is not opened on its own";
    // Dropping the list down is what asks for the tables. The popup is closed again at once, and
    // the result is read after Idle().
    p->ComboBoxCommandText->showPopup();
    p->ComboBoxCommandText->hidePopup();
    p->Idle();
    // The quote mark is part of the sorted text and comes before the letters, so "Order Details"
    // in quotes stands ahead of Customers although O follows C.
    EXPECT_EQ(itemsOf(p->ComboBoxCommandText), (QStringList{"\"Order Details\"", "Customers"})) << "sorted by text";
    EXPECT_TRUE(c->Connected()) << "opened behind the wait dialog";
    EXPECT_EQ(shown, QStringList());
}

TEST_F(BindDVDataSetFrameTest, TheCommandIsTested)
{
    auto p = page();
    p->Initialize();
    p->ComboBoxConnectionName->setCurrentText(QStringLiteral("Lite (SQLite)"));
    // The list has not been fetched, so the table is typed as free text. The quotes are needed
    // because of the space in the name.
    p->ComboBoxCommandText->setEditText(QStringLiteral("\"Order Details\""));
    EXPECT_TRUE(p->IsComplete());
    // Success is reported in a message box as well, which is why errorBoxes() finds it.
    p->TestCommand();
    EXPECT_EQ(errorBoxes(), QStringList{BindDVDataSetFrameUnit::STestSucceeded});
    EXPECT_FALSE(p->DVCustomQuery()->Active()) << "opened and closed once";

    // With the data set open Validate() passes. The change of command text further down must undo
    // that, or a table that does not exist would be accepted on the strength of the earlier
    // opening.
    p->DVCustomQuery()->Open();
    EXPECT_TRUE(p->Validate()) << "an open data set is known to open";

    kx::DialogScript::clearAsked();
    p->ComboBoxCommandText->setEditText(QStringLiteral("NoSuchTable"));
    EXPECT_FALSE(p->Validate());
    // Stops the test on a wrong count, because the next line reads entry 0 of the list.
    ASSERT_EQ(errorBoxes().size(), 1);
    EXPECT_TRUE(errorBoxes().at(0).contains(QStringLiteral("NoSuchTable"))) << errorBoxes().at(0).toStdString();
}

TEST_F(BindDVDataSetFrameTest, TheDesignConnectionsLogin)
{
    auto p = page();
    p->Initialize();
    p->ComboBoxConnectionName->setCurrentText(QStringLiteral("Lite (SQLite)"));
    TDVConnection* design = p->DesignConnection();
    // The page has put its own handler on the connection. The test calls it directly below, so it
    // must be set.
    ASSERT_TRUE(design->OnLogin);
    // The login procedure is one global variable for the whole program, so the old value is put
    // back at the end of the test.
    const TLoginDialogExProc saved = LoginDialogExProc;
    // Returning false means the dialog was cancelled. The handler turns that into an exception
    // that names the definition.
    LoginDialogExProc = [](const QString&, QString&, QString&, bool) { return false; };
    QString user, password;
    try {
        design->OnLogin(design, user, password);
        ADD_FAILURE() << "a cancelled login raises";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot connect to database 'Lite'"));
    }
    LoginDialogExProc = [](const QString& Database, QString& User, QString& Password, bool) {
        EXPECT_EQ(Database, QStringLiteral("Lite"));
        User = QStringLiteral("ann");
        Password = QStringLiteral("secret");
        return true;
    };
    design->OnLogin(design, user, password);
    EXPECT_EQ(user, QStringLiteral("ann"));
    EXPECT_EQ(password, QStringLiteral("secret"));
    // The handler has already been given a name, but UserName() reports it only once the design
    // connection is open. PasswordRequired() is true before that.
    EXPECT_EQ(p->UserName(), QString()) << "nothing while the design connection is closed";
    EXPECT_TRUE(p->PasswordRequired());
    design->Open();
    EXPECT_EQ(p->UserName(), QStringLiteral("ann"));
    EXPECT_TRUE(p->PasswordRequired()) << "a password was entered";
    LoginDialogExProc = saved;
}

TEST_F(BindDVDataSetFrameTest, AWizardRunMakesTheComponents)
{
    // Makes the DadoVAD factory appear in the list that is searched below.
    BindCompDVReg::Register();
    // The list must stay alive for the whole test, since dado is a plain pointer to a factory it
    // holds.
    const auto factories = hostbindingdesign::ControlFrameFactories(IPtr<IDesigner>(designer.get()));
    hostbindingdesign::TBindScopeFactory* dado = nullptr;
    for (const auto& f : factories)
        if (f->DisplayName() == QStringLiteral("DadoVAD")) dado = f.get();
    ASSERT_TRUE(dado);
    EXPECT_TRUE(dado->Enabled());
    EXPECT_EQ(dado->ScopeClassName(), QStringLiteral("TBindSourceDB"));

    // Cancelled: nothing is made.
    kx::DialogAnswer cancel;
    // The wizard is modal, so the answer is queued before the run and names the button to press.
    cancel.press = {QStringLiteral("Cancel")};
    cancel.result = mrCancel;
    kx::DialogScript::push(cancel);
    EXPECT_EQ(hostbindingdesign::RunNewBindScopeWizard(*dado, &root), nullptr);
    // Looks at the root itself: a null result alone would not show that a half-made connection or
    // table was left on the form.
    EXPECT_TRUE(root.ComponentList().isEmpty());

    kx::DialogAnswer finish;
    // Fills in the page before the button is pressed. The boxes are found by object name, so the
    // page must keep giving them these names.
    finish.onForm = [](QWidget* Form) {
        Form->findChild<QComboBox*>(QStringLiteral("ComboBoxConnectionName"))
            ->setCurrentText(QStringLiteral("Lite (SQLite)"));
        Form->findChild<QComboBox*>(QStringLiteral("ComboBoxCommandText"))
            ->setEditText(QStringLiteral("\"Order Details\""));
    };
    finish.press = {QStringLiteral("Finish")};
    // A scope is expected in spite of this value: pressing Finish decides the outcome of the run.
    finish.result = mrCancel;
    kx::DialogScript::push(finish);
    TComponent* scope = hostbindingdesign::RunNewBindScopeWizard(*dado, &root);
    ASSERT_TRUE(scope);
    // The names come from the answers. The command text loses its quotes and its space becomes an
    // underscore, giving Order_Details after each prefix, while the connection takes the
    // definition's name, Lite.
    EXPECT_EQ(scope->Name(), QStringLiteral("BindSourceOrder_Details"));
    EXPECT_TRUE(designer->GetComponent(QStringLiteral("DVTableOrder_Details")));
    EXPECT_TRUE(designer->GetComponent(QStringLiteral("DVConnectionLite")));
    EXPECT_EQ(shown, QStringList());
    // Pairs with Register() at the start of the test. TearDown still destroys the components and
    // unregisters both class groups once, hence the two registrations that follow.
    BindCompDVReg::Unregister();
    RegisterDadoVADClasses(); // the fixture's own registrations stay counted
    bindwise::RegisterBindSourceClasses();
}

// A server that takes the connection and never answers: the wait dialog
// stays until the person cancels it; the list stays empty, the error is
// shown, and the connection is not left open.
TEST_F(BindDVDataSetFrameTest, ASilentServerEndsInTheWaitDialogsCancel)
{
    QTcpServer silent;
    // The system picks a free port, which goes into the definition below. A MySQL client waits for
    // the server to speak first, so a server that sends nothing keeps it waiting.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // The definition holds a password, so the test reaches the wait dialog without scripting a
    // login.
    DVManager().AddConnectionDef(QStringLiteral("Silent"), QStringLiteral("MySQL"),
                                 {{"Server", "127.0.0.1"},
                                  {"Port", QString::number(silent.serverPort())},
                                  {"User_Name", "u"},
                                  {"Password", "p"}},
                                 false);
    auto p = page();
    p->Initialize();
    p->ComboBoxConnectionName->setCurrentText(QStringLiteral("Silent (MySQL)"));
    p->Idle();
    kx::DialogAnswer cancel;
    cancel.press = {QStringLiteral("Cancel")};
    cancel.result = mrCancel;
    // Queued before the list is dropped down, because the fetch that follows opens the wait dialog
    // and would otherwise have no answer.
    kx::DialogScript::push(cancel);
    p->ComboBoxCommandText->showPopup();
    p->ComboBoxCommandText->hidePopup();
    p->Idle();
    EXPECT_EQ(p->ComboBoxCommandText->count(), 0);
    // The cancel must arrive as exactly one error, with the dialog's own text and not one from the
    // driver.
    EXPECT_EQ(shown, QStringList{sThreadedDialogCancelled});
    EXPECT_FALSE(p->DesignConnection()->Connected());
    silent.close();
    // Cancelling gives the worker up but does not end it. The test waits for it, at most two
    // minutes, and keeps events moving meanwhile, so that no thread runs on into the next test.
    QDeadlineTimer deadline(120000);
    while (TThreadedMessageDialog::PendingThreads() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Objects given to deleteLater() normally go when control returns to an event loop. The test
    // runs none, so their delete events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TThreadedMessageDialog::PendingThreads(), 0);
}
