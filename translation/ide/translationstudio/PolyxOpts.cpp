// The translation options of each localized project and the list of them
// that follows the host's project-options events.
#include "translationstudio/PolyxOpts.h"
#include "translationstudio/PolyxProject.h"

#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxStrs.h"

#include "hostcore/Settings.h"
#include "hostdesign/ProjectDocuments.h"
#include "hostdesign/ProjectModules.h"
#include "rtl/Format.h"
#include "rtl/Paths.h"

#include <QRegularExpression>

// Keeps a project's languages and miscellaneous files as delimited text lines that are parsed
// again at each access, and its source files as plain names, so the lists move between memory and
// the project's ini store with little conversion. The options list hooks the host's load and save
// events in its constructor: a load refills the project's entry or adds one, and a save writes
// back an entry that exists. Entries are found by a hash of the project name and then a name
// comparison, so name and hash have to change together. The active language goes to the registry
// as well as to the ini store.
QString AFileListSep;
TPolyxOptionsList* PolyxOptionsList = nullptr;

namespace {

const QString sLocalesKey = QStringLiteral("\\Software\\Vantrel\\Locales");
const QString sLangSection = QStringLiteral("Language");
const QString sLangListSection = QStringLiteral("Resource_DLL_Projects");
const QString sMiscSection = QStringLiteral("Misc_Files");
const QString sSourceSection = QStringLiteral("RDP_Source_Files");

// Gives the value part of a "key=value" line, or the whole line if it has no "=". Lines loaded
// from an ini section carry a key while lines built in memory do not, and this lets one parser
// read both.
QString behindEquals(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.mid(eq + 1);
}

// Accepts drive names such as "C:\x" on Linux too, because the stored data may hold Windows paths
// whatever the host is.
bool isAbsoluteDataName(const QString& name)
{
    if (name.size() >= 2 && name[1] == QLatin1Char(':')
        && ((name[0] >= QLatin1Char('A') && name[0] <= QLatin1Char('Z'))
            || (name[0] >= QLatin1Char('a') && name[0] <= QLatin1Char('z'))))
        return true;
    // Two backslashes: a share; on Linux a leading "/" is the root.
    return name.startsWith(QLatin1String("\\\\")) || name.startsWith(QLatin1Char('/'));
}

// The three lists of a store: "key=value" lines of each section.
void readLines(TCustomIniFile* ini, const QString& section, TStringList& into)
{
    ini->ReadSectionValues(section, into);
}

// The section is erased first, otherwise a list that has become shorter would leave its old last
// items behind. Keys are numbered afresh: loaded lines "Item0=a" and "Item2=b" are written as
// Item0=a and Item1=b.
void writeLines(TCustomIniFile* ini, const QString& section, const TStringList& lines)
{
    if (ini->SectionExists(section)) ini->EraseSection(section);
    for (int i = 0; i < lines.Count(); ++i)
        ini->WriteString(section, QStringLiteral("Item") + QString::number(i), behindEquals(lines[i]));
}

// Rotates left. k must lie between 1 and 31, since a shift by 32 is undefined for a 32-bit value.
inline std::uint32_t rot(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

} // namespace

std::int32_t BobJenkinsHash(const void* Data, int Len, std::int32_t InitData)
{
    // lookup3's hashlittle, byte by byte (the same result as its word paths
    // on a little-endian machine).
    const auto* k = static_cast<const std::uint8_t*>(Data);
    std::uint32_t a, b, c;
    // The length is part of the seed, so inputs that differ just in trailing zero bytes still
    // start from different states.
    a = b = c = 0xdeadbeefu + std::uint32_t(Len) + std::uint32_t(InitData);
    std::uint32_t length = std::uint32_t(Len < 0 ? 0 : Len);
    // Reads n bytes, lowest first, into one word. Bytes 01 02 with n = 2 give 0x0201, and reading
    // bytewise needs no alignment of Data.
    auto word = [&](int off, int n) {
        std::uint32_t w = 0;
        for (int i = 0; i < n; ++i) w |= std::uint32_t(k[off + i]) << (8 * i);
        return w;
    };
    // The test is > 12 and not >= 12, so a non-empty input leaves 1 to 12 bytes for the final mix.
    // For 26 bytes the length goes 26, 14, 2, and the last two bytes go into a.
    while (length > 12) {
        a += word(0, 4);
        b += word(4, 4);
        c += word(8, 4);
        a -= c;
        a ^= rot(c, 4);
        c += b;
        b -= a;
        b ^= rot(a, 6);
        a += c;
        c -= b;
        c ^= rot(b, 8);
        b += a;
        a -= c;
        a ^= rot(c, 16);
        c += b;
        b -= a;
        b ^= rot(a, 19);
        a += c;
        c -= b;
        c ^= rot(b, 4);
        b += a;
        length -= 12;
        k += 12;
    }
    // Reached with zero only when Len was zero or negative, because the loop stops before it uses
    // up the last block. The seed is then returned unmixed.
    if (length == 0) return std::int32_t(c);
    a += word(0, std::min<int>(4, int(length)));
    if (length > 4) b += word(4, std::min<int>(4, int(length) - 4));
    if (length > 8) c += word(8, int(length) - 8);
    c ^= b;
    c -= rot(b, 14);
    a ^= c;
    a -= rot(c, 11);
    b ^= a;
    b -= rot(a, 25);
    c ^= b;
    c -= rot(b, 16);
    a ^= c;
    a -= rot(c, 4);
    b ^= a;
    b -= rot(a, 14);
    c ^= b;
    c -= rot(b, 24);
    return std::int32_t(c);
}

// Hashes the lower-cased name without its extension as UTF-16 bytes, hence the size times 2. Names
// that differ in case or extension therefore share a hash, so an equal hash is just a first filter
// and IndexOf still compares the names.
std::int32_t PolyxProjNameHash(const QString& FileName)
{
    const QString s = ChangeFileExt(FileName, QString()).toLower();
    return BobJenkinsHash(s.utf16(), int(s.size() * 2), 0);
}

// Splits "name*LCID*extension*path", with or without a leading key. "|" and line breaks separate
// fields too. Empty parts are dropped before the count, so an entry with an empty extension has
// three fields and throws.
TPolyxLangRec PolyxParseLangEntry(const QString& Entry)
{
    QString text = behindEquals(Entry);
    text.replace(QLatin1Char('|'), QLatin1Char('*'));
    static const QRegularExpression sep(QStringLiteral("[*\\r\\n]"));
    const QStringList f = text.split(sep, Qt::SkipEmptyParts);
    if (f.size() < 4)
        throw EPolyxOptionsError(
            Format(QStringLiteral("The language entry \"%s\" lacks a field: it needs a name, an LCID, "
                                  "an extension and a path"),
                   {Entry}));
    TPolyxLangRec r;
    r.FLCID = StrToLCID(f[1]);
    // The name is derived from the LCID; the stored name is used just for an LCID that
    // LCIDToLangName does not know. FUpdateMode and FSelected are not part of the text and keep
    // the record's defaults.
    r.FName = LCIDToLangName(r.FLCID);
    if (r.FName == SUnknown) r.FName = f[0];
    r.FExt = f[2];
    r.FPath = f[3];
    return r;
}

// ---- TPolyxOptions ----------------------------------------------------------------

TPolyxOptions::TPolyxOptions(const QString& FileName) { SetProjName(FileName); }

// The one place that sets the name, so that the cached hash follows it. A stale hash would make
// TPolyxOptionsList::IndexOf miss the entry.
void TPolyxOptions::SetProjName(const QString& Value)
{
    FProjName = Value;
    FProjNameHash = PolyxProjNameHash(Value);
}

// Replaces a language with the same LCID, or adds a new one, and puts it at the end of the list,
// so indexes held by a caller may shift.
int TPolyxOptions::AddLang(const TLang& ALang)
{
    // Tells DeleteLang that the language is coming straight back, so it does not reset the active
    // language. It is cleared again below because DeleteLang returns early, with the flag still
    // set, when there is nothing to delete.
    FFromAddLang = true;
    TPolyxLangRec rec;
    rec.FName = ALang.FName;
    rec.FLCID = ALang.FLCID;
    rec.FExt = ALang.FExt;
    rec.FPath = ALang.FPath;
    rec.FUpdateMode = ALang.FUpdateMode;
    rec.FSelected = ALang.FSelected;
    DeleteLang(ALang);
    FFromAddLang = false;
    const int index = FLangList.Add(QString());
    SetLang(index, rec);
    return index;
}

bool TPolyxOptions::DeleteLang(const TLang& ALang)
{
    const int index = IndexOfLang(ALang);
    if (index < 0) return false;
    if (FActiveLang == ALang.FExt && !FFromAddLang) SetActiveLang(QString());
    FFromAddLang = false;
    FLangList.Delete(index);
    MakeDirty();
    return true;
}

// Languages are identified by LCID alone; name, extension and path play no part. The first match
// wins, and a malformed entry before it throws from GetLang.
int TPolyxOptions::IndexOfLang(const TLang& ALang) const
{
    for (int i = 0; i < FLangList.Count(); ++i)
        if (GetLang(i).FLCID == ALang.FLCID) return i;
    return -1;
}

// An index out of range gives a default record, but an entry that cannot be parsed throws
// EPolyxOptionsError.
TPolyxLangRec TPolyxOptions::GetLang(int Index) const
{
    if (Index < 0 || Index >= FLangList.Count()) return {};
    return PolyxParseLangEntry(FLangList[Index]);
}

void TPolyxOptions::SetLang(int Index, const TPolyxLangRec& Value)
{
    if (Index < 0 || Index >= FLangList.Count()) return;
    // Written without a key; the parser accepts that, and writeLines adds the key on saving. The
    // separator here is a fixed "*" and does not depend on AFileListSep.
    FLangList.Put(Index,
                  QStringList{Value.FName, LCIDToStr(Value.FLCID), Value.FExt, Value.FPath}.join(QLatin1Char('*')));
}

void TPolyxOptions::DeleteAllLangs(bool ClearActiveLang)
{
    FLangList.Clear();
    if (ClearActiveLang) SetActiveLang(QString());
}

int TPolyxOptions::AddMiscFile(const TMiscFile& MF)
{
    if (const int old = IndexOfMiscFile(MF); old >= 0) FMiscFileList.Delete(old);
    // MakeRelativePath is given a file name as its base, so a dummy "x" is put behind the
    // directory. With base directory /work/app, the file /work/app/a.txt is stored as a.txt,
    // followed by the separator and its kind.
    const QString relative = MakeRelativePath(IncludeTrailingPathDelimiter(FBaseDir) + QStringLiteral("x"), MF.Name);
    return FMiscFileList.Add(relative + AFileListSep + MF.Kind);
}

bool TPolyxOptions::DeleteMiscFile(const TMiscFile& MF)
{
    const int index = IndexOfMiscFile(MF);
    if (index < 0) return false;
    FMiscFileList.Delete(index);
    return true;
}

int TPolyxOptions::IndexOfMiscFile(const TMiscFile& MF) const
{
    for (int i = 0; i < FMiscFileList.Count(); ++i)
        if (GetMiscFile(i).Name.compare(MF.Name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

TMiscFileRec TPolyxOptions::GetMiscFile(int Index) const
{
    if (Index < 0 || Index >= FMiscFileList.Count()) return {};
    const QString text = behindEquals(FMiscFileList[Index]);
    // Character 4 is looked for first, so in an entry that uses it a "*" can be part of the text.
    // An entry with neither separator is taken as a kind without a name.
    qsizetype sep = text.indexOf(QChar(4));
    if (sep < 0) sep = text.indexOf(QLatin1Char('*'));
    TMiscFileRec r;
    if (sep < 0) {
        r.Kind = text;
        return r;
    }
    r.Name = text.left(sep);
    r.Kind = text.mid(sep + 1);
    // Undoes the relative form made by AddMiscFile: "a.txt" under /work/app becomes
    // /work/app/a.txt, and an absolute name stays as stored.
    if (!r.Name.isEmpty() && !isAbsoluteDataName(r.Name)) r.Name = IncludeTrailingPathDelimiter(FBaseDir) + r.Name;
    return r;
}

void TPolyxOptions::SetMiscFile(int Index, const TMiscFileRec& Value)
{
    if (Index < 0 || Index >= FMiscFileList.Count()) return;
    // Stores the name as given, without making it relative. GetMiscFile copes with both forms.
    FMiscFileList.Put(Index, Value.Name + AFileListSep + Value.Kind);
}

void TPolyxOptions::DeleteAllMiscFiles() { FMiscFileList.Clear(); }

// Deleting first keeps names unique without regard to case; a name added again moves to the end.
int TPolyxOptions::AddSourceFile(const QString& AFileName)
{
    DeleteSourceFile(AFileName);
    return FSourceFileList.Add(AFileName);
}

bool TPolyxOptions::DeleteSourceFile(const QString& AFileName)
{
    for (int i = 0; i < FSourceFileList.Count(); ++i)
        if (FSourceFileList[i].compare(AFileName, Qt::CaseInsensitive) == 0) {
            FSourceFileList.Delete(i);
            return true;
        }
    return false;
}

void TPolyxOptions::DeleteAllSourceFiles() { FSourceFileList.Clear(); }

// Reads into locals first, so an exception from a bad language entry leaves the current options as
// they were. A null IniFile changes nothing.
void TPolyxOptions::LoadFromIni(TCustomIniFile* IniFile)
{
    if (!IniFile) return;
    TStringList langs, miscs, sources;
    readLines(IniFile, sLangListSection, langs);
    readLines(IniFile, sMiscSection, miscs);
    readLines(IniFile, sSourceSection, sources);
    // Every language entry must read before anything changes.
    for (int i = 0; i < langs.Count(); ++i) PolyxParseLangEntry(langs[i]);
    const std::uint32_t projLang =
        StrToLCID(IniFile->ReadString(sLangSection, QStringLiteral("ProjectLang"), QString()));
    // A store without a file name falls back to the project name, so that the root directory can
    // still be worked out.
    const QString projectFile = IniFile->FileName().isEmpty() ? FProjName : IniFile->FileName();
    const QString rootDir = IniFile->ReadString(sLangSection, QStringLiteral("RootDir"), QString());

    FLangList.Assign(langs);
    FMiscFileList.Assign(miscs);
    FSourceFileList.Clear();
    // Keys are stripped here, unlike in the other two lists, because DeleteSourceFile compares
    // whole lines with a file name.
    for (int i = 0; i < sources.Count(); ++i) FSourceFileList.Add(behindEquals(sources[i]));
    // Assigned directly and not through SetActiveLang, so loading neither writes the registry nor
    // marks the project as modified.
    FActiveLang = IniFile->ReadString(sLangSection, QStringLiteral("ActiveLang"), QString());
    FProjLang = projLang;
    // An empty RootDir means the project's own directory; SaveToIni leaves the value out in just
    // that case.
    if (rootDir.isEmpty()) FBaseDir = ExtractFilePath(projectFile);
    else FBaseDir = QualifyPath(projectFile, isAbsoluteDataName(rootDir) ? rootDir : kx::fromWindowsPath(rootDir));
}

void TPolyxOptions::SaveToIni(TCustomIniFile* IniFile)
{
    if (!IniFile) return;
    writeLines(IniFile, sLangListSection, FLangList);
    writeLines(IniFile, sMiscSection, FMiscFileList);
    writeLines(IniFile, sSourceSection, FSourceFileList);
    QString rootDir;
    if (!FBaseDir.isEmpty()) {
        // Both directories are brought to the same form, with separators normalized and no
        // trailing delimiter, before they are compared. Otherwise "/work/app/" and "/work/app"
        // would count as different and a needless RootDir would be written.
        const QString root = ExcludeTrailingPathDelimiter(kx::normalizeSeparators(PolyxExpandRootMacro(FBaseDir)));
        const QString projectDir = ExcludeTrailingPathDelimiter(ExtractFilePath(kx::normalizeSeparators(FProjName)));
        if (root != projectDir) rootDir = MakeRelativePath(FProjName, root);
    }
    // With nothing to store the whole section goes, so no empty section stays in the file.
    if (FActiveLang.isEmpty() && FProjLang == 0 && rootDir.isEmpty()) {
        IniFile->EraseSection(sLangSection);
        return;
    }
    // An empty value is not written; a key left from an earlier save goes,
    // so that a cleared value stays cleared when the project is read again.
    const auto put = [IniFile](const QString& ident, const QString& value) {
        if (value.isEmpty()) IniFile->DeleteKey(sLangSection, ident);
        else IniFile->WriteString(sLangSection, ident, value);
    };
    put(QStringLiteral("ActiveLang"), FActiveLang);
    put(QStringLiteral("ProjectLang"), FProjLang != 0 ? LCIDToStr(FProjLang) : QString());
    put(QStringLiteral("RootDir"), rootDir);
}

// The target keeps its own project name, hash and base directory, so copied relative file entries
// resolve against the target's directory.
void TPolyxOptions::Assign(const TPolyxOptions& Source)
{
    FActiveLang = Source.FActiveLang;
    FProjLang = Source.FProjLang;
    FLangList.Assign(Source.FLangList);
    FMiscFileList.Assign(Source.FMiscFileList);
    FSourceFileList.Assign(Source.FSourceFileList);
}

// Does nothing when the project is not in the open project group.
void TPolyxOptions::MakeDirty()
{
    if (const auto module = Supports<IOTADocumentModule>(ProjectFromName(FProjName))) module->Modified();
}

// Records the choice in the registry under the executable's name, then in the options. If the key
// cannot be opened, FActiveLang stays unchanged, so the two do not drift apart.
void TPolyxOptions::SetActiveLang(const QString& Value)
{
    if (Value == FActiveLang) return;
    QString text = Value;
    // Clearing the active language selects the project's own language: its tag is written if it
    // differs from the default UI locale, otherwise an empty string. FActiveLang itself becomes
    // empty either way.
    if (Value.isEmpty() && FProjLang != PolyxDefaultUILocale) text = LCIDToLangTag(FProjLang);
    const QString exeName = GetExeName();
    TRegistry reg;
    if (!reg.OpenKey(sLocalesKey, true)) return;
    reg.WriteString(exeName, text);
    // The value is also stored under the full path when expansion changes the name, so a lookup by
    // either form finds it.
    if (const QString expanded = ExpandFileName(exeName); expanded != exeName) reg.WriteString(expanded, text);
    reg.CloseKey();
    FActiveLang = Value;
    MakeDirty();
}

// The project language in angle brackets is the answer when no language is active or no entry has
// the active extension.
QString TPolyxOptions::GetActiveLangName() const
{
    QString result = QLatin1Char('<') + LCIDToLangName(FProjLang) + QLatin1Char('>');
    if (FActiveLang.isEmpty()) return result;
    for (int i = 0; i < FLangList.Count(); ++i) {
        const TPolyxLangRec r = GetLang(i);
        if (r.FExt.compare(FActiveLang, Qt::CaseInsensitive) == 0) return r.FName;
    }
    return result;
}

QString TPolyxOptions::GetExeName() const
{
    if (const auto p = Supports<ICustomProjectGroupProject>(ProjectFromName(FProjName))) return p->GetTargetName();
    return FProjName;
}

bool TPolyxOptions::GetNeedsToCompile() const
{
    const IPtr<IOTAProject> p = ProjectFromName(FProjName);
    return p && p->GetModified();
}

// Not const, because the expanded path replaces the stored one. SetBaseDir stores the collapsed
// form, and SaveToIni expands again, so either form can be in FBaseDir.
QString TPolyxOptions::GetBaseDir()
{
    FBaseDir = PolyxExpandRootMacro(FBaseDir);
    return FBaseDir;
}

void TPolyxOptions::SetBaseDir(const QString& Value) { FBaseDir = PolyxCollapseRootMacro(Value); }

// ---- TPolyxOptionsList ------------------------------------------------------------

TPolyxOptionsList::TPolyxOptionsList()
{
    // The handlers capture this, so the list must stay at its address until the destructor has
    // removed them.
    loadCookie_ = kx::ProjectOptionLoad().Add(
        [this](TCustomIniFile& ini, const IPtr<IInterface>& p) { OnProjectOptionLoad(ini, p); });
    saveCookie_ = kx::ProjectOptionSave().Add(
        [this](TCustomIniFile& ini, const IPtr<IInterface>& p) { OnProjectOptionSave(ini, p); });
}

TPolyxOptionsList::~TPolyxOptionsList()
{
    kx::ProjectOptionLoad().Remove(loadCookie_);
    kx::ProjectOptionSave().Remove(saveCookie_);
    while (!items_.empty()) items_.erase(items_.begin());
}

// Takes ownership only on success. If the project is already listed, the result is false, Value
// still belongs to the caller and Index is the position of the existing entry.
bool TPolyxOptionsList::Add(std::unique_ptr<TPolyxOptions>& Value, int& Index)
{
    Index = IndexOf(Value->ProjName());
    if (Index >= 0) return false;
    items_.push_back(std::move(Value));
    Index = Count() - 1;
    return true;
}

void TPolyxOptionsList::Delete(TPolyxOptions* Value)
{
    const int index = IndexOf(Value);
    if (index >= 0) items_.erase(items_.begin() + index);
}

void TPolyxOptionsList::Delete(const QString& AProjName)
{
    const int index = IndexOf(AProjName);
    // PolyxSameFileName ignores case in the extension alone, so an entry whose base name differs
    // in case is not deleted.
    if (index >= 0 && PolyxSameFileName(items_[size_t(index)]->ProjName(), AProjName))
        items_.erase(items_.begin() + index);
}

int TPolyxOptionsList::IndexOf(const TPolyxOptions* Value) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == Value) return int(i);
    return -1;
}

int TPolyxOptionsList::IndexOf(const QString& AProjName) const
{
    const std::int32_t hash = PolyxProjNameHash(AProjName);
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->ProjNameHash() == hash && PolyxCompareFileName(items_[i]->ProjName(), AProjName) == 0)
            return int(i);
    return -1;
}

TPolyxOptions* TPolyxOptionsList::GetPolyxOptions(const QString& FileName) const
{
    const int index = IndexOf(FileName);
    return index < 0 ? nullptr : items_[size_t(index)].get();
}

// Replaces an existing entry and destroys the old one, so pointers from GetPolyxOptions become
// invalid. An unknown name throws; nothing is added.
void TPolyxOptionsList::SetPolyxOptions(const QString& FileName, std::unique_ptr<TPolyxOptions> Value)
{
    const int index = IndexOf(FileName);
    if (index < 0) throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), {index}));
    items_[size_t(index)] = std::move(Value);
}

