// Journey: an application-server package made through the New gallery.
// With every package loaded, the gallery lists "Skyhold Package" and
// "Skyhold Module" for both personalities.  A person runs the Pascal
// personality's package wizard from File > New > Other...: ticks "Create package with resource", names the resource, ticks
// "Database EndPoints", picks the connection definition of an SQLite file,
// narrows the table list with a filter, ticks a table whose name has a
// blank and finishes.  The package project is open with the resource data
// module, whose form selects from the quoted table.  An empty package
// finishes at once with no module; a cancelled run makes nothing.
#include "JourneyHost.h"
#include "JourneySteps.h"

#include "hostdesign/IDERegistry.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/SimpleWizard.h"
#include "kxtest/SqliteShell.h"
#include "loom/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace journeys {
namespace {

IPtr<IOTARepositoryWizard> skyholdItem(const QString& Name, const QString& Personality)
{
    for (const IPtr<IOTARepositoryWizard>& w : kx::galleryWizards()) {
        const auto v80 = Supports<IOTARepositoryWizard80>(w);
        if (w->GetName() == Name && w->GetPage() == QStringLiteral("Skyhold") && v80
            && v80->GetPersonality() == Personality)
            return w;
    }
    return {};
}

template <class T>
T* child(QWidget* Form, const char* Name)
{
    T* w = Form->findChild<T*>(QString::fromLatin1(Name));
    EXPECT_TRUE(w) << Name;
    return w;
}

} // namespace

TEST(Journey, TheSkyholdPackageWizardMakesAPackageWithADatabaseResource)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString db = work.filePath(QStringLiteral("shop.sqlite"));
    kxtest::RunSqliteShell(db, "CREATE TABLE \"Order Details\" (Id INTEGER);\n"
                               "CREATE TABLE Orders (Id INTEGER);\n"
                               "CREATE TABLE Customers (Id INTEGER);\n");
    const QString definitions = work.filePath(QStringLiteral("definitions.dvdef"));
    {
        QFile f(definitions);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Shop]\nDriverID=SQLite\nDatabase=%1\n").arg(db).toUtf8());
    }
    qputenv("KPX_DADOVAD_DEFINITIONS", QFile::encodeName(definitions));
    qputenv("KPX_DADOVAD_DRIVERS", QFile::encodeName(work.filePath(QStringLiteral("drivers.dvdef"))));
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    JourneyHost host;
    ASSERT_TRUE(host.errors().isEmpty()) << host.errors().join('\n').toStdString();
    kx::DialogScript::clear();
    kx::clearCreatedModules();

    for (const char* personality : {"Ornith.Personality", "Corvane.Personality"})
        for (const char* name : {"Skyhold Package", "Skyhold Module"})
            EXPECT_TRUE(skyholdItem(QString::fromLatin1(name), QString::fromLatin1(personality)))
                << name << personality;
    // File > New > Other... > Skyhold: the Pascal personality's package
    // wizard, listed apart from the other personality's (one id for both).
    const QString category = QStringLiteral("Skyhold");
    const QString package = QStringLiteral("wizard:Vantrel.FleetcorePackageWizard@Ornith.Personality");

    // Cancelled: nothing made.
    kx::DialogAnswer cancel;
    cancel.press = {QStringLiteral("Cancel")};
    cancel.result = mrCancel;
    ASSERT_TRUE(newItemWithFileMenu(host, category, package, [&] { kx::DialogScript::push(cancel); }));
    EXPECT_FALSE(kx::hostModuleServices()->GetActiveProject());

    kx::DialogAnswer answer;
    answer.result = mrCancel;
    answer.onForm = [](QWidget* w) {
        auto* form = dynamic_cast<TSimpleWizardForm*>(w);
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->FinishButton->isEnabled()) << "an empty package may finish at once";
        child<QRadioButton>(form, "RadioButtonBindPackageWithResource")->setChecked(true);
        EXPECT_FALSE(form->FinishButton->isEnabled()) << "the resource needs its name";
        form->NextClick();
        child<QLineEdit>(form, "EditResourceName")->setText(QStringLiteral("orders"));
        EXPECT_TRUE(form->FinishButton->isEnabled());
        form->NextClick();
        child<QCheckBox>(form, "Database EndPoints")->setChecked(true);
        EXPECT_FALSE(form->FinishButton->isEnabled()) << "the database page needs a connection and tables";
        form->NextClick();
        child<QComboBox>(form, "cbConnectionDefNames")->setCurrentText(QStringLiteral("Shop"));
        auto* filter = child<QLineEdit>(form, "edtFilter");
        filter->setText(QStringLiteral("Order%"));
        emit filter->editingFinished(); // the person leaves the filter edit
        auto* tables = child<QListWidget>(form, "clbTables");
        ASSERT_EQ(tables->count(), 2);
        for (int i = 0; i < tables->count(); ++i)
            if (tables->item(i)->text() == QStringLiteral("\"Order Details\""))
                tables->item(i)->setCheckState(Qt::Checked);
        EXPECT_TRUE(form->FinishButton->isEnabled());
        form->FinishClick();
    };
    ASSERT_TRUE(newItemWithFileMenu(host, category, package, [&] { kx::DialogScript::push(answer); }));
    const IPtr<IOTAProject> project = kx::hostModuleServices()->GetActiveProject();
    ASSERT_TRUE(project);
    const QList<kx::CreatedModule> made = kx::createdModules();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made.at(0).ownerFile, project->GetFileName());
    EXPECT_TRUE(made.at(0).hasForm);
    EXPECT_TRUE(made.at(0).formText.contains(QStringLiteral("'select * from \"Order Details\"'")))
        << made.at(0).formText.toStdString();
    EXPECT_FALSE(made.at(0).formText.contains(QStringLiteral("Customers")));
    kx::closeAllProjects();

    // An empty package: Finish on the first page, no module.
    kx::clearCreatedModules();
    kx::DialogAnswer empty;
    empty.press = {QStringLiteral("Finish")};
    empty.result = mrCancel;
    ASSERT_TRUE(newItemWithFileMenu(host, category, package, [&] { kx::DialogScript::push(empty); }));
    EXPECT_TRUE(kx::hostModuleServices()->GetActiveProject());
    EXPECT_TRUE(kx::createdModules().isEmpty());
    kx::closeAllProjects();
    kx::DialogScript::clear();
    qunsetenv("KPX_STARTUP_DIR");
}

} // namespace journeys
