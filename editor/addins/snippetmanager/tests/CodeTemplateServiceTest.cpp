// The template service: the store's stable indices, lookups and matching,
// character sets, the registries, notifiers with the current group, group
// unloading, and the service at the host.
#include "SnippetTestSupport.h"

#include "hostcore/ModuleGroups.h"
#include "hostcore/Registrations.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/ToolsAPI.h"

using namespace snippettest;

namespace {

const QString kC = QStringLiteral("Kestrix.EditOptions.C");

// An engine with a fixed id and language and an Execute that does nothing. The tests look only at
// the registry, where the id decides which engine is replaced and the language which one is found.
class TEngine : public TInterfacedObject, public IOTACodeTemplateScriptEngine {
public:
    KX_INTERFACES(IOTACodeTemplateScriptEngine)
    TEngine(QString id, QString language) : id_(std::move(id)), language_(std::move(language)) {}
    QString GetIDString() override { return id_; }
    QString GetLanguage() override { return language_; }
    void Execute(const IPtr<IOTACodeTemplate>&, const IPtr<IOTACodeTemplatePoint>&, const IPtr<IInterface>&,
                 const IPtr<IOTACodeTemplateScript>&, bool&) override
    {}

private:
    QString id_, language_;
};

// A format whose reader makes a template from the file's name:
// "<shortcut>@<edit options>.mem", the options "P" or "C".
class TMemReader : public TTemplateReader {
public:
    void Load(const QString& fileName, const IPtr<IOTACodeTemplate>& t) override
    {
        // The factory makes the readers and the tests never hold one, so the group seen during a
        // load is kept in a static member. Its start value -2 differs from -1, which means no
        // group, and so shows when no load has happened.
        seenGroup = CodeTemp::CurrentGroupID();
        const QString base = QFileInfo(fileName).completeBaseName();
        t->SetShortcut(base.section(QLatin1Char('@'), 0, 0));
        t->SetEditorOpts(base.section(QLatin1Char('@'), 1) == QLatin1String("C") ? kC : kPascal);
        // Every load adds one plain point under the group current at that time. The unloading test
        // counts on it.
        if (auto o = Supports<IOTACodeTemplatePoint>(newPlainPoint())) t->AddPoint(o);
    }
    static IPtr<IInterface> newPlainPoint()
    {
        return IPtr<IInterface>(static_cast<IOTACodeTemplateObject*>(new TCodeTemplatePoint));
    }
    static inline int seenGroup = -2;
};
class TMemReaderFactory : public TTemplateReaderFactory {
public:
    bool HandlesFile(const QString& fileName) override { return fileName.endsWith(QLatin1String(".mem")); }
    IPtr<IOTATemplateReader> CreateReader() override { return IPtr<IOTATemplateReader>(new TMemReader); }
};

class StoreTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        // The shared format name "Mem" ties the extension to the reader. Both are registered
        // outside any package scope, so they belong to the host's group and outlive the unloading
        // of a package.
        service->RegisterReader(IPtr<IOTATemplateReaderFactory>(new TMemReaderFactory), QStringLiteral("Mem"));
        service->RegisterExtension(QStringLiteral(".mem"), QStringLiteral("Mem"));
    }
    // Loads one template "<shortcut>@<P|C>.mem" and answers its index.
    int load(const QString& shortcut, const QString& opts = QStringLiteral("P"), const QString& sub = QString())
    {
        const QString file = path(sub + shortcut + QLatin1Char('@') + opts + QStringLiteral(".mem"));
        // The file may stay empty because the reader takes everything from its name, but it has to
        // exist on disk for the load.
        writeFile(file, QString());
        manager->LoadFile(file);
        return manager->IndexOfFile(file);
    }
};

