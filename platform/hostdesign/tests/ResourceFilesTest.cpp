// The project module's resource file: the version resource agrees byte for
// byte with what windres makes of the same VERSIONINFO statement; files
// read back with their other resources; bad files are refused; the module
// holds the ".res" beside its project file and saving the project writes it.
#include "hostdesign/ResourceFiles.h"
#include "hostdesign/ProjectDocuments.h"

#include "hostcore/ResourceLibraryCompiler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A bare name, looked up on the PATH. The tests that compare with it fail, and aren't skipped,
// where the program isn't installed.
const QString kWindres = QStringLiteral("x86_64-w64-mingw32-windres");

// A file that can't be opened gives empty bytes, just as an empty file does.
QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns nothing because ASSERT_TRUE needs a void function; on failure it leaves this helper
// only, and the test goes on. The file is closed on return, so another program can read it
// straight away.
void writeAll(const QString& name, const QByteArray& data)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Waits up to two minutes. A timeout or an exit code other than 0 marks the test as failed but
// doesn't stop it, and the program's error output goes into the failure message.
QByteArray run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// The strings are chosen for their differences: various lengths, an empty value and one with
// letters outside ASCII. The format pads strings to 32-bit boundaries, so lengths matter when
// bytes are compared.
TVersionInfo sampleInfo()
{
    TVersionInfo info;
    info.IncludeVersionInfo = true;
    info.MajorVersion = 2;
    info.MinorVersion = 7;
    info.Release = 1;
    info.Build = 300;
    info.Locale = 0x0407;
    info.Keys = {{QStringLiteral("CompanyName"), QStringLiteral("Kestrel Werke")},
                 {QStringLiteral("FileDescription"), QString()},
                 {QStringLiteral("FileVersion"), QStringLiteral("2.7.1.300")},
                 {QStringLiteral("Comments"), QStringLiteral("Gr\u00FC\u00DFe")}};
    return info;
}

// The statement that describes the same resource to a resource compiler.
QByteArray versionScript(const TVersionInfo& info, int fileType)
{
    // A language id holds the primary language in its low ten bits and the sublanguage above them:
    // 0x0407 gives "LANGUAGE 7, 1". Code page 65001 is UTF-8, which matches how the strings are
    // written below.
    QByteArray rc = "LANGUAGE " + QByteArray::number(info.Locale & 0x3FF) + ", " + QByteArray::number(info.Locale >> 10)
                    + "\n#pragma code_page(65001)\n";
    const QByteArray v = QByteArray::number(info.MajorVersion) + "," + QByteArray::number(info.MinorVersion) + ","
                         + QByteArray::number(info.Release) + "," + QByteArray::number(info.Build);
    // The string block is named after the language and the code page in hex: 0x0407 gives
    // "040704E4", where 04E4 is 1252, the same code page that the Translation value gives in
    // decimal.
    rc += "1 VERSIONINFO\nFILEVERSION " + v + "\nPRODUCTVERSION " + v
          + "\nFILEFLAGSMASK 0x3F\nFILEFLAGS 0\nFILEOS 0x40004\nFILETYPE " + QByteArray::number(fileType)
          + "\nFILESUBTYPE 0\nBEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n  BLOCK \""
          + QString::asprintf("%04X04E4", unsigned(info.Locale)).toLatin1() + "\"\n  BEGIN\n";
    // Each value ends with an explicit \0. Keys and values are put between quotes unescaped, so
    // the sample texts must hold no quotes or backslashes.
    for (const auto& kv : info.Keys)
        rc += "   VALUE \"" + kv.first.toUtf8() + "\", \"" + kv.second.toUtf8() + "\\0\"\n";
    rc += "  END\n END\n BLOCK \"VarFileInfo\"\n BEGIN\n  VALUE \"Translation\", " + QByteArray::number(info.Locale)
          + ", 1252\n END\nEND\n";
    return rc;
}

struct VersionCase {
    const char* what;
    TVersionInfo info;
    int fileType;
};

TEST(ResourceFiles, VersionResourceIsWhatWindresMakes)
{
    TVersionInfo noStrings = sampleInfo();
    noStrings.Keys.clear();
    // Another language as well, 0x040C, so the ids can't be right by being fixed: the script then
    // says "LANGUAGE 12, 1".
    noStrings.Locale = 1036;
    TVersionInfo oneString = sampleInfo();
    oneString.Keys = {{QStringLiteral("ProductName"), QStringLiteral("X")}};
    const VersionCase cases[] = {{"strings of every length, an empty one and non-ASCII", sampleInfo(), 2},
                                 {"no strings", noStrings, 1},
                                 {"one string of one character", oneString, 2}};
    QTemporaryDir dir;
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString rc = dir.filePath(QStringLiteral("v.rc"));
        const QString res = dir.filePath(QStringLiteral("v.res"));
        writeAll(rc, versionScript(c.info, c.fileType));
        run(kWindres, {QStringLiteral("-i"), rc, QStringLiteral("-o"), res});

        // Never loaded, so it starts without entries, and saving replaces what the case before
        // left under this name.
        TResourceFile mine(dir.filePath(QStringLiteral("mine.res")));
        mine.SetVersionInfo(c.info, std::uint32_t(c.fileType));
        mine.Save();
        // Compared as hex text, so that a failure prints something readable.
        EXPECT_EQ(readAll(mine.FileName()).toHex().toStdString(), readAll(res).toHex().toStdString());
    }
}

