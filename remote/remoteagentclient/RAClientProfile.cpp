// Connection profiles and SDKs (RAClientProfile.h): their properties, the
// profile settings files read and written, and new clients made from them.
#include "remoteagentclient/RAClientProfile.h"

#include "RAPathFilter.h"
#include "remoteagentclient/RACipher.h"

#include "rtl/FileUtils.h"
#include "rtl/PathForms.h"
#include "rtl/Paths.h"
#include "rtl/StringList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace RAClientProfile {

using namespace RAClientBase;

namespace {

// Holds the settings of one profile, stores them as an MSBuild-style XML document and sets up
// clients from them. Several setters keep a value that is already there unless FAllowOverwrite is
// set, so values given before a file is read win over those in the file. Defaults are mostly
// supplied by the getters and leave the fields empty, which keeps a later setter effective.
// Reading goes through the same setters, collects the path lists separately and assigns them at
// the end. Macros in the system root stay unexpanded until a client is made.
const QString kMSBuildNamespace = QStringLiteral("http://schemas.microsoft.com/developer/msbuild/2003");
const QString kLocalAgentFileSuffix = kLocalAgentProfileName + QStringLiteral(".profile");

const char* const kKnownPlatforms[] = {"OSX32",        "Linux32", "Win32",   "Win64",  "iOSDevice32", "iOSDevice64",
                                       "iOSSimulator", "Android", "Linux64", "WinARM", "OSX64"};

bool isKnownPlatform(const QString& id)
{
    // The comparison is case-sensitive: "OSX64" is known, "osx64" is not.
    for (const char* k : kKnownPlatforms)
        if (id == QLatin1String(k)) return true;
    return false;
}

// The item element name of each path list, by IncludePathKind.
const char* const kItemNames[4] = {"Profile", "ProfileInclude", "ProfileLibrary", "ProfileFramework"};

// "True"/"False" in any case, or a decimal number (0 is false).
bool readBoolean(const QString& text)
{
    // The words are tried before the number. "true" and "-1" give true, "0" gives false, and "yes"
    // throws, which ReadProfileSettingsData turns into a failed read.
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok) throw Exception(QStringLiteral("'%1' is not a valid boolean value").arg(text));
    return n != 0;
}

