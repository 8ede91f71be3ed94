// Process-wide importer options, the sorted option list and the renaming file.
#include "webserviceeditors/WSDLImpWriter.h"

#include "WSLog.h"
#include "rtl/CodePages.h"
#include "rtl/IniFiles.h"
#include "webserviceeditors/ImporterHost.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>

// Holds the importer's process-wide settings and the renaming rules that steer generated names,
// and turns locations into identifiers. initialization() resets the flags and return names, finds
// the renaming file and loads it; both loaders then rebuild ExcludedFromRenameList from the new
// rules. Name lookups read the same rules through rules(), which stands in an empty set when
// nothing is loaded. The state is plain globals without locking, so loading must not overlap with
// lookups on another thread.
TWSDLGenFlags Global_WSDLGenFlags = Default_WSDLGenFlags;
TWSDLGenFlags Global_WSDLGenFlags_Specified;
// Semicolon-separated; initialization() restores this same value, so change both together.
QString DefaultReturnParamNames = QStringLiteral("Result;Return");
QStringList ExcludedFromRenameList;
bool NoDateStamp = false;
bool DumpSettings = false;
bool XMLSchemaFile = false;

namespace WSDLImpWriter {
namespace {

std::unique_ptr<TMemIniFile> symFile;
QString symFileName;

// Lets callers query without a null test before the first load and after finalization().
const TMemIniFile& rules()
{
    static const TMemIniFile empty;
    return symFile ? *symFile : empty;
}

// Has to run after each replacement of symFile, since the list is a copy and doesn't follow the
// rules by itself.
void fillExcludedList()
{
    ExcludedFromRenameList.clear();
    // One identifier per line; a line with "=" gives its key.
    for (const QString& line : rules().ReadSectionValues(QStringLiteral("NoRename"))) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
        // A line such as "=x" has an empty key and is dropped.
        if (!name.isEmpty()) ExcludedFromRenameList << name;
    }
}

} // namespace

// Orders the flags by switch, ignoring case. Options without a switch compare as empty and come
// first; "s" is followed by "SOAP11", "SOAP12" and then "t".
std::array<WSDLGenFlags, WSDLGenFlagCount> GetSortedWSDLGenFlags()
{
    std::array<WSDLGenFlags, WSDLGenFlagCount> flags{};
    for (int i = 0; i < WSDLGenFlagCount; ++i) flags[i] = static_cast<WSDLGenFlags>(i);
    // The sort must be stable: the options without a switch all compare equal and keep their
    // ordinal order only because of it.
    std::stable_sort(flags.begin(), flags.end(), [](WSDLGenFlags a, WSDLGenFlags b) {
        return WSDLImpConst::OptCommandLineFlags(a).compare(WSDLImpConst::OptCommandLineFlags(b), Qt::CaseInsensitive)
               < 0;
    });
    return flags;
}

// Goes by switch length: "v" qualifies, while "debug", "SOAP11" and an empty switch don't. The
// hidden column isn't consulted, so "j" and "r" qualify as well.
bool IsOptionHandledByOptionsPage(WSDLGenFlags flag) { return WSDLImpConst::OptCommandLineFlags(flag).size() == 1; }

// Language 0 selects the Pascal section and any other value the C++ one. The result is true only
// if the rule gives a different name; a rule mapping a name to itself counts as no renaming.
bool IsReservedNameInSymFile(const QString& name, int language, QString* newName)
{
    static const QString pascalSection = QStringLiteral("Reserved:Pascal"), cppSection = QStringLiteral("Reserved:C++");
    const QString& section = language == 0 ? pascalSection : cppSection;
    QString result = name;
    bool renamed = false;
    if (rules().SectionExists(section)) {
        result = rules().ReadString(section, name, name);
        renamed = result != name;
    }
    // Written even when nothing was renamed, so the caller can use it unconditionally. The
    // comparison is already done, so newName may point at the same string as name.
    if (newName) *newName = result;
    return renamed;
}

