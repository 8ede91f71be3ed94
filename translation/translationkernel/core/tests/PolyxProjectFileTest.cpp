// Translation project files: the ini view over XML elements, the
// personality table, the six readers, and the XML translation project
// written with its backups (and accepted by xmllint).
#include "KernelTestSupport.h"

#include "translationkernel/PolyxProjectFile.h"

#include "rtl/Exceptions.h"

#include <kxtest/QtPrinters.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace projectfiletest {

// Attribute text for the root element of the older XML projects. The MSBuild form below gives the
// inner KestrixProject no namespace of its own, so there it inherits the one of the outer element.
const QString NS = QStringLiteral("xmlns=\"http://example.invalid/Brightwork\"");

// Gives each test its own temporary folder, which goes away with the fixture, so files of one test
// are not seen by another.
class ProjectFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Missing parent folders are made first, so a test can write "m/a.kpxproj" straight away. The
    // file is closed when the function returns, and the full path can go directly to a reader.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString file = path(name);
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return file;
    }
    // A file that cannot be opened reads as empty, so a comparison with real content fails instead
    // of stopping the test.
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
};

// The languages of a project as "LCID ext xlat path" lines.
QStringList langs(TPolyxBaseProjectFile* p)
{
    QStringList out;
    for (int i = 0; i < p->LangCount(); ++i) {
        const TPolyxLang* l = p->GetLang(i);
        // The LCID is printed in hex without leading zeros. An empty translation folder shows as
        // two spaces in a row, as in "407 .DEU  /dir/DEU/".
        out << QStringLiteral("%1 %2 %3 %4").arg(l->LocaleID(), 0, 16).arg(l->Ext(), l->XlatPath(), l->Path());
    }
    return out;
}

// One line per source file, "name|resource name|type". A file without a type ends in "|", as in
// "notes.txt||" with the resource name between the bars.
QStringList sources(TPolyxBaseProjectFile* p)
{
    QStringList out;
    for (int i = 0; i < p->SourceFiles().Count(); ++i)
        out << p->SourceFiles()[i] + QLatin1Char('|') + p->SourceFiles().GetResName(i) + QLatin1Char('|')
                   + p->SourceFiles().Get2(i);
    return out;
}

// An older XML project (or group) with the given personality element body.
QByteArray kpx(const QString& personality, const QByteArray& inner, const QByteArray& type = QByteArray())
{
    QByteArray info = "<PersonalityInfo><Option><Option Name=\"Personality\">" + personality.toUtf8() + "</Option>";
    // The project type is written only when one is given, so the readers can be tried both with
    // and without that option.
    if (!type.isEmpty()) info += "<Option Name=\"ProjectType\">" + type + "</Option>";
    info += "</Option></PersonalityInfo>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<KestrixProject " + NS.toUtf8() + ">" + info + "<"
           + personality.toUtf8() + ">" + inner + "</" + personality.toUtf8() + "></KestrixProject>";
}

// The same body in MSBuild form. The empty PropertyGroup comes first, so a reader has to look past
// it, and there is no PersonalityInfo: the personality shows only in the name of the inner
// element.
QByteArray msbuild(const QString& personality, const QByteArray& inner)
{
    return "<Project xmlns=\"http://example.invalid/msbuild\"><PropertyGroup/><ProjectExtensions><KestrixProject><"
           + personality.toUtf8() + ">" + inner + "</" + personality.toUtf8()
           + "></KestrixProject></ProjectExtensions></Project>";
}

// A resource-module list with the fields parted by "*": description, LCID in hex with "$",
// extension, folder. Item1 leaves its extension empty on purpose. Source files are "name*type",
// while misc files are a bare name.
const QByteArray kOrnithRdp =
    "<Language><Language Name=\"ProjectLang\">$00000409</Language></Language>"
    "<Resource_DLL_Projects><Resource_DLL_Projects Name=\"Item0\">Deutsch*$00000407*DEU*DEU</Resource_DLL_Projects>"
    "<Resource_DLL_Projects Name=\"Item1\">Francais*$0000040C**fr\\sub</Resource_DLL_Projects></Resource_DLL_Projects>"
    "<RDP_Source_Files><RDP_Source_Files Name=\"Item0\">Main.ofm*ofm</RDP_Source_Files></RDP_Source_Files>"
    "<Misc_Files><Misc_Files Name=\"Item0\">notes.txt</Misc_Files></Misc_Files>";