TEST_F(StoreTest, IndicesNeverChangeAndTheLastFreedSlotIsReused)
{
    const int a = load(QStringLiteral("a"));
    const int b = load(QStringLiteral("b"));
    const int c = load(QStringLiteral("c"));
    EXPECT_EQ((QList<int>{a, b, c}), (QList<int>{0, 1, 2}));
    // The reference is taken before the removal, because GetCodeObjects(b) answers null afterwards
    // and the second removal needs the object itself.
    const auto tb = service->GetCodeObjects(b);
    service->RemoveTemplate(service->GetCodeObjects(a));
    service->RemoveTemplate(tb);
    service->RemoveTemplate(tb); // gone already: nothing happens
    EXPECT_EQ(service->GetCodeObjectCount(), 3) << "empty slots count";
    EXPECT_FALSE(service->GetCodeObjects(a));
    EXPECT_FALSE(service->GetCodeObjects(b));
    EXPECT_EQ(service->GetCodeObjects(c)->GetShortcut(), QStringLiteral("c"));
    EXPECT_FALSE(service->GetCodeObjects(-1));
    EXPECT_FALSE(service->GetCodeObjects(3));
    // Slot 0 was freed first and slot 1 after it. Freed slots are handed out last in, first out:
    // "d" gets 1, "e" gets 0, and "f" finds none free and extends the store to index 3.
    EXPECT_EQ(load(QStringLiteral("d")), b) << "the most recently freed slot";
    EXPECT_EQ(load(QStringLiteral("e")), a);
    EXPECT_EQ(load(QStringLiteral("f")), 3);
}

TEST_F(StoreTest, FindByIDAndMatching)
{
    // The loads fill the indices in order: 0 "forb", 1 "Fora" and 2 "if" for Pascal, 3 "forb" for
    // C, and 4 the empty shortcut, again for Pascal. The expected lists below use these numbers.
    load(QStringLiteral("forb"));
    load(QStringLiteral("Fora"), QStringLiteral("P"), QStringLiteral("x/"));
    load(QStringLiteral("if"));
    load(QStringLiteral("forb"), QStringLiteral("C"));
    // A template with an empty shortcut matches every token.
    load(QString());
    const int emptyIndex = 4;
    ASSERT_EQ(service->GetCodeObjects(emptyIndex)->GetShortcut(), QString());

    EXPECT_EQ(service->FindByID(QStringLiteral("FORB"), kPascal.toLower()), 0) << "both ignoring case";
    // The same shortcut exists under two edit options, so the options take part in the lookup: 0
    // for Pascal, 3 for C.
    EXPECT_EQ(service->FindByID(QStringLiteral("forb"), kC), 3);
    EXPECT_EQ(service->FindByID(QStringLiteral("forb"), QStringLiteral("Kestrix.EditOptions.HTML")), -1);
    EXPECT_EQ(service->FindByID(QStringLiteral("nothing"), kPascal), -1);

    struct Case {
        const char* token;
        QString options;
        TTemplateIndexArray expected;
    };
    // A template matches when its shortcut begins with the token, ignoring case. "forbx" is longer
    // than "forb" and so leaves only the empty shortcut, while the empty token matches all four
    // Pascal templates. Index 4 is absent for C because matching stays within the given options.
    const Case cases[] = {
        {"f", kPascal, {0, 1, emptyIndex}},
        {"FOR", kPascal, {0, 1, emptyIndex}},
        {"forb", kPascal, {0, emptyIndex}},
        {"forbx", kPascal, {emptyIndex}},
        {"", kPascal, {0, 1, 2, emptyIndex}},
        {"i", kPascal.toUpper(), {2, emptyIndex}},
        {"f", kC, {3}},
        {"f", QStringLiteral("Kestrix.EditOptions.Never"), {}},
    };
    for (const Case& c : cases) {
        // The 99 is there to be overwritten: MatchTemplates has to replace the array and not
        // append to it, also when nothing matches and the result is empty.
        TTemplateIndexArray got{99};
        service->MatchTemplates(QString::fromUtf8(c.token), c.options, got);
        EXPECT_EQ(got, c.expected) << c.token << " " << c.options.toStdString();
    }
    // After a removal the last element takes the freed place.
    service->RemoveTemplate(service->GetCodeObjects(0));
    TTemplateIndexArray got;
    service->MatchTemplates(QString(), kPascal, got);
    // The Pascal list was 0, 1, 2, 4. Removing 0 moves the last element into its place, which
    // gives 4, 1, 2. Callers therefore can't rely on ascending indices.
    EXPECT_EQ(got, (TTemplateIndexArray{emptyIndex, 1, 2}));
    EXPECT_TRUE(service->ValidTemplates(kC));
    service->RemoveTemplate(service->GetCodeObjects(3));
    // ValidTemplates tells whether the options ever received a template, not whether one is left.
    // Index 3 was the only one for C.
    EXPECT_TRUE(service->ValidTemplates(kC)) << "the entry stays when its templates are gone";
    EXPECT_FALSE(service->ValidTemplates(QStringLiteral("Kestrix.EditOptions.Never")));
}

