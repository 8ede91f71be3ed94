// Resource-module projects through the host's project documents: the file
// list in the personality node, stored names, the module commands, the
// check-in list, and the options addressed by property name.
#include "translationstudio/PolyxQDKProject.h"

#include "StudioTestSupport.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// These tests drive a QDK resource-module project from documents written to a temporary folder and
// from projects built in memory. A project is loaded or constructed, entries are added or changed
// through its module commands and options object, and the result is read back from the entries,
// from the personality node or from a second load of the saved file. Entries and options write
// through to the personality node before any save, so several tests inspect that node directly.
// The modified flags of the project and of its options are followed along the way, since only a
// successful save clears them.
class QDKProjectTest : public StudioTest {
protected:
    // A QDK project document on disk with the given personality-node body.
    IPtr<TPolyxQDKProject> load(const QString& relative, const QString& body)
    {
        const QString name = path(relative);
        // The two-argument arg fills both placeholders in one pass, so a percent sign inside the
        // body is not taken for another placeholder.
        writeFile(name, QStringLiteral(
                            "<KestrixProject xmlns=\"%1\"><PersonalityInfo><Option><Option Name=\"Personality\">"
                            "QDK.Personality</Option></Option></PersonalityInfo><QDK.Personality>%2</QDK.Personality>"
                            "</KestrixProject>")
                            .arg(sProjectDocumentNamespace, body)
                            .toUtf8());
        const IPtr<TDocumentProject> p = kx::loadDocumentProject(name);
        auto* qdk = dynamic_cast<TPolyxQDKProject*>(p.get());
        // A fatal ASSERT cannot be used in a function that returns a value, so a wrong project
        // type is recorded here and the caller receives a null pointer, which some tests check
        // with ASSERT_TRUE.
        EXPECT_NE(qdk, nullptr);
        // The new pointer is built while p still holds the project, so the object outlives p when
        // the function returns.
        return IPtr<TPolyxQDKProject>(qdk);
    }
};

// Relative names are joined to the folder of the project file, here /w/app/loc, with backslashes
// turned into slashes: "..\src\Main.ofm" climbs out of loc and gives /w/app/src/Main.ofm. A single
// leading backslash means the root, while names with a drive letter or a server share come back
// unchanged, backslashes included.
TEST(PolyxResolveStoredName, NamesResolveAgainstTheProjectFile)
{
    struct Case {
        QString stored, resolved;
    } cases[] = {
        {QStringLiteral("forms\\Main.ofm"), QStringLiteral("/w/app/loc/forms/Main.ofm")},
        {QStringLiteral("..\\src\\Main.ofm"), QStringLiteral("/w/app/src/Main.ofm")},
        {QStringLiteral("\\shared\\Main.ofm"), QStringLiteral("/shared/Main.ofm")},
        {QStringLiteral("/abs/Main.ofm"), QStringLiteral("/abs/Main.ofm")},
        {QStringLiteral("C:\\src\\Main.ofm"), QStringLiteral("C:\\src\\Main.ofm")},
        {QStringLiteral("\\\\srv\\share\\Main.ofm"), QStringLiteral("\\\\srv\\share\\Main.ofm")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qUtf8Printable(c.stored));
        EXPECT_EQ(PolyxResolveStoredName(QStringLiteral("/w/app/loc/App_DEU.oproj"), c.stored), c.resolved);
    }
}

