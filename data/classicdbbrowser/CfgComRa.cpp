// The vendor tools' actions, their launcher and the library version list.
#include "classicdbbrowser/CfgComRa.h"

#include "classicdbbrowser/DbExplDialogs.h"
#include "classicdbbrowser/ExplDbNodes.h"

#include "hostcore/ProcessRunner.h"
#include "hostcore/Settings.h"
#include "loom/Dialogs.h"
#include "vqe/Session.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

#include <dlfcn.h>

#include <memory>
#include <vector>

using namespace DbExplIF;

namespace CfgComRa {

namespace {

// LocateTool puts the tool's program name in place of %1.
const QString SCannotFind = QStringLiteral("Cannot find %1.  Do you want to find it yourself?");
const QString SEngineKey = QStringLiteral("Software\\Kestrix\\Database Engine");

// Holds the wait cursor for a scope. Qt stacks override cursors, so each set needs its restore;
// the destructor gives it on early exits and exceptions too.
struct TVersionBusy {
    TVersionBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TVersionBusy() { QApplication::restoreOverrideCursor(); }
};

// The Windows drive: this system has none, its root stands for it.
QString windowsDrive() { return QString(); }

// The candidates of a folder value joined with "\bin\" (or another
// sub-folder) and each program name.
QStringList under(const QString& folder, const QString& sub, const QStringList& programs)
{
    // The sub-folder brings its own backslashes, so folder "C:\syb", sub "\bin\" and "sqladv.exe"
    // give "C:/syb/bin/sqladv.exe". The paths keep the order of the programs, which is the order
    // LocateTool tries them in.
    QStringList paths;
    for (const QString& program : programs) paths << LocalPath(folder + sub + program);
    return paths;
}

QString sybaseFolder() { return ReadMachineValue(QStringLiteral("Software\\SYBASE\\Setup"), QStringLiteral("SYBASE")); }

// Both ends of this list matter to LocateTool. It takes the first path that is a file, so the
// registered folder wins over the fixed one, and it opens the folder dialog at the folder of the
// last path, here "/sql10/bin".
QStringList sybase(const QStringList& programs)
{
    return under(sybaseFolder(), QStringLiteral("\\bin\\"), programs)
           + under(windowsDrive(), QStringLiteral("\\sql10\\bin\\"), programs);
}

// Gathers three places in order of preference: the setup folder of the registered Connect product,
// the INFORMIXDIR environment entry and a fixed folder.
QStringList informix(const QString& program)
{
    const QString connect =
        ReadMachineValue(QStringLiteral("Software\\Informix\\ESQL/C"), QStringLiteral("INFORMIX-Connect"));
    // The key depends on the value just read: with "2.5" in connect it is
    // "Software\Informix\Informix-Connect\2.5\Setup".
    const QString setup =
        ReadMachineValue(QStringLiteral("Software\\Informix\\Informix-Connect\\") + connect + QStringLiteral("\\Setup"),
                         QStringLiteral("PathName"));
    // The last argument leaves out the machine prefix, because this entry is kept per user.
    const QString home =
        ReadMachineValue(QStringLiteral("Software\\Informix\\ENVIRONMENT"), QStringLiteral("INFORMIXDIR"), true);
    return under(setup, QStringLiteral("\\bin\\"), {program}) + under(home, QStringLiteral("\\bin\\"), {program})
           + under(windowsDrive(), QStringLiteral("\\win32app\\informix\\bin\\"), {program});
}

// The same value name is read under two keys, and the first key's folder is preferred. There is no
// fixed folder here, so the folder dialog starts from the second key's value.
QStringList quillite(const QString& program)
{
    return under(ReadMachineValue(QStringLiteral("Software\\Quillite Corp\\Quillite\\CurrentVersion"),
                                  QStringLiteral("RootDirectory")),
                 QStringLiteral("\\bin\\"), {program})
           + under(ReadMachineValue(QStringLiteral("Software\\Kestrix\\Quillite\\CurrentVersion"),
                                    QStringLiteral("RootDirectory")),
                   QStringLiteral("\\bin\\"), {program});
}

QStringList oracle(const QStringList& programs)
{
    return under(ReadMachineValue(QStringLiteral("Software\\ORACLE"), QStringLiteral("ORACLE_HOME")),
                 QStringLiteral("\\bin\\"), programs);
}

// The sub-folders differ on purpose of the two keys: the client setup path is joined with
// "\binn\", the server's own key with "\bin\".
QStringList mssql(const QString& program)
{
    return under(ReadMachineValue(QStringLiteral("Software\\Microsoft\\MSSQLServer\\ClientSetup"),
                                  QStringLiteral("SQLPath")),
                 QStringLiteral("\\binn\\"), {program})
           + under(ReadMachineValue(QStringLiteral("Software\\Microsoft\\MSSQLServer"), QString()),
                   QStringLiteral("\\bin\\"), {program});
}

// A folder of the same name does not count, and an empty path, the usual answer for "not found"
// here, is refused before the file system is asked.
bool isFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// Writes the located path under CFGUtils; false without write access.
bool remember(const QString& name, const QString& path)
{
    // Registry failures arrive as exceptions and are turned into false, so a user without write
    // access can still run the tool just located.
    try {
        TRegistry registry;
        // The leading backslash makes the key path absolute, and true creates the key when it is
        // missing. The prefix is the one ReadMachineValue builds, so LocateTool finds the value
        // again next time.
        if (!registry.OpenKey(QStringLiteral("\\") + LocalMachineKey + QStringLiteral("\\") + CfgUtilsKey, true))
            return false;
        registry.WriteString(name, path);
        return true;
    } catch (...) {
        return false;
    }
}

// The action of a vendor tool.
class TRAVendorTool : public TERegisteredAction {
public:
    // The base class gets no object class to match; EnabledState picks the objects by vendor
    // instead. The second argument is the key into VendorTools, not a title.
    TRAVendorTool(const QString& vendor, const QString& rememberedAs, const QString& text)
        : TERegisteredAction(nullptr, QString(), text, 4030), vendor_(vendor), rememberedAs_(rememberedAs)
    {}
    TEnabledState EnabledState(TExploreObject* object) override
    {
        return IsVendorObject(object, vendor_) ? enEnabled : enNotPresent;
    }
    void DoExecute(TExploreObject*) override
    {
        // The tool is looked up by its remembered name because titles repeat: "ISQL..." belongs to
        // two vendors. The table is built anew on each run, so registry changes take effect
        // without a restart. An empty path means the user gave up or the program was not found.
        const QString path = LocateTool(VendorTool(rememberedAs_));
        if (!path.isEmpty()) StartProgram(path);
    }

private:
    QString vendor_;
    QString rememberedAs_;
};

// Offers the engine's administrator on the Databases object. Unlike the vendor tools it does not
// ask the user for a folder when the program is missing.
class TRAVQEAdmin : public TERegisteredAction {
public:
    TRAVQEAdmin()
        : TERegisteredAction(ExplDb::TDatabases::StaticClass(), QStringLiteral("Databases"),
                             QStringLiteral("&VQE Administrator..."), 4044)
    {}
    TEnabledState EnabledState(TExploreObject* object) override
    {
        return object && object->ObjectClass() == QLatin1String("Databases") ? enEnabled : enNotPresent;
    }
    void DoExecute(TExploreObject*) override
    {
        const QString path = EngineAdministratorPath();
        // EngineAdministratorPath can return a path that does not exist, so the file is checked
        // before the start.
        if (isFile(path)) StartProgram(path);
    }
};

// Compares the object's own class name exactly, so a descendant matches only if its name is listed
// too. A null object gives false.
bool classNamed(TExploreObject* object, std::initializer_list<const char*> names)
{
    if (!object) return false;
    for (const char* name : names)
        if (qstrcmp(object->ClassType()->name, name) == 0) return true;
    return false;
}

// Works on the driver and database objects listed below. It has its own class rather than a row in
// the tools table of initialization(), since it first reads the path the ODBC installation
// registered.
class TRAODBCAdmin : public TERegisteredAction {
public:
    TRAODBCAdmin() : TERegisteredAction(nullptr, QString(), QStringLiteral("ODBC Adm&inistrator..."), 4027) {}
    TEnabledState EnabledState(TExploreObject* object) override
    {
        return classNamed(object, {"TODBCDrivers", "TDatabases", "TODBCDriver", "TVirtualDriver", "TDbODBC"})
                   ? enEnabled
                   : enNotPresent;
    }
    void DoExecute(TExploreObject*) override
    {
        QString path = LocalPath(ReadMachineValue(QStringLiteral("Software\\ODBC\\ODBCINST.INI\\ODBC Core\\FileList"),
                                                  QStringLiteral("ODBCAD32.EXE")));
        if (!isFile(path)) {
            // This system has no system folder with the control panel's
            // applet; the administrator is located as the tools are.
            path = LocateTool(VendorTool(QStringLiteral("ODBCUtil1")));
        }
        // The path is empty when the user cancelled the search, and then nothing is started.
        if (isFile(path)) StartProgram(path);
    }
};

class TRAVersionInfo : public TERegisteredAction {
public:
    TRAVersionInfo() : TERegisteredAction(nullptr, QString(), QStringLiteral("&Version Information..."), 4029) {}
    TEnabledState EnabledState(TExploreObject* object) override
    {
        // The cast accepts TDb and its descendants, which the exact name comparison below would
        // miss. A null object fails the cast and is then refused by classNamed.
        if (dynamic_cast<ExplDb::TDb*>(object)) return enEnabled;
        return classNamed(object,
                          {"TConfig", "TDrivers", "TNatDrivers", "TODBCDrivers", "TDriver", "TODBCDriver",
                           "TVirtualDriver", "TSys", "TFormats", "TSysInit", "TSysDate", "TSysTime", "TSysNumber"})
                   ? enEnabled
                   : enNotPresent;
    }
    void DoExecute(TExploreObject*) override
    {
        // The form fills its grid while it is constructed, so the wait cursor is gone again before
        // the dialog is shown.
        TVerInfoForm form(VersionFiles());
        DbExplDialogs::ShowDialog(&form, 4016);
    }
};

// Owns the registered actions. A static inside the function is built on first use, so
// initialization() does not depend on the order in which globals are constructed.
std::vector<std::unique_ptr<TERegisteredAction>>& actions()
{
    static std::vector<std::unique_ptr<TERegisteredAction>> list;
    return list;
}

} // namespace

// Reads one registry string below the machine key, or without that prefix when currentUser is
// true. A missing key, a missing value and a failed read all give an empty string, so callers
// cannot tell them from a value that is empty.
QString ReadMachineValue(const QString& key, const QString& name, bool currentUser)
{
    try {
        TRegistry registry;
        // For "Software\ORACLE" this is a backslash, LocalMachineKey and "\Software\ORACLE"; for
        // the current user it is just "\Software\ORACLE".
        const QString path =
            QStringLiteral("\\") + (currentUser ? QString() : LocalMachineKey + QStringLiteral("\\")) + key;
        // The read-only open lets users without write access read machine values and does not
        // create the key.
        if (!registry.OpenKeyReadOnly(path) || !registry.ValueExists(name)) return QString();
        return registry.ReadString(name);
    } catch (...) {
        return QString();
    }
}

// Turns a Windows path into one with single forward slashes; a drive letter stays as it is. The
// replacement is repeated because one pass only halves a run: "////" becomes "//" and then "/".
QString LocalPath(const QString& path)
{
    QString local = path;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (local.contains(QLatin1String("//"))) local.replace(QLatin1String("//"), QLatin1String("/"));
    return local;
}

// Builds the table of tools: title, candidate paths, name of the remembered path, program name
// and, for one of them, a Linux program. Each call reads the registry again for every row.
// RememberedAs must be unique, as VendorTool returns the first match.
QList<TVendorTool> VendorTools()
{
    // Where two names are given, the first is preferred. The program name in the row is separate:
    // it is the one the user is asked for, so the SQLEdit row tries sqledit.exe first but asks for
    // dsedit.exe.
    const QStringList sqledit{QStringLiteral("sqledit.exe"), QStringLiteral("dsedit.exe")};
    const QStringList ping{QStringLiteral("wsybping.exe"), QStringLiteral("sybping.exe")};
    const QStringList plus{QStringLiteral("plus32.exe"), QStringLiteral("plus80w.exe")};
    return {
        {QStringLiteral("SQLEdit..."),
         sybase(sqledit),
         QStringLiteral("SybaseUtil1"),
         QStringLiteral("dsedit.exe"),
         {}},
        {QStringLiteral("Ping..."), sybase(ping), QStringLiteral("SybaseUtil2"), QStringLiteral("wsybping.exe"), {}},
        {QStringLiteral("SQL Advantage..."),
         sybase({QStringLiteral("sqladv.exe")}),
         QStringLiteral("SybaseUtil3"),
         QStringLiteral("sqladv.exe"),
         {}},
        {QStringLiteral("SetNet32..."),
         informix(QStringLiteral("setnet32.exe")),
         QStringLiteral("InformixUtil1"),
         QStringLiteral("setnet32.exe"),
         {}},
        {QStringLiteral("Login..."),
         informix(QStringLiteral("ilogin.exe")),
         QStringLiteral("InformixUtil2"),
         QStringLiteral("ilogin.exe"),
         {}},
        {QStringLiteral("Client Setup..."),
         under(ReadMachineValue(QStringLiteral("Software\\IBM\\DB2"), QStringLiteral("DB2 Path Name")),
               QStringLiteral("\\bin\\"), {QStringLiteral("db2cls.exe")})
             + QStringList{LocalPath(windowsDrive() + QStringLiteral("\\sqllib\\bin\\db2cls.exe"))},
         QStringLiteral("DB2Util1"),
         QStringLiteral("db2cls.exe"),
         {}},
        {QStringLiteral("Server Manager..."),
         quillite(QStringLiteral("qlmgr32.exe")),
         QStringLiteral("QuilliteUtil1"),
         QStringLiteral("qlmgr32.exe"),
         {}},
        {QStringLiteral("Diagnostics..."),
         quillite(QStringLiteral("qldiag32.exe")),
         QStringLiteral("QuilliteUtil2"),
         QStringLiteral("qldiag32.exe"),
         {}},
        // The maker's server is Firebird here: Debian's interactive SQL tool.
        {QStringLiteral("ISQL..."), quillite(QStringLiteral("qlisql32.exe")), QStringLiteral("QuilliteUtil3"),
         QStringLiteral("qlisql32.exe"), QStringLiteral("isql-fb")},
        {QStringLiteral("Installer..."),
         oracle({QStringLiteral("orainst.exe")}),
         QStringLiteral("OracleUtil1"),
         QStringLiteral("orainst.exe"),
         {}},
        {QStringLiteral("SQL Plus..."), oracle(plus), QStringLiteral("OracleUtil2"), QStringLiteral("plus80w.exe"), {}},
        {QStringLiteral("ISQL..."),
         mssql(QStringLiteral("isqlw.exe")),
         QStringLiteral("MSSQLUtil1"),
         QStringLiteral("isqlw.exe"),
         {}},
        {QStringLiteral("dbVer..."),
         mssql(QStringLiteral("windbver.exe")),
         QStringLiteral("MSSQLUtil2"),
         QStringLiteral("windbver.exe"),
         {}},
        {QStringLiteral("ODBC Adm&inistrator..."), {}, QStringLiteral("ODBCUtil1"), QStringLiteral("ODBCAD32.EXE"), {}},
    };
}

// Builds the whole table to pick one row. An unknown name gives an empty tool, so the names in
// initialization() must match those in VendorTools.
TVendorTool VendorTool(const QString& rememberedAs)
{
    for (const TVendorTool& tool : VendorTools())
        if (tool.RememberedAs == rememberedAs) return tool;
    return {};
}

// Returns a path that was a file when checked, or an empty string when the user cancels or picks a
// folder without the program. The user is asked only after every silent way has failed, and a
// successful choice is remembered.
QString LocateTool(const TVendorTool& tool)
{
    // 1. The candidates, then the Linux program on the search path.
    for (const QString& path : tool.Candidates)
        if (isFile(path)) return path;
    // Tools with an empty DebianProgram skip the search path.
    if (!tool.DebianProgram.isEmpty())
        if (QString found = QStandardPaths::findExecutable(tool.DebianProgram); !found.isEmpty()) return found;
    // 2. The remembered path, else the user's folder choice.
    const QString remembered = LocalPath(ReadMachineValue(CfgUtilsKey, tool.RememberedAs));
    // The remembered file may have been moved or removed since, in which case the user is asked
    // again.
    if (isFile(remembered)) return remembered;
    if (DbExplDialogs::MessageDlgHelp(SCannotFind.arg(tool.Program), mtConfirmation, mbOKCancel | mbHelp, 4014) != mrOk)
        return QString();
    // The dialog starts where the program was last expected: "/win32app/informix/bin/ilogin.exe"
    // gives "/win32app/informix/bin". The ODBC administrator has no candidates and starts with an
    // empty folder.
    QString folder = tool.Candidates.isEmpty() ? QString() : QFileInfo(tool.Candidates.last()).path();
    // The folder is passed in as the starting point and holds the user's choice afterwards.
    if (!SelectDirectory(QStringLiteral("Select Directory"), QString(), folder)) return QString();
    const QString chosen = QDir(folder).filePath(tool.Program);
    // The check comes before remember, so a wrong folder is not stored and the next run asks
    // again.
    if (!isFile(chosen)) return QString();
    // The result is ignored: if the path cannot be stored, the program still runs this time.
    remember(tool.RememberedAs, chosen);
    return chosen;
}

// Starts the program detached and returns whether it started. The actions above ignore the result.
bool StartProgram(const QString& path, const QStringList& arguments)
{
    kx::ProcessRun run;
    run.program = QFileInfo(path).absoluteFilePath();
    run.arguments = arguments;
    // The program runs in its own folder, so files it looks up relative to the working directory
    // are found beside it.
    run.workingDirectory = QFileInfo(path).absolutePath();
    // A start that fails is not reported.
    return kx::StartDetached(run).started;
}

// Searches the folders in DLLPATH for the administrator. Without any folder the result is empty;
// otherwise it is the first existing file or, failing that, the path in the last folder, which
// callers must check.
QString EngineAdministratorPath()
{
    // The value can list several folders: "C:\a;;C:\b;" gives "C:\a" and "C:\b", as empty parts
    // are dropped.
    const QStringList folders =
        ReadMachineValue(SEngineKey, QStringLiteral("DLLPATH")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (folders.isEmpty()) return QString();
    for (const QString& folder : folders) {
        const QString path = LocalPath(folder + QStringLiteral("\\VQEADMIN.EXE"));
        if (isFile(path)) return path;
    }
    return LocalPath(folders.last() + QStringLiteral("\\VQEADMIN.EXE"));
}

// Tells whether an object belongs to a vendor, either by its object class, such as "ORACLE", or by
// the name of its class, such as "TDbOracle". The vendor name must match the table's capitals
// exactly.
bool IsVendorObject(TExploreObject* object, const QString& vendor)
{
    if (!object) return false;
    static const struct {
        const char* vendor;
        const char* driver;
        const char* root;
    } vendors[] = {{"SYBASE", "SYBASE", "TDbSybase"},       {"DB2", "DB2", "TDbDB2"},
                   {"INFORMIX", "INFORMIX", "TDbInformix"}, {"QUILLITE", "QUILLITE", "TDbQuillite"},
                   {"ORACLE", "ORACLE", "TDbOracle"},       {"MSSQL", "MSSQL", "TDbMSSQL"}};
    for (const auto& v : vendors) {
        // Each vendor has one row, so the matching row decides alone; an unknown vendor falls
        // through to false.
        if (vendor != QLatin1String(v.vendor)) continue;
        return object->ObjectClass() == QLatin1String(v.driver) || qstrcmp(object->ClassType()->name, v.root) == 0;
    }
    return false;
}

// ---- version information

TVerInfoForm::TVerInfoForm(QList<TFile> files, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VerInfoForm"));
    setWindowTitle(QStringLiteral("VQE Version Information"));
    // Lives until the constructor returns, so the wait cursor covers the file lookups below.
    TVersionBusy busy;
    // Both real headers are hidden and row 0 carries the titles instead, hence the extra row: file
    // i stands in row i + 1, and six files need seven rows.
    grid_ = new QTableWidget(int(files.size()) + 1, 5, this);
    grid_->setObjectName(QStringLiteral("VersionGrid"));
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    const int widths[] = {84, 84, 51, 64, 87};
    const char* const titles[] = {"DLL Name", "Version Number", "Date", "Time", "Size (bytes)"};
    for (int c = 0; c < 5; ++c) {
        grid_->setColumnWidth(c, widths[c]);
        grid_->setItem(0, c, new QTableWidgetItem(QString::fromLatin1(titles[c])));
    }
    const QString engine = EngineFolder();
    const QLocale locale = QLocale::system();
    for (int i = 0; i < files.size(); ++i) {
        const TFile& file = files[i];
        // "VQE" is a marker, not a folder: it stands for the folder the engine was loaded from.
        // Any other location is used as a folder directly.
        const QString path = file.Location == QLatin1String("VQE") ? QDir(engine).filePath(file.Name)
                                                                   : QDir(file.Location).filePath(file.Name);
        grid_->setItem(i + 1, 0, new QTableWidgetItem(file.Name));
        grid_->setItem(i + 1, 1, new QTableWidgetItem(VersionText(path)));
        const QFileInfo info(path);
        // A file that has gone keeps its name and version cells, while date, time and size stay
        // empty.
        if (!info.exists()) continue;
        const QDateTime changed = info.lastModified();
        grid_->setItem(i + 1, 2, new QTableWidgetItem(locale.toString(changed.date(), QLocale::ShortFormat)));
        grid_->setItem(i + 1, 3, new QTableWidgetItem(locale.toString(changed.time(), QLocale::ShortFormat)));
        grid_->setItem(i + 1, 4, new QTableWidgetItem(QString::number(info.size())));
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("HelpBtn"));
    QObject::connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(help);
    // Installing the layout on the dialog lets it size the grid and buttons; the nested button row
    // passes to it as well.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
}

// Finds the folder of the loaded module that contains the Session function, by asking the dynamic
// linker about the function's address. This gives the copy in use rather than one found on a
// search path. The result is empty if the linker cannot tell.
QString TVerInfoForm::EngineFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&Session), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QString();
}