TEST_F(StoreTest, UTF8ShortcutsMatchWithOnlyASCIILettersIgnoringCase)
{
    load(QStringLiteral("\u00e4rger"));
    load(QStringLiteral("Abc"));
    TTemplateIndexArray got;
    service->MatchTemplates(QStringLiteral("\u00e4"), kPascal, got);
    EXPECT_EQ(got, TTemplateIndexArray{0});
    // The capital letter differs from the shortcut's first letter in case alone, but case is
    // folded just for A to Z. The array still holds the previous match and has to come back empty.
    service->MatchTemplates(QStringLiteral("\u00c4"), kPascal, got);
    EXPECT_TRUE(got.isEmpty()) << "non-ASCII letters compare exactly";
    service->MatchTemplates(QStringLiteral("aB"), kPascal, got);
    EXPECT_EQ(got, TTemplateIndexArray{1});
}

TEST_F(StoreTest, TheCharacterSetOnlyGrows)
{
    EXPECT_TRUE(service->GetTemplateCharSet(kPascal).none()) << "no entry: the empty set";
    load(QStringLiteral("ab"));
    load(QStringLiteral("a b\t"));
    load(QStringLiteral("\u0141x")); // U+0141: its low eight bits are 0x41
    const TSysCharSet first = service->GetTemplateCharSet(kPascal);
    EXPECT_EQ(service->GetTemplateCharSet(kPascal), first) << "asked twice without changes";
    TSysCharSet expected;
    // The letters a and b come from the first two shortcuts and x from the third. The value 0x41
    // is what remains of U+0141 when only its low byte is kept, so a character beyond Latin-1
    // shows up in the set as "A".
    for (int ch : {int('a'), int('b'), int('x'), 0x41}) expected.set(ch);
    EXPECT_EQ(first, expected) << "blanks and tabs left out";
    service->RemoveTemplate(service->GetCodeObjects(0));
    // This template arrives after the set has been asked for, so an answer kept from the earlier
    // calls has to be brought up to date with the new letter.
    load(QStringLiteral("z"));
    expected.set('z');
    EXPECT_EQ(service->GetTemplateCharSet(kPascal), expected) << "characters of removed templates stay";
}