TEST_F(QDKProjectTest, AProjectWithoutAFileListOpensEmptyAndSavingAddsItLast)
{
    // The Custom element is there to show where the new list goes relative to content that the
    // project does not manage.
    const auto p = load(QStringLiteral("App_DEU.oproj"), QStringLiteral("<Custom/>"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->EntryCount(), 0);
    EXPECT_FALSE(p->GetModified());
    p->SaveFile();
    const QDomElement node = p->PersonalityNode();
    // Custom must survive the save and stay first; the FileList element is appended behind it even
    // though it has no entries to hold.
    EXPECT_EQ(node.firstChildElement().tagName(), QStringLiteral("Custom"));
    EXPECT_EQ(node.lastChildElement().tagName(), QStringLiteral("FileList"));
}

TEST_F(QDKProjectTest, EntriesKeepTheirFileTypes)
{
    // The project lies in loc, so the stored "..\readme.txt" must resolve to the folder above it,
    // while "forms\Main.ofm" and "bare.txt" stay below loc.
    const auto p =
        load(QStringLiteral("loc/App_DEU.oproj"),
             QStringLiteral("<FileList><File FileName=\"forms\\Main.ofm\" ContainerId=\"FormId\" FileType=\"Form\"/>"
                            "<File FileName=\"..\\readme.txt\" ContainerId=\"TextId\" FileType=\"Text\"/>"
                            "<File FileName=\"bare.txt\" ContainerId=\"TextId\"/>"
                            "<File ContainerId=\"TextId\"/></FileList>"));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->EntryCount(), 3); // the element without a name is skipped
    // The casts check the class made for each element as well as its data: the form must be a uses
    // entry, and the two text files must be file entries.
    auto* form = dynamic_cast<TPolyxQDKUsesEntry*>(p->Entry(0));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FileName, path(QStringLiteral("loc/forms/Main.ofm")));
    EXPECT_EQ(form->FFileType, QStringLiteral("Form"));
    EXPECT_EQ(form->FormKind, cUsesFormKindForm);
    auto* text = dynamic_cast<TPolyxQDKFileEntry*>(p->Entry(1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->FileName, path(QStringLiteral("readme.txt")));
    EXPECT_EQ(text->FFileType, QStringLiteral("Text"));
    EXPECT_EQ(dynamic_cast<TPolyxQDKFileEntry*>(p->Entry(2))->FFileType, QString());

    // Written back with an empty FileType where none was stored.
    p->UpdateFileList();
    // The element without a name was never made an entry, so it is not written back, and bare.txt
    // is now the last child of the list.
    const QDomElement bare = p->PersonalityNode().lastChildElement(QStringLiteral("FileList")).lastChildElement();
    // attribute() also returns an empty string for a missing attribute, so only hasAttribute can
    // show that an empty FileType was really written.
    EXPECT_TRUE(bare.hasAttribute(QStringLiteral("FileType")));
    EXPECT_EQ(bare.attribute(QStringLiteral("FileType")), QString());
    // The entry holds a full path in memory; the node gets it relative to the project file again.
    EXPECT_EQ(bare.attribute(QStringLiteral("FileName")), QStringLiteral("bare.txt"));
}

TEST_F(QDKProjectTest, SavedFileListReadsBackTheSame)
{
    const auto p = load(QStringLiteral("loc/App_DEU.oproj"), QString());
    // The last argument decides whether the addition marks the project as modified. Here it is
    // true, and the check below relies on it; tests that pass false expect the flag to stay clear.
    p->AddFile(path(QStringLiteral("loc/forms/Main.ofm")), QStringLiteral("FormId"), true);
    // AddFile takes no file type, so the type is set on the entry afterwards and reaches the
    // document with the save.
    static_cast<TPolyxQDKUsesEntry*>(p->Entry(0))->FFileType = QStringLiteral("Form");
    p->AddFile(path(QStringLiteral("notes.txt")), QStringLiteral("TextId"), true);
    EXPECT_TRUE(p->GetModified());
    EXPECT_TRUE(p->FileDate().isValid()); // read with the document
    // The known time is cleared so that a valid time after the save can only have been set by
    // SaveFile, not left over from loading.
    p->SetFileDate(QDateTime());
    p->SaveFile();
    EXPECT_FALSE(p->GetModified());
    EXPECT_FALSE(p->OptionsObject()->GetModified());
    // The time of the file written is the project's known file time, as the
    // project's file system reports it.
    EXPECT_TRUE(p->FileDate().isValid());
    EXPECT_EQ(p->FileDate(), QFileInfo(p->GetFileName()).lastModified());
    TDefaultFileSystem* files = p->GetFileSystem();
    ASSERT_NE(files, nullptr);
    // Asking again must return the same object, so the pointer kept in files stays usable for the
    // checks that follow.
    EXPECT_EQ(p->GetFileSystem(), files);
    EXPECT_TRUE(files->IsFileBased());
    EXPECT_TRUE(files->FileExists(p->GetFileName()));
    EXPECT_EQ(files->FileAge(p->GetFileName()), p->FileDate());
    EXPECT_FALSE(files->IsReadonly(p->GetFileName()));
    // A folder does not count as an existing file, although the path is there on disk.
    EXPECT_FALSE(files->FileExists(path(QStringLiteral("loc"))));
    // A missing file is reported through an invalid time rather than an exception.
    EXPECT_FALSE(files->FileAge(path(QStringLiteral("missing.oproj"))).isValid());

    // This second load reads the written file into a new project, so nothing checked below can
    // come from the entries still held by p.
    const IPtr<TDocumentProject> loaded = kx::loadDocumentProject(p->GetFileName());
    auto* back = dynamic_cast<TPolyxQDKProject*>(loaded.get());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->EntryCount(), 2);
    EXPECT_EQ(back->Entry(0)->FileName, path(QStringLiteral("loc/forms/Main.ofm")));
    EXPECT_EQ(static_cast<TPolyxQDKUsesEntry*>(back->Entry(0))->FFileType, QStringLiteral("Form"));
    EXPECT_EQ(back->Entry(1)->FileName, path(QStringLiteral("notes.txt")));
    EXPECT_EQ(static_cast<TPolyxQDKFileEntry*>(back->Entry(1))->FFileType, QString());
    // Both flags start as true, so the test passes only if the call itself clears them.
    bool canAdd = true, canRemove = true;
    back->CanAddRemoveModule(canAdd, canRemove);
    EXPECT_FALSE(canAdd || canRemove);
}