TEST(TXmlIniFile, StoresSectionsAsElementsWithNamedKeys)
{
    QDomDocument doc;
    QDomElement root = doc.appendChild(doc.createElement(QStringLiteral("Root"))).toElement();
    // The ini object works directly on the given element, so its writes can be checked in the
    // document at once.
    TXmlIniFile ini(root);
    ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("BaseLang"), 1033);
    // A blank and a backslash cannot stand in an element name; both become "_", and the key is
    // changed in the same way.
    ini.WriteString(QStringLiteral("My Section\\x"), QStringLiteral("a key"), QStringLiteral("v"));
    ini.WriteBool(QStringLiteral("Options"), QStringLiteral("Flag"), true);
    // Writing an existing key replaces its text in place: BaseLang stays ahead of Flag and is not
    // added a second time.
    ini.WriteString(QStringLiteral("Options"), QStringLiteral("BaseLang"), QStringLiteral("1031"));
    EXPECT_EQ(doc.toString(-1),
              QStringLiteral("<Root><Options><Options Name=\"BaseLang\">1031</Options>"
                             "<Options Name=\"Flag\">True</Options></Options>"
                             "<My_Section_x><My_Section_x Name=\"a_key\">v</My_Section_x></My_Section_x></Root>"));
    // Reading changes the names as writing does, so the original spelling finds the entry.
    EXPECT_EQ(ini.ReadString(QStringLiteral("My Section\\x"), QStringLiteral("a key"), QString()), QStringLiteral("v"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Options"), QStringLiteral("none"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("BaseLang"), 5), 1031);
    // A missing key gives 0 and not the default 5, whereas the text "v" below, which is no number,
    // does give 5.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("none"), 5), 0);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("My Section\\x"), QStringLiteral("a key"), 5), 5);
    struct BoolCase {
        const char* text;
        bool deflt;
        bool expected;
    };
    // Only the exact text "True" counts as true. An empty text gives the default, and other text,
    // "true" and "1" included, is false even where the default is true.
    for (const BoolCase& c :
         {BoolCase{"True", false, true}, BoolCase{"true", true, false}, BoolCase{"TRUE", true, false},
          BoolCase{"1", true, false}, BoolCase{"", true, true}, BoolCase{"", false, false}}) {
        ini.WriteString(QStringLiteral("B"), QStringLiteral("k"), QString::fromLatin1(c.text));
        EXPECT_EQ(ini.ReadBool(QStringLiteral("B"), QStringLiteral("k"), c.deflt), c.expected) << c.text;
    }
    // A missing key gives the default, as an empty text does.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("B"), QStringLiteral("missing"), true));

    TStringList list;
    list.Add(QStringLiteral("stale"));
    // The list is emptied before it is filled: "stale" is gone afterwards.
    ini.ReadSection(QStringLiteral("Options"), list);
    EXPECT_EQ(list.toQStringList(), (QStringList{"BaseLang", "Flag"}));
    ini.ReadSectionValues(QStringLiteral("Options"), list);
    EXPECT_EQ(list.toQStringList(), (QStringList{"BaseLang=1031", "Flag=True"}));
    // An unknown section also empties the list, so the values of the previous call do not stay
    // behind.
    ini.ReadSection(QStringLiteral("Nothing"), list);
    EXPECT_EQ(list.Count(), 0);
    // Sections: only children that hold text, and the list is not cleared.
    root.appendChild(doc.createElement(QStringLiteral("Leaf")));
    list.Add(QStringLiteral("kept"));
    ini.ReadSections(list);
    EXPECT_EQ(list.toQStringList(), (QStringList{"kept", "Leaf"}));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("Options")));
    // Removes one key and leaves its section with the rest; the next call takes a whole section
    // out, again by its unchanged name.
    ini.DeleteKey(QStringLiteral("Options"), QStringLiteral("Flag"));
    ini.EraseSection(QStringLiteral("My Section\\x"));
    // Section B is left from the boolean cases, the last of which wrote an empty text.
    EXPECT_EQ(doc.toString(-1), QStringLiteral("<Root><Options><Options Name=\"BaseLang\">1031</Options></Options>"
                                               "<B><B Name=\"k\"></B></B><Leaf/></Root>"));
}