// A folder without one trailing separator, unless it is a single character
// or a drive root ("C:\").
QString trimFolder(QString folder)
{
    // "C:\" has three characters with a colon second and stays whole, because "C:" alone would
    // mean the current folder of that drive. "C:\SDK\" becomes "C:\SDK", and a lone "\" or "/" is
    // kept by the size test below.
    const bool driveRoot = folder.size() == 3 && folder[1] == QLatin1Char(':');
    if (folder.size() > 1 && !driveRoot && (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'))))
        folder.chop(1);
    return folder;
}

using kx::isDrivePath;

// A text element whose value reads back as written: a reader turns a CR LF
// (and a lone CR) in character data into LF, so every CR goes out as the
// character reference "&#13;", which a reader keeps.
void writeTextElement(QXmlStreamWriter& w, const QString& name, const QString& value)
{
    w.writeStartElement(kMSBuildNamespace, name);
    // From is the start of the part not yet written. For "a", CR, LF, "b" the loop writes "a" and
    // the reference, moves from to 2, finds no further CR, and the call after the loop writes LF
    // and "b".
    qsizetype from = 0;
    for (qsizetype cr = value.indexOf(QLatin1Char('\r')); cr >= 0; cr = value.indexOf(QLatin1Char('\r'), from)) {
        w.writeCharacters(value.mid(from, cr - from));
        w.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
    w.writeCharacters(value.mid(from));
    w.writeEndElement();
}

QString userFolder(QStandardPaths::StandardLocation loc)
{
    // Qt answers with an empty string when it cannot determine the location; the program's own
    // folder then stands in, so the paths built on this never start at the file system root.
    const QString f = QStandardPaths::writableLocation(loc);
    return f.isEmpty() ? QCoreApplication::applicationDirPath() : f;
}

} // namespace

TRAClientProfile::TRAClientProfile() { FCredential.Init(); }
TRAClientProfile::~TRAClientProfile() = default;

// ---- setters with rules of their own --------------------------------------------

bool TRAClientProfile::SetPlatform(const QString& aPlatform)
{
    // An existing platform is kept and the new text is not even checked, so true means "no
    // objection", not "stored".
    if (!FPlatform.isEmpty() && !FAllowOverwrite) return true;
    TStringList ids;
    ids.SetDelimiter(QLatin1Char(';'));
    ids.SetDelimitedText(aPlatform);
    // A text without any piece is refused, so this method cannot be used to clear the platform.
    if (ids.Count() == 0) return false;
    // A group built on an empty platform name begins with ";" (";OSX64"):
    // one leading empty piece is allowed; every other piece must be known.
    for (int i = 0; i < ids.Count(); ++i) {
        if (i == 0 && ids[i].isEmpty() && ids.Count() > 1) continue;
        if (!isKnownPlatform(ids[i])) return false;
    }
    // Stores the text as given, with its separators and a leading empty piece, and not the parsed
    // list.
    FPlatform = aPlatform;
    return true;
}

void TRAClientProfile::SetDisplayName(const QString& v) { setOnce(FDisplayName, v); }
void TRAClientProfile::SetFrameworkRoot(const QString& v) { setOnce(FFrameworkRoot, v); }
void TRAClientProfile::SetIncludePath(const QString& v) { setOnce(FIncludePath, v); }
void TRAClientProfile::SetLibraryPath(const QString& v) { setOnce(FLibraryPath, v); }
void TRAClientProfile::SetStartupObj(const QString& v) { setOnce(FStartupObj, v); }
void TRAClientProfile::SetEndCodeObj(const QString& v) { setOnce(FEndCodeObj, v); }
void TRAClientProfile::SetStartupObjS(const QString& v) { setOnce(FStartupObjS, v); }
void TRAClientProfile::SetEndCodeObjS(const QString& v) { setOnce(FEndCodeObjS, v); }

// The default is not stored, so SetPlatform still sees an unset field. writeDocument saves the
// result of this getter, however, so after a save and a read into a new profile the default has
// become an explicit value. Host and port behave the same way.
QString TRAClientProfile::GetPlatform() const { return FPlatform.isEmpty() ? QStringLiteral("OSX64") : FPlatform; }
void TRAClientProfile::SetHost(const QString& Host) { setOnce(FHost, Host); }
QString TRAClientProfile::GetHost() const { return FHost.isEmpty() ? QStringLiteral("localhost") : FHost; }

void TRAClientProfile::SetPort(int Port)
{
    // -1 marks an unset port. Zero and negative numbers are ignored even when overwriting is
    // allowed, which lets readDocument pass -1 for a number it could not parse.
    if (Port > 0 && (FPort == -1 || FAllowOverwrite)) FPort = Port;
}

int TRAClientProfile::GetPort() const { return FPort == -1 ? 64211 : FPort; }

bool TRAClientProfile::SetSysRoot(const QString& Dir)
{
    // An empty folder is accepted but changes nothing, so it does not clear an existing root. As
    // with the platform, true can mean that the old value was kept.
    if ((!FSysRoot.isEmpty() && !FAllowOverwrite) || Dir.isEmpty()) return true;
    QString root = Dir;
    if (isDrivePath(root)) {
        // A Windows path keeps its form: "\" separators, and one trailing
        // "\" removed unless it is a drive root such as "C:\".
        root.replace(QLatin1Char('/'), QLatin1Char('\\'));
        // Tested after the separators were replaced, so "C:/" has become "C:\" and is kept, while
        // "C:/SDKs/" ends as "C:\SDKs".
        const bool driveRoot = root.size() == 3 && root[1] == QLatin1Char(':');
        if (!driveRoot && root.endsWith(QLatin1Char('\\'))) root.chop(1);
    } else {
        // A local path is a POSIX path: "/" separators, no trailing one
        // except for the root itself.
        root.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // "/opt/sdk/" becomes "/opt/sdk"; the size test keeps "/" from becoming an empty text,
        // which would read as unset.
        if (root.size() > 1 && root.endsWith(QLatin1Char('/'))) root.chop(1);
    }
    // A trial run whose result is dropped: it only shows whether the macros can be expanded within
    // the length limit. The text is stored with its macros, so the environment is read again when
    // a client is made.
    try {
        (void)ExpandRootMacro(root);
    } catch (const Exception&) {
        return false;
    }
    FSysRoot = root;
    return true;
}

QString TRAClientProfile::GetSysRoot(bool TryDefaultSysRoot)
{
    // The default is returned without being stored in FSysRoot. A saved file therefore holds only
    // a root that was set, while a new client, which asks with true, also gets the default.
    if (FSysRoot.isEmpty() && TryDefaultSysRoot) return GetDefaultSysRoot();
    return FSysRoot;
}

void TRAClientProfile::SetProfileName(const QString& Profile)
{
    FProfile = Profile;
    // The cached path contains the old name; clearing it makes GetProfilePath build a new one on
    // its next call.
    FProfilePath.clear();
}

void TRAClientProfile::SetCredential(const TRACredential& Credential)
{
    // Whether a credential is present is judged by its text alone, so one with an empty text can
    // be replaced even when overwriting is not allowed.
    if (FCredential.PasswordOrPassFile.isEmpty() || FAllowOverwrite) FCredential = Credential;
}

void TRAClientProfile::SetPasswordOrPassFile(const QString& Value, bool IsPassword)
{
    TRACredential c;
    c.PasswordOrPassFile = Value;
    c.IsPassword = IsPassword;
    // Marks the value as already encoded, so writeDocument writes a password back unchanged and
    // does not encode it a second time. Callers must not pass a plain password here. For a pass
    // file name writeDocument does not look at this flag.
    c.IsEncrypted = true;
    SetCredential(c);
}

// ---- path lists ----------------------------------------------------------------

void TRAClientProfile::SetIncludePaths(const TRAPathArray& Paths, IncludePathKind Kind)
{
    TRAPathArray* target = nullptr;
    switch (Kind) {
    case RAClientBase::OTHER_PATH: target = &FOtherPathArray; break;
    case RAClientBase::INCLUDE_PATH: target = &FIncludePathArray; break;
    case RAClientBase::LIBRARY_PATH: target = &FLibraryPathArray; break;
    case RAClientBase::FRAMEWORK: target = &FFrameworkPathArray; break;
    default: return;
    }
    // The list is replaced as a whole, never merged. With FAllowOverwrite an empty array therefore
    // clears the list.
    if (target->isEmpty() || FAllowOverwrite) *target = Paths;
}

void TRAClientProfile::SetIncludePaths(const QStringList& List, IncludePathKind Kind)
{
    // Unlike an empty array in the overload above, an empty list of texts leaves the paths alone
    // even when overwriting is allowed.
    if (List.isEmpty()) return;
    TRAPathArray items;
    for (const QString& line : List) {
        // One text may hold several paths: "a;b" gives two items, and empty pieces such as the one
        // in "a;;b" are dropped.
        for (const QString& piece : line.split(QLatin1Char(';'))) {
            if (piece.isEmpty()) continue;
            TRAPathItem item;
            item.Init();
            if (Kind == RAClientBase::FRAMEWORK) {
                QString dir, name;
                bool all = false;
                // Fills dir, name and all from the piece. For a framework the mask field holds its
                // name, and the subfolder flag says whether all its files are wanted.
                HasFrameworkFilter(piece, dir, name, all);
                item.Path = trimFolder(dir);
                item.MaskOrFramework = name;
                item.IncludeSubDir = all;
            } else {
                QString dir;
                bool sub = false;
                std::optional<QJsonArray> filter;
                if (HasFileFilter(piece, dir, sub, filter)) {
                    item.Path = trimFolder(dir);
                    // Only the first mask of the filter is kept, since an item has room for one;
                    // no filter means all files.
                    item.MaskOrFramework = filter ? filter->at(0).toString() : QStringLiteral("*");
                    item.IncludeSubDir = sub;
                } else {
                    // One file: its folder and its name.
                    QString p = piece;
                    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
                    // "C:/inc/foo.h" has become "C:\inc\foo.h" with its last separator at 6, which
                    // gives the folder "C:\inc" and the name "foo.h". The separator goes to
                    // trimFolder with the folder, so "C:\foo.h" keeps "C:\". A bare "foo.h" gets
                    // an empty folder.
                    const qsizetype i = p.lastIndexOf(QLatin1Char('\\'));
                    item.Path = trimFolder(i < 0 ? QString() : p.left(i + 1));
                    item.MaskOrFramework = i < 0 ? p : p.mid(i + 1);
                    item.IncludeSubDir = false;
                }
            }
            items.append(item);
        }
    }
    SetIncludePaths(items, Kind);
}

TRAPathArray TRAClientProfile::GetIncludePaths(IncludePathKind Kind) const
{
    switch (Kind) {
    case RAClientBase::OTHER_PATH: return FOtherPathArray;
    case RAClientBase::INCLUDE_PATH: return FIncludePathArray;
    case RAClientBase::LIBRARY_PATH: return FLibraryPathArray;
    case RAClientBase::FRAMEWORK: return FFrameworkPathArray;
    default: return {};
    }
}

bool TRAClientProfile::HasIncludePaths() const
{
    return !FOtherPathArray.isEmpty() || !FIncludePathArray.isEmpty() || !FLibraryPathArray.isEmpty()
           || !FFrameworkPathArray.isEmpty();
}

// ---- default locations ------------------------------------------------------------

QString TRAClientProfile::GetProfilePath()
{
    // Built once and then kept, so a later change of the environment variable has no effect until
    // SetProfileName clears the path.
    if (FProfilePath.isEmpty()) {
        // The variable supplies one folder name within the path and not a complete path.
        QString base = qEnvironmentVariable("KPXAppDataBaseDir");
        if (base.isEmpty()) base = QStringLiteral("KPX");
        FProfilePath = QDir::cleanPath(userFolder(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vantrel/")
                                       + base + QStringLiteral("/20.0/") + FProfile + QStringLiteral(".profile"));
    }
    return FProfilePath;
}

QString TRAClientProfile::GetDefaultSysRoot()
{
    if (FDefaultSysRoot.isEmpty()) {
        // The variable is only tested here; its macro goes into the result as text, and
        // ExpandRootMacro replaces it when a client is made. Without the variable the result is a
        // plain path in the documents folder.
        const QString base =
            !qEnvironmentVariable("KPXPROFILESDIR").isEmpty()
                ? QStringLiteral("$(KPXPROFILESDIR)")
                : userFolder(QStandardPaths::DocumentsLocation) + QStringLiteral("/Brightwork/Profiles");
        FDefaultSysRoot = base + QLatin1Char('/') + FProfile;
    }
    return FDefaultSysRoot;
}

// ---- macro expansion -----------------------------------------------------------------

QString TRAClientProfile::ExpandEnvStrings(const QString& Name)
{
    QString text = QStringLiteral("$(") + Name + QLatin1Char(')');
    // Removes spaces from the name only, so "MY DIR" looks up MYDIR. Spaces in the values put in
    // below are kept.
    text.remove(QLatin1Char(' '));
    // A value may itself contain macros, so the text is searched again after each replacement. The
    // limit stops a variable that refers to itself: with A set to "$(A)" the text never grows and
    // would otherwise loop for ever, while "x$(A)" grows until the length check throws.
    for (int iteration = 0; iteration < 1000; ++iteration) {
        const qsizetype open = text.indexOf(QStringLiteral("$("));
        const qsizetype close = text.indexOf(QLatin1Char(')'));
        // Stops when no macro is left, or when the first ")" stands before the first "$(", as in
        // "a)b$(C)"; the text then stays as it is.
        if (open < 0 || close < 0 || open > close) break;
        const QString macro = text.mid(open, close - open + 1);
        // Cuts off "$(" and ")": for "$(HOME)", 7 characters long, it takes 4 from position 2,
        // which is "HOME".
        const QString var = macro.mid(2, macro.size() - 3);
        const QByteArray value = qgetenv(var.toLocal8Bit().constData());
        // A variable that is set but empty expands to nothing, while an unset one becomes its name
        // between percent signs and so stays visible in the result. Testing the value alone could
        // not tell the two apart.
        const QString expansion = qEnvironmentVariableIsSet(var.toLocal8Bit().constData())
                                      ? QString::fromLocal8Bit(value)
                                      : QLatin1Char('%') + var + QLatin1Char('%');
        // Replaces every occurrence of this macro at once, so a repeated macro costs a single
        // round.
        text.replace(macro, expansion);
        if (text.size() > 4096)
            throw Exception(QStringLiteral("Expansion of $(%1) is longer than 4096 characters").arg(Name));
    }
    return text;
}

QString TRAClientProfile::ExpandRootMacro(const QString& Str)
{
    if (!Str.contains(QStringLiteral("$("))) return Str;
    // Splitting at "$" leaves at most one macro at the start of a piece. "$(ROOT)/lib" gives the
    // single piece "(ROOT)/lib"; the loop restores its "$", expands ROOT and appends "/lib".
    const QStringList raw = Str.split(QLatin1Char('$'), Qt::SkipEmptyParts);
    QString result;
    for (int i = 0; i < raw.size(); ++i) {
        // The first piece gets its "$" back only if the text began with one; each later piece did
        // follow one.
        const QString piece = (i > 0 || Str.startsWith(QLatin1Char('$'))) ? QLatin1Char('$') + raw[i] : raw[i];
        const qsizetype close = piece.indexOf(QLatin1Char(')'));
        if (piece.size() >= 3 && piece.startsWith(QStringLiteral("$(")) && close > 0)
            result += ExpandEnvStrings(piece.mid(2, close - 2)) + piece.mid(close + 1);
        else result += piece;
    }
    return result;
}

// ---- the settings file ----------------------------------------------------------------

void TRAClientProfile::writeDocument(QByteArray* out) const
{
    // The document is built in memory and the XML declaration is put in front by hand at the end,
    // so the writer itself is never asked for one.
    QByteArray body;
    QXmlStreamWriter w(&body);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    // Must come before the first element: the writer declares the namespace there, and the
    // elements are then written without a prefix.
    w.writeDefaultNamespace(kMSBuildNamespace);
    w.writeStartElement(kMSBuildNamespace, QStringLiteral("Project"));
    w.writeAttribute(QStringLiteral("DefaultTargets"), QString());
    w.writeStartElement(kMSBuildNamespace, QStringLiteral("PropertyGroup"));
    // Leaves out an empty value unless always is set, so a reader finds no element and keeps what
    // it has.
    auto prop = [&](const char* name, const QString& value, bool always = false) {
        if (always || !value.isEmpty()) writeTextElement(w, QLatin1String(name), value);
    };
    prop("Profile_platform", GetPlatform(), true);
    prop("Profile_host", GetHost(), true);
    prop("Profile_port", QString::number(GetPort()), true);
    prop("Profile_sdkname", FSDKName);
    prop("Profile_displayname", FDisplayName);
    prop("Profile_version", FVersion);
    prop("Profile_DTPlatformBuild", FBuildVersion);
    prop("Profile_DTXcodeBuild", FXCodeBuildVersion);
    prop("Profile_sysroot", FSysRoot);
    prop("Profile_remotepath", FRemotePath);
    prop("Profile_frameworkroot", FFrameworkRoot);
    prop("Profile_includepath", FIncludePath);
    prop("Profile_librarypath", FLibraryPath);
    prop("Profile_startupobj", FStartupObj);
    prop("Profile_endcodeobj", FEndCodeObj);
    prop("Profile_startupobjS", FStartupObjS);
    prop("Profile_endcodeobjS", FEndCodeObjS);
    prop("NDKArmLinuxAndroidFile", FNDKArmLinuxAndroidFile);
    prop("NDKArmLinuxAndroidStripFile", FNDKArmLinuxAndroidStripFile);
    prop("NDKApiPath", FNDKApiPath);
    prop("NDKBasePath", FNDKBasePath);
    prop("NDKGdbServerPath", FNDKGdbServerPath);
    prop("SDKZipAlignPath", FSDKZipAlignPath);
    prop("SDKAndroidPath", FSDKAndroidPath);
    prop("SDKAdbPath", FSDKAdbPath);
    prop("SDKAaptPath", FSDKAaptPath);
    prop("SDKApiLevelPath", FSDKApiLevelPath);
    prop("JDKPath", FJDKPath);
    prop("JDKJarsignerPath", FJDKJarsignerPath);
    prop("JDKKeyToolPath", FJDKKeyToolPath);
    prop("OrnithNDKLibraryPath", FOrnithNDKLibraryPath);
    prop("CorvaneNDKLibraryPath", FCorvaneNDKLibraryPath);
    prop("GnuSTLVersion", FGnuSTLVersion);
    prop("SDKBasePath", FSDKBasePath);
    prop("MakeAppxPath", FSDKMakeAppxPath);
    prop("SignToolPath", FSDKSignToolPath);
    prop("MakeCertPath", FSDKMakeCertPath);
    prop("Pvk2pfxPath", FSDKPvk2pfxPath);
    // The credential: a file never holds a plain password.
    if (FCredential.IsPassword) {
        // A plain password that cannot be encoded ends the save with an exception, before any file
        // is touched. SaveProfileSettings turns it into FWriteError.
        if (!FCredential.IsEncrypted)
            if (const QString error = RACipher::PasswordEncodingError(FCredential.PasswordOrPassFile); !error.isEmpty())
                throw Exception(error);
        prop("Profile_password",
             FCredential.IsEncrypted ? FCredential.PasswordOrPassFile
                                     : RACipher::Encrypt(FCredential.PasswordOrPassFile),
             true);
    } else prop("Profile_passfile", FCredential.PasswordOrPassFile, true);
    w.writeEndElement(); // PropertyGroup

    if (HasIncludePaths()) {
        w.writeStartElement(kMSBuildNamespace, QStringLiteral("ItemGroup"));
        // The order must match kItemNames and the values of IncludePathKind, since kind indexes
        // both arrays and is compared with FRAMEWORK.
        const TRAPathArray* lists[4] = {&FOtherPathArray, &FIncludePathArray, &FLibraryPathArray, &FFrameworkPathArray};
        for (int kind = 0; kind < 4; ++kind) {
            const bool framework = kind == RAClientBase::FRAMEWORK;
            for (const TRAPathItem& item : *lists[kind]) {
                w.writeStartElement(kMSBuildNamespace, QLatin1String(kItemNames[kind]));
                w.writeAttribute(QStringLiteral("Include"), item.Path);
                const QString flag = item.IncludeSubDir ? QStringLiteral("True") : QStringLiteral("False");
                // The two item forms store the same fields under different element names:
                // MaskOrFramework as Name or FileMask, IncludeSubDir as AllFiles or SubDirs.
                // readDocument has to make the same distinction.
                if (framework) {
                    writeTextElement(w, QStringLiteral("Name"), item.MaskOrFramework);
                    writeTextElement(w, QStringLiteral("AllFiles"), flag);
                    if (!item.Flags.isEmpty()) writeTextElement(w, QStringLiteral("Flags"), item.Flags);
                } else {
                    writeTextElement(w, QStringLiteral("FileMask"), item.MaskOrFramework);
                    writeTextElement(w, QStringLiteral("SubDirs"), flag);
                    if (!item.DestDir.isEmpty()) writeTextElement(w, QStringLiteral("DestDir"), item.DestDir);
                }
                w.writeEndElement();
            }
        }
        w.writeEndElement(); // ItemGroup
    }
    w.writeEndElement(); // Project
    w.writeEndDocument();
    while (body.startsWith('\n')) body.remove(0, 1);
    *out = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + body;
    if (!out->endsWith('\n')) out->append('\n');
}

bool TRAClientProfile::SaveProfileSettings(const QString& FileName)
{
    const QString target = FileName.isEmpty() ? GetProfilePath() : FileName;
    FWriteError.clear();
    try {
        const QString dir = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(dir)) {
            FWriteError = QStringLiteral("Cannot create the folder \"%1\"").arg(dir);
            return false;
        }
        QByteArray bytes;
        // The bytes are complete before the target is opened, so an exception from the document
        // leaves an existing file as it was.
        writeDocument(&bytes);
        // The file holds a password encoding that suffices to log in.
        return kx::writeFileAtomically(target, bytes, kx::ownerOnlyPermissions(), &FWriteError);
    } catch (const Exception& e) {
        FWriteError = e.Message();
        return false;
    }
}

bool TRAClientProfile::readDocument(const QByteArray& bytes, TRAPathArray lists[4])
{
    using Setter = void (TRAClientProfile::*)(const QString&);
    struct Prop {
        const char* name;
        Setter setter;
    };
    // Covers the properties that need no conversion. A new one needs a row here and a prop call
    // with the same name in writeDocument, or it will not survive a save and a read.
    static const Prop props[] = {
        {"Profile_sdkname", &TRAClientProfile::SetSDKName},
        {"Profile_displayname", &TRAClientProfile::SetDisplayName},
        {"Profile_version", &TRAClientProfile::SetVersion},
        {"Profile_DTPlatformBuild", &TRAClientProfile::SetBuildVersion},
        {"Profile_DTXcodeBuild", &TRAClientProfile::SetXCodeBuildVersion},
        {"Profile_remotepath", &TRAClientProfile::SetRemotePath},
        {"Profile_startupobj", &TRAClientProfile::SetStartupObj},
        {"Profile_endcodeobj", &TRAClientProfile::SetEndCodeObj},
        {"Profile_startupobjS", &TRAClientProfile::SetStartupObjS},
        {"Profile_endcodeobjS", &TRAClientProfile::SetEndCodeObjS},
        {"NDKArmLinuxAndroidFile", &TRAClientProfile::SetNDKArmLinuxAndroidFile},
        {"NDKArmLinuxAndroidStripFile", &TRAClientProfile::SetNDKArmLinuxAndroidStripFile},
        {"NDKApiPath", &TRAClientProfile::SetNDKApiPath},
        {"NDKBasePath", &TRAClientProfile::SetNDKBasePath},
        {"NDKGdbServerPath", &TRAClientProfile::SetNDKGdbServerPath},
        {"SDKZipAlignPath", &TRAClientProfile::SetSDKZipAlignPath},
        {"SDKAndroidPath", &TRAClientProfile::SetSDKAndroidPath},
        {"SDKAdbPath", &TRAClientProfile::SetSDKAdbPath},
        {"SDKAaptPath", &TRAClientProfile::SetSDKAaptPath},
        {"SDKApiLevelPath", &TRAClientProfile::SetSDKApiLevelPath},
        {"JDKPath", &TRAClientProfile::SetJDKPath},
        {"JDKJarsignerPath", &TRAClientProfile::SetJDKJarsignerPath},
        {"JDKKeyToolPath", &TRAClientProfile::SetJDKKeyToolPath},
        {"OrnithNDKLibraryPath", &TRAClientProfile::SetOrnithNDKLibraryPath},
        {"CorvaneNDKLibraryPath", &TRAClientProfile::SetCorvaneNDKLibraryPath},
        {"GnuSTLVersion", &TRAClientProfile::SetGnuSTLVersion},
        {"SDKBasePath", &TRAClientProfile::SetSDKBasePath},
        {"MakeAppxPath", &TRAClientProfile::SetSDKMakeAppxPath},
        {"SignToolPath", &TRAClientProfile::SetSDKSignToolPath},
        {"MakeCertPath", &TRAClientProfile::SetSDKMakeCertPath},
        {"Pvk2pfxPath", &TRAClientProfile::SetSDKPvk2pfxPath},
    };

    QXmlStreamReader r(bytes);
    // Unknown elements anywhere are skipped whole.
    if (!r.readNextStartElement()) return !r.hasError();
    // A different root element is not an error; the answer is true and no property changes.
    if (r.name() != QLatin1String("Project")) return true;

    // readNextStartElement returns false at the end tag of the enclosing element, which ends each
    // of these nested loops. A branch must therefore consume its element whole, or the loop would
    // go down into its children.
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("PropertyGroup")) {
            while (r.readNextStartElement()) {
                const QString name = r.name().toString();
                const QString text = r.readElementText(QXmlStreamReader::SkipChildElements);
                // Checked before the text is used, so a truncated value is not stored. Properties
                // set earlier in the document stay set.
                if (r.hasError()) return false;
                // An empty credential is one too: an empty stored encoding
                // or pass file name reads back as written.
                if (name == QLatin1String("Profile_password")) SetPasswordOrPassFile(text, true);
                else if (name == QLatin1String("Profile_passfile")) SetPasswordOrPassFile(text, false);
                // An empty element leaves its property alone. The credential is handled above this
                // line because there an empty text does count.
                if (text.isEmpty()) continue;
                if (name == QLatin1String("Profile_platform")) SetPlatform(text);
                else if (name == QLatin1String("Profile_host")) SetHost(text);
                else if (name == QLatin1String("Profile_port")) {
                    bool ok = false;
                    const int port = text.toInt(&ok);
                    // A port that is no number is passed as -1, which SetPort ignores; the read
                    // goes on and the port stays as it was.
                    SetPort(ok ? port : -1);
                } else if (name == QLatin1String("Profile_sysroot")) SetSysRoot(text);
                else if (name == QLatin1String("Profile_password") || name == QLatin1String("Profile_passfile")) {
                } else {
                    for (const Prop& p : props)
                        if (name == QLatin1String(p.name)) {
                            (this->*p.setter)(text);
                            break;
                        }
                }
            }
        } else if (r.name() == QLatin1String("ItemGroup")) {
            while (r.readNextStartElement()) {
                int kind = -1;
                for (int k = 0; k < 4; ++k)
                    if (r.name() == QLatin1String(kItemNames[k])) kind = k;
                const auto include = r.attributes();
                // An item of an unknown kind or without a folder is skipped, children included, so
                // that the loop continues at its next sibling.
                if (kind < 0 || !include.hasAttribute(QStringLiteral("Include"))) {
                    r.skipCurrentElement();
                    continue;
                }
                TRAPathItem item;
                item.Init();
                item.Path = include.value(QStringLiteral("Include")).toString();
                lists[kind].append(item);
                // The item is appended first and filled in through this reference, which stays
                // valid because the list does not grow until the item is finished. If a flag below
                // throws, the item remains with the fields read so far.
                TRAPathItem& added = lists[kind].last();
                const bool framework = kind == RAClientBase::FRAMEWORK;
                while (r.readNextStartElement()) {
                    const QString child = r.name().toString();
                    const QString text = r.readElementText(QXmlStreamReader::SkipChildElements);
                    if (r.hasError()) return false;
                    // An empty child keeps the value that Init gave the field, and it spares
                    // readBoolean a text it would refuse.
                    if (text.isEmpty()) continue;
                    if (framework) {
                        if (child == QLatin1String("Name")) added.MaskOrFramework = text;
                        else if (child == QLatin1String("AllFiles")) added.IncludeSubDir = readBoolean(text);
                        else if (child == QLatin1String("Flags")) added.Flags = text;
                    } else {
                        if (child == QLatin1String("FileMask")) added.MaskOrFramework = text;
                        else if (child == QLatin1String("SubDirs")) added.IncludeSubDir = readBoolean(text);
                        else if (child == QLatin1String("DestDir")) added.DestDir = text;
                    }
                }
            }
        } else {
            r.skipCurrentElement();
        }
    }
    // The loops also end on malformed XML, so only this check tells a complete document from a
    // broken one.
    return !r.hasError();
}

