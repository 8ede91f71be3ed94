// The workspace main window offscreen: the "&Project" menu over the Project
// page's commands, the idle processing of "Run updaters" and the updater
// status, the search results on New and on closing, the help file, and the
// editors asked before the project when closing.
#include "EditorFormFixture.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxMainForm.h"
#include "translationkernel/PolyxProjectPage.h"
#include "translationkernel/PolyxSearchResults.h"

#include "hostcore/HostEvents.h"
#include "hostcore/Settings.h"
#include "loom/Dialogs.h"
#include "loom/Shell.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "ScriptedDirFixture.h"
#include "tests/KernelTestSupport.h"

#include <kxtest/QtPrinters.h>

using kx::DialogScript;

namespace {

class MainFormIdle : public ScriptedDirTest {
protected:
    // A translation project that passes every check before the updaters.
    QString readyProject()
    {
        return write(QStringLiteral("p/a.qdk"), "[Environment]\nLCID=1033\n[Extensions]\nx=DEU,$00000407,de\n"
                                                "[Files]\n1=Main.ofm,ofm\n");
    }
    static void showFilesTab(TPolyxfrmMain& form)
    {
        form.tsEnv->pcProject->setCurrentWidget(form.tsEnv->lvFiles->parentWidget());
    }
};

} // namespace

TEST_F(MainFormIdle, TheProjectMenuHoldsThePagesCommands)
{
    TPolyxfrmMain form;
    struct Row {
        QAction* action;
        const char* caption;
        const char* hint;
        const char* key;
    } rows[] = {
        {form.tsEnv->ProjectAddFile, "&Add Files", "Add file(s) to project", "Ctrl+Shift+A"},
        {form.tsEnv->ProjectAddFromDirectory, "Add from &directory", "Add from directory", "Ctrl+Shift+D"},
        {form.tsEnv->ProjectRemoveFiles, "&Remove Files", "Remove file(s) from project", "Ctrl+Shift+R"},
        {nullptr, "", "", ""},
        {form.tsEnv->ProjectRunUpdaters, "Run updaters", "Run updaters", "F9"},
    };
    EXPECT_EQ(form.ProjectMenu->title(), QStringLiteral("&Project"));
    const QList<QAction*> items = form.ProjectMenu->actions();
    ASSERT_EQ(items.size(), int(std::size(rows)));
    for (int i = 0; i < items.size(); ++i) {
        if (!rows[i].action) {
            EXPECT_TRUE(items[i]->isSeparator());
            continue;
        }
        EXPECT_EQ(items[i], rows[i].action) << i;
        EXPECT_EQ(items[i]->text(), QString::fromLatin1(rows[i].caption));
        EXPECT_EQ(items[i]->shortcut(), QKeySequence(QString::fromLatin1(rows[i].key)));
        if (i < 3) {
            EXPECT_EQ(items[i]->toolTip(), QString::fromLatin1(rows[i].hint));
        }
    }
    // The menu reaches the page of the new project: removing with nothing
    // selected says so.
    showFilesTab(form);
    emit form.ProjectMenu->aboutToShow();
    ASSERT_TRUE(form.ProjectRemoveFile->isEnabled());
    form.ProjectRemoveFile->trigger();
    ASSERT_FALSE(DialogScript::asked().isEmpty());
    EXPECT_EQ(DialogScript::asked().last().text, QStringLiteral("No files selected to remove."));
}

