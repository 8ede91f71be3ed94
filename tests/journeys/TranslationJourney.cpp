// Journey 5: a Pascal project with a resource script gets a language
// through Project > Languages > Add..., the language's resource script is
// opened from its project-manager node in the translation editor, a string
// is translated in the editor's grid and saved, and the language's
// resource-module project is built; the built module holds the
// translation.
#include "JourneyHost.h"
#include "JourneySteps.h"
#include "JourneyUI.h"

#include "hostdesign/ContainerManager.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectDocuments.h"
#include "hostdesign/ProjectManagerNodes.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace journeys {
namespace {

QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The strings of the string tables of a built module, one a line, as
// python3-pefile reads them.
QString moduleStrings(const QString& module)
{
    const QString script = QStringLiteral("import pefile,sys\n"
                                          "pe=pefile.PE(sys.argv[1])\n"
                                          "for t in pe.DIRECTORY_ENTRY_RESOURCE.entries:\n"
                                          "  if t.id!=6: continue\n"
                                          "  for n in t.directory.entries:\n"
                                          "    d=n.directory.entries[0].data.struct\n"
                                          "    data=pe.get_data(d.OffsetToData,d.Size)\n"
                                          "    i=0\n"
                                          "    while i<len(data):\n"
                                          "      k=int.from_bytes(data[i:i+2],'little'); i+=2\n"
                                          "      if k: print(data[i:i+2*k].decode('utf-16-le'))\n"
                                          "      i+=2*k\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, module});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<failed: ") + QString::fromLocal8Bit(p.readAllStandardError()) + QLatin1Char('>');
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The project of that file among the main project group's.
IPtr<IOTAProject> groupProject(const QString& fileName)
{
    const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices());
    const IPtr<IOTAProjectGroup> group = modules ? modules->MainProjectGroup() : IPtr<IOTAProjectGroup>();
    for (int i = 0; group && i < group->GetProjectCount(); ++i)
        if (const IPtr<IOTAProject> p = group->GetProject(i); p && QFileInfo(p->GetFileName()) == QFileInfo(fileName))
            return p;
    return {};
}

// The container id the project file gives a file of the project: the
// project manager makes the file's node with that creator.
QString containerIdOf(const QString& projectFile, const QString& fileName)
{
    QDomDocument doc;
    if (!doc.setContent(readAll(projectFile))) return {};
    const QDomNodeList files = doc.elementsByTagName(QStringLiteral("File"));
    for (int i = 0; i < files.size(); ++i) {
        const QDomElement e = files.at(i).toElement();
        if (QFileInfo(QFileInfo(projectFile).dir(), e.attribute(QStringLiteral("FileName"))) == QFileInfo(fileName))
            return e.attribute(QStringLiteral("ContainerId"));
    }
    return {};
}

// The cell of the grid's row holding `source` in the column headed
// `header`; invalid when there is none.
QModelIndex cellOf(QTableView* grid, const QString& source, const QString& header)
{
    QAbstractItemModel* m = grid->model();
    int col = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == header) col = c;
    if (col < 0) return {};
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(r, c).data().toString() == source) return m->index(r, col);
    return {};
}

