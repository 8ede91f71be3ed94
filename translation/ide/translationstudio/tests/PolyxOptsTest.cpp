// Per-project translation options: reading stored entries, the language
// list rules, the active language in the settings store, the hashed lookup,
// and the round trip through a project document and the host's
// project-options events.
#include "translationstudio/PolyxOpts.h"

#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcore/MessageView.h"
#include "hostcore/Settings.h"

#include "StudioTestSupport.h"

namespace {

// Each value under this key is named by a file path and holds the active language as text, such as
// DEU for app/bin/App.exe.
const QString kLocales = QStringLiteral("\\Software\\Vantrel\\Locales");

// Reads the stored language for one path. The optional flag separates a stored empty text from a
// value that is not there, which the returned string cannot show; a key that cannot be opened
// counts as no value.
QString readLocale(const QString& exe, bool* exists = nullptr)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(kLocales)) {
        if (exists) *exists = false;
        return QString();
    }
    if (exists) *exists = reg.ValueExists(exe);
    return reg.ReadString(exe);
}

// Builds a record whose name follows from the LCID and whose path is the extension in lower case,
// so lang(0x407, DEU) has the path deu and is stored with four matching fields.
TLang lang(std::uint32_t lcid, const QString& ext)
{
    TLang l;
    l.FName = LCIDToLangName(lcid);
    l.FLCID = lcid;
    l.FExt = ext;
    l.FPath = ext.toLower();
    return l;
}

TEST(PolyxOptsHash, BobJenkinsHashIsLookup3)
{
    // Known results of the public lookup3 function. The casts make the comparison on 32 unsigned
    // bits, since these values have or may have the top bit set.
    EXPECT_EQ(std::uint32_t(BobJenkinsHash("", 0, 0)), 0xdeadbeefu);
    const char* text = "Four score and seven years ago";
    // The 30 bytes are two full 12-byte blocks and a tail of 6, so both the block loop and the
    // tail handling are checked. The second call changes just the seed and must give a different
    // hash.
    EXPECT_EQ(std::uint32_t(BobJenkinsHash(text, 30, 0)), 0x17770551u);
    EXPECT_EQ(std::uint32_t(BobJenkinsHash(text, 30, 1)), 0xcd628161u);
}

TEST(PolyxOptsEntries, LanguageEntriesReadByTheRules)
{
    // The rows below tell two naming rules apart: a known LCID replaces the entry's own name,
    // while an unknown one keeps it. That needs a real name for 0x415, hence the assertion.
    const QString polish = LCIDToLangName(0x415);
    ASSERT_NE(polish, SUnknown);
    // An entry holds name, LCID, extension and path, split by * or |, with an optional Item0= in
    // front and line breaks dropped. For $00000415 the name Polski gives way to the one looked up,
    // but $00007F7E has none, so Mine stays. The last three columns and the LCID are ignored when
    // reads is false.
    struct Case {
        QString entry;
        bool reads;
        std::uint32_t lcid;
        QString name, ext, path;
    } cases[] = {
        {QStringLiteral("Item0=Polski*$00000415*PLK*plk"), true, 0x415, polish, QStringLiteral("PLK"),
         QStringLiteral("plk")},
        {QStringLiteral("Polski*$00000415*PLK*plk"), true, 0x415, polish, QStringLiteral("PLK"), QStringLiteral("plk")},
        {QStringLiteral("Item0=Polski|$00000415|PLK|plk"), true, 0x415, polish, QStringLiteral("PLK"),
         QStringLiteral("plk")},
        {QStringLiteral("\r\nPolski*$00000415*\r\nPLK*plk\r\n"), true, 0x415, polish, QStringLiteral("PLK"),
         QStringLiteral("plk")},
        {QStringLiteral("Mine*$00007F7E*MIN*min"), true, 0x7F7E, QStringLiteral("Mine"), QStringLiteral("MIN"),
         QStringLiteral("min")},
        {QStringLiteral("Item0=Polski*$00000415**plk"), false, 0, {}, {}, {}}, // the path moves up, a field is missing
        {QStringLiteral("Polski*$00000415*PLK"), false, 0, {}, {}, {}},
        {QStringLiteral("Polski*xyz*PLK*plk"), false, 0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qUtf8Printable(c.entry));
        if (!c.reads) {
            // A missing field or an LCID that is not a number must throw, not yield a partly
            // filled record.
            EXPECT_THROW(PolyxParseLangEntry(c.entry), Exception);
            continue;
        }
        const TPolyxLangRec r = PolyxParseLangEntry(c.entry);
        EXPECT_EQ(r.FLCID, c.lcid);
        EXPECT_EQ(r.FName, c.name);
        EXPECT_EQ(r.FExt, c.ext);
        EXPECT_EQ(r.FPath, c.path);
    }
}

