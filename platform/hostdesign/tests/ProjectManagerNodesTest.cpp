// The project manager's container framework: children and their order,
// the weak owner, the model's bookkeeping, and the project's file items
// made, read, rewritten and removed through a container creator.
#include "hostdesign/ProjectManagerNodes.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/ProjectDocuments.h"
#include "hostdesign/ProjectModel.h"

#include "kxtest/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// These tests cover the project manager's tree and the way files enter a project through it. A
// registered creator recognises a file name and makes an entry, the entry writes itself as an item
// of the MSBuild document, and reading builds a fresh entry from that item. Other small classes
// sort children, log executed commands or log removals, so the tests can compare what the host
// did. Creators, menus, the model and open modules are shared by the whole process, so tests that
// use them undo their additions before they end.
class TNoteEntry : public TCustomFileEntry {
public:
    // NoteFile is the same id that the creator returns from GetContainerId; NoteItem becomes the
    // element name in the project XML.
    explicit TNoteEntry(const QString& f) : TCustomFileEntry(f, QStringLiteral("NoteFile"), QStringLiteral("NoteItem"))
    {}
    // Reading and writing must use the same metadata name, or a saved colour would not come back.
    void ReadMSB(const TItem& item) override { Colour = item.GetMetadata(QStringLiteral("Colour")); }
    void WriteMSB(TItem& item) override { item.AddMetadata(QStringLiteral("Colour"), Colour); }
    // A default that is not empty makes a newly added file write metadata the test can look for.
    QString Colour = QStringLiteral("red");
};

// Implements just what placing files needs: recognising the name and making the entry. It has no
// home and no container to give, so these files are handled without any tree node.
class TNoteCreator : public TInterfacedObject, public IItemContainerCreator {
public:
    KX_INTERFACES(IItemContainerCreator)
    bool CanHandle(const QString& f) override { return f.endsWith(QLatin1String(".note"), Qt::CaseInsensitive); }
    void DefaultFor(QStringList& e) override { e.append(QStringLiteral(".note")); }
    QString GetContainerId() override { return QStringLiteral("NoteFile"); }
    QString GetFilters() override { return {}; }
    // Each call makes a new entry that belongs to the caller, so changing one entry does not touch
    // another.
    std::unique_ptr<TCustomFileEntry> CreateFileEntry(const QString& f, const IPtr<IInterface>&) override
    {
        return std::make_unique<TNoteEntry>(f);
    }
    bool HaveAHome(const IPtr<IModelContainer>&) override { return false; }
    IPtr<IModelContainer> ThisIsHome(const IPtr<IModelContainer>&) override { return {}; }
    IPtr<IModelContainer> CreateContainer(const QString&, const QString&, const IPtr<IInterface>&,
                                          const IPtr<IModelContainer>&, const QString&) override
    {
        return {};
    }
    void Open(const IPtr<IModelContainer>&) override {}
};

class TByCaption : public TStdContainer {
public:
    using TStdContainer::TStdContainer;
    // Shorter names first; names of one length keep the order they have.
    int CompareChildren(IModelContainer* a, IModelContainer* b) override
    {
        // A negative result puts a first. The sizes are signed, so "x" against "sb" gives 1 - 2 =
        // -1, while equal lengths give 0 and leave the order alone.
        return int(a->GetDisplayName().size() - b->GetDisplayName().size());
    }
};

QStringList Names(const QList<IPtr<IModelContainer>>& nodes)
{
    QStringList r;
    for (const auto& n : nodes) r.append(n->GetDisplayName());
    return r;
}

} // namespace

