// The File menu as a person uses it: File > New through the New Items
// dialog (a console application, then an HTML page), Save All, Close All,
// then File > Open of every file the items made, each dialog a real one
// answered on its widgets.
#include "JourneyDialogs.h"
#include "JourneyHost.h"
#include "JourneyUI.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/FileDoors.h"
#include "hostdesign/NewItemsDialog.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectModules.h"
#include "loom/Menus.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

using namespace journeys;

namespace {

// The New Items dialog answered: the category, then the item, then OK.
std::function<void(QWidget*)> chooseNewItem(const QString& Category, const QString& Item)
{
    return [=](QWidget* dialog) {
        auto* d = dynamic_cast<TNewItemsDialog*>(dialog);
        ASSERT_TRUE(d) << "File > New shows no New Items dialog: " << dialog->windowTitle().toStdString();
        ASSERT_TRUE(d->SelectCategory(Category))
            << Category.toStdString() << " among " << d->CategoryIds().join(u", ").toStdString();
        ASSERT_TRUE(d->Browser->SelectItem(Item))
            << Item.toStdString() << " among " << d->Browser->ItemIds().join(u", ").toStdString();
        ASSERT_TRUE(pressButton(d, QStringLiteral("OK")));
    };
}

// Every file the open projects and modules hold: the project files, the
// projects' modules and the open document modules.
QStringList madeFiles()
{
    QStringList files;
    for (const IPtr<IOTAProject>& p : kx::openProjects()) {
        files << p->GetFileName();
        if (const auto modules = Supports<IOTAProjectModules>(p))
            for (int i = 0; i < modules->GetModuleCount(); ++i) files << modules->GetModuleInfo(i).FileName;
    }
    for (const IPtr<TDocumentModule>& m : kx::openModules()) files << m->FileName();
    QStringList unique;
    QSet<QString> seen;
    for (const QString& f : files) {
        const QString abs = QFileInfo(f).absoluteFilePath();
        if (!seen.contains(abs)) unique << abs;
        seen.insert(abs);
    }
    return unique;
}

bool isProject(const QString& File)
{
    return QFileInfo(File).suffix().endsWith(QLatin1String("proj"), Qt::CaseInsensitive);
}

} // namespace