TEST(PolyxPersonalities, CodesIgnoreLetterCase)
{
    EXPECT_EQ(PolyxPersonalities.size(), 8);
    EXPECT_EQ(PolyxPersonalityCode(QStringLiteral("qdk.personality")), 7);
    EXPECT_EQ(PolyxPersonalityCode(QStringLiteral("Corvane.Personality")), 4);
    // Code 0 stands for an unknown or empty personality, so a known one can be told by a code
    // other than 0.
    EXPECT_EQ(PolyxPersonalityCode(QStringLiteral("Other.Personality")), 0);
    EXPECT_EQ(PolyxPersonalityCode(QString()), 0);
}

// The same list object is loaded twice. A count of 1 after the second load shows that a load
// replaces what the list held.
TEST_F(ProjectFiles, QdkFilesWithAndWithoutRoot)
{
    // Root names the temporary folder while the file lies in "p" below it, so paths relative to
    // Root and paths relative to the file can be told apart.
    const QString withRoot = write(QStringLiteral("p/a.qdk"), "[Environment]\nLCID=1033\nRoot=" + dir_.path().toUtf8()
                                                                  + "\n"
                                                                    "[Extensions]\nx=DEU,$00000407,"
                                                                  + dir_.path().toUtf8()
                                                                  + "/p/de\n"
                                                                    "[Files]\n1=Main.ofm,ofm\n2=\"My File.rc\",rc\n");
    TPolyxBaseProjectFileList list;
    list.LoadFromQDKFile(withRoot);
    ASSERT_EQ(list.GetCount(), 1);
    TPolyxBaseProjectFile* p = list.GetProject(0);
    EXPECT_TRUE(p->ReadOnly());
    EXPECT_EQ(p->BaseLang(), 1033u);
    // The language folder is made relative to Root, giving "p\de\", and that is then joined to the
    // project's own folder "p"; so "p" appears twice in the full path.
    EXPECT_EQ(langs(p), (QStringList{QStringLiteral("407 DEU p\\de\\ %1/p/p/de/").arg(dir_.path())}));
    // The quotes around a name with a blank are removed.
    EXPECT_EQ(sources(p), (QStringList{"Main.ofm|Main.ofm|ofm", "My File.rc|My File.rc|rc"}));

    // The LCID may be written in decimal as well: 1036 is $40C and 1040 is $410.
    const QString noRoot = write(QStringLiteral("p/b.qdk"), "[Extensions]\nx=FRA,1036,fr\ny=ITA,1040,../it\n");
    list.LoadFromQDKFile(noRoot);
    ASSERT_EQ(list.GetCount(), 1);
    // Without an LCID entry the base language is 0, unlike the IDE projects, which fall back to
    // English.
    EXPECT_EQ(list.GetProject(0)->BaseLang(), 0u);
    // Without Root the folders are taken as they stand, with backslashes and one added at the end;
    // ".." is kept in the full path and not resolved.
    EXPECT_EQ(langs(list.GetProject(0)),
              (QStringList{QStringLiteral("40c FRA fr\\ %1/p/fr/").arg(dir_.path()),
                           QStringLiteral("410 ITA ..\\it\\ %1/p/../it/").arg(dir_.path())}));
    EXPECT_THROW(list.LoadFromQDKFile(path(QStringLiteral("missing.qdk"))), Exception);
}