QString TVerInfoForm::VersionText(const QString& path)
{
    // The libraries here are ELF files, which carry no version resource.
    (void)path;
    return QStringLiteral("N/A");
}

// Lists the files for the version form: the engine first, then those client libraries that are
// present. A library that is not installed gets no row.
QList<TVerInfoForm::TFile> VersionFiles()
{
    QList<TVerInfoForm::TFile> files;
    // The engine's own library.
    Dl_info info{};
    // The location is the marker "VQE", which the form's constructor compares literally, so both
    // places must change together.
    if (dladdr(reinterpret_cast<void*>(&Session), &info) && info.dli_fname)
        files << TVerInfoForm::TFile{QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName(),
                                     QStringLiteral("VQE")};
    // The client libraries of the servers, where the system keeps them.
    const QStringList folders{QStringLiteral("/usr/lib/x86_64-linux-gnu"), QStringLiteral("/usr/lib")};
    // The names include the version suffix and are matched exactly, so a library with another
    // suffix is not listed.
    for (const char* name : {"libsqlite3.so.0", "libfbclient.so.2", "libodbc.so.2", "libpq.so.5", "libmariadb.so.3"}) {
        for (const QString& folder : folders)
            if (QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(name)))) {
                files << TVerInfoForm::TFile{QString::fromLatin1(name), folder};
                // The first folder wins, so a library present in both is listed once.
                break;
            }
    }
    return files;
}