TEST_F(QDKProjectTest, AProjectThatCannotBeWrittenStaysModified)
{
    // A regular file takes the name that the project's folder would need, so neither that folder
    // nor the document in it can be created.
    writeFile(path(QStringLiteral("blocked")), "a file, not a folder");
    // The project is constructed directly because no document can be loaded from this path; it
    // therefore also starts without a known file time.
    const IPtr<TPolyxQDKProject> p(new TPolyxQDKProject(path(QStringLiteral("blocked/App_DEU.oproj"))));
    p->AddFile(path(QStringLiteral("Main.ofm")), QStringLiteral("FormId"), true);
    p->OptionsObject()->SetOption(QStringLiteral("TargetName"), QStringLiteral("App.DEU"));
    // A failed write must leave both modified flags set, so that the changes still count as
    // unsaved, and must not record a file time.
    EXPECT_THROW(p->SaveFile(), EProjectDocumentError);
    EXPECT_TRUE(p->GetModified());
    EXPECT_TRUE(p->OptionsObject()->GetModified());
    EXPECT_FALSE(p->FileDate().isValid());
}

// What the project manager, the source view and version control ask of a
// resource-module project, through their interfaces.
TEST_F(QDKProjectTest, TheHostInterfacesAnswerFromTheFileList)
{
    const auto p = load(QStringLiteral("App_DEU.oproj"), QString());
    const QString a = path(QStringLiteral("a.ofm")), b = path(QStringLiteral("b.rc"));
    // AddFile returns the new entry, so the module name can be set on it directly. The second
    // entry gets none, and its module name must then read as empty instead of being derived from
    // b.rc.
    p->AddFile(a, QStringLiteral("FormId"), false)->ModuleName = QStringLiteral("A");
    p->AddFile(b, QStringLiteral("RcId"), false);
    // The cast through IOTAProject settles which base leads to IInterface; the other interfaces
    // are then reached from there with Supports.
    const IPtr<IInterface> intf(static_cast<IOTAProject*>(p.get()));

    const auto group = Supports<ICustomProjectGroupProject>(intf);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetModuleCount(), 2);
    struct Case {
        int index;
        QString fileName, moduleName;
        TCustomFileEntry* entry;
    } cases[] = {
        {0, a, QStringLiteral("A"), p->Entry(0)},
        {1, b, QString(), p->Entry(1)},
        {2, QString(), QString(), nullptr},
        {-1, QString(), QString(), nullptr},
    };
    // Index 2 is one past the end and -1 lies before the start; both must yield empty names and a
    // null entry instead of failing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(group->GetModuleFileName(c.index), c.fileName);
        EXPECT_EQ(group->GetModuleName(c.index), c.moduleName);
        EXPECT_EQ(group->GetFileEntry(c.index), c.entry);
    }
    // The call has no effect on this kind of project, so both entries remain. A plain document
    // project does remove the file, as the end of the test shows.
    group->RemoveItemFromProject(a);
    EXPECT_EQ(group->GetModuleCount(), 2);
    // Nor does the project list source files of its own, whatever the host adds.
    p->TConfigurableProject::AddFile(path(QStringLiteral("Unit1.pas")));
    // The qualified call above runs the base class version of AddFile and makes no entry, yet the
    // file it adds must not show up in the project's file list either.
    EXPECT_EQ(Supports<ICustomProject>(intf)->GetProjectFileList(), QStringList());

    const auto view = Supports<IViewProjectSource>(intf);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->HasSource());
    EXPECT_FALSE(view->HasOptionSource());
    view->ViewSource();
    view->ViewOptionSource();
    // The two view calls are accepted without a source to show, and they must not open a module.
    EXPECT_EQ(kx::openModules().size(), 0);

    const auto checkin = Supports<IProjectCheckinFiles>(intf);
    ASSERT_TRUE(checkin);
    // The project file comes first, then the entries in list order, separated by semicolons. No
    // other files are on disk here, so nothing follows them.
    EXPECT_EQ(checkin->GetCheckinList(), QStringList({p->GetFileName(), a, b}).join(QLatin1Char(';')));
    EXPECT_EQ(checkin->GetAdditionalCheckinFiles(a), QString());
    // The additions passed false and the removal did nothing, so answering the host's questions
    // leaves the project unmodified.
    EXPECT_FALSE(p->GetModified());

    // A plain document project names its modules after their files, keeps no
    // entries, removes what the project manager removes and has no source view.
    const IPtr<TDocumentProject> plain = makeProject(QStringLiteral("plain/App.oproj"));
    plain->AddFile(path(QStringLiteral("plain/Unit1.pas")));
    const auto plainGroup =
        Supports<ICustomProjectGroupProject>(IPtr<IInterface>(static_cast<IOTAProject*>(plain.get())));
    ASSERT_TRUE(plainGroup);
    EXPECT_EQ(plainGroup->GetModuleName(0), QStringLiteral("Unit1"));
    EXPECT_EQ(plainGroup->GetFileEntry(0), nullptr);
    plainGroup->RemoveItemFromProject(path(QStringLiteral("plain/Unit1.pas")));
    EXPECT_EQ(plainGroup->GetModuleCount(), 0);
    // The missing interface is how a caller learns that there is no source view, whereas the
    // resource-module project has the interface and answers false.
    EXPECT_FALSE(Supports<IViewProjectSource>(IPtr<IInterface>(static_cast<IOTAProject*>(plain.get()))));
}