TEST_F(ProjectFiles, TranslationProjectIsWrittenWithBackupsAndReadBack)
{
    TPolyxBaseProjectFileList list;
    // The project gets no file name here; the name comes from SaveAs.
    TPolyxBaseProjectFile* p = list.Add(QString());
    p->SetBaseLang(0x409);
    TPolyxLang* de = p->AddLang(0x407);
    de->SetExt(QStringLiteral("DEU"));
    de->SetXlatPath(QStringLiteral("DEU"));
    TPolyxLang* fr = p->AddLang(0x40C);
    fr->SetExt(QStringLiteral("FRA"));
    // The folder is stored with a backslash, yet the file has to end up in the real subfolder
    // lang/FRA.
    fr->SetXlatPath(QStringLiteral("lang\\FRA"));
    p->SourceFiles().AddPair(QStringLiteral("src\\Main.ofm"), QStringLiteral("src\\Main.ofm"), QStringLiteral("ofm"));
    const QString base = path(QStringLiteral("proj/trans.xml"));
    // Two saves are needed: the first finds nothing to back up, the second finds the files of the
    // first.
    for (int round = 0; round < 2; ++round) list.SaveAs(base);
    // A save writes the base file and one file of the same name in the folder of each language.
    const QStringList files{base, path(QStringLiteral("proj/DEU/trans.xml")),
                            path(QStringLiteral("proj/lang/FRA/trans.xml"))};
    for (const QString& f : files) {
        const QByteArray bytes = read(f);
        EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << f.toStdString();
        EXPECT_TRUE(bytes.contains("<KestrixProject xmlns=\"" + PolyxProjectNamespace.toUtf8() + "\">"))
            << bytes.constData();
        for (const char* attribute : {"FileName=\"src\\Main.ofm\"", "FileType=\"ofm\"", "ContainerId=\"\""})
            EXPECT_TRUE(bytes.contains(attribute)) << attribute << bytes.constData();
        // The second save kept the first one's file as the backup.
        EXPECT_EQ(read(PolyxMakeBackupFileName(f)), bytes);
    }
    // Items are numbered from 0, so the second language is Item1. The LCID has eight hex digits
    // after "$".
    EXPECT_TRUE(read(base).contains("<Languages Name=\"Item1\">$0000040C*FRA*lang\\FRA</Languages>"));

    TPolyxBaseProjectFileList back;
    back.LoadFromProjectFile(base);
    ASSERT_EQ(back.GetCount(), 1);
    TPolyxBaseProjectFile* b = back.GetProject(0);
    // A translation project read from its base file can be changed, in contrast to the projects
    // taken from IDE files.
    EXPECT_FALSE(b->ReadOnly());
    EXPECT_EQ(b->BaseLang(), 0x409u);
    const QString dir = path(QStringLiteral("proj"));
    // Both languages come back, with their folders resolved against the folder of the base file.
    EXPECT_EQ(langs(b), (QStringList{QStringLiteral("407 DEU DEU %1/DEU").arg(dir),
                                     QStringLiteral("40c FRA lang\\FRA %1/lang/FRA").arg(dir)}));
    EXPECT_EQ(sources(b), (QStringList{"src\\Main.ofm|src\\Main.ofm|ofm"}));
    // The file in a language folder is a project by itself: it holds that one language, its
    // translation folder is empty because the file already lies there, and it is read-only.
    back.LoadFromProjectFile(files[2]);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_TRUE(back.GetProject(0)->ReadOnly());
    EXPECT_EQ(langs(back.GetProject(0)), (QStringList{QStringLiteral("40c FRA  %1/lang/FRA/").arg(dir)}));

    // Read-only projects of IDE files and lists of two are not written.
    const QString ide = write(QStringLiteral("ide.kpxproj"), kpx(QStringLiteral("Ornith.Personality"), kOrnithRdp));
    back.LoadFromProjectFile(ide);
    back.SaveAs(path(QStringLiteral("nothing.xml")));
    // A second project in the list; from here on SaveAs must write nothing, although the first one
    // alone was saved above.
    list.Add(QString());
    list.SaveAs(path(QStringLiteral("nothing.xml")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nothing.xml"))));

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // The skip leaves the test at this point, so checks that do not need xmllint have to stand
    // above it.
    if (xmllint.isEmpty()) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    for (const QString& f : files) {
        QProcess lint;
        // The tool checks well-formedness: it prints no output document and may not use the
        // network.
        lint.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), f});
        // False as well when the program did not start, so the exit code below is read only after
        // a finished run.
        ASSERT_TRUE(lint.waitForFinished(60000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    }
}

TEST_F(ProjectFiles, IdeProjectsOlderXmlAndMSBuild)
{
    // Runs the same body through both containers; the older XML and the MSBuild form must give
    // equal projects, here also under two different personalities.
    for (const bool msb : {false, true}) {
        const QString file =
            msb ? write(QStringLiteral("app.oproj"), msbuild(QStringLiteral("Corvane.Personality"), kOrnithRdp))
                : write(QStringLiteral("app.kpxproj"), kpx(QStringLiteral("Ornith.Personality"), kOrnithRdp));
        TPolyxBaseProjectFileList list;
        // The caller picks the reader for the form; the list does not do it here from the file's
        // extension.
        if (msb) list.LoadFromMSBuildProjectFile(file);
        else list.LoadFromProjectFile(file);
        ASSERT_EQ(list.GetCount(), 1);
        TPolyxBaseProjectFile* p = list.GetProject(0);
        EXPECT_TRUE(p->ReadOnly());
        EXPECT_EQ(p->BaseLang(), 0x409u);
        // The empty extension field drops out: the folder moves up.
        EXPECT_EQ(langs(p), (QStringList{QStringLiteral("407 DEU DEU %1/DEU").arg(dir_.path()),
                                         QStringLiteral("40c fr\\sub  %1/").arg(dir_.path())}));
        // Misc files follow the source files in the same list and have no type.
        EXPECT_EQ(sources(p), (QStringList{"Main.ofm|Main.ofm|ofm", "notes.txt|notes.txt|"}));
    }
    // Without the resource-module section there is no project; the
    // default base language is English.
    TPolyxBaseProjectFileList list;
    list.LoadFromProjectFile(write(QStringLiteral("plain.kpxproj"), kpx(QStringLiteral("Ornith.Personality"), "")));
    EXPECT_EQ(list.GetCount(), 0);
    list.LoadFromProjectFile(write(QStringLiteral("en.kpxproj"),
                                   kpx(QStringLiteral("Ornith.Personality"),
                                       "<Resource_DLL_Projects><Resource_DLL_Projects Name=\"Item0\">x*$407*DEU*DEU"
                                       "</Resource_DLL_Projects></Resource_DLL_Projects>")));
    // The value 9 is the plain language number of English without a region, unlike the $409 read
    // above. The short form "$407" in the entry is accepted too.
    EXPECT_EQ(list.GetProject(0)->BaseLang(), 9u);
    // A resource-module project.
    list.LoadFromProjectFile(
        write(QStringLiteral("DEU/app.kpxproj"),
              kpx(QStringLiteral("W32ResourceDLL.Personality"),
                  "<Options><Options Name=\"BaseLang\">1033</Options><Options Name=\"LCID\">1031</Options>"
                  "<Options Name=\"TargetName\">app.DEU</Options></Options>"
                  "<FileList><File FileName=\"a.ofm\" FileType=\"ofm\"/><File FileName=\"\"/>"
                  "<File FileName=\"b.rc\"/><Other FileName=\"c\"/></FileList>")));
    ASSERT_EQ(list.GetCount(), 1);
    // The extension is cut from the target name and keeps its dot, "app.DEU" giving ".DEU". The
    // LCID 1031 is $407, and the language's folder is the one the project lies in.
    EXPECT_EQ(langs(list.GetProject(0)), (QStringList{QStringLiteral("407 .DEU  %1/DEU/").arg(dir_.path())}));
    // An entry with an empty name and an element that is not a File are passed over; a File
    // without a type stays in the list with an empty one.
    EXPECT_EQ(sources(list.GetProject(0)), (QStringList{"a.ofm|a.ofm|ofm", "b.rc|b.rc|"}));
}

TEST_F(ProjectFiles, GroupsReadOnlyTheIdeProjectsOfTheirMembers)
{
    // Five members of different kinds: "a" and "b" have a resource-module section, "res" is itself
    // a resource module, "plain" has no such section, and "t" is a package project. The groups
    // below refer to them in various spellings.
    write(QStringLiteral("m/a.kpxproj"), kpx(QStringLiteral("Ornith.Personality"), kOrnithRdp));
    write(QStringLiteral("m/res.kpxproj"), kpx(QStringLiteral("W32ResourceDLL.Personality"), "<Options/>"));
    write(QStringLiteral("m/plain.kpxproj"), kpx(QStringLiteral("Corvane.Personality"), ""));
    write(QStringLiteral("m/b.oproj"), msbuild(QStringLiteral("Corvane.Personality"), kOrnithRdp));
    write(QStringLiteral("m/t.oproj"), msbuild(QStringLiteral("QDK.Personality"), ""));
    // Targets lists the members by name, and a further key per name gives the path. The doubled
    // blank and the name "empty", which has no path, must do no harm; the paths are relative with
    // either slash, or absolute.
    const QString group = write(QStringLiteral("all.kpxgroup"),
                                kpx(QStringLiteral("Default.Personality"),
                                    "<Projects><Projects Name=\"Targets\">a  res plain empty</Projects><Projects "
                                    "Name=\"a\">m\\a.kpxproj</Projects>"
                                    "<Projects Name=\"res\">m/res.kpxproj</Projects><Projects Name=\"plain\">"
                                        + dir_.path().toUtf8() + "/m/plain.kpxproj</Projects></Projects>"));
    TPolyxBaseProjectFileList list;
    list.LoadFromProjectGroup(group);
    // Out of four targets one project is left: "res" is a resource module, "plain" has no section
    // for them, and "empty" leads to no file.
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetProject(0)->FileName(), path(QStringLiteral("m/a.kpxproj")));

    // Members are the Include values of the Projects elements, whose name counts in capitals too:
    // m/a.kpxproj is listed under PROJECTS and is found below. The empty Include and the element
    // Other are passed over.
    const QString msbGroup =
        write(QStringLiteral("all.groupproj"),
              "<Project xmlns=\"http://example.invalid/msbuild\"><ItemGroup>"
              "<Projects Include=\"m\\b.oproj\"/><PROJECTS Include=\"m/a.kpxproj\"/><Projects Include=\"\"/>"
              "<Projects Include=\"m/t.oproj\"/><Other Include=\"m/x\"/></ItemGroup><itemgroup>"
              "<projects Include=\"m/res.kpxproj\"/></itemgroup></Project>");
    list.LoadFromMSBProjectGroup(msbGroup);
    // Two projects in the order of the document. A group of this kind may hold an older XML
    // project as well, and the package project "t" is dropped silently, though the same content
    // raises an error when it is opened alone in ErrorsNameTheFile.
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetProject(0)->FileName(), path(QStringLiteral("m/b.oproj")));
    EXPECT_EQ(list.GetProject(1)->FileName(), path(QStringLiteral("m/a.kpxproj")));
}

