// The vendor tools' actions: presence by vendor, candidate paths from the
// settings store, locating and remembering a tool, the engine
// administrator's folder list, the version list; tools are the fake
// vendor tool (a script that records how it was started) copied under the
// tools' names, and Debian's isql-fb.
#include "classicdbbrowser/CfgComRa.h"

#include "ClassicUnits.h"
#include "hostcore/Settings.h"
#include "hostdesign/HelpAPI.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>

using namespace DbExplIF;

namespace cfgcomratest {

// An object of a driver (its object class) and, when given, of a class of that name.
class TVendorObject : public TExploreObject {
public:
    // Makes a class record of the given name below TExploreObject's, so a test can vary the driver
    // and the class independently.
    TVendorObject(const QString& objectClass, const char* className)
        : objectClass_(objectClass), class_{className, TExploreObject::StaticClass()}
    {}
    QString GetObjectClass() const override { return objectClass_; }
    // Points into this object, so the pointer is good only while the object lives.
    TExploreObjectClass ClassType() const override { return &class_; }

private:
    QString objectClass_;
    TExploreClass class_;
};

class CfgComRaTest : public ::testing::Test {
protected:
    // A member, so the model's units start before SetUp and end after TearDown; CfgComRa is
    // initialized and finalized within their life.
    classictest::ClassicUnits units;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The settings store and the dialog script are shared by the whole process, so each test
        // clears what an earlier one may have left.
        kx::SettingsStore::instance().reset();
        kx::DialogScript::clear();
        CfgComRa::initialization();
        log = dir.filePath(QStringLiteral("started.log"));
        // Set in the test's own environment, which the tools it starts inherit; that is how they
        // learn where to record.
        qputenv("KX_FAKEVENDOR_LOG", QFile::encodeName(log));
    }
    void TearDown() override
    {
        CfgComRa::finalization();
        kx::SettingsStore::instance().reset();
        kx::DialogScript::clear();
        qunsetenv("KX_FAKEVENDOR_LOG");
    }
    // The fake tool copied to the path (folders made), executable.
    QString install(const QString& relative)
    {
        // QFile::copy does not overwrite, so a test can install a given path only once.
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(QFile::copy(qEnvironmentVariable("KX_FAKEVENDORTOOL"), path)) << relative.toStdString();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // The key is given without the machine root, which is put in front here.
    static void machine(const QString& key, const QString& name, const QString& value)
    {
        kx::SettingsStore::instance().setValue(CfgComRa::LocalMachineKey + QStringLiteral("\\") + key, name,
                                               kx::SettingsValue::string(value));
    }
    // The lines the fake tool recorded, once `count` are there (a minute at most).
    QStringList started(int count)
    {
        QStringList lines;
        // 1200 rounds of 50 ms. On a timeout the lines read so far are returned, so callers check
        // the size. The log is not cleared within a test, so the count is cumulative: after a
        // second start ask for 2.
        for (int i = 0; i < 1200; ++i) {
            QFile f(log);
            // A file that cannot be opened yet counts as no lines, since the tool runs on its own
            // and may not have written.
            if (f.open(QIODevice::ReadOnly)) lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
            if (lines.size() >= count) break;
            QThread::msleep(50);
        }
        return lines;
    }
    // Finds an action by its caption, in order of registration. Captions can repeat ("ISQL..." is
    // listed for two vendors below), so nth, counted from 0, picks among equal ones; null when
    // there are too few.
    TEAction* action(const char* text, int nth = 0)
    {
        int seen = 0;
        for (int i = 0; i < RegisteredActions()->Count(); ++i)
            if (RegisteredActions()->Items(i)->Text() == QLatin1String(text) && seen++ == nth)
                return RegisteredActions()->Items(i);
        return nullptr;
    }
    // Resolves symbolic links, because the temporary folder may be reached through one while a
    // process reports its real working folder. The path must exist, or the result is empty.
    QString canonical(const QString& path) const { return QFileInfo(path).canonicalFilePath(); }

    QTemporaryDir dir;
    QString log;
};

TEST_F(CfgComRaTest, ToolsArePresentExactlyForTheirVendorsDriversAndDialectRoots)
{
    // The driver alone gives SYBASE and QUILLITE their tools. The two SQLITE objects differ only
    // in class: TDbMSSQL gets the tools of its dialect, TDbSQL gets none.
    TVendorObject sybase(QStringLiteral("SYBASE"), "TDb");
    TVendorObject mssqlRoot(QStringLiteral("SQLITE"), "TDbMSSQL");
    TVendorObject quillite(QStringLiteral("QUILLITE"), "TDb");
    TVendorObject aliases(QStringLiteral("Databases"), "TDatabases");
    TVendorObject other(QStringLiteral("SQLITE"), "TDbSQL");
    const struct {
        TExploreObject* object;
        QStringList present;
    } cases[] = {
        {&sybase, {"SQLEdit...", "Ping...", "SQL Advantage..."}},
        {&mssqlRoot, {"ISQL...", "dbVer..."}},
        {&quillite, {"Server Manager...", "Diagnostics...", "ISQL..."}},
        {&aliases, {"&VQE Administrator...", "ODBC Adm&inistrator..."}},
        {&other, {}},
    };
    // Goes through the whole registry, so an action that turns up for the wrong object fails the
    // comparison too; the expected captions stand in registration order.
    for (const auto& c : cases) {
        QStringList present;
        for (int i = 0; i < RegisteredActions()->Count(); ++i) {
            TEAction* a = RegisteredActions()->Items(i);
            const TEnabledState state = a->EnabledState(c.object);
            if (state != enNotPresent) present << a->Text();
            // A tool that does not apply is left out, not greyed.
            EXPECT_NE(state, enDisabled) << a->Text().toStdString();
        }
        EXPECT_EQ(present, c.present) << c.object->ObjectClass().toStdString();
    }
}

TEST_F(CfgComRaTest, TheFirstCandidateThatExistsStartsInItsOwnFolder)
{
    // The vendor's folder as the settings give it, with Windows separators.
    machine(QStringLiteral("Software\\SYBASE\\Setup"), QStringLiteral("SYBASE"),
            QDir::toNativeSeparators(dir.filePath(QStringLiteral("syb"))).replace(u'/', u'\\'));
    // Only the later candidate is installed at first, so the search has to pass over the missing
    // "sqledit.exe".
    const QString dsedit = install(QStringLiteral("syb/bin/dsedit.exe"));
    TVendorObject sybase(QStringLiteral("SYBASE"), "TDb");
    action("SQLEdit...")->Execute(&sybase);
    QStringList lines = started(1);
    ASSERT_EQ(lines.size(), 1);
    // A recorded line is the working folder, a tab and the program's path.
    EXPECT_EQ(lines[0], canonical(dir.filePath(QStringLiteral("syb/bin"))) + u'\t' + dsedit);
    // "sqledit.exe" comes before "dsedit.exe".
    const QString sqledit = install(QStringLiteral("syb/bin/sqledit.exe"));
    // The same action now picks the other program, so the candidates are searched again at each
    // start and the first find is not kept.
    action("SQLEdit...")->Execute(&sybase);
    lines = started(2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(u'\t' + sqledit)) << lines[1].toStdString();
    // A candidate found through the settings starts without a question.
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

TEST_F(CfgComRaTest, AToolNotFoundIsLocatedByTheUserRememberedAndAskedForAgainWhenItVanishes)
{
    TVendorObject oracle(QStringLiteral("ORACLE"), "TDb");
    // Help shows the question's topic and asks again; cancelled: nothing
    // starts, nothing is remembered.
    kx::resetHelp();
    // Scripted answers are used in order: Help answers the first showing of the question, Cancel
    // the second.
    kx::DialogScript::push(mrHelp);
    kx::DialogScript::push(mrCancel);
    action("Installer...")->Execute(&oracle);
    ASSERT_EQ(kx::DialogScript::asked().size(), 2);
    EXPECT_EQ(kx::DialogScript::asked()[0].text,
              QStringLiteral("Cannot find orainst.exe.  Do you want to find it yourself?"));
    // The context number asked for here is the one that must reach the help system below.
    EXPECT_EQ(kx::DialogScript::asked()[0].helpContext, 4014);
    EXPECT_EQ(kx::DialogScript::asked()[1].text, kx::DialogScript::asked()[0].text);
    EXPECT_EQ(kx::helpShown(), QStringList{QStringLiteral("context 4014")});
    EXPECT_TRUE(CfgComRa::ReadMachineValue(CfgComRa::CfgUtilsKey, QStringLiteral("OracleUtil1")).isEmpty());
    // A folder without the program: nothing.
    kx::DialogScript::clear();
    kx::DialogScript::push(mrOk);
    // mrOk accepts the question; the text answers the folder selection that follows it.
    kx::DialogScript::pushText(dir.path());
    action("Installer...")->Execute(&oracle);
    // The chosen folder exists but lacks orainst.exe, so it must not be stored: a bad entry would
    // stand in for the user's choice next time.
    EXPECT_TRUE(CfgComRa::ReadMachineValue(CfgComRa::CfgUtilsKey, QStringLiteral("OracleUtil1")).isEmpty());
    // The folder that holds it: started and remembered.
    const QString tool = install(QStringLiteral("ora/orainst.exe"));
    kx::DialogScript::clear();
    kx::DialogScript::push(mrOk);
    kx::DialogScript::pushText(dir.filePath(QStringLiteral("ora")));
    action("Installer...")->Execute(&oracle);
    // One line after three runs of the action: the cancelled one and the one with the wrong folder
    // started nothing.
    ASSERT_EQ(started(1).size(), 1);
    // The full path of the program is remembered, not the folder the user chose.
    EXPECT_EQ(CfgComRa::ReadMachineValue(CfgComRa::CfgUtilsKey, QStringLiteral("OracleUtil1")), tool);
    EXPECT_EQ(kx::DialogScript::asked()[1].caption, QStringLiteral("Select Directory"));
    // The next time nothing is asked.
    kx::DialogScript::clear();
    // No answer is scripted, so the path has to come from the remembered value.
    action("Installer...")->Execute(&oracle);
    EXPECT_EQ(started(2).size(), 2);
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    // The remembered file gone: asked again.
    QFile::remove(tool);
    kx::DialogScript::push(mrCancel);
    action("Installer...")->Execute(&oracle);
    // The remembered path is checked for existence before use; a stale one leads back to the
    // question.
    EXPECT_EQ(kx::DialogScript::asked().size(), 1);
}

TEST_F(CfgComRaTest, TheEngineAdministratorStartsFromTheFirstDllPathFolderThatHoldsIt)
{
    // Folder "a" is never made, and both "b" and "c" hold the program, so the result shows that a
    // missing folder is skipped and that the search stops at the first match.
    const QString second = install(QStringLiteral("b/VQEADMIN.EXE"));
    install(QStringLiteral("c/VQEADMIN.EXE"));
    machine(QStringLiteral("Software\\Kestrix\\Database Engine"), QStringLiteral("DLLPATH"),
            dir.filePath(QStringLiteral("a")) + u';' + dir.filePath(QStringLiteral("b")) + u';'
                + dir.filePath(QStringLiteral("c")));
    EXPECT_EQ(CfgComRa::EngineAdministratorPath(), second);
    TVendorObject aliases(QStringLiteral("Databases"), "TDatabases");
    action("&VQE Administrator...")->Execute(&aliases);
    const QStringList lines = started(1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], canonical(dir.filePath(QStringLiteral("b"))) + u'\t' + second);
    // None holds it: the last folder's, which does not exist, starts nothing.
    machine(QStringLiteral("Software\\Kestrix\\Database Engine"), QStringLiteral("DLLPATH"),
            dir.filePath(QStringLiteral("a")) + u';' + dir.filePath(QStringLiteral("x")));
    // With no match the path is still built from the last folder, without a check that it exists,
    // so the action has to cope with a program that is not there.
    EXPECT_EQ(CfgComRa::EngineAdministratorPath(), dir.filePath(QStringLiteral("x/VQEADMIN.EXE")));
    EXPECT_NO_THROW(action("&VQE Administrator...")->Execute(&aliases));
}

TEST_F(CfgComRaTest, AToolThatCannotRunIsNotStartedAndNothingIsReported)
{
    const QString plain = dir.filePath(QStringLiteral("plain.exe"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a program\n");
    f.close();
    // The file was written without execute permission, and a failed start is told by the return
    // value.
    EXPECT_FALSE(CfgComRa::StartProgram(plain));
    machine(QStringLiteral("Software\\ORACLE"), QStringLiteral("ORACLE_HOME"), dir.path());
    QDir().mkpath(dir.filePath(QStringLiteral("bin")));
    // QFile::copy carries the permissions over, so this candidate exists but cannot be executed.
    QFile::copy(plain, dir.filePath(QStringLiteral("bin/orainst.exe")));
    TVendorObject oracle(QStringLiteral("ORACLE"), "TDb");
    EXPECT_NO_THROW(action("Installer...")->Execute(&oracle));
    // The candidate was found, so the user is not asked to look for it: the question depends on
    // the file existing, not on its starting.
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

TEST_F(CfgComRaTest, DebiansInteractiveSqlToolStartsForTheMakersServer)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) GTEST_SKIP() << "Firebird: isql-fb (firebird3.0-utils) is not installed";
    // The tool must be found at the same place as the system's own search for executables finds
    // it.
    EXPECT_EQ(CfgComRa::LocateTool(CfgComRa::VendorTool(QStringLiteral("QuilliteUtil3"))), isql);
    EXPECT_TRUE(CfgComRa::StartProgram(isql));
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

TEST_F(CfgComRaTest, TheVersionListShowsNotAvailableWithoutVersionInformation)
{
    // The first file exists, the second lies in a folder that does not, so one grid shows both
    // kinds of row.
    const QString lib = install(QStringLiteral("libs/libclient.so.1"));
    CfgComRa::TVerInfoForm form({{QStringLiteral("libclient.so.1"), dir.filePath(QStringLiteral("libs"))},
                                 {QStringLiteral("libgone.so"), dir.filePath(QStringLiteral("nowhere"))}});
    QTableWidget* grid = form.Grid();
    // Row 0 holds the titles as ordinary cells, so the two files are in rows 1 and 2.
    ASSERT_EQ(grid->rowCount(), 3);
    QStringList titles;
    for (int c = 0; c < 5; ++c) titles << grid->item(0, c)->text();
    EXPECT_EQ(titles, (QStringList{"DLL Name", "Version Number", "Date", "Time", "Size (bytes)"}));
    EXPECT_EQ(grid->columnWidth(2), 51);
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("N/A"));
    // Size and date come from the file itself, so they are filled in even when the version is
    // "N/A".
    EXPECT_EQ(grid->item(1, 4)->text(), QString::number(QFileInfo(lib).size()));
    EXPECT_FALSE(grid->item(1, 2)->text().isEmpty());
    EXPECT_EQ(grid->item(2, 1)->text(), QStringLiteral("N/A"));
    // For a missing file no cell is made here at all; code reading the date column has to check
    // for null.
    EXPECT_EQ(grid->item(2, 2), nullptr);
    // The engine's own library is listed from its folder.
    const QList<CfgComRa::TVerInfoForm::TFile> files = CfgComRa::VersionFiles();
    ASSERT_FALSE(files.isEmpty());
    // The location is a label, not a path; the folder to look in comes from EngineFolder().
    EXPECT_EQ(files[0].Location, QStringLiteral("VQE"));
    EXPECT_TRUE(QFileInfo::exists(QDir(CfgComRa::TVerInfoForm::EngineFolder()).filePath(files[0].Name)));
    // The action shows the list; its Help button shows the list's topic
    // and leaves it open.
    kx::resetHelp();
    kx::DialogAnswer answer;
    answer.result = mrOk;
    // HelpBtn is pressed while the dialog is up, and mrOk then closes it.
    answer.press = QStringList{QStringLiteral("HelpBtn")};
    kx::DialogScript::push(answer);
    TVendorObject config(QString(), "TConfig");
    action("&Version Information...")->Execute(&config);
    // One dialog only: the help button did not close the list and bring it up again.
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].caption, QStringLiteral("VQE Version Information"));
    EXPECT_EQ(kx::DialogScript::asked()[0].helpContext, 4016);
    EXPECT_EQ(kx::helpShown(), QStringList{QStringLiteral("context 4016")});
}

} // namespace cfgcomratest