// The parent keeps its children alive, while a child only points back at its owner. That pointer
// must be cleared both on removal and when the parent is destroyed.
TEST(ProjectManagerNodes, ChildrenKeepTheirOrderAndKnowTheirOwnerWeakly)
{
    IPtr<TByCaption> parent(new TByCaption(QStringLiteral("P"), nullptr, nullptr, QString()));
    for (const char* n : {"sb", "x", "sa", "y"})
        parent->AddChild(
            IPtr<IModelContainer>(new TStdFileContainer(QStringLiteral("/d/") + n, nullptr, nullptr, QString())));
    EXPECT_EQ(Names(parent->Children()), QStringList({"sb", "x", "sa", "y"}));
    // Sorting works on a separate list by length only: "x" and "y" move ahead, and "sb" stays
    // before "sa" because it was added first.
    EXPECT_EQ(Names(parent->SortedChildren()), QStringList({"x", "y", "sb", "sa"}));
    // This reference keeps the child alive after it leaves the parent; without it the raw pointer
    // below would dangle.
    IPtr<IModelContainer> first = parent->Children().first();
    auto* child = dynamic_cast<TStdContainer*>(first.get());
    EXPECT_EQ(child->Owner(), parent.get());
    EXPECT_EQ(child->GetPathName(), QStringLiteral("/d/sb"));
    EXPECT_TRUE(parent->RemoveChild(first.get()));
    EXPECT_EQ(child->Owner(), nullptr);
    // Removing a node that is no longer a child changes nothing and reports false.
    EXPECT_FALSE(parent->RemoveChild(first.get()));
    parent->AddChild(first);
    // Drops the only reference to the parent while the child still belongs to it, so clearing the
    // owner is left to the parent's destruction.
    parent.reset();
    EXPECT_EQ(child->Owner(), nullptr); // the owner went first
}

TEST(ProjectManagerNodes, TheModelCountsRegistrationsChangesAndBrackets)
{
    TProjectManagerModel& m = TProjectManagerModel::Instance();
    IPtr<TStdContainer> node(new TStdContainer(QStringLiteral("n"), nullptr, nullptr, QString()));
    m.RegisterNode(node.get());
    EXPECT_TRUE(m.IsRegistered(node.get()));
    m.NodeChanged(node.get());
    // Repeated changes to one node are counted one by one, not merged.
    m.NodeChanged(node.get());
    EXPECT_EQ(m.ChangeCount(node.get()), 2);
    {
        // Each object opens an update when constructed and closes it when it leaves scope. Nested
        // ones add up, so the depth is 2 here and 0 after the block.
        const TModelUpdate outer;
        const TModelUpdate inner;
        EXPECT_EQ(m.UpdateDepth(), 2);
    }
    EXPECT_EQ(m.UpdateDepth(), 0);
    // Leaving the model also drops the node's change count, from 2 back to 0.
    m.UnregisterNode(node.get());
    EXPECT_FALSE(m.IsRegistered(node.get()));
    EXPECT_EQ(m.ChangeCount(node.get()), 0);
}