QString LocateSymFile(const QString& binDir, const QString& currentDir)
{
    const QString inBin = QDir(binDir).filePath(SymFileName);
    if (QFileInfo(inBin).isFile()) return inBin;
    const QString inCurrent = QDir(currentDir).filePath(SymFileName);
    if (QFileInfo(inCurrent).isFile()) return inCurrent;
    // The fallback isn't checked for existence. With a binDir of /app/tools it yields the file
    // under /app/bin.
    return QDir::cleanPath(QDir(binDir).filePath(QStringLiteral("../bin/") + SymFileName));
}

void LoadSymFile(const QString& fileName)
{
    // Recorded before reading, so LoadedSymFile() reports this path even if the read fails.
    symFileName = fileName;
    try {
        symFile = std::make_unique<TMemIniFile>(fileName);
    } catch (const Exception& e) {
        qCWarning(lcWebServiceEditors) << "renaming file not read:" << e.Message();
        // Replaces rules from an earlier load, so a failed read leaves no renaming rules instead
        // of stale ones.
        symFile = std::make_unique<TMemIniFile>();
    }
    fillExcludedList();
}

void LoadSymFileData(const QByteArray& bytes)
{
    // Rules from memory have no path, so LoadedSymFile() returns an empty string after this.
    symFileName.clear();
    symFile = std::make_unique<TMemIniFile>();
    symFile->SetText(kx::decodeTextFile(bytes));
    fillExcludedList();
}

QString LoadedSymFile() { return symFileName; }

void initialization()
{
    Global_WSDLGenFlags = Default_WSDLGenFlags;
    DefaultReturnParamNames = QStringLiteral("Result;Return");
    // Asks the host for its folder, so the host's answers must be installed before this runs.
    LoadSymFile(LocateSymFile(ImporterBinDir(), QDir::currentPath()));
}

void finalization()
{
    ExcludedFromRenameList.clear();
    symFile.reset();
    symFileName.clear();
}

} // namespace WSDLImpWriter

namespace WSDLImpWriter {

QString GetValidIdent(const QString& text)
{
    if (text.isEmpty()) return QStringLiteral("_");
    auto isLetter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    QString r = text;
    // A leading ASCII digit is kept behind an underscore: "2Way" becomes "_2Way". Without this the
    // loop would overwrite the digit.
    if (r.front().isDigit() && r.front().unicode() < 128) r.prepend(QLatin1Char('_'));
    for (qsizetype i = 0; i < r.size(); ++i) {
        const QChar c = r.at(i);
        // Only ASCII letters, digits and underscores pass, so "my-svc" becomes "my_svc" and an
        // accented letter becomes an underscore.
        const bool ok = i == 0 ? isLetter(c) : isLetter(c) || (c >= u'0' && c <= u'9');
        if (!ok) r[i] = QLatin1Char('_');
    }
    return r;
}

QString LastSegmentOf(const QString& location)
{
    auto isSeparator = [](QChar c) { return c == u'\\' || c == u'/' || c == u':'; };
    qsizetype end = location.size();
    if (location.size() > 1 && isSeparator(location.back())) --end;
    qsizetype start = 0;
    for (qsizetype i = end - 1; i >= 0; --i)
        if (isSeparator(location.at(i))) {
            start = i + 1;
            break;
        }
    QString segment = location.mid(start);
    for (qsizetype i = 0; i < segment.size(); ++i) {
        const QChar c = segment.at(i);
        // Cuts at the first match, so "Foo.wsdl?x" gives "Foo". The slash is listed because a
        // trailing one is still part of the segment here.
        if (c == u'.' || c == u'?' || c == u'#' || c == u'/') return segment.left(i);
    }
    return segment;
}

// A location like "dir/.wsdl" has an empty last segment and gives "_".
QString GetOutFileName(const QString& location) { return GetValidIdent(LastSegmentOf(location)); }

} // namespace WSDLImpWriter