TEST_F(ServiceTest, LanguagesExtensionsEnginesAndFormats)
{
    EXPECT_EQ(service->LanguageToOptionID(QStringLiteral("Ornith")), kPascal);
    // Language names are compared with case, and an unknown name falls back to the default options
    // instead of an empty string.
    EXPECT_EQ(service->LanguageToOptionID(QStringLiteral("ornith")), QStringLiteral("Kestrix.EditOptions.Default"));
    EXPECT_EQ(service->LanguageToOptionID(QStringLiteral("CSS")), QStringLiteral("Kestrix.EditOptions.StyleSheet"));
    EXPECT_EQ(service->LanguageToOptionID(QStringLiteral("IDE")), QStringLiteral("IDE"));
    service->RegisterLanguage(QStringLiteral("PHP"), QStringLiteral("X"));
    EXPECT_EQ(service->LanguageToOptionID(QStringLiteral("PHP")), QStringLiteral("X"));
    service->UnregisterLanguage(QStringLiteral("PHP"));
    EXPECT_EQ(service->LanguageToOptionID(QStringLiteral("PHP")), QStringLiteral("Kestrix.EditOptions.Default"));

    service->RegisterExtension(QStringLiteral(".xml"), QStringLiteral("A"));
    // The extension differs from the first in case alone, so it adds no entry and the first
    // spelling stays.
    service->RegisterExtension(QStringLiteral(".XML"), QStringLiteral("B"));
    EXPECT_EQ(manager->ExtensionCount(), 1);
    EXPECT_EQ(manager->GetExtensions(0), QStringLiteral(".xml"));
    EXPECT_EQ(manager->GetExtensions(1), QString());

    const IPtr<IOTACodeTemplateScriptEngine> e1(new TEngine(QStringLiteral("one"), QStringLiteral("IDE")));
    const IPtr<IOTACodeTemplateScriptEngine> e2(new TEngine(QStringLiteral("one"), QStringLiteral("Other")));
    service->RegisterScriptEngine(e1);
    EXPECT_EQ(service->FindEngine(QStringLiteral("IDE")).get(), e1.get());
    EXPECT_FALSE(service->FindEngine(QStringLiteral("ide"))) << "case counts";
    // The id "one" is taken, so e2 takes the place of e1. Its language is another one, which
    // leaves "IDE" without an engine.
    service->RegisterScriptEngine(e2); // same id: replaces
    EXPECT_FALSE(service->FindEngine(QStringLiteral("IDE")));
    EXPECT_EQ(service->FindEngine(QStringLiteral("Other")).get(), e2.get());

    EXPECT_EQ(service->GetAutoCompleteKey(), QLatin1Char(' '));
    EXPECT_EQ(service->GetManualCompleteKey(), QLatin1Char('\t'));
    service->SetManualCompleteKey(QLatin1Char('#'));
    EXPECT_EQ(service->GetManualCompleteKey(), QLatin1Char('#'));
    EXPECT_TRUE(manager->GetUseSelectedIndent());

    // Formats keep the order of their first registration.
    const IPtr<IOTATemplateWriterFactory> w(new TTemplateWriterFactory);
    // Reader and writer of a format share one entry. The writer creates "Second" before the two
    // formats of addFormats, and the reader registered later joins that entry. It therefore stays
    // in front and keeps its writer.
    service->RegisterWriter(w, QStringLiteral("Second"));
    addFormats();
    service->RegisterReader(IPtr<IOTATemplateReaderFactory>(new TTemplateReaderFactory), QStringLiteral("Second"));
    QStringList order;
    for (const auto& p : manager->Persistors()) order << p.FFormat;
    EXPECT_EQ(order, (QStringList{QStringLiteral("Second"), KPXTemplates::kFormat, MSTemplates::kFormat}));
    EXPECT_TRUE(manager->Persistors()[0].FReader);
    EXPECT_EQ(manager->Persistors()[0].FWriter.get(), w.get());

    // CreateClass answers the model's five ids only.
    EXPECT_TRUE(Supports<IOTACodeTemplate>(service->CreateClass(IOTACodeTemplate::IID)));
    EXPECT_TRUE(Supports<IOTACodeTemplateObject>(service->CreateClass(IOTACodeTemplateObject::IID)));
    // The point made here is a plain one and refuses the object interface, so a caller who needs
    // an object point has to ask for that id.
    const auto point = service->CreateClass(IOTACodeTemplatePoint::IID);
    EXPECT_TRUE(Supports<IOTACodeTemplatePoint>(point));
    EXPECT_FALSE(Supports<IOTACodeTemplateObject>(point));
    EXPECT_TRUE(Supports<IOTACodeTemplateScript>(service->CreateClass(IOTACodeTemplateScript::IID)));
    EXPECT_TRUE(Supports<IOTATemplateCodeReference>(service->CreateClass(IOTATemplateCodeReference::IID)));
    // An id outside those five gives null, even for an interface that has a class of its own such
    // as the arguments.
    EXPECT_FALSE(service->CreateClass(IOTATemplateArgs::IID));
}

TEST_F(StoreTest, NotifiersHearEveryChangeWithTheTemplatesGroupAndTheGroupIsResetOnFailure)
{
    const IPtr<TRecordingNotifier> n1(new TRecordingNotifier);
    const IPtr<TRecordingNotifier> n2(new TRecordingNotifier);
    // The IPtr given to the service refers to the same object as n1, so the test can read the
    // recorded calls while the service holds the notifier.
    const int i1 = service->AddNotifier(IPtr<IOTATemplateChangeNotifier>(n1.get()));
    const int i2 = service->AddNotifier(IPtr<IOTATemplateChangeNotifier>(n2.get()));
    // Notifier indices just count up. Unlike a template's slot, a freed one is not handed out
    // again: once i1 is removed, the next notifier gets i2 + 1.
    EXPECT_EQ(i2, i1 + 1);
    const int a = load(QStringLiteral("a"));
    service->RemoveNotifier(i1);
    service->RemoveTemplate(service->GetCodeObjects(a));
    // The first notifier left between the two changes, so it heard the adding alone, while the
    // second heard both.
    ASSERT_EQ(n1->calls.size(), 1);
    EXPECT_EQ(n1->calls[0].kind, ntTemplateAdded);
    ASSERT_EQ(n2->calls.size(), 2);
    EXPECT_EQ(n2->calls[1].kind, ntTemplateRemoved);
    EXPECT_EQ(n2->calls[1].group, -1) << "a template's group is -1";
    // Other indices keep their meaning.
    EXPECT_EQ(service->AddNotifier(IPtr<IOTATemplateChangeNotifier>(n1.get())), i2 + 1);

    const int b = load(QStringLiteral("b"));
    // Set after the load, because adding a template calls the notifier too and would raise there
    // already.
    n2->raise = true;
    EXPECT_THROW(service->RemoveTemplate(service->GetCodeObjects(b)), Exception) << "the caller sees the failure";
    EXPECT_EQ(CodeTemp::CurrentGroupID(), -1) << "reset also on an exception";
}