void TPolyxOptionsList::ModuleRenamed(const QString& OldName, const QString& NewName)
{
    if (TPolyxOptions* o = GetPolyxOptions(OldName)) o->SetProjName(NewName);
}

void TPolyxOptionsList::OnProjectOptionLoad(TCustomIniFile& IniFile, const IPtr<IInterface>& Project)
{
    const auto p = Supports<ICustomProjectGroupProject>(Project);
    if (!p) return;
    const QString name = p->GetProjectFileName();
    int index = IndexOf(name);
    if (index >= 0) {
        // Refilled in place, so pointers to the entry stay valid.
        items_[size_t(index)]->LoadFromIni(&IniFile);
        return;
    }
    // A project whose stored options cannot be read gets no entry.
    auto options = std::make_unique<TPolyxOptions>(name);
    options->LoadFromIni(&IniFile);
    Add(options, index);
}

void TPolyxOptionsList::OnProjectOptionSave(TCustomIniFile& IniFile, const IPtr<IInterface>& Project)
{
    const auto p = Supports<ICustomProjectGroupProject>(Project);
    if (!p) return;
    if (TPolyxOptions* o = GetPolyxOptions(p->GetProjectFileName())) o->SaveToIni(&IniFile);
}

// Until this has run the separator is empty, and AddMiscFile would join name and kind into one
// text that GetMiscFile reads as a kind.
void PolyxOpts::initialization() { AFileListSep = QStringLiteral("*"); }

void PolyxOpts::finalization()
{
    // The destructor takes the handlers off the host's events. The pointer is then nulled because
    // TProjContainer tests it before use.
    delete PolyxOptionsList;
    PolyxOptionsList = nullptr;
    AFileListSep.clear();
}
