// What the importer asks of the program it runs in: the answers of a program
// without a project (the command-line importer's), the host's answers that
// the package installs, and the command-line importer itself, which links
// the importer alone and writes what the package's writers write.
#include "webserviceeditors/ImporterHost.h"
#include "SchemaTestSupport.h"
#include "webserviceeditors/WSDLCppWriter.h"
#include "webserviceeditors/WSDLImpWriter.h"
#include "webserviceeditors/WSDLImporter.h"
#include "webserviceeditors/WSDLPasWriter.h"

#include "hostcore/Folders.h"
#include "hostdesign/ProjectModel.h"
#include "kxtest/PackageUnits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Puts the host's answers back after each case.
class ImporterHost : public ::testing::Test {
protected:
    // Two of the three things undone here are process-wide: the installed answers and the
    // environment variable. The projects opened by openProject are closed last. A case that
    // skipped this would leave its folder or project for the next one to see.
    void TearDown() override
    {
        SetImporterHost(&installed_);
        qunsetenv("KPX_BIN_DIR");
        kx::closeAllProjects();
    }
    // A project holding these files, open as the active one.
    static void openProject(std::initializer_list<const char*> files)
    {
        // The files are added before the project is opened, so the project that becomes active
        // already holds them.
        const IPtr<IOTAProject> project = kx::newProject("/work/Calc.oproj");
        for (const char* file : files) dynamic_cast<TConfigurableProject*>(project.get())->AddFile(file);
        kx::openProject(project);
    }
    // The unit names the two writers choose for "Quotes" against the project.
    static QStringList outFiles()
    {
        // Neither writer gets an importer, since only the choice of the unit name is wanted. The
        // Pascal name comes first in the result and the C++ name second, which is the order the
        // cases below compare.
        TWSDLPasWriter pas;
        TWSDLCppWriter cpp;
        pas.SetOutFile("Quotes", true);
        cpp.SetOutFile("Quotes", true);
        return {pas.OutFile(), cpp.OutFile()};
    }
    // Removing the host gives back the answers that were in force, so this initializer both saves
    // them and starts each case with no host. A case that wants the package's answers has to
    // install installed_ itself.
    const TImporterHost installed_ = SetImporterHost(nullptr);
    QTemporaryDir tmp_;
};

// Sets up a host folder and a project that would change the answers if the importer could see
// them, then shows that it sees neither.
TEST_F(ImporterHost, WithoutTheHostThereIsNoProjectAndTheFolderIsTheProgramsOwn)
{
    // Gives the host a folder that differs from the program's own, so that the two answers can be
    // told apart below.
    qputenv("KPX_BIN_DIR", tmp_.path().toUtf8());
    openProject({"/work/Quotes.pas", "/work/Quotes.cpp"});
    EXPECT_EQ(ImporterBinDir(), QDir::cleanPath(QCoreApplication::applicationDirPath()));
    // The host does follow the variable set above, which shows that the default answer does not
    // come from the host.
    EXPECT_NE(ImporterBinDir(), fnBinDir());
    EXPECT_FALSE(ImporterFileInProject("Quotes.pas"));
    // The open project holds both Quotes files. If it were asked, the names would move on to
    // Quotes1, as they do in the later cases.
    EXPECT_EQ(outFiles(), QStringList({"Quotes", "Quotes"}));
}

// With the package's answers installed the same questions follow the environment variable and the
// active project.
TEST_F(ImporterHost, ThePackageAnswersWithTheHostsFolderAndActiveProject)
{
    // Both members are tested before use, because an absent answer would quietly fall back to the
    // default and the later checks would fail for a less obvious reason.
    ASSERT_TRUE(installed_.BinDir && installed_.FileInProject) << "the package's start installs both answers";
    SetImporterHost(&installed_);
    qputenv("KPX_BIN_DIR", tmp_.path().toUtf8());
    openProject({"/work/Quotes.pas", "/work/Quotes1.pas", "/work/Quotes.cpp"});
    EXPECT_EQ(ImporterBinDir(), QDir::cleanPath(tmp_.path()));
    // Only the file name counts, without its folder and without regard to case:
    // "/elsewhere/quotes.PAS" matches "/work/Quotes.pas".
    EXPECT_TRUE(ImporterFileInProject("/elsewhere/quotes.PAS"));
    EXPECT_FALSE(ImporterFileInProject("Quotes2.pas"));
    // Each writer adds a number until the project has no file of that name with its own extension.
    // Quotes.pas and Quotes1.pas are taken, so Pascal gets Quotes2; of the C++ names only
    // Quotes.cpp is taken, so C++ gets Quotes1.
    EXPECT_EQ(outFiles(), QStringList({"Quotes2", "Quotes1"}));
}

// Installs a host with one of its two answers set, once for each, and checks that the other
// question still gets the answer of a program without a project.
TEST_F(ImporterHost, AnAnswerLeftOutKeepsItsDefault)
{
    // Static, so that the lambda below can use it without a capture. It outlives one run of the
    // case, so it is cleared before use.
    static QStringList asked;
    asked.clear();
    const struct {
        bool folder, project;
        QStringList names;
    } cases[] = {
        {true, false, {"Quotes", "Quotes"}},
        {false, true, {"Quotes1", "Quotes1"}},
    };
    // The open project holds both names, yet the round without FileInProject must leave the names
    // alone, since nothing then asks the project.
    openProject({"/work/Quotes.pas", "/work/Quotes.cpp"});
    for (const auto& c : cases) {
        // A new host for each round, so an answer set in the first round is not carried into the
        // second.
        TImporterHost host;
        if (c.folder) host.BinDir = [] { return QStringLiteral("/opt/ide/bin"); };
        if (c.project)
            host.FileInProject = [](const QString& file) {
                asked << file;
                return file == QLatin1String("Quotes.pas") || file == QLatin1String("Quotes.cpp");
            };
        SetImporterHost(&host);
        EXPECT_EQ(ImporterBinDir(),
                  c.folder ? "/opt/ide/bin" : QDir::cleanPath(QCoreApplication::applicationDirPath()));
        EXPECT_EQ(outFiles(), c.names);
    }
    // Only the second round records anything. Each writer asks twice: the plain name is taken, the
    // name with 1 is free, and the search stops there. The Pascal questions come first because
    // outFiles runs that writer first.
    EXPECT_EQ(asked, QStringList({"Quotes.pas", "Quotes1.pas", "Quotes.cpp", "Quotes1.cpp"}));
}