TEST_F(QDKProjectTest, ModuleCommandsActOnTheFirstEntryOfAName)
{
    const auto p = load(QStringLiteral("App_DEU.oproj"), QString());
    const QString a = path(QStringLiteral("A.txt"));
    p->AddFile(a, QStringLiteral("T"), false);
    p->AddFile(a, QStringLiteral("T"), false);
    // The same name may be entered twice, and a search by name returns the earlier entry.
    EXPECT_EQ(p->FindFileEntry(a), p->Entry(0));

    // Renaming a file that no entry names is silently ignored, and it must not mark the project as
    // modified.
    p->RenameModule(path(QStringLiteral("Missing.txt")), path(QStringLiteral("X.txt")), QStringLiteral("X"));
    EXPECT_FALSE(p->GetModified());
    EXPECT_EQ(p->Entry(0)->FileName, a);

    // Only the first of the two entries is renamed; the second keeps the old name, which the
    // removal below depends on.
    p->RenameModule(a, path(QStringLiteral("B.txt")), QStringLiteral("B"));
    EXPECT_TRUE(p->GetModified());
    EXPECT_EQ(p->Entry(0)->FileName, path(QStringLiteral("B.txt")));
    EXPECT_EQ(p->Entry(1)->FileName, a);
    // The node already holds the new name, relative to the project, without a save in between.
    EXPECT_EQ(p->PersonalityNode()
                  .lastChildElement(QStringLiteral("FileList"))
                  .firstChildElement()
                  .attribute(QStringLiteral("FileName")),
              QStringLiteral("B.txt"));

    // After the rename just one entry is still called A.txt, so removing it leaves B.txt alone in
    // the list.
    p->RemoveModule(a);
    EXPECT_EQ(p->EntryCount(), 1);
    EXPECT_FALSE(p->FileInProject(a));
}