TEST(PolyxOptsEntries, MiscFilesReadAgainstTheRoot)
{
    // A relative name is put behind the root with its own backslashes kept, while names starting
    // with a drive, a double backslash or a slash stay as they are. Character 4 also separates
    // name and kind, which lets the kind itself contain a *. Without a separator the whole text
    // becomes the kind and the name is empty.
    struct Case {
        QString entry, name, kind;
    } cases[] = {
        {QStringLiteral("forms\\Main.ofm*Form"), QStringLiteral("/work/loc/forms\\Main.ofm"), QStringLiteral("Form")},
        {QStringLiteral("C:\\x\\a.txt*Text"), QStringLiteral("C:\\x\\a.txt"), QStringLiteral("Text")},
        {QStringLiteral("\\\\srv\\share\\a.txt*Text"), QStringLiteral("\\\\srv\\share\\a.txt"), QStringLiteral("Text")},
        {QStringLiteral("/abs/a.txt*Text"), QStringLiteral("/abs/a.txt"), QStringLiteral("Text")},
        {QStringLiteral("a.txt") + QChar(4) + QStringLiteral("K*ind"), QStringLiteral("/work/loc/a.txt"),
         QStringLiteral("K*ind")},
        {QStringLiteral("no separator"), QString(), QStringLiteral("no separator")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qUtf8Printable(c.entry));
        QDomDocument doc;
        QDomElement node = doc.appendChild(doc.createElement(QStringLiteral("P"))).toElement();
        TProjectNodeIniFile ini(node, QStringLiteral("/work/app/App.opr"));
        ini.WriteString(QStringLiteral("Misc_Files"), QStringLiteral("Item0"), c.entry);
        // The root is relative to the project's folder: ..\loc seen from /work/app is /work/loc.
        // It is written after the file entry, so the expected names also show that the load does
        // not depend on that order.
        ini.WriteString(QStringLiteral("Language"), QStringLiteral("RootDir"), QStringLiteral("..\\loc"));
        TPolyxOptions o(QStringLiteral("/work/app/App.opr"));
        o.LoadFromIni(&ini);
        const TMiscFileRec r = o.GetMiscFile(0);
        EXPECT_EQ(r.Name, c.name);
        EXPECT_EQ(r.Kind, c.kind);
        EXPECT_EQ(o.GetMiscFile(1).Kind, QString()); // out of range: empty
    }
}

// Adds nothing to StudioTest; it gives these tests a suite name apart from those that use
// StudioTest directly.
class PolyxOptsTest : public StudioTest {};

TEST_F(PolyxOptsTest, AddingALanguageAgainReplacesItAtTheEndAndKeepsTheActiveOne)
{
    const auto app = makeProject(QStringLiteral("app/App.opr"));
    open(app);
    TPolyxOptions o(app->GetFileName());
    EXPECT_EQ(o.AddLang(lang(0x407, QStringLiteral("DEU"))), 0);
    EXPECT_EQ(o.AddLang(lang(0x40C, QStringLiteral("FRA"))), 1);
    o.SetActiveLang(QStringLiteral("DEU"));
    // DEU was at 0 and FRA at 1. Adding DEU again drops the old record and appends the new one, so
    // FRA moves to 0, the returned index is 1 and the count stays 2. Code holding an index across
    // AddLang must expect this shift.
    EXPECT_EQ(o.AddLang(lang(0x407, QStringLiteral("DEU"))), 1);
    EXPECT_EQ(o.LangCount(), 2);
    EXPECT_EQ(o.GetLang(0).FLCID, 0x40Cu);
    EXPECT_EQ(o.GetLang(1).FLCID, 0x407u);
    EXPECT_EQ(o.LangLines()[1], LCIDToLangName(0x407) + QStringLiteral("*$00000407*DEU*deu"));
    // The active language is kept by its extension and not by position, so it survives the move
    // from 0 to 1.
    EXPECT_EQ(o.ActiveLang(), QStringLiteral("DEU"));
    EXPECT_EQ(o.GetActiveLangName(), LCIDToLangName(0x407));
    // An index out of range gives an empty record with LCID 0 instead of throwing.
    EXPECT_EQ(o.GetLang(7).FLCID, 0u);
}