TEST_F(StoreTest, UnloadingAGroupDropsItsEnginesReadersWritersExtensionsAndItems)
{
    const int group = kx::groupOfPackage(QStringLiteral("pkg.unloads"));
    const IPtr<IOTACodeTemplateScriptEngine> kept(new TEngine(QStringLiteral("kept"), QStringLiteral("K")));
    service->RegisterScriptEngine(kept);
    const IPtr<IOTATemplateReaderFactory> reader(new TMemReaderFactory);
    const IPtr<IOTATemplateWriterFactory> writer(new TTemplateWriterFactory);
    {
        // What is registered while this scope lives is recorded under the package's group. The
        // engine "kept" above was registered outside and has the host's group.
        kx::PackageScope scope(QStringLiteral("pkg.unloads"));
        service->RegisterScriptEngine(
            IPtr<IOTACodeTemplateScriptEngine>(new TEngine(QStringLiteral("e"), QStringLiteral("E"))));
        service->RegisterReader(reader, QStringLiteral("Group"));
        service->RegisterWriter(writer, QStringLiteral("Group"));
        // This writer joins the format whose reader the host registered, so one entry has two
        // owners. The unload may take just the writer from it.
        service->RegisterWriter(writer, QStringLiteral("Mem"));
        service->RegisterExtension(QStringLiteral(".grp"), QString());
        service->RegisterLanguage(QStringLiteral("GroupLang"), QStringLiteral("G"));
    }
    EXPECT_EQ(manager->GetGroupIDOf(IPtr<IInterface>(reader.get())), group);
    // The group can't be asked for through the writer factory, yet the writers registered in the
    // scope are dropped by the unload below all the same.
    EXPECT_EQ(manager->GetGroupIDOf(IPtr<IInterface>(writer.get())), -1) << "a writer factory's group is -1";
    EXPECT_EQ(manager->GetGroupIDOf(IPtr<IInterface>(kept.get())), kx::kHostGroup);
    // A template read with the group's reader records its items with it.
    const int t = load(QStringLiteral("x"));
    ASSERT_GE(t, 0);
    EXPECT_EQ(TMemReader::seenGroup, kx::kHostGroup) << "the Mem reader was registered by the host";
    const auto tmpl = service->GetCodeObjects(t);
    {
        // The reader added the first point during the load, under the host's group. This second
        // one is recorded under the package's group and is the one that has to go.
        CodeTemp::GroupScope scope(group);
        tmpl->AddPoint(Supports<IOTACodeTemplatePoint>(TMemReader::newPlainPoint()));
    }
    ASSERT_EQ(tmpl->GetPointsCount(), 2);

    // The manager is told directly here. CodeTemplateUnit checks the way through the host's own
    // unloading.
    manager->UnRegisterGroupID(group);
    EXPECT_FALSE(service->FindEngine(QStringLiteral("E")));
    EXPECT_TRUE(service->FindEngine(QStringLiteral("K")));
    const auto& ps = manager->Persistors();
    // The entry of a format remains even when both its reader and its writer are gone, so an entry
    // in the list doesn't mean that the format can be read or written.
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[0].FFormat, QStringLiteral("Mem"));
    EXPECT_TRUE(ps[0].FReader);
    EXPECT_FALSE(ps[0].FWriter);
    EXPECT_EQ(ps[1].FFormat, QStringLiteral("Group")) << "the format keeps its place";
    EXPECT_FALSE(ps[1].FReader);
    EXPECT_EQ(ps[1].FReaderGroupID, -1);
    EXPECT_EQ(manager->ExtensionCount(), 1);
    // Unloading reaches into templates already loaded: the template stays with the point its
    // reader gave it and loses the one of the group.
    EXPECT_EQ(tmpl->GetPointsCount(), 1);
    EXPECT_EQ(service->LanguageToOptionID(QStringLiteral("GroupLang")), QStringLiteral("G")) << "languages stay";
}