TEST_F(QDKProjectTest, OpeningAModuleTakesTheLetterCaseOnDisk)
{
    const auto p = load(QStringLiteral("App_DEU.oproj"), QString());
    writeFile(path(QStringLiteral("forms/Main.OFN")), "x");
    p->AddFile(path(QStringLiteral("forms/main.ofn")), QStringLiteral("N"), false);
    QStringList opened;
    // The hook is shared by the whole program and the replacement refers to the local list opened,
    // so the old hook must be put back before the test ends.
    const auto editorOpen = PolyxOpenTranslationFile;
    PolyxOpenTranslationFile = [&opened](const QString& f) { opened << f; };
    p->OpenModule(path(QStringLiteral("forms/main.ofn")), true);
    PolyxOpenTranslationFile = editorOpen;
    EXPECT_EQ(opened, QStringList{path(QStringLiteral("forms/Main.OFN"))});
    // The entry itself takes over the spelling found on disk, not only the name passed to the
    // editor.
    EXPECT_EQ(p->Entry(0)->FileName, path(QStringLiteral("forms/Main.OFN")));
}

TEST_F(QDKProjectTest, CheckinListAddsNotesAndTheBaseProject)
{
    struct Case {
        bool opr, oof;
    } cases[] = {{true, true}, {true, false}, {false, false}};
    for (const Case& c : cases) {
        // The trace number encodes the case: both files give 3, only the .opr gives 2 and neither
        // gives 0.
        SCOPED_TRACE(c.opr * 2 + c.oof);
        // Each case gets its own folder, so an App.opr or App.oof from an earlier case cannot
        // appear in a later list.
        QTemporaryDir dir;
        const QString d = dir.path() + QLatin1Char('/');
        const auto p = IPtr<TPolyxQDKProject>(new TPolyxQDKProject(d + QStringLiteral("App_DEU.oproj")));
        writeFile(d + QStringLiteral("Main.ofn"), "n");
        if (c.opr) writeFile(d + QStringLiteral("App.opr"), "p");
        if (c.oof) writeFile(d + QStringLiteral("App.oof"), "o");
        p->AddFile(d + QStringLiteral("Main.ofm"), QString(), false);
        p->AddFile(d + QStringLiteral("Res.rc"), QString(), false); // no notes file beside it
        // Notes files come after all entries, not beside the entry they belong to: Main.ofn
        // follows Res.rc. The base project's files come last, found by dropping "_DEU" from the
        // project name. Main.ofm and Res.rc are listed although they are not on disk, while
        // Main.ofn is listed because it is.
        QStringList expected{d + QStringLiteral("App_DEU.oproj"), d + QStringLiteral("Main.ofm"),
                             d + QStringLiteral("Res.rc"), d + QStringLiteral("Main.ofn")};
        if (c.opr) expected << d + QStringLiteral("App.opr");
        if (c.oof) expected << d + QStringLiteral("App.oof");
        EXPECT_EQ(p->GetCheckinList(), expected.join(QLatin1Char(';')));
    }
}

// A personality with per-file options, to see how they are found.
class TLocalFlag : public TPolyxPropertyObject {
public:
    // An empty result says that there is no such property; a caller can tell this from any kind of
    // property that exists.
    std::optional<TPropKind> PropKind(const QString& Name) const override
    {
        if (Name == QLatin1String("Skip")) return pkBoolean;
        return std::nullopt;
    }
    // The name can be ignored because Skip is the only property that PropKind admits.
    QVariant GetProp(const QString&) const override { return skip; }
    void SetProp(const QString&, const QVariant& Value) override { skip = Value.toBool(); }
    bool skip = false;
};

class TLocalOptionsInterface : public TPolyxQDKOptionsInterface {
public:
    using TPolyxQDKOptionsInterface::TPolyxQDKOptionsInterface;
    std::unique_ptr<TPolyxPropertyObject> CreateLocalOption() override
    {
        // The counter shows how many option objects were created, and so whether a later lookup
        // found the existing one.
        ++made;
        return std::make_unique<TLocalFlag>();
    }
    int made = 0;
};