// The files a writer run leaves, the line with the time of writing taken out.
QString withoutTimeStamp(const QString& text)
{
    // The multiline option lets ^ match at the start of a line inside the text, not just at its
    // beginning. The line end belongs to the match, so no empty line stays behind.
    static const QRegularExpression stamp(QStringLiteral("^// \\(\\d+/\\d+/\\d+ [^\\n]* \\$Rev: \\d+ \\$\\)\\r?\\n"),
                                          QRegularExpression::MultilineOption);
    QString out = text;
    // Removal would take out several stamps or none without a word, so the count is checked first.
    // A failure shows the head of the text.
    EXPECT_EQ(out.count(stamp), 1) << text.left(2000).toStdString();
    return out.remove(stamp);
}

// Returns a value, so it cannot use the ASSERT macros, which need a void function. A file that
// does not open is recorded as a failure and gives an empty text, and the caller goes on.
QString readText(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

// Checks the program's libraries first, then runs it on one WSDL document and repeats the import
// in this process with the package's writers. The two sets of files must agree apart from the time
// stamp.
TEST_F(ImporterHost, TheCommandLineImporterLinksNoHostOrUiLibraryAndWritesWhatThePackageWrites)
{
    // ldd also lists the libraries that other libraries pull in, so an indirect link to the host
    // would show up as well.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(KX_WSDLIMP)});
    ASSERT_TRUE(ldd.waitForFinished()) << "ldd missing";
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    // These two must be present, which also shows that ldd gave a real listing. On empty output
    // the checks for unwanted libraries would pass without proving anything.
    EXPECT_TRUE(libraries.contains(QLatin1String("libwebserviceimporter.so"))) << libraries.toStdString();
    EXPECT_TRUE(libraries.contains(QLatin1String("libsoapcore.so"))) << libraries.toStdString();
    // The names are matched as parts of the text. The ending in "libsoap.so" keeps it from
    // matching "libsoapcore.so", while "libhost" without an ending covers each library whose name
    // begins that way.
    for (const char* unwanted :
         {"libhost", "libloom.so", "libsoap.so", "webserviceeditors.so", "libQt6Gui", "libQt6Widgets"})
        EXPECT_FALSE(libraries.contains(QLatin1String(unwanted))) << unwanted << "\n" << libraries.toStdString();

    const QString location = QStringLiteral(KX_WSE_TEST_DIR "/wsdl/StockQuote.wsdl");
    const QString toolDir = tmp_.filePath("tool");
    ASSERT_TRUE(QDir().mkpath(toolDir));
    QProcess tool;
    tool.setWorkingDirectory(tmp_.path()); // no renaming file there
    tool.start(QStringLiteral(KX_WSDLIMP), {"-quiet", "-write", toolDir, location});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    // The same in the package: its options, no renaming rules, no project open.
    SetImporterHost(&installed_);
    WSDLImpWriter::LoadSymFile(QString());
    wstest::DefaultOptions options;
    // The counterpart of the tool's -quiet switch, so that both runs work under the same option.
    Global_WSDLGenFlags << WSDLGenFlags::wfQuietMode;
    IPtr<IWSDLImporter> importer = ImportWSDL(location, nullptr, wstest::recordFeedback, {},
                                              WSDLImpWriter::GetOutFileName(location), {}, {}, {}, 5000, nullptr);
    const QString here = tmp_.filePath("package");
    ASSERT_TRUE(QDir().mkpath(here));
    {
        // One importer feeds both writers, so the two languages are written from a single reading
        // of the document.
        TWSDLPasWriter pas(importer, importer->GetOutFile());
        pas.WriteIntf();
        pas.WriteToFile(QDir(here).filePath(pas.OutFile() + pas.SourceExt()));
    }
    TWSDLCppWriter cpp(importer, importer->GetOutFile());
    cpp.WriteIntf();
    cpp.WriteToFile(QDir(here).filePath(cpp.OutFile() + cpp.IntfExt()));
    // The same writer makes the header and then the source. The header is on disk by now, and
    // clearing the writer lets the source start afresh.
    cpp.Clear();
    cpp.WriteSource();
    cpp.WriteToFile(QDir(here).filePath(cpp.OutFile() + cpp.SourceExt()));
    // The types are cleaned up only after the last file has been written from them.
    CleanupTypes(importer->GetWSDLTypes());

    for (const char* file : {"StockQuote.pas", "StockQuote.h", "StockQuote.cpp"}) {
        SCOPED_TRACE(file);
        const QString written = readText(QDir(toolDir).filePath(file));
        // Guards the comparison below, which two empty files would also pass.
        EXPECT_GT(written.size(), 500);
        EXPECT_EQ(withoutTimeStamp(written), withoutTimeStamp(readText(QDir(here).filePath(file))));
    }
}

} // namespace
