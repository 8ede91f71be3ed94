// Every gallery item the loaded packages register, as a person runs it:
// File > New, the item chosen in the New Items dialog, its wizard's
// dialogs answered with their defaults (on their widgets), Save All, Close
// All, then File > Open of every file it made: each is on disk, not empty,
// and opens again in its editor or designer.  One case per item, each in
// a process of its own; the table names every item, and an item that
// cannot run here says why.  An item that needs something first (a
// document, a server, an open project) gets it in the table's `before`,
// and what its units must hold is the table's `check`
// (GalleryJourneySetups.h).
#include "GalleryJourneySetups.h"
#include "JourneyDefaults.h"
#include "JourneyDialogs.h"
#include "JourneyHost.h"
#include "JourneyUI.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesignRootClasses.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/FileDoors.h"
#include "hostdesign/NewItemsDialog.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectModules.h"
#include "loom/Menus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <string>
#include <vector>

namespace journeys {
namespace {

// A gallery item: its category and id in the New Items dialog, why it
// cannot come through here (empty: it must), what a person does before it
// and what its files must hold after Save All.
struct GalleryCase {
    const char* category;
    const char* item;
    const char* exception;
    void (*before)(GalleryRun&) = nullptr;
    void (*check)(const GalleryRun&, const QStringList& files) = nullptr;
};

using namespace gallery;

// Every item the loaded packages register.
const std::vector<GalleryCase>& galleryTable()
{
    static const std::vector<GalleryCase> table{
#include "GalleryJourneyTable.inc"
    };
    return table;
}

std::string caseName(const GalleryCase& c)
{
    std::string name = std::string(c.category) + "_" + c.item;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// Every file the open projects, modules and designers hold in the work
// folder (a project's entry elsewhere, a required package, is no file the
// item made).
QStringList madeFiles()
{
    const QString folder = QFileInfo(qEnvironmentVariable("KPX_STARTUP_DIR")).absoluteFilePath() + u'/';
    QStringList files;
    for (const IPtr<IOTAProject>& p : kx::openProjects()) {
        files << p->GetFileName();
        if (const auto modules = Supports<IOTAProjectModules>(p))
            for (int i = 0; i < modules->GetModuleCount(); ++i) files << modules->GetModuleInfo(i).FileName;
    }
    for (const IPtr<TDocumentModule>& m : kx::openModules()) files << m->FileName();
    for (const IPtr<IRoot>& r : kx::designedForms()) files << r->GetFileName();
    QStringList unique;
    QSet<QString> seen;
    for (const QString& f : files) {
        if (f.isEmpty()) continue;
        const QString abs = QFileInfo(f).absoluteFilePath();
        if (!abs.startsWith(folder)) continue;
        if (!seen.contains(abs)) unique << abs;
        seen.insert(abs);
    }
    return unique;
}

bool isProject(const QString& File)
{
    return QFileInfo(File).suffix().endsWith(QLatin1String("proj"), Qt::CaseInsensitive);
}

IPtr<IRoot> designedRootOf(const QString& File)
{
    for (const IPtr<IRoot>& r : kx::designedForms())
        if (QFileInfo(r->GetFileName()).absoluteFilePath() == File) return r;
    return {};
}

// The items the New Items dialog lists, as "category/item".
QStringList listedItems(JourneyHost& host)
{
    QStringList items;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* d = dynamic_cast<TNewItemsDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        for (const QString& category : d->CategoryIds())
            if (d->SelectCategory(category))
                for (const QString& item : d->Browser->ItemIds()) items << category + u'/' + item;
        d->reject();
    });
    timer.start(10);
    host.click(QStringLiteral("FileNewItem"));
    return items;
}

} // namespace

// The table names every item the dialog lists, and nothing else.
TEST(Journey, TheGalleryTableNamesEveryItemTheLoadedPackagesRegister)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    qputenv("KPX_REAL_DIALOGS", "1");
    const QStringList listed = listedItems(host);
    qunsetenv("KPX_REAL_DIALOGS");
    // An item several categories list is run once, under one of them.
    QStringList missing, stale;
    QSet<QString> ids;
    for (const GalleryCase& c : galleryTable()) {
        const QString id = QString::fromLatin1(c.item);
        ids.insert(id);
        if (!listed.contains(QString::fromLatin1(c.category) + u'/' + id))
            stale << QString::fromLatin1(c.category) + u'/' + id;
    }
    for (const QString& i : listed)
        if (!ids.contains(i.section(u'/', 1))) {
            missing << QStringLiteral("{\"%1\", \"%2\", \"\"},").arg(i.section(u'/', 0, 0), i.section(u'/', 1));
            ids.insert(i.section(u'/', 1));
        }
    EXPECT_TRUE(missing.isEmpty()) << "items the table does not name:\n" << missing.join(u'\n').toStdString();
    EXPECT_TRUE(stale.isEmpty()) << "items the dialog does not list there: " << stale.join(u", ").toStdString();
    qunsetenv("KPX_STARTUP_DIR");
}