TEST_F(MainFormIdle, IdleShowsWhyRunUpdatersIsDisabledAndWhetherItIsNeeded)
{
    TPolyxfrmMain form;
    showFilesTab(form);
    // A new project: no root directory, so no F9 and the problem as hint.
    kx::runIdleHandlers();
    EXPECT_EQ(form.ProjectRunUpdaters->toolTip(), QStringLiteral("No root directory entered."));
    EXPECT_TRUE(form.ProjectRunUpdaters->shortcut().isEmpty());
    EXPECT_FALSE(form.ProjectRunUpdaters->isEnabled());
    EXPECT_EQ(form.tsEnv->sbFilesPanel1->text(), QStringLiteral("Don't need to run updaters"));

    // The older project kind is read-only: saved as a workspace project and
    // opened again, it is the project the page edits.
    form.OpenFile(readyProject());
    const QString project = dir_.filePath(QStringLiteral("p/a.kpxproj"));
    DialogScript::pushText(project);
    form.FileSaveAsExecute();
    form.OpenFile(project);
    ASSERT_FALSE(form.ReadOnly());
    showFilesTab(form);
    struct Case {
        bool added;
        const char* status;
    } cases[] = {{true, "Need to run updaters"}, {false, "Don't need to run updaters"}};
    for (const Case& c : cases) {
        form.tsEnv->FFilesAddedButNotUpdated = c.added;
        bool done = true;
        form.ApplicationEventsIdle(done);
        EXPECT_EQ(form.ProjectRunUpdaters->toolTip(), QStringLiteral("Run updaters"));
        EXPECT_EQ(form.ProjectRunUpdaters->shortcut(), QKeySequence(Qt::Key_F9));
        EXPECT_TRUE(form.ProjectRunUpdaters->isEnabled());
        EXPECT_EQ(form.tsEnv->sbFilesPanel1->text(), QString::fromLatin1(c.status));
    }

    // On the Languages tab hint, key and status stay as they are.
    form.tsEnv->pcProject->setCurrentIndex(0);
    form.tsEnv->ebRootPath->clear();
    form.tsEnv->FFilesAddedButNotUpdated = true;
    bool done = true;
    form.ApplicationEventsIdle(done);
    EXPECT_EQ(form.ProjectRunUpdaters->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(form.tsEnv->sbFilesPanel1->text(), QStringLiteral("Don't need to run updaters"));
}

TEST_F(MainFormIdle, SearchResultsAreClearedAndFloatingOnesComeBackWithTheWindow)
{
    ASSERT_NE(frmPolyxSearchResults, nullptr);
    TfrmPolyxSearchResults& results = *frmPolyxSearchResults;
    {
        TPolyxfrmMain form;
        EXPECT_EQ(GlobalParentForm, &form);
        EXPECT_EQ(GlobalParentDockPanel, form.pnlDock);

        results.AddItem(QStringLiteral("hit"));
        results.SetPersistentResults(true);
        form.FileNewExecute();
        EXPECT_FALSE(results.HasResults()) << "New clears persistent results too";

        // Floating: closed with the window and shown again with it.
        results.EndDock(false);
        results.AddItem(QStringLiteral("hit"));
        results.show();
        form.show();
        EXPECT_TRUE(form.close());
        EXPECT_FALSE(results.HasResults());
        EXPECT_FALSE(results.isVisible());
        form.show();
        EXPECT_TRUE(results.isVisible());
        results.hide();

        // Docked into the window: it stays there and is not closed.
        results.DockInto(form.pnlDock);
        results.AddItem(QStringLiteral("hit"));
        results.show();
        EXPECT_TRUE(form.close());
        EXPECT_FALSE(results.HasResults());
        EXPECT_TRUE(results.Docked());
        EXPECT_TRUE(form.isAncestorOf(&results));
        form.show();
        EXPECT_TRUE(results.isVisible()) << "docked results show with the window";
    }
    // The window went; the results window did not go with it.
    QPointer<TfrmPolyxSearchResults> alive(frmPolyxSearchResults);
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(alive->parentWidget(), nullptr);
    EXPECT_EQ(GlobalParentForm, nullptr);
    EXPECT_EQ(GlobalParentDockPanel, nullptr);
    alive->AddItem(QStringLiteral("still here"));
    EXPECT_TRUE(alive->HasResults());
    alive->Clear();
}

TEST_F(MainFormIdle, TheHelpFileIsFoundBelowTheRootDirectory)
{
    const QString root = dir_.filePath(QStringLiteral("root"));
    const QString general = root + QStringLiteral("/Help/Win32/qdkhelp.hlp");
    const QString localized = root + QStringLiteral("/Help/Win32/DE/qdkhelp.hlp");
    EXPECT_EQ(PolyxHelpFileName(QString()), QStringLiteral("qdkhelp.hlp"));
    EXPECT_EQ(PolyxHelpFileName(root, QStringLiteral("DE")), QStringLiteral("qdkhelp.hlp")) << "no file yet";
    write(QStringLiteral("root/Help/Win32/qdkhelp.hlp"), "help");
    EXPECT_EQ(PolyxHelpFileName(root), general);
    EXPECT_EQ(PolyxHelpFileName(root + QLatin1Char('/'), QStringLiteral("DE")), general);
    write(QStringLiteral("root/Help/Win32/DE/qdkhelp.hlp"), "Hilfe");
    EXPECT_EQ(PolyxHelpFileName(root, QStringLiteral("DE")), localized);
    EXPECT_EQ(PolyxHelpFileName(root, QStringLiteral("FR")), general);

    // The window reads the root directory from the host's settings.
    kx::SettingsStore& store = kx::SettingsStore::instance();
    store.setValue(rkBaseRegKey, QStringLiteral("RootDir"), kx::SettingsValue::string(root));
    EXPECT_EQ(PolyxHostRootDir(), root);
    kx::clearShellOpened();
    {
        TPolyxfrmMain form;
        EXPECT_EQ(form.HelpFile(), general);
        EXPECT_EQ(form.HelpContents->shortcut(), QKeySequence(Qt::Key_F1));
        form.HelpContents->trigger();
        EXPECT_EQ(kx::shellOpened(), QStringList{general});
        EXPECT_TRUE(DialogScript::asked().isEmpty());
    }
    // Without the root directory: the bare name, and a message naming it.
    store.deleteValue(rkBaseRegKey, QStringLiteral("RootDir"));
    EXPECT_EQ(PolyxHostRootDir(), QString());
    kx::clearShellOpened();
    TPolyxfrmMain form;
    EXPECT_EQ(form.HelpFile(), QStringLiteral("qdkhelp.hlp"));
    form.HelpContentsExecute();
    EXPECT_TRUE(kx::shellOpened().isEmpty());
    ASSERT_EQ(DialogScript::asked().size(), 1);
    EXPECT_EQ(DialogScript::asked().last().text, QStringLiteral("The help file was not found: \"qdkhelp.hlp\""));
    EXPECT_EQ(DialogScript::asked().last().type, mtError);
}

namespace {

class MainFormEditors : public edtest::EdFormTest {};

} // namespace

TEST_F(MainFormEditors, TheCloseQueryAsksTheEditorsFirst)
{
    TPolyxfrmMain main; // its New hides the editor
    form->show();
    const QString file = files.make(QStringLiteral("a.ed"), {{"A", "One", "", rsUnTranslated}});
    form->LoadFromFile(file, -1, -1);
    ASSERT_TRUE(type(col(idColCurr), 1, QStringLiteral("Un")));
    form->DoIdle(1);
    main.SetModified(true);
    DialogScript::clearAsked();
    // Closing the window: the editor refuses, so the project is not asked about.
    DialogScript::push(mrCancel);
    EXPECT_FALSE(main.CloseQuery(true));
    ASSERT_EQ(DialogScript::asked().size(), 1);
    EXPECT_EQ(DialogScript::asked()[0].text, QStringLiteral("Translation has changed. Save?"));
    EXPECT_EQ(DialogScript::asked()[0].buttons, mbYesNoCancel);
    EXPECT_TRUE(main.Modified());
    // A page change asks the editor as when the application ends, and not
    // about the project.
    DialogScript::push(mrNo);
    EXPECT_TRUE(main.CloseQuery(false));
    ASSERT_EQ(DialogScript::asked().size(), 2);
    EXPECT_EQ(DialogScript::asked()[1].buttons, mbYesNo);
    EXPECT_TRUE(main.Modified());
}