TEST(CodeTemplateUnit, TheServiceAnswersBothIdsThroughTheHostAndGoesWithTheUnit)
{
    // No fixture is used, because the unit's own start and end are under test. The steps between
    // initialization and finalization depend on the manager this call creates.
    CodeTemp::initialization();
    const auto m = CodeTemp::CodeTemplateManager();
    ASSERT_TRUE(m);
    const auto s = Supports<IOTACodeTemplateServices>(KestrixIDEServices());
    ASSERT_TRUE(s);
    // Both pointers are compared as plain addresses, so this holds only if the two ids answer with
    // the very same interface pointer.
    EXPECT_EQ(static_cast<void*>(Supports<IOTACodeTemplateServices100>(KestrixIDEServices()).get()),
              static_cast<void*>(static_cast<IOTACodeTemplateServices100*>(s.get())))
        << "one table for both ids";
    EXPECT_TRUE(Supports<IInternalCodeTemplateManager>(s));
    QStringList kinds;
    for (const auto& r : kx::registrations()) kinds << r.kind + QLatin1Char(' ') + r.name;
    EXPECT_TRUE(kinds.contains(QStringLiteral("service TCodeTemplateManager")))
        << kinds.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(kinds.contains(QStringLiteral("group notifier NotifyGroupChange")));

    // The host tells the unit that a group went: its engines go.
    {
        kx::PackageScope scope(QStringLiteral("pkg.engine"));
        s->RegisterScriptEngine(
            IPtr<IOTACodeTemplateScriptEngine>(new TEngine(QStringLiteral("e"), QStringLiteral("E"))));
    }
    ASSERT_TRUE(s->FindEngine(QStringLiteral("E")));
    // Nothing calls the manager here. The host runs the group notifier that the unit registered,
    // and that removes the package's engine.
    kx::unloadGroupOf(QStringLiteral("pkg.engine"));
    EXPECT_FALSE(s->FindEngine(QStringLiteral("E")));

    const auto internal = Supports<IInternalCodeTemplateManager>(s);
    // The raw pointer holds no reference. It stays usable after finalization because s and
    // internal still keep the object alive; without them OTAIndex below could read freed memory.
    auto* manager = dynamic_cast<TCodeTemplateManager*>(internal.get());
    ASSERT_NE(manager, nullptr);
    EXPECT_GE(manager->OTAIndex(), 0);
    CodeTemp::finalization();
    EXPECT_FALSE(CodeTemp::CodeTemplateManager());
    // The index was 0 or more while the service was registered at the host, and -1 marks it as
    // withdrawn, although the object itself still exists.
    EXPECT_EQ(manager->OTAIndex(), -1);
    internal->UnRegister(); // twice is harmless
    EXPECT_FALSE(Supports<IOTACodeTemplateServices>(KestrixIDEServices()));
    // The service and the group notifier both have to be gone, so a later unload can't call into a
    // unit that has ended.
    EXPECT_TRUE(kx::registrations().isEmpty());
}

} // namespace

TEST(CodeTemplateUnit, CurrentEditorOptionsAreThoseOfTheTopBuffersFile)
{
    // Editors are state of the whole process, so those left by an earlier test are closed before
    // the first check.
    kx::closeAllEditors();
    EXPECT_EQ(CodeTemp::GetCurrentEditorOpts(), QString()) << "no editor open";
    auto pas = kx::openEditor(QStringLiteral("/src/Shapes.pas"), QStringLiteral("begin end."));
    EXPECT_EQ(CodeTemp::GetCurrentEditorOpts(), QStringLiteral("Kestrix.EditOptions.Pascal"));
    // A newly opened editor comes to the front, so the answer changes without any further call.
    auto cs = kx::openEditor(QStringLiteral("/src/Form.cs"), QStringLiteral("class A {}"));
    EXPECT_EQ(CodeTemp::GetCurrentEditorOpts(), QStringLiteral("Kestrix.EditOptions.C#"));
    kx::bringEditorToFront(pas);
    EXPECT_EQ(CodeTemp::GetCurrentEditorOpts(), QStringLiteral("Kestrix.EditOptions.Pascal"));
    // Closing the front editor uncovers the C# one, which then decides the answer.
    kx::closeEditor(pas);
    EXPECT_EQ(CodeTemp::GetCurrentEditorOpts(), QStringLiteral("Kestrix.EditOptions.C#"));
    kx::openEditor(QStringLiteral("/src/notes.txt"), QString());
    // An open file of no known kind gives the default options, so the empty string is left to mean
    // that no editor is open.
    EXPECT_EQ(CodeTemp::GetCurrentEditorOpts(), QStringLiteral("Kestrix.EditOptions.Default"));
    kx::closeAllEditors();
    EXPECT_EQ(CodeTemp::GetCurrentEditorOpts(), QString());
}