bool TRAClientProfile::ReadProfileSettings(const QString& FileName)
{
    const QString source = FileName.isEmpty() ? GetProfilePath() : FileName;
    // A missing file counts as success and changes nothing, so a new profile can be read before it
    // was ever saved. The local agent's profile is likewise never read from a file.
    if (source.endsWith(kLocalAgentFileSuffix) || !QFileInfo::exists(source)) return true;
    QByteArray bytes;
    // A file that cannot be read (or is far larger than any settings file)
    // reads as an empty one and answers false.
    FReadError.clear();
    bool read = false;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        FReadError = QStringLiteral("Cannot open file \"%1\". %2").arg(source, file.errorString());
    } else if (file.size() > MaxProfileSettingsFileSize
               || (bytes = file.read(MaxProfileSettingsFileSize + 1)).size() > MaxProfileSettingsFileSize) {
        // Checked before and after reading: a file that grows is not read past the limit.
        bytes.clear();
        FReadError = QStringLiteral("File \"%1\" is larger than %2 bytes").arg(source).arg(MaxProfileSettingsFileSize);
    } else if (file.error() != QFileDevice::NoError) {
        bytes.clear();
        FReadError = QStringLiteral("Cannot read file \"%1\". %2").arg(source, file.errorString());
    } else {
        read = true;
    }
    // After a failure the parser still runs, on empty data, so the path lists are assigned as for
    // a file without items. The flag read keeps the answer false whatever the parser says.
    const bool ok = ReadProfileSettingsData(read ? bytes : QByteArray());
    return read && ok;
}