TEST_F(QDKProjectTest, OptionsAreAddressedByPropertyName)
{
    const auto p = load(QStringLiteral("App_DEU.oproj"),
                        QStringLiteral("<Options><Options Name=\"BaseLang\">1033</Options></Options>"));
    TPolyxBaseResDLLOptionsInterface* o = p->OptionsObject();
    EXPECT_EQ(o->GetOption(QStringLiteral("BaseLang")).toInt(), 1033);
    // A key the section lacks keeps the value the object had.
    EXPECT_EQ(o->GetTargetName(), p->GetFileName());
    // Taking over stored values on opening is not a change, so the options start unmodified.
    EXPECT_FALSE(o->GetModified());

    o->SetOption(QStringLiteral("TargetName"), QStringLiteral("App.DEU"));
    // This reader works on the project's own node, so it sees a changed option at once, before any
    // save.
    TProjectNodeIniFile ini(p->PersonalityNode(), p->GetFileName());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("TargetName"), QString()),
              QStringLiteral("App.DEU"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("BaseLang"), QString()), QStringLiteral("1033"));
    EXPECT_TRUE(o->GetModified());

    // An unknown option reads as the integer 0, not as an invalid variant.
    EXPECT_EQ(o->GetOption(QStringLiteral("NoSuchOption")), QVariant(0));
    // The section is erased first, so its absence afterwards proves that neither the unknown name
    // nor the value that cannot be converted to a number caused a write.
    ini.EraseSection(QStringLiteral("Options"));
    o->SetOption(QStringLiteral("NoSuchOption"), 5);
    o->SetOption(QStringLiteral("BaseLang"), QStringLiteral("not a number"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Options")));
    EXPECT_EQ(o->GetLocalOption(QStringLiteral("a.ofm"), QStringLiteral("Skip")),
              QVariant(0)); // no per-file options here

    IPtr<TLocalOptionsInterface> local(new TLocalOptionsInterface(p.get()));
    local->SetLocalOption(QStringLiteral("/p/Main.ofm"), QStringLiteral("Skip"), true);
    // Files are matched without regard to letter case, so this finds the object created for
    // /p/Main.ofm, and the count stays at 1.
    EXPECT_EQ(local->GetLocalOption(QStringLiteral("/P/MAIN.OFM"), QStringLiteral("Skip")), QVariant(true));
    EXPECT_EQ(local->made, 1);
}

TEST_F(QDKProjectTest, TheOptionsHaveNoConfigurationsPlatformsOrNamedValues)
{
    const auto p = load(QStringLiteral("App_DEU.oproj"), QString());
    TPolyxBaseResDLLOptionsInterface* o = p->OptionsObject();
    // The block is passed in with content to show that a refusal leaves the caller's list
    // untouched.
    QStringList block{QStringLiteral("PATH=/bin")};
    EXPECT_FALSE(o->GetDebugEnvBlock(block));
    EXPECT_EQ(block, QStringList{QStringLiteral("PATH=/bin")});
    o->SetOptionValue(QStringLiteral("TargetName"), QStringLiteral("X"));
    // The named-value calls are separate from the options addressed by property name: the value
    // set is dropped, and the real target name keeps its default.
    EXPECT_EQ(o->GetOptionValue(QStringLiteral("TargetName")).toString(), QString());
    EXPECT_EQ(o->GetTargetName(), p->GetFileName());
    EXPECT_TRUE(o->GetOptionNames().isEmpty());
    // Setting the state is accepted but has no effect; only a change made through SetOption marks
    // these options as modified.
    o->SetModifiedState(true);
    EXPECT_FALSE(o->GetModifiedState());
    EXPECT_FALSE(o->GetModified());
    o->SetActivePlatform(QStringLiteral("Linux64"));
    EXPECT_EQ(o->GetActivePlatform(), QStringLiteral("Win32"));
    EXPECT_EQ(o->AddConfiguration(QStringLiteral("Release"), QStringLiteral("Base")), nullptr);
    EXPECT_EQ(o->GetConfiguration(QStringLiteral("Release")), nullptr);
    EXPECT_TRUE(o->Configurations().isEmpty());
    EXPECT_TRUE(o->GetSupportedPlatforms().isEmpty());
    // Win32 is reported as the active platform whatever is set, yet it is not offered as an
    // available one.
    EXPECT_FALSE(o->IsPlatformAvailable(QStringLiteral("Win32")));
    // The project saves as before: nothing of these was written.
    o->Initialize();
    o->UpdateLibraries();
    EXPECT_FALSE(TProjectNodeIniFile(p->PersonalityNode(), p->GetFileName()).SectionExists(QStringLiteral("Options")));
}

} // namespace