TEST(ResourceFiles, OtherResourcesStayAndTheVersionIsReplacedOrRemoved)
{
    QTemporaryDir dir;
    const QString rc = dir.filePath(QStringLiteral("a.rc"));
    const QString res = dir.filePath(QStringLiteral("a.res"));
    // One resource with a numbered type and name and one named by text, since the two are stored
    // differently.
    writeAll(rc, "STRINGTABLE\nBEGIN\n 7 \"Hallo\"\nEND\nMYDATA RCDATA\nBEGIN\n \"abc\"\nEND\n");
    run(kWindres, {QStringLiteral("-i"), rc, QStringLiteral("-o"), res});
    const QByteArray original = readAll(res);

    TResourceFile file(res);
    file.Load();
    // The empty entry that opens every ".res" file isn't counted among the entries.
    ASSERT_EQ(file.Entries().size(), 2);
    EXPECT_EQ(file.Entries()[1].Name.Text, QStringLiteral("MYDATA"));
    EXPECT_EQ(TResourceFile::Serialize(file.Entries()), original); // read and written alike
    // With no version resource there is nothing to remove, and the file must not count as modified
    // for having been asked.
    EXPECT_FALSE(file.RemoveVersionInfo());
    EXPECT_FALSE(file.Modified());

    TVersionInfo info = sampleInfo();
    file.SetVersionInfo(info);
    info.Build = 301;
    file.SetVersionInfo(info); // in place of the first
    EXPECT_TRUE(file.Modified());
    file.Save();
    TResourceFile again(res);
    again.Load();
    ASSERT_EQ(again.Entries().size(), 3);
    // Type 16 is the Windows type for version resources, and 1 is the name the script above uses
    // too. Two other resources plus one version make three entries, so the second SetVersionInfo
    // replaced the first.
    const TResourceEntry* version = again.Find(TResourceId::Of(16), TResourceId::Of(1));
    ASSERT_NE(version, nullptr);
    // The data must be that of build 301, not of the 300 set first.
    EXPECT_EQ(version->Data, kx::versionResourceData(info, TResourceFile::VFT_APP));
    EXPECT_EQ(version->Language, 0x0407);

    EXPECT_TRUE(again.RemoveVersionInfo());
    again.Save();
    // Adding and then removing the version gives the first bytes back, so the other resources kept
    // their content and their order.
    EXPECT_EQ(readAll(res), original);
}

TEST(ResourceFiles, BadFilesAreRefusedNamingTheFile)
{
    QTemporaryDir dir;
    TResourceFile good;
    // A single entry with a text type, a numbered name and four bytes of data, enough to have each
    // part of the format to damage.
    good.Put({TResourceId{0, QStringLiteral("T")}, TResourceId::Of(5), 0, 0x30, 0, 0, 0, "data"});
    const QByteArray bytes = TResourceFile::Serialize(good.Entries());
    QByteArray noEnd = bytes;
    noEnd[36] = 'X'; // the type's text loses its end when the header is cut short
    noEnd[4] = 40;
    // The offsets follow from the layout: the empty first entry takes 32 bytes, and each entry
    // starts with its data size and header size, four bytes each. Byte 4 is thus the first entry's
    // header size and byte 36 the second's. A header size of 4 can't even cover those two fields,
    // and 0xF0, 240, reaches past the end of the file.
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {{"empty", QByteArray()},
                 {"cut inside the data", bytes.left(bytes.size() - 4)},
                 {"cut inside a header", bytes.left(40)},
                 {"no empty first entry", bytes.mid(32)},
                 {"header size too small", QByteArray(bytes).replace(4, 1, "\x04")},
                 {"header size beyond the data", QByteArray(bytes).replace(36, 1, "\xF0")},
                 {"name without end", noEnd}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = dir.filePath(QStringLiteral("bad.res"));
        writeAll(name, c.data);
        TResourceFile file(name);
        try {
            file.Load();
            // Reached only when Load accepts the bad file. An exception of another type isn't
            // caught here and fails the test as well.
            ADD_FAILURE() << "read";
        } catch (const EResourceFileError& e) {
            EXPECT_TRUE(e.Message().contains(name)) << e.Message().toStdString();
        }
    }
}

