// The Search menu's Replace and Incremental Search on the source in front,
// and Project > Add to Project and Remove from Project keeping a Pascal
// program's uses clause, through the host window's menus and its real
// dialogs: the program still compiles with the unit it lists.
#include "JourneyDialogs.h"
#include "JourneyHost.h"
#include "JourneySteps.h"
#include "JourneyUI.h"

#include "HostCommands.h"

#include "hostcore/MessageView.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/EditorWidget.h"
#include "hostdesign/HelpAPI.h"
#include "hostdesign/NewItemsDialog.h"
#include "hostdesign/ProjectModel.h"
#include "rtl/Paths.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QStatusBar>
#include <QTemporaryDir>

namespace journeys {
namespace {

// Reads the file from disk, not from the editor buffer, so a check on the result shows that a save
// really wrote the text. A file that can't be opened gives a null string, in which no entry is
// found, so the caller's check fails instead of passing by accident.
QString savedText(const QString& File)
{
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The steps build on one another and can't be reordered freely: Replace All leaves the "{ Work:
// code }" marker that later shows where to type the call, and the unit added to the project is the
// one removed at the end.
TEST(Journey, ReplaceIncrementalSearchAndTheProjectsUsesClause)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // Set before the host is made; the project's source is later looked for in this folder.
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    const IPtr<IOTAProject> project = newPascalConsoleProjectFor(host, QStringLiteral("Linux64"));
    ASSERT_TRUE(project);
    DialogAnswerer dialogs;
    // The main source shares the project file's base name and lies in the work folder: a project
    // Project1 has Project1.opr. Only the last suffix is cut off.
    const QString mainSource =
        QDir(work.path()).filePath(QFileInfo(project->GetFileName()).completeBaseName() + QStringLiteral(".opr"));
    ASSERT_TRUE(kx::showModule(mainSource));
    host.idle();
    TEditorWidget* editor = kx::frontEditorWidget();
    ASSERT_TRUE(editor && editor->View());
    // This pointer serves the whole test, so each later check reads the live text, saved or not.
    TEditBuffer* buffer = editor->View()->Buffer();
    ASSERT_TRUE(buffer->Text().contains(QStringLiteral("{ TODO: code }")));

    // Search > Replace...: Replace All of "todo" (case not minded), then
    // File > Save writes it.
    dialogs.expect(QStringLiteral("Replace Text"), [](QWidget* d) {
        auto* find = d->findChild<QLineEdit*>(QStringLiteral("FindText"));
        auto* with = d->findChild<QLineEdit*>(QStringLiteral("ReplaceText"));
        ASSERT_TRUE(find && with);
        find->setText(QStringLiteral("todo"));
        with->setText(QStringLiteral("Work"));
        ASSERT_TRUE(pressButton(d, QStringLiteral("Replace All")));
    });
    // The answer is registered before the click, because the click is what brings up the dialog.
    ASSERT_TRUE(host.click(QStringLiteral("SearchReplaceItem")));
    EXPECT_TRUE(buffer->Text().contains(QStringLiteral("{ Work: code }"))) << qPrintable(buffer->Text());
    EXPECT_FALSE(buffer->Text().contains(QStringLiteral("TODO")));
    ASSERT_TRUE(host.click(QStringLiteral("FileSaveItem")));
    EXPECT_TRUE(savedText(mainSource).contains(QStringLiteral("{ Work: code }")));
    // OK replaces the next one from the caret only, as typed (case minded).
    editor->View()->SetCursorPos({1, 1});
    dialogs.expect(QStringLiteral("Replace Text (next)"), [](QWidget* d) {
        // The line holds "E." twice, in E.ClassName and in E.Message. Only the first may change,
        // which tells OK from Replace All. A space before the dot is still valid Pascal, so the
        // compiles further down aren't disturbed.
        d->findChild<QLineEdit*>(QStringLiteral("FindText"))->setText(QStringLiteral("E."));
        d->findChild<QLineEdit*>(QStringLiteral("ReplaceText"))->setText(QStringLiteral("E ."));
        d->findChild<QCheckBox*>(QStringLiteral("CaseSensitive"))->setChecked(true);
        ASSERT_TRUE(pressButton(d, QStringLiteral("OK")));
    });
    ASSERT_TRUE(host.click(QStringLiteral("SearchReplaceItem")));
    EXPECT_TRUE(buffer->Text().contains(QStringLiteral("Writeln(E .ClassName, ': ', E.Message);")))
        << qPrintable(buffer->Text());

    // The dialog's Help goes to the help services, and the dialog stays.
    kx::resetHelp();
    dialogs.expect(QStringLiteral("Replace Text (help)"), [](QWidget* d) {
        ASSERT_TRUE(pressButton(d, QStringLiteral("Help")));
        EXPECT_TRUE(d->isVisible());
        // The dialog must still be open here for Cancel to be pressed; Cancel then ends it without
        // replacing text.
        ASSERT_TRUE(pressButton(d, QStringLiteral("Cancel")));
    });
    const QString unchanged = buffer->Text();
    ASSERT_TRUE(host.click(QStringLiteral("SearchReplaceItem")));
    EXPECT_EQ(kx::helpShown(), QStringList{QStringLiteral("keyword Replace Text")});
    EXPECT_EQ(buffer->Text(), unchanged);

    // Search > Incremental Search: what is typed next is looked for as it
    // grows; Escape ends it and the next key types again.
    editor->View()->SetCursorPos({1, 1});
    ASSERT_TRUE(host.click(QStringLiteral("SearchIncrementalItem")));
    // Each letter is a key press of its own, with key code 0 and only the text filled in, so the
    // pattern grows from "w" to "writeln".
    for (const QChar c : QStringLiteral("writeln")) pressKey(editor, 0, Qt::NoModifier, QString(c));
    const QString& text = buffer->Text();
    const qsizetype at = text.indexOf(QStringLiteral("writeln"), 0, Qt::CaseInsensitive);
    ASSERT_GE(at, 0);
    // The caret ends up behind the match: "writeln" has 7 letters, so a match at offset 120 puts
    // it at 127.
    EXPECT_EQ(editor->View()->GetCursorPos(), editor->View()->OffsetToEditPos(at + 7));
    EXPECT_EQ(kx::hostMainWindow()->statusBar()->currentMessage(), QStringLiteral("Searching for: writeln"));
    // Backspace shortens the pattern to "writel"; the q then makes "writelq", which the program
    // doesn't contain, so the status bar reports the failure.
    pressKey(editor, Qt::Key_Backspace);
    pressKey(editor, 0, Qt::NoModifier, QStringLiteral("q"));
    EXPECT_EQ(kx::hostMainWindow()->statusBar()->currentMessage(), QStringLiteral("Search for 'writelq' failed"));
    pressKey(editor, Qt::Key_Escape);
    EXPECT_TRUE(kx::hostMainWindow()->statusBar()->currentMessage().isEmpty());
    const QString before = buffer->Text();
    editor->View()->SetCursorPos({1, 1});
    pressKey(editor, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    EXPECT_EQ(buffer->Text(), QStringLiteral("z") + before) << "the search ended; keys type again";
    // Takes the z out again before the save, since it would spoil the program's first word and the
    // compile.
    buffer->Undo();
    ASSERT_TRUE(host.click(QStringLiteral("FileSaveItem")));

    // Project > Add to Project... of a unit with a routine: the program's
    // uses clause lists it with its file; a call typed into the program
    // compiles against it.
    const QString unit = QDir(work.path()).filePath(QStringLiteral("Helpers.pas"));
    {
        // The inner block ends the QFile's life, which flushes and closes the unit before the
        // project takes it in.
        QFile f(unit);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("unit Helpers;\n\ninterface\n\nprocedure Greet;\n\nimplementation\n\nprocedure Greet;\nbegin\n  "
                "Writeln('hello');\nend;\n\nend.\n");
    }
    dialogs.expect(QStringLiteral("Add to Project"), [unit](QWidget* d) { chooseFile(d, unit); });
    ASSERT_TRUE(host.click(QStringLiteral("ProjectAddItem")));
    const auto custom = Supports<ICustomProject>(project);
    EXPECT_TRUE(custom->GetProjectFileList().contains(unit));
    // SysUtils was the last entry, so its semicolon turns into a comma and the new entry takes the
    // semicolon. The file name has no folder because the unit lies beside the program.
    EXPECT_TRUE(buffer->Text().contains(QStringLiteral("  SysUtils,\n  Helpers in 'Helpers.pas';")))
        << qPrintable(buffer->Text());
    // Looked up only now, as the new uses entry has moved everything below it. The text becomes
    // "Greet; { Work: code }".
    const qsizetype place = buffer->Text().indexOf(QStringLiteral("{ Work: code }"));
    ASSERT_GE(place, 0);
    editor->View()->SetCursorPos(editor->View()->OffsetToEditPos(place));
    editor->View()->TypeText(QStringLiteral("Greet; "));
    ASSERT_TRUE(host.click(QStringLiteral("FileSaveItem")));
    EXPECT_TRUE(savedText(mainSource).contains(QStringLiteral("Helpers in 'Helpers.pas';")));
    // Without this, errors left from earlier work would be counted against this compile.
    kx::MessageView().ClearAllMessages();
    ASSERT_TRUE(host.click(QStringLiteral("ProjectCompileItem")));
    // The target name may be relative or use other separators; a relative one is resolved against
    // the work folder, an absolute one stays as it is.
    const QString program =
        QDir(work.path()).absoluteFilePath(kx::normalizeSeparators(custom->GetOptions()->GetTargetName()));
    EXPECT_TRUE(QFileInfo(program).isFile()) << qPrintable(program);
    // Collecting the formatted messages, not a count, makes a failed comparison print the
    // compiler's errors. Warnings and hints don't count.
    QStringList failures;
    for (const auto& m : kx::MessageView().Messages())
        if (m.prefix == QLatin1String("Error") || m.prefix == QLatin1String("Fatal"))
            failures << kx::TMessageView::Format(m);
    EXPECT_EQ(failures, QStringList());

    // File > New > Unit in the project: the program's uses clause lists the
    // new unit too, and File > Save All writes both.
    dialogs.expect(QStringLiteral("New Items (unit)"), [](QWidget* dialog) {
        auto* d = dynamic_cast<TNewItemsDialog*>(dialog);
        ASSERT_TRUE(d) << "File > New shows no New Items dialog";
        ASSERT_TRUE(d->SelectCategory(QStringLiteral("Kestrix.Ornith.IndividualFiles")));
        ASSERT_TRUE(d->Browser->SelectItem(QStringLiteral("NewOrnithUnit")));
        ASSERT_TRUE(pressButton(d, QStringLiteral("OK")));
    });
    ASSERT_TRUE(host.click(QStringLiteral("FileNewItem")));
    QString newUnit;
    // The host picks the new unit's name, so it is found by elimination: the project's .pas file
    // that isn't Helpers.pas.
    for (const QString& f : custom->GetProjectFileList())
        if (f != unit && QFileInfo(f).suffix() == QLatin1String("pas")) newUnit = f;
    ASSERT_FALSE(newUnit.isEmpty()) << qPrintable(custom->GetProjectFileList().join(u'|'));
    // For a unit Unit1 this gives "  Unit1 in 'Unit1.pas'". The closing semicolon is left off so
    // that the same text serves every check below.
    const QString newEntry =
        QStringLiteral("  %1 in '%2'").arg(QFileInfo(newUnit).completeBaseName(), QFileInfo(newUnit).fileName());
    EXPECT_TRUE(
        buffer->Text().contains(QStringLiteral("  Helpers in 'Helpers.pas',\n") + newEntry + QStringLiteral(";")))
        << qPrintable(buffer->Text());
    ASSERT_TRUE(host.click(QStringLiteral("FileSaveAllItem")));
    EXPECT_TRUE(savedText(mainSource).contains(newEntry));
    EXPECT_TRUE(QFileInfo(newUnit).isFile());
    kx::MessageView().ClearAllMessages();
    ASSERT_TRUE(host.click(QStringLiteral("ProjectCompileItem")));
    failures.clear();
    for (const auto& m : kx::MessageView().Messages())
        if (m.prefix == QLatin1String("Error") || m.prefix == QLatin1String("Fatal"))
            failures << kx::TMessageView::Format(m);
    EXPECT_EQ(failures, QStringList()) << "the program with both units compiles";

    // Project > Remove from Project...: the unit leaves the list and the
    // uses clause; the file stays.
    dialogs.expect(QStringLiteral("Remove From Project"), [unit](QWidget* d) {
        auto* list = d->findChild<QListWidget*>(QStringLiteral("ModuleList"));
        ASSERT_TRUE(list);
        // Rows already selected would be removed along with the unit, so the selection starts
        // empty. The row is then matched by the full path in its user data, not by its caption.
        list->clearSelection();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toString() == unit) list->item(i)->setSelected(true);
        ASSERT_TRUE(pressButton(d, QStringLiteral("OK")));
    });
    ASSERT_TRUE(host.click(QStringLiteral("ProjectRemoveItem")));
    EXPECT_FALSE(custom->GetProjectFileList().contains(unit));
    // The call typed earlier says Greet, not Helpers, so it doesn't upset this check. The program
    // isn't compiled again after the removal.
    EXPECT_FALSE(buffer->Text().contains(QStringLiteral("Helpers"))) << qPrintable(buffer->Text());
    // The middle entry goes together with its comma, leaving the new unit directly after SysUtils
    // with the semicolon still in place.
    EXPECT_TRUE(buffer->Text().contains(QStringLiteral("uses\n  SysUtils,\n") + newEntry + QStringLiteral(";")));
    EXPECT_TRUE(QFileInfo::exists(unit));
    EXPECT_TRUE(dialogs.unexpected.isEmpty());
    // The variable belongs to the process, so it is cleared for tests that run after this one.
    qunsetenv("KPX_STARTUP_DIR");
}

} // namespace
} // namespace journeys