TEST(ProjectManagerNodes, FilesACreatorPlacesBecomeProjectItems)
{
    // The creator must be registered before files are added, because it decides which of them
    // become items. The cookie is what takes it out again.
    const int cookie = RegisterItemContainerCreator(IPtr<IItemContainerCreator>(new TNoteCreator));
    EXPECT_TRUE(FindItemContainerCreator(QStringLiteral("a.NOTE")));
    EXPECT_FALSE(FindItemContainerCreator(QStringLiteral("a.txt")));
    EXPECT_TRUE(FindItemContainerCreatorById(QStringLiteral("NoteFile")));
    IPtr<TConfigurableProject> project(new TConfigurableProject(QStringLiteral("P"), true));
    // Of four names two are taken: "b.txt" has no creator, and "A.NOTE" is the first file again in
    // another case.
    EXPECT_EQ(kx::projectAddFiles(project.get(), {"/d/a.note", "/d/b.txt", "/d/A.NOTE", "/d/c.note"}),
              QStringList({"/d/a.note", "/d/c.note"}));
    EXPECT_EQ(project->GetProjectFileList(), QStringList({"/d/a.note", "/d/c.note"}));
    const QString xml = QString::fromUtf8(project->MSBuildDocument().ToXml());
    EXPECT_TRUE(xml.contains(QStringLiteral("<NoteItem Include=\"/d/a.note\">"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<Colour>red</Colour>")));
    // Both notes share one item group; a second file does not open a new one.
    EXPECT_EQ(project->MSBuildDocument().Root().ItemGroups().size(), 1);

    // The entry is rebuilt from the project item: the creator makes it by file name and ReadMSB
    // fills in the colour.
    std::unique_ptr<TCustomFileEntry> entry = kx::projectFileEntry(project.get(), QStringLiteral("/d/c.note"));
    ASSERT_TRUE(entry);
    auto* note = dynamic_cast<TNoteEntry*>(entry.get());
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Colour, QStringLiteral("red"));
    // This changes only the entry in hand; the project learns of it through the update call below.
    note->Colour = QStringLiteral("blue");
    EXPECT_TRUE(kx::projectUpdateFileEntry(project.get(), *note));
    // A second, newly read entry shows that the colour reached the document. The temporary entry
    // lives until the comparison is finished.
    EXPECT_EQ(dynamic_cast<TNoteEntry*>(kx::projectFileEntry(project.get(), QStringLiteral("/d/c.note")).get())->Colour,
              QStringLiteral("blue"));
    // Two notes, two Colour elements: the update replaced the old value instead of adding another
    // beside it.
    EXPECT_EQ(QString::fromUtf8(project->MSBuildDocument().ToXml()).count(QStringLiteral("<Colour>")), 2);
    EXPECT_FALSE(kx::projectFileEntry(project.get(), QStringLiteral("/d/b.txt")));

    EXPECT_TRUE(kx::projectRemoveItem(project.get(), QStringLiteral("/d/a.note")));
    EXPECT_FALSE(kx::projectRemoveItem(project.get(), QStringLiteral("/d/a.note")));
    EXPECT_EQ(project->GetProjectFileList(), QStringList{QStringLiteral("/d/c.note")});
    UnregisterItemContainerCreator(cookie);
    EXPECT_FALSE(FindItemContainerCreator(QStringLiteral("a.note")));
    // The note itself was not removed, but without its creator nothing can build an entry for it,
    // so the result is null.
    EXPECT_FALSE(kx::projectFileEntry(project.get(), QStringLiteral("/d/c.note")));
}

namespace {

// Logs its caption when executed, which shows which command ran and that collecting commands runs
// none.
class TProbeCommand : public TIDEProjectManagerMenuObject {
public:
    TProbeCommand(const QString& caption, QStringList* log)
        : TIDEProjectManagerMenuObject(caption, QStringLiteral("Platform"), 1), log_(log)
    {}
    void Execute(const QList<IPtr<IModelContainer>>&) override { log_->append(Caption); }

private:
    QStringList* log_;
};

} // namespace

// A menu contributes commands only if a function is registered under its name and that name is
// also in MenuNames.
TEST(ProjectManagerNodes, NamedMenusOfferTheirCommandsOnlyWhileListedAndRegistered)
{
    TProjectMenuManager& menus = TProjectMenuManager::Instance();
    menus.Clear();
    QStringList ran;
    IPtr<IModelContainer> notes(new TStdContainer(QStringLiteral("Notes"), nullptr, nullptr, QString()));
    IPtr<IModelContainer> other(new TStdContainer(QStringLiteral("Other"), nullptr, nullptr, QString()));
    // Each menu serves the node of its caption.
    auto serving = [&ran](const QString& caption, const QStringList& commands) {
        // The inner function is called after this one has returned, so caption and commands are
        // captured by copy. The log is captured by reference and must outlive the registration.
        return [&ran, caption, commands](const IPtr<IModelContainer>& node) {
            TProjectMenuCommands r;
            if (node->GetDisplayName() == caption)
                for (const QString& c : commands) r.append(std::make_shared<TProbeCommand>(c, &ran));
            return r;
        };
    };
    menus.RegisterMenu(QStringLiteral("Notes"), serving(QStringLiteral("Notes"), {"Sort", "Clear"}));
    // The menu's name and the node it serves are separate: "Late" also answers for the node called
    // Notes.
    menus.RegisterMenu(QStringLiteral("Late"), serving(QStringLiteral("Notes"), {"Late"}));
    EXPECT_TRUE(menus.CommandsFor(notes).isEmpty()); // no name listed yet

    // The order of this list decides the order of the commands, not the order of registration.
    // "Missing" has no menu and is skipped, and the second "Late" adds nothing, which leaves Late,
    // Sort, Clear.
    menus.MenuNames() << QStringLiteral("Late") << QStringLiteral("Missing") << QStringLiteral("Notes")
                      << QStringLiteral("Late");
    TProjectMenuCommands commands = menus.CommandsFor(notes);
    QStringList captions;
    for (const auto& c : commands) captions.append(c->Caption);
    EXPECT_EQ(captions, QStringList({"Late", "Sort", "Clear"}));
    EXPECT_TRUE(menus.CommandsFor(other).isEmpty());
    // The registered functions use the node without testing it, so the manager has to answer for
    // null itself.
    EXPECT_TRUE(menus.CommandsFor(nullptr).isEmpty());
    commands[2]->Execute({notes});
    EXPECT_EQ(ran, QStringList{QStringLiteral("Clear")});

    // The name stays in the list, but without a function behind it only Sort and Clear remain.
    menus.UnregisterMenu(QStringLiteral("Late"));
    EXPECT_FALSE(menus.IsRegistered(QStringLiteral("Late")));
    EXPECT_EQ(menus.CommandsFor(notes).size(), 2);
    menus.RegisterMenu(QStringLiteral("Notes"), serving(QStringLiteral("Notes"), {"Only"})); // replaces
    ASSERT_EQ(menus.CommandsFor(notes).size(), 1);
    EXPECT_EQ(menus.CommandsFor(notes).front()->Caption, QStringLiteral("Only"));
    // Drops the functions, which refer to the local log, before that log goes out of scope.
    menus.Clear();
    EXPECT_TRUE(menus.MenuNames().isEmpty());
    EXPECT_TRUE(menus.CommandsFor(notes).isEmpty());
}

namespace {

// What the remove command tells a project.
class TRemoveLogProject : public TInterfacedObject, public ICustomProjectGroupProject {
public:
    KX_INTERFACES(ICustomProjectGroupProject)
    QString GetProjectFileName() override { return {}; }
    QString GetTargetName() override { return {}; }
    int GetModuleCount() override { return 0; }
    QString GetModuleFileName(int) override { return {}; }
    QString GetModuleName(int) override { return {}; }
    TCustomFileEntry* GetFileEntry(int) override { return nullptr; }
    // The only call that leaves a trace; the other methods answer empty.
    void RemoveItemFromProject(const QString& FileName) override { removed << FileName; }
    QStringList removed;
};

} // namespace

TEST(ProjectManagerNodes, AFileNodeOffersOpenSaveAndRemove)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Notes.txt"));
    {
        // The file closes at the end of this block, so its text is on disk before a command opens
        // it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("one\n");
    }
    IPtr<TRemoveLogProject> project(new TRemoveLogProject);
    // The node receives its project as a plain interface, and this is the object that the remove
    // command later reaches.
    IPtr<TStdFileContainer> node(
        new TStdFileContainer(file, {}, IPtr<IInterface>(static_cast<ICustomProjectGroupProject*>(project.get())), {}));
    const auto commands = node->GetMenuCommands();
    QStringList captions;
    for (const auto& c : commands) captions << c->Caption;
    ASSERT_EQ(captions,
              (QStringList{QStringLiteral("Open"), QStringLiteral("Save"), QStringLiteral("Remove From Project")}));
    // Open is a shared command object, so the node's first command is the very one PMMOpen
    // returns.
    EXPECT_EQ(commands[0], PMMOpen());
    EXPECT_TRUE(node->CanInplaceRename());

    // Commands act on the nodes passed to Execute, so the selection has to be given each time.
    const QList<IPtr<IModelContainer>> selection{IPtr<IModelContainer>(node.get())};
    commands[0]->Execute(selection);
    const IPtr<TDocumentModule> module = kx::findModule(file);
    ASSERT_TRUE(module);
    EXPECT_EQ(kx::openEditors().last()->GetFileName(), file);
    // Changes only the buffer in memory; the file still reads "one" until the save command runs.
    module->Buffer()->SetText(QStringLiteral("two\n"));
    commands[1]->Execute(selection);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("two\n"));
    // Removing goes to the project with the file's full path.
    commands[2]->Execute(selection);
    EXPECT_EQ(project->removed, QStringList{file});
    // Open modules and editors are kept by the host, so they are closed here to leave none for
    // later tests.
    kx::closeAllModules();
    kx::closeAllEditors();
}

// HandleCommand returns true only for what the node does itself; false leaves the command to the
// host.
TEST(ProjectManagerNodes, AFileNodeHandlesTheOpenCommandAndLeavesOthersToTheHost)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Readme.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("text\n");
    }
    IPtr<TStdFileContainer> node(new TStdFileContainer(file, {}, {}, {}));
    for (const char* other : {"Rename", "RemoveItem", "SaveAs", ""})
        EXPECT_FALSE(node->HandleCommand(QString::fromLatin1(other))) << other;
    EXPECT_FALSE(kx::findModule(file)) << "no other command opens the file";
    EXPECT_TRUE(node->HandleCommand(QStringLiteral("Open")));
    EXPECT_TRUE(kx::findModule(file));
    kx::closeAllModules();
    kx::closeAllEditors();
}