TEST(Journey, TranslateAPascalProjectsResourceScript)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());

    // Step 1: File > New > Console Application, and the fixture's resource
    // script added to the project (Project > Add to Project...).
    const IPtr<IOTAProject> project = newPascalConsoleProject(host);
    ASSERT_TRUE(project);
    const QString script = QDir(work.path()).filePath(QStringLiteral("Strings.rc"));
    ASSERT_TRUE(
        QFile::copy(qEnvironmentVariable("KX_STUDIO_FIXTURES") + QStringLiteral("/pascalapp/Strings.rc"), script));
    auto* document = dynamic_cast<TConfigurableProject*>(project.get());
    ASSERT_TRUE(document);
    document->AddFile(script);
    // File > Save All first, as a person does before the wizard; then Save
    // All has nothing left, and the wizard asks nothing about saving.
    host.click(QStringLiteral("FileSaveAllItem"));
    host.idle();
    EXPECT_FALSE(host.menuItem(QStringLiteral("FileSaveAllItem"))->Enabled()) << "nothing left unsaved";

    // Step 2: Project > Languages > Add...: the wizard's languages page
    // gets German ticked, Next leads on to Finish.
    bool germanOffered = false;
    kx::DialogAnswer wizard;
    wizard.onForm = [&](QWidget* form) {
        auto* languages = form->findChild<QTreeWidget*>(QStringLiteral("lvLanguages"));
        auto* next = form->findChild<QPushButton*>(QStringLiteral("NextBtn"));
        ASSERT_TRUE(languages && next);
        // On to the last page; the script's press of NextBtn then finishes.
        for (int step = 0; step < 12 && next->text() != QStringLiteral("&Finish"); ++step) {
            if (languages->isVisibleTo(form))
                for (int i = 0; i < languages->topLevelItemCount(); ++i)
                    if (languages->topLevelItem(i)->text(2) == QStringLiteral("DEU")) {
                        languages->topLevelItem(i)->setCheckState(0, Qt::Checked);
                        germanOffered = true;
                    }
            next->click();
        }
    };
    wizard.press = {QStringLiteral("NextBtn")};
    kx::DialogScript::clear();
    kx::DialogScript::push(wizard);
    // The compiler here writes no resource-string file: Cancel runs the
    // updaters without it.
    kx::DialogScript::push(mrCancel);
    ASSERT_TRUE(host.click(QStringLiteral("Add1"))) << "Project > Languages > Add... is offered";
    EXPECT_TRUE(germanOffered);
    for (const kx::DialogRecord& d : kx::DialogScript::asked())
        // The compiler here writes no program, so the forms of the built
        // program cannot be read; the project has none.
        if (d.kind == kx::DialogKind::Message && d.type == mtError
            && !d.text.endsWith(QStringLiteral("Unable to analyze form resources.")))
            ADD_FAILURE() << "message: " << d.text.toStdString();

    const QString base = QFileInfo(project->GetFileName()).completeBaseName();
    const QString german = QDir(work.path()).filePath(QStringLiteral("DEU"));
    const QString moduleProject = german + QLatin1Char('/') + base + QStringLiteral("_DEU.kpxproj");
    const IPtr<IOTAProject> resources = groupProject(moduleProject);
    ASSERT_TRUE(resources) << "the wizard made no resource-module project " << qPrintable(moduleProject);
    const QString germanScript = german + QStringLiteral("/Strings.rc");
    ASSERT_TRUE(readAll(germanScript).contains("Hello there"));
    EXPECT_TRUE(QFileInfo::exists(germanScript + QLatin1Char('n'))) << "the script's notes";

    // Step 3: the project manager's Open on the German script's node opens
    // it in the translation editor.
    const IPtr<IItemContainerCreator> creator =
        FindItemContainerCreatorById(containerIdOf(moduleProject, germanScript));
    ASSERT_TRUE(creator);
    const IPtr<IModelContainer> node =
        creator->CreateContainer(germanScript, QString(), IPtr<IInterface>(resources.get()), {}, QString());
    ASSERT_TRUE(node);
    PMMOpen()->Execute({node});
    host.idle();
    // The grid shows the script's strings as they stand in it, quoted.
    const QString hello = QStringLiteral("\"Hello there\"");
    QTableView* grid = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* v = qobject_cast<QTableView*>(w); v && cellOf(v, hello, QStringLiteral("German (Germany)")).isValid())
            grid = v;
    ASSERT_TRUE(grid) << "no grid shows the script's strings";

    // Step 4: the translation typed into the German column and saved.
    const QModelIndex cell = cellOf(grid, hello, QStringLiteral("German (Germany)"));
    ASSERT_TRUE(grid->model()->flags(cell) & Qt::ItemIsEditable);
    ASSERT_TRUE(grid->model()->setData(cell, QStringLiteral("\"Hallo zusammen\""), Qt::EditRole));
    host.idle();
    // The editor's own Save (its tool bar's button).
    bool saved = false;
    for (QWidget* w = grid; w && !saved; w = w->parentWidget()) saved = trigger(w, QStringLiteral("Save"));
    EXPECT_TRUE(saved) << "the editor offers Save";
    const QByteArray notes = readAll(germanScript + QLatin1Char('n'));
    EXPECT_TRUE(notes.contains("Hallo zusammen")) << notes.toStdString();

    // Step 5: the resource-module project is built; its module holds the
    // translation.
    EXPECT_TRUE(TContainerManager::Compile(cmOTAMake, IPtr<IInterface>(resources.get()), QString()));
    const QString module = QDir(work.path()).filePath(QStringLiteral("Win32/Debug/") + base + QStringLiteral(".DEU"));
    ASSERT_TRUE(QFileInfo::exists(module)) << qPrintable(module);
    const QString strings = moduleStrings(module);
    EXPECT_TRUE(strings.contains(QStringLiteral("Hallo zusammen"))) << strings.toStdString();
    EXPECT_TRUE(strings.contains(QStringLiteral("Goodbye for now"))) << strings.toStdString();
}

} // namespace
} // namespace journeys