TEST_F(PolyxOptsTest, ActiveLanguageIsWrittenToTheSettingsStore)
{
    const auto app = makeProject(QStringLiteral("app/App.opr"));
    // With the project open, the value in the settings store is named by this target and not by
    // the project file.
    app->SetTargetName(path(QStringLiteral("app/bin/App.exe")));
    open(app);
    app->SetModified(false);
    TPolyxOptions o(app->GetFileName());
    o.SetProjLang(0x409);
    o.AddLang(lang(0x407, QStringLiteral("DEU")));
    // Setting the project language and adding a language may mark the project too. Clearing the
    // flag here ties the check after SetActiveLang to that call alone.
    app->SetModified(false);

    o.SetActiveLang(QStringLiteral("DEU"));
    EXPECT_EQ(readLocale(path(QStringLiteral("app/bin/App.exe"))), QStringLiteral("DEU"));
    EXPECT_TRUE(app->GetModified());

    // The same value again writes nothing.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kLocales, false));
    // Deleting the value behind the options' back is the probe: if setting DEU a second time wrote
    // anything, the value would be there again.
    ASSERT_TRUE(reg.DeleteValue(path(QStringLiteral("app/bin/App.exe"))));
    o.SetActiveLang(QStringLiteral("DEU"));
    // Starts as true, so the false expected below has to come from readLocale.
    bool exists = true;
    readLocale(path(QStringLiteral("app/bin/App.exe")), &exists);
    EXPECT_FALSE(exists);

    // Removing the active language clears it: the base language's tag.
    app->SetModified(false);
    // Deleting the active language also has to update the store, or the program would go on
    // looking for a language the project no longer has. The base language's tag for 0x409 takes
    // the place of DEU.
    EXPECT_TRUE(o.DeleteLang(lang(0x407, QStringLiteral("DEU"))));
    EXPECT_EQ(o.ActiveLang(), QString());
    EXPECT_EQ(readLocale(path(QStringLiteral("app/bin/App.exe"))), LCIDToLangTag(0x409));
    EXPECT_TRUE(app->GetModified());
    // Angle brackets mark the name as the base language, shown because no language is active.
    EXPECT_EQ(o.GetActiveLangName(), QLatin1Char('<') + LCIDToLangName(0x409) + QLatin1Char('>'));
}

TEST_F(PolyxOptsTest, WithoutABaseLanguageClearingWritesAnEmptyTextUnderTheProjectName)
{
    // Not open: the executable's name is the project file's.
    TPolyxOptions o(path(QStringLiteral("Lone.opr")));
    o.AddLang(lang(0x40C, QStringLiteral("FRA")));
    o.SetActiveLang(QStringLiteral("FRA"));
    EXPECT_EQ(readLocale(path(QStringLiteral("Lone.opr"))), QStringLiteral("FRA"));
    // No project language was set, so there is no tag to fall back on. The value is then kept with
    // an empty text and not removed, which is why the test asks for its existence as well as its
    // content.
    o.DeleteAllLangs(true);
    bool exists = false;
    EXPECT_EQ(readLocale(path(QStringLiteral("Lone.opr")), &exists), QString());
    EXPECT_TRUE(exists);
}