// ---- registrations

void initialization()
{
    // The list is appended to, so a second call without finalization() between would register
    // every action twice.
    auto& list = actions();
    list.push_back(std::make_unique<TRAVQEAdmin>());
    list.push_back(std::make_unique<TRAVersionInfo>());
    list.push_back(std::make_unique<TRAODBCAdmin>());
    // The middle column is the key into VendorTools, and a name missing there would give an empty
    // tool. The vendor column must be one that IsVendorObject knows, or the action would not be
    // offered.
    const struct {
        const char* vendor;
        const char* remembered;
        const char* text;
    } tools[] = {{"SYBASE", "SybaseUtil1", "SQLEdit..."},
                 {"SYBASE", "SybaseUtil2", "Ping..."},
                 {"SYBASE", "SybaseUtil3", "SQL Advantage..."},
                 {"DB2", "DB2Util1", "Client Setup..."},
                 {"INFORMIX", "InformixUtil1", "SetNet32..."},
                 {"INFORMIX", "InformixUtil2", "Login..."},
                 {"QUILLITE", "QuilliteUtil1", "Server Manager..."},
                 {"QUILLITE", "QuilliteUtil2", "Diagnostics..."},
                 {"QUILLITE", "QuilliteUtil3", "ISQL..."},
                 {"ORACLE", "OracleUtil1", "Installer..."},
                 {"ORACLE", "OracleUtil2", "SQL Plus..."},
                 {"MSSQL", "MSSQLUtil1", "ISQL..."},
                 {"MSSQL", "MSSQLUtil2", "dbVer..."}};
    for (const auto& t : tools)
        list.push_back(std::make_unique<TRAVendorTool>(QString::fromLatin1(t.vendor), QString::fromLatin1(t.remembered),
                                                       QString::fromLatin1(t.text)));
}

// Destroys the actions; the list itself remains and can be filled again by initialization().
void finalization() { actions().clear(); }

} // namespace CfgComRa