// The person answering presses a button after its look ends: a dialog that
// the button's handler shows (here a question) is answered as well, and the
// first dialog then ends.
TEST(Journey, TheDefaultsAnswerADialogThatAButtonOfADialogShows)
{
    DefaultsAnswerer dialogs{QString(), QString()};
    QDialog outer;
    outer.setWindowTitle(QStringLiteral("Outer"));
    auto* ok = new QPushButton(QStringLiteral("OK"), &outer);
    QMessageBox::StandardButton inner = QMessageBox::NoButton;
    QObject::connect(ok, &QPushButton::clicked, &outer, [&] {
        inner = QMessageBox::question(&outer, QStringLiteral("Inner"), QStringLiteral("Go on?"),
                                      QMessageBox::Yes | QMessageBox::No);
        outer.accept();
    });
    EXPECT_EQ(outer.exec(), QDialog::Accepted);
    EXPECT_EQ(inner, QMessageBox::Yes);
    EXPECT_EQ(dialogs.answered, (QStringList{QStringLiteral("Outer"), QStringLiteral("Inner")}));
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

class Gallery : public ::testing::TestWithParam<GalleryCase> {};

TEST_P(Gallery, NewSaveAllCloseAllAndOpenAgain)
{
    const GalleryCase& c = GetParam();
    if (*c.exception) GTEST_SKIP() << c.exception;
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    qputenv("KPX_STARTUP_DIR", work.path().toUtf8());
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    GalleryRun run{host, work.path()};
    if (c.before) c.before(run);
    if (HasFatalFailure() || IsSkipped()) return;
    DefaultsAnswerer dialogs(QString::fromLatin1(c.category), QString::fromLatin1(c.item));
    dialogs.prepare = run.prepare;

    // File > New > the item, with its wizard's defaults.
    ASSERT_TRUE(host.click(QStringLiteral("FileNewItem")));
    ASSERT_TRUE(dialogs.chose) << "File > New showed no New Items dialog";
    host.idle();
    QStringList files = madeFiles();
    QDirIterator early(work.path(), QDir::Files, QDirIterator::Subdirectories);
    while (early.hasNext())
        if (const QString f = QFileInfo(early.next()).absoluteFilePath(); !files.contains(f)) files << f;
    ASSERT_FALSE(files.isEmpty()) << "the item made nothing; dialogs answered: "
                                  << dialogs.answered.join(u", ").toStdString();
    // A form of a kind a designer takes is open in that designer.
    QStringList forms;
    for (const QString& f : files) {
        if (!kx::formDesignerFor(f)) continue;
        const IPtr<IRoot> r = designedRootOf(f);
        EXPECT_TRUE(r && r->GetRootComponent()) << f.toStdString() << " is in no designer";
        if (r && r->GetRootComponent()) forms << f;
    }

    // Save All writes every file it made; a file the item wrote into the
    // work folder by itself counts as made too.
    host.idle();
    if (host.menuItem(QStringLiteral("FileSaveAllItem"))->Enabled()) {
        ASSERT_TRUE(host.click(QStringLiteral("FileSaveAllItem")));
    }
    QDirIterator written(work.path(), QDir::Files, QDirIterator::Subdirectories);
    while (written.hasNext())
        if (const QString f = QFileInfo(written.next()).absoluteFilePath(); !files.contains(f)) files << f;
    for (const QString& f : files) {
        const QFileInfo info(f);
        EXPECT_TRUE(info.exists() && info.size() > 0) << f.toStdString() << " is on disk, not empty";
    }
    if (c.check) c.check(run, files);
    host.idle();
    EXPECT_FALSE(host.menuItem(QStringLiteral("FileSaveAllItem"))->Enabled()) << "everything is saved";

    ASSERT_TRUE(host.click(QStringLiteral("FileCloseAllItem")));
    EXPECT_TRUE(kx::openModules().isEmpty());
    EXPECT_TRUE(kx::openProjects().isEmpty());
    EXPECT_TRUE(kx::designedForms().isEmpty());

    // File > Open of each: the project as the active one, a form in its
    // designer, any other file in its editor.
    for (const QString& f : files) {
        if (!QFileInfo::exists(f)) continue;
        SCOPED_TRACE(f.toStdString());
        dialogs.openNext = true;
        dialogs.openFile = f;
        ASSERT_TRUE(host.click(QStringLiteral("FileOpenItem")));
        if (isProject(f)) {
            const IPtr<IOTAProject> active = kx::hostModuleServices()->GetActiveProject();
            ASSERT_TRUE(active) << "opens as the active project";
            EXPECT_EQ(QFileInfo(active->GetFileName()).absoluteFilePath(), f);
        } else if (forms.contains(f)) {
            const IPtr<IRoot> root = designedRootOf(f);
            ASSERT_TRUE(root && root->GetRootComponent()) << "opens again in its designer";
            // Its root answers to the class its file names (mostly the
            // unit's own, which no package registers).
            QFile form(f);
            ASSERT_TRUE(form.open(QIODevice::ReadOnly));
            EXPECT_EQ(Supports<IForm>(root)->GetFormClassName(), kx::rootClassOf(form.readAll()));
        } else {
            const IPtr<TDocumentModule> m = kx::findModule(f);
            ASSERT_TRUE(m) << "opens again in its editor";
            EXPECT_FALSE(m->Buffer()->Text().isEmpty());
        }
    }
    ASSERT_TRUE(host.click(QStringLiteral("FileCloseAllItem")));
    qunsetenv("KPX_STARTUP_DIR");
}

INSTANTIATE_TEST_SUITE_P(Items, Gallery, ::testing::ValuesIn(galleryTable()),
                         [](const ::testing::TestParamInfo<GalleryCase>& info) { return caseName(info.param); });

} // namespace journeys