TEST_F(PolyxOptsTest, LookupByNameUsesTheNameWithoutItsExtension)
{
    TPolyxOptionsList list;
    auto a = std::make_unique<TPolyxOptions>(QStringLiteral("/p/App.opr"));
    // The plain pointer is taken before Add, which receives the unique_ptr by reference and can
    // empty it; later checks compare against this address.
    TPolyxOptions* stored = a.get();
    int index = -1;
    ASSERT_TRUE(list.Add(a, index));
    EXPECT_EQ(index, 0);
    auto again = std::make_unique<TPolyxOptions>(QStringLiteral("/p/App.kpxproj"));
    // App.opr and App.kpxproj count as the same project here, so Add refuses the second, yet still
    // sets the index to the entry already stored.
    EXPECT_FALSE(list.Add(again, index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(again); // the caller keeps it

    EXPECT_EQ(list.GetPolyxOptions(QStringLiteral("/p/App.kpxproj")), stored);
    EXPECT_EQ(list.GetPolyxOptions(QStringLiteral("/p/Other.opr")), nullptr);
    // Deleting is stricter than looking up: GetPolyxOptions accepts another extension, Delete does
    // not.
    list.Delete(QStringLiteral("/p/App.kpxproj")); // not the stored name
    EXPECT_EQ(list.Count(), 1);
    // A rename has to move the entry to its new name in the lookup too. The same object must be
    // found under /q/Renamed.opr, and the old name must be gone.
    list.ModuleRenamed(QStringLiteral("/p/App.opr"), QStringLiteral("/q/Renamed.opr"));
    EXPECT_EQ(list.GetPolyxOptions(QStringLiteral("/q/Renamed.opr")), stored);
    EXPECT_EQ(list.IndexOf(QStringLiteral("/p/App.opr")), -1);
    // Replacing options needs an existing entry; an unknown name throws instead of being added.
    EXPECT_THROW(list.SetPolyxOptions(QStringLiteral("/p/None.opr"),
                                      std::make_unique<TPolyxOptions>(QStringLiteral("/p/None.opr"))),
                 EListError);
    // The extension's case is ignored, so .OPR matches the stored .opr, unlike the .kpxproj tried
    // above.
    list.Delete(QStringLiteral("/q/Renamed.OPR"));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(PolyxOptsTest, OptionsTravelWithTheProjectDocument)
{
    TPolyxOptionsList list;
    const auto app = makeProject(QStringLiteral("work/app/App.opr"));
    QDir().mkpath(path(QStringLiteral("work/loc")));
    // A project without options writes none of the sections.
    kx::saveDocumentProject(app);
    // Checked before options exist in the list, so the sections read further down must come from
    // the save that follows.
    EXPECT_TRUE(app->PersonalityNode().firstChildElement().isNull());

    auto fresh = std::make_unique<TPolyxOptions>(app->GetFileName());
    int index = -1;
    ASSERT_TRUE(list.Add(fresh, index));
    TPolyxOptions* o = list.PolyxOptionsFromIndex(index);
    o->SetBaseDir(path(QStringLiteral("work/loc")));
    o->SetProjLang(0x409);
    o->AddLang(lang(0x407, QStringLiteral("DEU")));
    // The file lies below the base directory, so it is stored relative to it:
    // work/loc/extra/readme.txt becomes extra\readme.txt.
    o->AddMiscFile(TMiscFile(path(QStringLiteral("work/loc/extra/readme.txt")), QStringLiteral("Text")));
    o->AddSourceFile(QStringLiteral("App_DEU.opr"));
    o->AddSourceFile(QStringLiteral("app_deu.OPR")); // the same file
    kx::saveDocumentProject(app);

    TProjectNodeIniFile stored(app->PersonalityNode(), app->GetFileName());
    // The root is stored relative to the project's folder and with backslashes, going from
    // work/app to work/loc.
    EXPECT_EQ(stored.ReadString(QStringLiteral("Language"), QStringLiteral("RootDir"), QString()),
              QStringLiteral("..\\loc"));
    EXPECT_EQ(stored.ReadString(QStringLiteral("Misc_Files"), QStringLiteral("Item0"), QString()),
              QStringLiteral("extra\\readme.txt*Text"));
    // The second spelling replaced the first in the same slot, as file names are compared without
    // regard to case.
    EXPECT_EQ(stored.ReadString(QStringLiteral("RDP_Source_Files"), QStringLiteral("Item0"), QString()),
              QStringLiteral("app_deu.OPR"));
    // No active language was set, so its key is left out and not written as empty.
    EXPECT_FALSE(stored.ValueExists(QStringLiteral("Language"), QStringLiteral("ActiveLang")));

    // Read back by a new list through the host's load event.
    list.Delete(o);
    // The entry has just been deleted, so options found after this call can come from the document
    // alone.
    const auto loaded = kx::loadDocumentProject(app->GetFileName());
    TPolyxOptions* back = list.GetPolyxOptions(app->GetFileName());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ExcludeTrailingPathDelimiter(back->GetBaseDir()), path(QStringLiteral("work/loc")));
    EXPECT_EQ(back->ProjLang(), 0x409u);
    ASSERT_EQ(back->LangCount(), 1);
    EXPECT_EQ(back->GetLang(0).FExt, QStringLiteral("DEU"));
    // The stored backslash is kept when the root is put in front, so the name mixes both
    // separators.
    EXPECT_EQ(back->GetMiscFile(0).Name, path(QStringLiteral("work/loc")) + QStringLiteral("/extra\\readme.txt"));
    EXPECT_EQ(back->SourceFileCount(), 1);
}

TEST_F(PolyxOptsTest, LanguageSectionKeysFollowWhatIsSet)
{
    const auto app = makeProject(QStringLiteral("app/App.opr"));
    QDomElement node = app->PersonalityNode();
    TProjectNodeIniFile ini(node, app->GetFileName());
    // Each row sets at most one thing and lists the keys that must remain. A root equal to the
    // project's folder is the default and is not written; with nothing set, the whole section
    // goes.
    struct Case {
        QString activeLang;
        std::uint32_t projLang;
        bool rootIsProjectDir;
        bool sectionKept;
        QStringList keys;
    } cases[] = {
        {QString(), 0, true, false, {}},
        {QStringLiteral("DEU"), 0, true, true, {QStringLiteral("ActiveLang")}},
        {QString(), 0x409, true, true, {QStringLiteral("ProjectLang")}}, // a cleared active language stays cleared
        {QString(), 0, false, true, {QStringLiteral("RootDir")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qUtf8Printable(c.keys.join(QLatin1Char(','))));
        // A leftover value is planted before each save, so a row without an active language also
        // proves that the old key is removed.
        ini.WriteString(QStringLiteral("Language"), QStringLiteral("ActiveLang"), QStringLiteral("OLD"));
        TPolyxOptions o(app->GetFileName());
        // The comma keeps both calls under the one condition.
        if (!c.activeLang.isEmpty()) o.AddLang(lang(0x407, c.activeLang)), o.SetActiveLang(c.activeLang);
        o.SetProjLang(c.projLang);
        o.SetBaseDir(c.rootIsProjectDir ? path(QStringLiteral("app")) : path(QStringLiteral("loc")));
        o.SaveToIni(&ini);
        EXPECT_EQ(ini.SectionExists(QStringLiteral("Language")), c.sectionKept);
        TStringList values;
        ini.ReadSectionValues(QStringLiteral("Language"), values);
        QStringList keys;
        // Each line reads key=value, and the part before the first = is the key.
        for (int i = 0; i < values.Count(); ++i) keys << values[i].section(QLatin1Char('='), 0, 0);
        EXPECT_EQ(keys, c.keys);
    }
}

TEST_F(PolyxOptsTest, DamagedEntriesAndDocumentsChangeNothing)
{
    TPolyxOptionsList list;
    const auto app = makeProject(QStringLiteral("app/App.opr"));
    TProjectNodeIniFile ini(app->PersonalityNode(), app->GetFileName());
    // Starts from a valid store, so that the failing load below has good options it could spoil.
    ini.WriteString(QStringLiteral("Resource_DLL_Projects"), QStringLiteral("Item0"),
                    QStringLiteral("Deutsch*$00000407*DEU*deu"));
    ini.WriteString(QStringLiteral("Language"), QStringLiteral("ActiveLang"), QStringLiteral("DEU"));
    kx::saveDocumentProject(app);
    kx::reloadProjectOptions(app);
    TPolyxOptions* o = list.GetPolyxOptions(app->GetFileName());
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->LangCount(), 1);

    // An entry without its path: the load fails with a message naming it,
    // the options stay as they were.
    ini.WriteString(QStringLiteral("Resource_DLL_Projects"), QStringLiteral("Item1"),
                    QStringLiteral("Deutsch*$00000C07*DEA"));
    // The active language is changed along with the damaged entry. If ActiveLang still reads DEU
    // afterwards, the load has applied nothing before it failed.
    ini.WriteString(QStringLiteral("Language"), QStringLiteral("ActiveLang"), QStringLiteral("DEA"));
    kx::MessageView().ClearAllMessages();
    kx::reloadProjectOptions(app);
    EXPECT_EQ(o->LangCount(), 1);
    EXPECT_EQ(o->ActiveLang(), QStringLiteral("DEU"));
    const QList<kx::HostMessage> messages = kx::MessageView().Messages();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().text.contains(QStringLiteral("Deutsch*$00000C07*DEA")))
        << qUtf8Printable(messages.last().text);

    // A project that never had options gets no entry from a damaged store.
    list.Delete(o);
    // The store is still damaged, but now the list has no entry. The failed load must not leave an
    // empty or half-filled one behind.
    kx::reloadProjectOptions(app);
    EXPECT_EQ(list.GetPolyxOptions(app->GetFileName()), nullptr);

    // Damaged project documents are refused with their name and cause.
    struct Case {
        QByteArray text;
    } cases[] = {
        {"<KestrixProject><PersonalityInfo>"},
        {"<Other/>"},
        {"<KestrixProject><PersonalityInfo><Option><Option "
         "Name=\"Personality\">X.Personality</Option></Option></PersonalityInfo></KestrixProject>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.constData());
        const QString name = path(QStringLiteral("bad.opr"));
        writeFile(name, c.text);
        try {
            kx::loadDocumentProject(name);
            // Reached when no exception came. An exception of another type is not caught here and
            // fails the test as well.
            ADD_FAILURE() << "loaded";
        } catch (const EProjectDocumentError& e) {
            EXPECT_TRUE(e.Message().contains(name)) << qUtf8Printable(e.Message());
        }
    }
    // None of the refused documents may leave options in the list.
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