bool TRAClientProfile::ReadProfileSettingsData(const QByteArray& Data)
{
    TRAPathArray lists[4];
    bool ok = true;
    try {
        ok = readDocument(Data, lists);
    } catch (const Exception&) {
        ok = false;
    }
    // Assigned even after a failed read, so items found before the error are kept. With
    // FAllowOverwrite a list without items in the data clears the profile's own; otherwise only
    // empty lists are filled.
    SetIncludePaths(lists[0], RAClientBase::OTHER_PATH);
    SetIncludePaths(lists[1], RAClientBase::INCLUDE_PATH);
    SetIncludePaths(lists[2], RAClientBase::LIBRARY_PATH);
    SetIncludePaths(lists[3], RAClientBase::FRAMEWORK);
    return ok;
}

RAClientBase::TRAClient* TRAClientProfile::GetNewClientInstance(RAClientBase::IVirtualFile* VFS)
{
    RAClientBase::TRAClient* client = RAClientBase::TRAClientFactory::GetInstance()->CreateClient(FProfile, VFS);
    // The getters supply defaults here, so a profile in which nothing was set still gives the
    // client a host, a port and a platform.
    client->SetHostName(GetHost());
    client->SetPort(GetPort());
    // Here the macros are finally replaced, with the environment of this moment, in a root that
    // was set as well as in the default one.
    client->SetSysRoot(ExpandRootMacro(GetSysRoot(true)));
    client->SetPlatform(GetPlatform());
    client->SetCredential(GetCredential());
    return client;
}

} // namespace RAClientProfile