TEST(ResourceFiles, TheModuleHoldsItsResFileAndSavingTheProjectWritesIt)
{
    QTemporaryDir dir;
    const QString projFile = dir.filePath(QStringLiteral("Lib.kpxproj"));
    const auto project = kx::newDocumentProject(projFile, QStringLiteral("Ornith.Personality"));
    // The functions for a module's resource file take a plain IInterface, so the project is passed
    // through its IOTAProject side.
    const IPtr<IInterface> asInterface(static_cast<IOTAProject*>(project.get()));
    EXPECT_EQ(kx::moduleResourceFile(asInterface), nullptr); // no ".res" beside it
    EXPECT_EQ(kx::moduleResourceFile(IPtr<IInterface>()), nullptr);

    // Makes the file in memory only, named after the project. The module holds it, and asking
    // again gives the same object, so the test must not delete the pointer.
    TResourceFile* res = kx::newModuleResourceFile(asInterface);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->FileName(), dir.filePath(QStringLiteral("Lib.res")));
    EXPECT_EQ(kx::moduleResourceFile(asInterface), res);
    TVersionInfo info = sampleInfo();
    res->SetVersionInfo(info, TResourceFile::VFT_DLL);
    // Saving the project also writes the held resource file, which afterwards no longer counts as
    // modified.
    kx::saveDocumentProject(project);
    EXPECT_FALSE(res->Modified());
    ASSERT_TRUE(QFile::exists(res->FileName()));

    // A project opened later finds the file beside it.
    const auto reopened = kx::loadDocumentProject(projFile);
    TResourceFile* found = kx::moduleResourceFile(IPtr<IInterface>(static_cast<IOTAProject*>(reopened.get())));
    ASSERT_NE(found, nullptr);
    // The test never calls Load on this one; its entries were read when the module looked for the
    // file.
    ASSERT_NE(found->Find(TResourceId::Of(16), TResourceId::Of(1)), nullptr);
    // Only lets go of the object held for the module. The file stays on disk, yet the module isn't
    // given it again.
    kx::releaseModuleResourceFile(IPtr<IInterface>(static_cast<IOTAProject*>(reopened.get())));
    EXPECT_EQ(kx::moduleResourceFile(IPtr<IInterface>(static_cast<IOTAProject*>(reopened.get()))), nullptr);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Lib.res"))));

    // Linked into a library, pefile reads the version back.
    writeAll(dir.filePath(QStringLiteral("Lib.OPR")), "library Lib;\n{$R 'Lib.res'}\n{$E DEU}\nbegin\nend.\n");
    QStringList messages;
    // The option sends the output to the temporary directory. The $E line in the source sets the
    // extension, which is why Lib.DEU is read below.
    ASSERT_TRUE(kx::compileResourceLibrary(dir.filePath(QStringLiteral("Lib.OPR")), QStringLiteral(" -E") + dir.path(),
                                           true, &messages))
        << messages.join(QLatin1Char('\n')).toStdString();
    // The fixed version info packs two numbers into each 32-bit half: major 2 and minor 7 are
    // 0x00020007, release 1 and build 300 are 0x0001012C. The script takes them apart again, so an
    // independent reader confirms the layout.
    const QString script =
        QStringLiteral("import pefile,sys\n"
                       "pe=pefile.PE(sys.argv[1])\n"
                       "f=pe.VS_FIXEDFILEINFO[0]\n"
                       "print('version',f.FileVersionMS>>16,f.FileVersionMS&0xffff,f.FileVersionLS>>16,f.FileVersionLS&"
                       "0xffff,'type',f.FileType)\n"
                       "for fi in pe.FileInfo[0]:\n"
                       "  if fi.Key==b'StringFileInfo':\n"
                       "    for st in fi.StringTable:\n"
                       "      print('table',st.LangID.decode())\n"
                       "      for k,v in st.entries.items(): print('value',k.decode(),'=',v.decode())\n"
                       "  if fi.Key==b'VarFileInfo':\n"
                       "    for var in fi.Var: print('translation',var.entry)\n");
    // Needs the pefile module for the system's Python; without it the script exits with an error,
    // which run() reports.
    const QString py = QString::fromUtf8(run(QStringLiteral("/usr/bin/python3"),
                                             {QStringLiteral("-c"), script, dir.filePath(QStringLiteral("Lib.DEU"))}));
    EXPECT_TRUE(py.contains(QStringLiteral("version 2 7 1 300 type 2"))) << py.toStdString();
    EXPECT_TRUE(py.contains(QStringLiteral("table 040704E4"))) << py.toStdString();
    EXPECT_TRUE(py.contains(QStringLiteral("value CompanyName = Kestrel Werke"))) << py.toStdString();
    EXPECT_TRUE(py.contains(QStringLiteral("value Comments = Gr\u00FC\u00DFe"))) << py.toStdString();
    // 0x04e4 is code page 1252 from the Translation value; the table name checked above spells the
    // same number in capitals.
    EXPECT_TRUE(py.contains(QStringLiteral("0x04e4"))) << py.toStdString();
}

} // namespace