TEST_F(ProjectFiles, ErrorsNameTheFile)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int reader; // 0 project, 1 MSBuild, 2 group, 3 MSBuild group
        // Text that must occur in the message, with %1 replaced by the full file name. An empty
        // text matches every message, so such a case asks only that an exception comes.
        const char* message;
    };
    const Case cases[] = {
        {"none.kpxproj", "<KestrixProject><PersonalityInfo/></KestrixProject>", 0, "Unable to open project file '%1'"},
        {"top.kpxproj", "<Other/>", 0, "Unable to open project file '%1'"},
        {"odd.kpxproj", kpx(QStringLiteral("Odd.Personality"), ""), 0,
         "Unable to open project file %1. (Unknown personality Odd.Personality)"},
        {"type.kpxproj", kpx(QStringLiteral("QDK.Personality"), "", "Half"), 0,
         "Unable to open project file %1. (Unknown project type Half)"},
        {"qdk.oproj", msbuild(QStringLiteral("QDK.Personality"), ""), 1,
         "Unable to open project file %1. (Unknown project type )"},
        {"empty.oproj", "<Project><ProjectExtensions><KestrixProject/></ProjectExtensions></Project>", 1,
         "Unable to open project file '%1'"},
        {"none.kpxgroup", "<KestrixProject/>", 2, "Unable to open project group '%1'"},
        {"odd.kpxgroup", kpx(QStringLiteral("Ornith.Personality"), ""), 2,
         "Unable to open project file %1. (Unknown personality Ornith.Personality)"},
        {"none.groupproj", "<Other/>", 3, "Unable to open project group '%1'"},
        {"broken.kpxproj", "<KestrixProject><unclosed></KestrixProject>", 0, "line"},
        {"entity.kpxproj",
         "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><KestrixProject>&e;</KestrixProject>", 0, ""},
    };
    for (const Case& c : cases) {
        const QString file = write(QString::fromLatin1(c.name), c.bytes);
        TPolyxBaseProjectFileList list;
        // A project already in the list, to see what a failed load does with it.
        list.Add(QStringLiteral("before"));
        try {
            switch (c.reader) {
            case 0: list.LoadFromProjectFile(file); break;
            case 1: list.LoadFromMSBuildProjectFile(file); break;
            case 2: list.LoadFromProjectGroup(file); break;
            default: list.LoadFromMSBProjectGroup(file); break;
            }
            // Reached only when no exception came, which is a failure in every case of the table.
            ADD_FAILURE() << c.name << " was read";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.message).replace(QStringLiteral("%1"), file)))
                << c.name << ": " << e.Message().toStdString();
            EXPECT_FALSE(e.Message().contains(QStringLiteral("root:"))) << "no outside entity is read";
        }
        // The earlier project is gone even though the load failed; unlike the repository, the list
        // does not keep its previous content.
        EXPECT_EQ(list.GetCount(), 0) << c.name;
    }
}

} // namespace projectfiletest
