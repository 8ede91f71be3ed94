// Resource-module projects in the project manager and the host's commands on
// them: the project's node and its children, the entries the container
// manager makes of the files, the add and remove dialogs (scripted), and
// the names of new projects.
#include "translationstudio/PolyxQDKProject.h"

#include "hostdesign/HostStrings.h"
#include "loom/Dialogs.h"

#include "StudioTestSupport.h"

#include <QListWidget>

namespace {

// A creator of the container manager for ".txt" files.
class TTextCreator : public TInterfacedObject, public IItemContainerCreator {
public:
    KX_INTERFACES(IItemContainerCreator)
    bool CanHandle(const QString& fileName) override { return fileName.endsWith(QLatin1String(".txt")); }
    void DefaultFor(QStringList& extensions) override { extensions << QStringLiteral(".txt"); }
    QString GetContainerId() override { return QStringLiteral("TextId"); }
    // The first pair is new to the dialog's filter, the second is one sResDLLFileFilter already
    // has, so the add dialog test also shows that a known pair is not repeated.
    QString GetFilters() override { return QStringLiteral("Text Files (*.txt)|*.txt|pas Files (*.pas)|*.pas"); }
    // Keeps the project it is called with in madeFor, for the test to inspect, and gives the entry
    // the kind "TextItem", which a kind already set on the project's entry must override.
    std::unique_ptr<TCustomFileEntry> CreateFileEntry(const QString& fileName, const IPtr<IInterface>& project) override
    {
        madeFor = project;
        return std::make_unique<TCustomFileEntry>(fileName, GetContainerId(), QStringLiteral("TextItem"));
    }
    bool HaveAHome(const IPtr<IModelContainer>&) override { return true; }
    IPtr<IModelContainer> ThisIsHome(const IPtr<IModelContainer>&) override { return {}; }
    IPtr<IModelContainer> CreateContainer(const QString& fileName, const QString&, const IPtr<IInterface>&,
                                          const IPtr<IModelContainer>&, const QString& location) override
    {
        // A node made this way has an empty path name and the file name as its caption, which is
        // why childPaths shows text files with nothing before the colon.
        return IPtr<IModelContainer>(new TStdContainerCategory(QStringLiteral("text"), fileName, {}, {}, location));
    }
    void Open(const IPtr<IModelContainer>&) override {}
    // A counted reference that keeps the project alive, so a test that fills it sets it back to
    // empty.
    IPtr<IInterface> madeFor;
};

class ResDLLProjectNodesTest : public StudioTest {
protected:
    // The creator goes before the base class tears down, and clearing the script keeps unused
    // answers from reaching the next test.
    void TearDown() override
    {
        if (cookie_) UnregisterItemContainerCreator(cookie_);
        kx::DialogScript::clear();
        StudioTest::TearDown();
    }
    // Makes a new project object at each call, always for the same file name.
    IPtr<TPolyxQDKProject> project()
    {
        return IPtr<TPolyxQDKProject>(new TPolyxQDKProject(path(QStringLiteral("App_DEU.oproj"))));
    }
    // The registry holds the owning reference, so the returned pointer is good until TearDown
    // unregisters the creator. One cookie is kept, so call this once per test.
    TTextCreator* registerTextCreator()
    {
        auto* creator = new TTextCreator;
        cookie_ = RegisterItemContainerCreator(IPtr<IItemContainerCreator>(creator));
        return creator;
    }
    // Writes each child as path, colon, caption, in node order; a child that is no TStdContainer
    // shows as "?".
    static QStringList childPaths(TPolyxResDLLProjectContainer* node)
    {
        QStringList paths;
        for (const IPtr<IModelContainer>& c : node->GetChildren()) {
            auto* s = dynamic_cast<TStdContainer*>(c.get());
            paths << (s ? s->GetPathName() + QLatin1Char(':') + s->GetCaption() : QStringLiteral("?"));
        }
        return paths;
    }
    // Zero means that no creator is registered.
    int cookie_ = 0;
};

// Follows one node through adding, renaming and removing files, then replaces it with a newer node
// and lets the project go.
TEST_F(ResDLLProjectNodesTest, TheNodeFollowsTheFileList)
{
    registerTextCreator();
    auto p = project();
    const QString form = path(QStringLiteral("Main.ofm")), text = path(QStringLiteral("a.txt"));
    p->AddFile(form, QString(), false);
    p->AddFile(text, QStringLiteral("TextId"), false);

    IPtr<TPolyxResDLLProjectContainer> node = p->GetProjectContainer({});
    ASSERT_NE(dynamic_cast<TPolyxQDKProjectContainer*>(node.get()), nullptr);
    // The project knows its latest node, which is how later changes to the file list reach it.
    EXPECT_EQ(p->ProjectContainer(), node.get());
    EXPECT_EQ(node->GetCaption(), QStringLiteral("App_DEU.oproj"));
    EXPECT_EQ(node->HasChildren(), 1);
    // The form gets the host's own file node, the text file its creator's node.
    const QStringList built{form + QStringLiteral(":Main.ofm"), QStringLiteral(":") + text};
    EXPECT_EQ(childPaths(node.get()), built);
    const QList<IPtr<IModelContainer>> first = node->GetChildren();
    // A second call gives the same child objects instead of building new ones; the check after the
    // rename relies on this.
    EXPECT_EQ(node->GetChildren(), first);

    const QString added = path(QStringLiteral("b.pas"));
    p->AddFiles({added});
    EXPECT_EQ(p->Entry(2)->FileName, added);
    EXPECT_TRUE(p->GetModified());
    // The children were already built, so the new file had to be added to the existing list.
    ASSERT_EQ(node->GetChildren().size(), 3);

    // Renaming keeps the node's place; removing takes the first node of the name.
    const QString renamed = path(QStringLiteral("Other.ofm"));
    p->RenameModule(form, renamed, QStringLiteral("Other"));
    EXPECT_EQ(childPaths(node.get()).first(), renamed + QStringLiteral(":Other.ofm"));
    // The text file's node is still the same object, so the rename did not rebuild its neighbour.
    EXPECT_EQ(node->GetChildren().at(1), first.at(1));
    p->RemoveModule(added);
    EXPECT_EQ(node->GetChildren().size(), 2);
    // At least one notice each for the file added, the one renamed and the one removed.
    EXPECT_GE(TProjectManagerModel::Instance().ChangeCount(node.get()), 3);

    // A newer node is kept; the one before and the newest forget a project that goes.
    IPtr<TPolyxResDLLProjectContainer> newer = p->GetProjectContainer({});
    // The older node answers 2 as soon as a newer one exists, the same value the newer node gives
    // once the project is gone; 1 stands for a project with files.
    EXPECT_EQ(node->HasChildren(), 2);
    EXPECT_EQ(newer->HasChildren(), 1);
    // Drops the test's reference while both nodes are still held: a node does not keep its project
    // alive, so it must cope with losing it.
    p = IPtr<TPolyxQDKProject>();
    EXPECT_EQ(newer->HasChildren(), 2);
    EXPECT_TRUE(newer->GetChildren().isEmpty());
}

// Closed affects GetChildren alone; HasChildren still answers 1, so a closed node can show that
// there is something to open.
TEST_F(ResDLLProjectNodesTest, AClosedNodeBuildsNoChildren)
{
    auto p = project();
    IPtr<TPolyxResDLLProjectContainer> node = p->GetProjectContainer({});
    EXPECT_EQ(node->HasChildren(), 0);
    p->AddFile(path(QStringLiteral("Main.ofm")), QString(), false);
    node->Closed = true;
    EXPECT_TRUE(node->GetChildren().isEmpty());
    EXPECT_EQ(node->HasChildren(), 1);
    node->Closed = false;
    EXPECT_EQ(node->GetChildren().size(), 1);
}

TEST_F(ResDLLProjectNodesTest, FileEntriesComeFromTheContainerManager)
{
    TTextCreator* creator = registerTextCreator();
    auto p = project();
    // AddFile returns the project's entry, so the kind can be set on it. "Kept" must survive
    // although the creator makes its entry with "TextItem".
    p->AddFile(path(QStringLiteral("a.txt")), QStringLiteral("TextId"), false)->ItemKind = QStringLiteral("Kept");
    // No creator has this id, yet the file must still come out as an entry with its container id
    // unchanged.
    p->AddFile(path(QStringLiteral("b.bin")), QStringLiteral("NoCreator"), false);
    std::vector<std::unique_ptr<TCustomFileEntry>> entries;
    p->GetProjectFileEntries(entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->FileName, path(QStringLiteral("a.txt")));
    EXPECT_EQ(entries[0]->ItemKind, QStringLiteral("Kept"));
    // The vector owns separate objects, so the caller can change or free them without touching the
    // project's entries.
    EXPECT_NE(entries[0].get(), p->Entry(0));
    EXPECT_TRUE(Supports<ICustomProject>(creator->madeFor));
    EXPECT_EQ(entries[1]->ContainerId, QStringLiteral("NoCreator"));
    // Releases the project that the creator still refers to.
    creator->madeFor = IPtr<IInterface>();

    // Starts with an entry to show that the call empties the list it is given.
    QStringList list{QStringLiteral("x")};
    p->GetProjectFileList(list);
    EXPECT_TRUE(list.isEmpty());
    // Unlike the entries above, these are pointers to the project's own objects, and the list does
    // not own them.
    QList<TCustomFileEntry*> contents;
    p->GetContents(contents);
    EXPECT_EQ(contents, (QList<TCustomFileEntry*>{p->Entry(0), p->Entry(1)}));
    EXPECT_EQ(p->GetModuleCount(), 2);
    EXPECT_EQ(p->GetModuleFileName(1), path(QStringLiteral("b.bin")));
    // An index just past the end gives an empty name instead of failing.
    EXPECT_EQ(p->GetModuleFileName(2), QString());
}

// A filter is a row of description and pattern pairs split by bars, and a pair counts as known
// when both parts match.
TEST(PolyxMergeFileFilters, PairsNotYetThereAreAppended)
{
    // The same description with another pattern, *.pp, is a new pair. In "A|*.a|A|*.a|dangling"
    // the first pair is appended, the second repeats what was just appended, and "dangling" is
    // dropped for want of a pattern.
    struct Case {
        QString additional, merged;
    } cases[] = {
        {QString(), sResDLLFileFilter},
        {QStringLiteral("Text Files (*.txt)|*.txt"), sResDLLFileFilter + QStringLiteral("|Text Files (*.txt)|*.txt")},
        {QStringLiteral("pas Files (*.pas)|*.pas"), sResDLLFileFilter},
        {QStringLiteral("pas Files (*.pas)|*.pp"), sResDLLFileFilter + QStringLiteral("|pas Files (*.pas)|*.pp")},
        {QStringLiteral("A|*.a|A|*.a|dangling"), sResDLLFileFilter + QStringLiteral("|A|*.a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qUtf8Printable(c.additional));
        EXPECT_EQ(PolyxMergeFileFilters(sResDLLFileFilter, c.additional), c.merged);
    }
}

TEST_F(ResDLLProjectNodesTest, TheAddDialogAddsTheChosenFiles)
{
    registerTextCreator();
    auto p = project();
    IPtr<TPolyxResDLLProjectContainer> node = p->GetProjectContainer({});
    // Builds the children first, so the count checked after the dialog shows an existing list
    // being extended.
    node->GetChildren();
    const QString a = path(QStringLiteral("a.txt")), b = path(QStringLiteral("b.rc"));
    writeFile(a, "a");
    writeFile(b, "b");
    // The file of the active editor is what the dialog must propose as its starting value.
    const IPtr<TEditBuffer> active = kx::openEditor(b, QStringLiteral("b"));

    // Cancelled, with another filter picked: nothing changes.
    kx::DialogAnswer cancelled;
    cancelled.result = mrCancel;
    cancelled.filterIndex = 3;
    kx::DialogScript::push(cancelled);
    p->AddProjectModule();
    EXPECT_EQ(p->EntryCount(), 0);
    EXPECT_FALSE(p->GetModified());
    // The index belongs to no project, so expecting 1 here needs that nothing earlier in the
    // process has confirmed this dialog with another filter.
    EXPECT_EQ(PolyxResDLLAddFilterIndex(), 1);

    kx::DialogAnswer answer;
    // The file gone.txt is never written, and a chosen file that does not exist is skipped, so two
    // of the three names become entries.
    answer.files = QStringList{a, path(QStringLiteral("gone.txt")), b};
    answer.filterIndex = 3;
    kx::DialogScript::push(answer);
    p->AddProjectModule();

    ASSERT_EQ(p->EntryCount(), 2);
    EXPECT_EQ(p->Entry(0)->FileName, a);
    EXPECT_EQ(p->Entry(0)->ContainerId, QStringLiteral("TextId"));
    EXPECT_EQ(p->Entry(1)->FileName, b);
    EXPECT_TRUE(p->GetModified());
    EXPECT_EQ(node->GetChildren().size(), 2);

    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].kind, kx::DialogKind::OpenFile);
    EXPECT_EQ(asked[1].caption, sAddToProjectTitle);
    EXPECT_EQ(asked[1].value, b);
    // The creator's text pair is placed between the standard filter and the any-file filter; its
    // pas pair is missing because the standard filter has it.
    EXPECT_EQ(asked[1].filter, sResDLLFileFilter + QStringLiteral("|Text Files (*.txt)|*.txt|") + sAnyFileFilter);
    // The filter picked is where the dialog starts next time.
    EXPECT_EQ(PolyxResDLLAddFilterIndex(), 3);
    kx::DialogScript::push(mrCancel);
    p->AddProjectModule();
    EXPECT_EQ(PolyxResDLLAddFilterIndex(), 3);
    kx::closeEditor(active);
}

TEST_F(ResDLLProjectNodesTest, TheRemoveDialogRemovesTheSelectedModules)
{
    auto p = project();
    QStringList files;
    for (const char* n : {"a.txt", "b.txt", "c.txt", "b.txt"}) {
        files << path(QString::fromLatin1(n));
        p->AddFile(files.last(), QString(), false);
    }
    const IPtr<TEditBuffer> active = kx::openEditor(files[1], QString());

    struct Case {
        const char* what;
        TModalResult result;
        QList<int> select; // empty: keep the preselection
        QStringList left;
    } cases[] = {
        {"cancelled", mrCancel, {0}, files},
        {"active module", mrOk, {}, {files[0], files[2], files[3]}},
        {"chosen lines", mrOk, {0, 1}, {files[3]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kx::DialogAnswer answer;
        answer.result = c.result;
        QList<int> preselected;
        // Runs while the dialog is up: it notes the preselected lines first and only then replaces
        // the selection, so the preselection is checked in each case.
        answer.onForm = [&](QWidget* form) {
            auto* list = form->findChild<QListWidget*>(QStringLiteral("ModuleList"));
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->isSelected()) preselected << i;
            if (c.select.isEmpty()) return;
            list->clearSelection();
            for (int i : c.select) list->item(i)->setSelected(true);
        };
        if (c.result == mrOk) answer.press = QStringList{QStringLiteral("OKButton")};
        kx::DialogScript::push(answer);
        // Looked up anew for each case, as removals shift the lines: 1, 1, then 2. The search has
        // no end of its own, so the file must still be in the list.
        int activeLine = 0; // the first line of the active module's file
        while (p->GetModuleFileName(activeLine) != files[1]) ++activeLine;
        p->RemoveProjectModule();
        QStringList left;
        for (int i = 0; i < p->EntryCount(); ++i) left << p->Entry(i)->FileName;
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(preselected, QList<int>{activeLine});
    }
    EXPECT_TRUE(p->GetModified());
    kx::closeEditor(active);
}

TEST_F(ResDLLProjectNodesTest, NewProjectsAreNamedFromTheCreator)
{
    // Saved to be put back at the end. A null value means the variable was not set, which differs
    // from set but empty, so it is then unset again.
    const QByteArray before = qgetenv("KPX_STARTUP_DIR");
    qputenv("KPX_STARTUP_DIR", dir_.path().toUtf8());
    // An empty name in the creator makes the project choose its own, in the startup directory set
    // above.
    const IPtr<TPolyxQDKProject> first(
        new TPolyxQDKProject(IPtr<IProjectCreator>(new TPolyxBaseResDLLProjectCreator(QString()))));
    EXPECT_EQ(first->GetFileName(), path(QStringLiteral("Project1.kpxproj")));
    EXPECT_EQ(first->EntryCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(first->GetFileName()));

    // A number stays in use while a file of a project kind or an open project has it.
    writeFile(path(QStringLiteral("Project1.opr")), "p");
    open(IPtr<TDocumentProject>(first.get()));
    // Nothing is written for Project2 here; being open is enough to take the number.
    const IPtr<TDocumentProject> opened =
        kx::newDocumentProject(path(QStringLiteral("Project2.cvproj")), sQDKPersonality);
    open(opened);
    // A text file is no project kind, so 3 stays free and is the next name.
    writeFile(path(QStringLiteral("Project3.txt")), "t");
    const IPtr<TPolyxQDKProject> next(
        new TPolyxQDKProject(IPtr<IProjectCreator>(new TPolyxBaseResDLLProjectCreator(QString()))));
    EXPECT_EQ(next->GetFileName(), path(QStringLiteral("Project3.kpxproj")));

    const QString named = path(QStringLiteral("loc/App_FRA.oproj"));
    const IPtr<TPolyxQDKProject> given(
        new TPolyxQDKProject(IPtr<IProjectCreator>(new TPolyxBaseResDLLProjectCreator(named))));
    EXPECT_EQ(given->GetFileName(), named);
    // Its target is the options' target: the project file until set otherwise.
    EXPECT_EQ(given->GetTargetName(), named);
    given->OptionsObject()->SetOption(QStringLiteral("TargetName"), QStringLiteral("App.FRA"));
    EXPECT_EQ(given->GetTargetName(), QStringLiteral("App.FRA"));
    if (before.isNull()) qunsetenv("KPX_STARTUP_DIR");
    else qputenv("KPX_STARTUP_DIR", before);
}

} // namespace