TEST(Journey, NewItemsAreSavedBySaveAllClosedAndOpenedAgainThroughTheFileMenu)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    DialogAnswerer dialogs;

    host.idle();
    EXPECT_FALSE(host.menuItem(QStringLiteral("FileSaveAllItem"))->Enabled()) << "nothing to save yet";

    // File > New > Console Application, then File > New > HTML Page.
    dialogs.expect(QStringLiteral("New Items (console application)"),
                   chooseNewItem(QStringLiteral("Kestrix.Ornith.New"), QStringLiteral("NewOrnithConsoleApp")));
    ASSERT_TRUE(host.click(QStringLiteral("FileNewItem")));
    const IPtr<IOTAProject> project = kx::hostModuleServices()->GetActiveProject();
    ASSERT_TRUE(project) << "the console application made no project";
    dialogs.expect(QStringLiteral("New Items (HTML page)"),
                   chooseNewItem(QStringLiteral("Kestrix.Markup.New"), QStringLiteral("NewHTMLPage")));
    ASSERT_TRUE(host.click(QStringLiteral("FileNewItem")));
    const IPtr<TDocumentModule> page = kx::currentModule();
    ASSERT_TRUE(page);
    EXPECT_EQ(QFileInfo(page->FileName()).suffix(), QStringLiteral("htm"));

    const QStringList files = madeFiles();
    EXPECT_TRUE(files.contains(QFileInfo(page->FileName()).absoluteFilePath())) << files.join(u", ").toStdString();
    EXPECT_TRUE(files.contains(QFileInfo(project->GetFileName()).absoluteFilePath()));

    // Save All writes every module and project, and then has nothing left.
    ASSERT_TRUE(host.click(QStringLiteral("FileSaveAllItem"))) << "Save All is enabled with unsaved work";
    for (const QString& f : files) {
        const QFileInfo info(f);
        EXPECT_TRUE(info.exists() && info.size() > 0) << f.toStdString() << " is on disk, not empty";
    }
    host.idle();
    EXPECT_FALSE(host.menuItem(QStringLiteral("FileSaveAllItem"))->Enabled()) << "everything is saved";

    // Close All asks nothing (nothing is unsaved) and closes everything.
    ASSERT_TRUE(host.click(QStringLiteral("FileCloseAllItem")));
    EXPECT_TRUE(kx::openModules().isEmpty());
    EXPECT_TRUE(kx::openProjects().isEmpty());

    // File > Open of each file, through the open dialog.
    for (const QString& f : files) {
        dialogs.expect(QStringLiteral("Open ") + f, [f](QWidget* d) { chooseFile(d, f); });
        ASSERT_TRUE(host.click(QStringLiteral("FileOpenItem")));
        if (isProject(f)) {
            const IPtr<IOTAProject> active = kx::hostModuleServices()->GetActiveProject();
            ASSERT_TRUE(active) << f.toStdString() << " opens as the active project";
            EXPECT_EQ(QFileInfo(active->GetFileName()).absoluteFilePath(), f);
        } else {
            const IPtr<TDocumentModule> m = kx::findModule(f);
            ASSERT_TRUE(m) << f.toStdString() << " opens again";
            EXPECT_FALSE(m->Modified());
            EXPECT_FALSE(m->Buffer()->Text().isEmpty());
        }
    }
    // Reopen lists what was opened, the last first.
    TMenuItem* reopen = host.menuItem(QStringLiteral("FileReopenItem"));
    ASSERT_TRUE(reopen);
    ASSERT_EQ(reopen->Count(), files.size());
    EXPECT_EQ(reopen->Items(0)->Caption(), files.last());
    EXPECT_TRUE(dialogs.unexpected.isEmpty());

    ASSERT_TRUE(host.click(QStringLiteral("FileCloseAllItem")));

    // A project group that names the project opens it as the active one.
    const QString group = work.filePath(QStringLiteral("Group1.groupproj"));
    QFile groupFile(group);
    ASSERT_TRUE(groupFile.open(QIODevice::WriteOnly));
    groupFile.write(QStringLiteral("<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\n"
                                   "  <ItemGroup>\n    <Projects Include=\"%1\"/>\n  </ItemGroup>\n</Project>\n")
                        .arg(QFileInfo(project->GetFileName()).fileName())
                        .toUtf8());
    groupFile.close();
    dialogs.expect(QStringLiteral("Open the project group"), [group](QWidget* d) { chooseFile(d, group); });
    ASSERT_TRUE(host.click(QStringLiteral("FileOpenItem")));
    const IPtr<IOTAProject> fromGroup = kx::hostModuleServices()->GetActiveProject();
    ASSERT_TRUE(fromGroup) << "the group opened no project";
    EXPECT_EQ(QFileInfo(fromGroup->GetFileName()).absoluteFilePath(),
              QFileInfo(project->GetFileName()).absoluteFilePath());
    ASSERT_TRUE(host.click(QStringLiteral("FileCloseAllItem")));
    qunsetenv("KPX_STARTUP_DIR");
}

// A modified module is not closed without a question: Cancel keeps it,
// Yes writes it first.
TEST(Journey, CloseAllAsksBeforeAModifiedFileGoes)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    DialogAnswerer dialogs;
    dialogs.expect(QStringLiteral("New Items (HTML page)"),
                   chooseNewItem(QStringLiteral("Kestrix.Markup.New"), QStringLiteral("NewHTMLPage")));
    ASSERT_TRUE(host.click(QStringLiteral("FileNewItem")));
    const IPtr<TDocumentModule> page = kx::currentModule();
    ASSERT_TRUE(page);
    const QString file = page->FileName();

    dialogs.expect(QStringLiteral("Save changes? (Cancel)"),
                   [](QWidget* box) { ASSERT_TRUE(pressButton(box, QStringLiteral("Cancel"))); });
    ASSERT_TRUE(host.click(QStringLiteral("FileCloseAllItem")));
    EXPECT_TRUE(kx::findModule(file)) << "Cancel keeps the page open";
    EXPECT_FALSE(QFileInfo::exists(file));

    dialogs.expect(QStringLiteral("Save changes? (Yes)"),
                   [](QWidget* box) { ASSERT_TRUE(pressButton(box, QStringLiteral("Yes"))); });
    ASSERT_TRUE(host.click(QStringLiteral("FileCloseAllItem")));
    EXPECT_FALSE(kx::findModule(file));
    EXPECT_TRUE(QFileInfo(file).size() > 0) << "Yes writes it before it closes";
    qunsetenv("KPX_STARTUP_DIR");
}
