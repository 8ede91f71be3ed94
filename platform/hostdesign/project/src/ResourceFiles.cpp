// Resource files of project modules: reading, writing, the version
// resource, and the module's holder.
#include "hostdesign/ResourceFiles.h"

#include "hostdesign/ProjectAPI.h"
#include "rtl/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace {

// ---- writing -----------------------------------------------------------------------

void resPutWord(QByteArray& b, std::uint16_t v)
{
    // Low byte first, whatever the byte order of the host: 0x04E4 is written as E4 04.
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void resPutDWord(QByteArray& b, std::uint32_t v)
{
    resPutWord(b, std::uint16_t(v & 0xFFFF));
    resPutWord(b, std::uint16_t(v >> 16));
}

// Overwrites two bytes that must exist already; it fills in lengths known only after the content
// is written.
void resSetWord(QByteArray& b, qsizetype at, std::uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void resPutText(QByteArray& b, const QString& s)
{
    // Writes UTF-16 code units, so a character outside the basic plane takes two words, and ends
    // with a zero word.
    for (const QChar c : s) resPutWord(b, c.unicode());
    resPutWord(b, 0);
}

void resAlign4(QByteArray& b)
{
    while (b.size() % 4) b.append('\0');
}

void resPutId(QByteArray& b, const TResourceId& id)
{
    // The word 0xFFFF marks a number, and Id relies on it when reading to tell a number from the
    // first character of a text.
    if (id.IsNumber()) {
        resPutWord(b, 0xFFFF);
        resPutWord(b, id.Number);
    } else {
        resPutText(b, id.Text);
    }
}

// A version block: length, value length, type, key, padding, value,
// padding, children.  The length counts everything but the padding after
// the last child, as the resource compilers write it.
class TResVersionBlock {
public:
    // Blocks nest by writing to the same buffer: a child is constructed after its parent's value
    // and ended before the parent. Padding counts from the start of the buffer, so the outermost
    // block must begin at a multiple of four.
    TResVersionBlock(QByteArray& Out, const QString& Key, std::uint16_t Type) : out_(Out), start_(Out.size())
    {
        resPutWord(out_, 0); // length, filled in by End
        resPutWord(out_, 0); // value length, filled in by the value
        resPutWord(out_, Type);
        resPutText(out_, Key);
        resAlign4(out_);
    }
    void BinaryValue(const QByteArray& Value)
    {
        // A binary value's length counts bytes, unlike that of a text value. It sits two bytes
        // into the block, after the block's own length.
        resSetWord(out_, start_ + 2, std::uint16_t(Value.size()));
        out_.append(Value);
    }
    // A text value: its length counts characters with the terminating zero.
    void TextValue(const QString& Value)
    {
        // For "1.0" this stores 4, three characters and the zero, though the text takes 8 bytes.
        resSetWord(out_, start_ + 2, std::uint16_t(Value.size() + 1));
        resPutText(out_, Value);
    }
    void ChildPadding() { resAlign4(out_); }
    // Measures up to the present end of the buffer, so it must run after the last child and before
    // any padding that follows the block.
    void End() { resSetWord(out_, start_, std::uint16_t(out_.size() - start_)); }

private:
    QByteArray& out_;
    // An offset and not a pointer, since appending can move the buffer's memory.
    qsizetype start_;
};

constexpr std::uint16_t kResCodePage1252 = 1252;

// ---- reading -----------------------------------------------------------------------

class TResFileReader {
public:
    explicit TResFileReader(const QByteArray& Data) : d_(Data) {}
    qsizetype pos = 0;
    // Compares by subtraction, so a huge n cannot overflow a sum. A position beyond the end, which
    // Align can leave, has nothing.
    bool Has(qsizetype n) const { return n >= 0 && pos <= d_.size() && d_.size() - pos >= n; }
    std::uint16_t Word()
    {
        need(2);
        // The casts to unsigned keep a byte such as 0xE4 from being sign-extended over the high
        // byte.
        const auto v = std::uint16_t(std::uint8_t(d_[pos]) | (std::uint8_t(d_[pos + 1]) << 8));
        pos += 2;
        return v;
    }
    std::uint32_t DWord()
    {
        // Read in a statement of its own because the operands of | have no fixed order, and the
        // low word must be taken first.
        const std::uint32_t lo = Word();
        return lo | (std::uint32_t(Word()) << 16);
    }
    // Reads a type or name that must lie before end, the end of its header. The caller has checked
    // that the data reaches that far, so running over end is reported as a broken header.
    TResourceId Id(qsizetype end)
    {
        if (pos + 2 > end) fail(QStringLiteral("a resource header ends inside a type or name"));
        const std::uint16_t first = Word();
        if (first == 0xFFFF) {
            if (pos + 2 > end) fail(QStringLiteral("a resource header ends inside a type or name"));
            return TResourceId::Of(Word());
        }
        QString text;
        for (std::uint16_t c = first; c != 0; c = Word()) {
            text.append(QChar(c));
            // Checked before the loop reads the next word, so a text without its zero stops at the
            // header's end instead of running into the data.
            if (pos + 2 > end) fail(QStringLiteral("a type or name of a resource has no end"));
        }
        if (text.isEmpty()) fail(QStringLiteral("a type or name of a resource is empty"));
        return TResourceId{0, text};
    }
    QByteArray Bytes(qsizetype n)
    {
        // Needed because mid would quietly return fewer bytes than asked for.
        need(n);
        const QByteArray r = d_.mid(pos, n);
        pos += n;
        return r;
    }
    // Rounds up to a multiple of four: 37 becomes 40, and 40 stays. It may pass the end of the
    // data when the last entry has no padding.
    void Align() { pos = (pos + 3) & ~qsizetype(3); }
    bool AtEnd() const { return pos >= d_.size(); }
    [[noreturn]] static void fail(const QString& cause) { throw EResourceFileError(cause); }

private:
    void need(qsizetype n) const
    {
        if (!Has(n)) fail(QStringLiteral("the data ends inside a resource"));
    }
    // Only a reference, so the array must outlive the reader.
    const QByteArray& d_;
};

// ---- the module's holder -----------------------------------------------------------

struct IModuleResourceHolder : IInterface {
    KX_INTERFACE(IModuleResourceHolder, IInterface, "{293A4562-E85C-42DE-BBC7-B45EB2AFA20C}");
    // Returns the owning pointer by reference so that callers can replace or reset the file while
    // the holder stays on the module.
    virtual std::unique_ptr<TResourceFile>& File() = 0;
};

class TModuleResourceHolder : public TInterfacedObject, public IModuleResourceHolder {
public:
    KX_INTERFACES(IModuleResourceHolder)
    std::unique_ptr<TResourceFile>& File() override { return file_; }

private:
    std::unique_ptr<TResourceFile> file_;
};

QString resProjectFileName(const IPtr<IInterface>& Project)
{
    const auto project = Supports<IOTAProject>(Project);
    return project ? project->GetFileName() : QString();
}

// The holder of the project's module, made (taking the ".res" beside the
// project file) when the module has none; null for no project.
IPtr<IModuleResourceHolder> resHolderOf(const IPtr<IInterface>& Project, bool loadExisting)
{
    if (!Project) return {};
    // An existing holder is returned as it is, even with no file in it; loadExisting matters only
    // when a holder is made.
    if (auto found = Supports<IModuleResourceHolder>(Project)) return found;
    const auto module = Supports<IOTADocumentModule>(Project);
    if (!module || !Supports<IOTAProject>(Project)) return {};
    IPtr<IModuleResourceHolder> made(new TModuleResourceHolder);
    const QString fileName = kx::moduleResourceFileName(resProjectFileName(Project));
    if (loadExisting && !fileName.isEmpty() && QFileInfo(fileName).isFile()) {
        auto file = std::make_unique<TResourceFile>(fileName);
        // If this raises, the holder has not been attached yet, so the next request tries the file
        // again.
        file->Load();
        made->File() = std::move(file);
    }
    module->AddModuleHandler(IPtr<IInterface>(made.get()));
    return made;
}

} // namespace

bool TResourceId::operator==(const TResourceId& Other) const
{
    // A number never equals a text, and texts compare without regard to case.
    if (IsNumber() != Other.IsNumber()) return false;
    return IsNumber() ? Number == Other.Number : Text.compare(Other.Text, Qt::CaseInsensitive) == 0;
}

// Ignores the language and returns the first match. The pointer goes into the entry list, so
// adding, removing or loading entries can invalidate it.
const TResourceEntry* TResourceFile::Find(const TResourceId& Type, const TResourceId& Name) const
{
    for (const TResourceEntry& e : FEntries)
        if (e.Type == Type && e.Name == Name) return &e;
    return nullptr;
}

void TResourceFile::Put(const TResourceEntry& Entry)
{
    FModified = true;
    // An entry is identified by type, name and language together: the same name in a second
    // language is added, not replaced.
    for (TResourceEntry& e : FEntries)
        if (e.Type == Entry.Type && e.Name == Entry.Name && e.Language == Entry.Language) {
            e = Entry;
            return;
        }
    FEntries.append(Entry);
}

bool TResourceFile::Remove(const TResourceId& Type, const TResourceId& Name)
{
    // The language is not compared, so the entries of all languages under this type and name go.
    const auto removed = FEntries.removeIf([&](const TResourceEntry& e) { return e.Type == Type && e.Name == Name; });
    if (removed) FModified = true;
    return removed > 0;
}

void TResourceFile::SetVersionInfo(const TVersionInfo& Info, std::uint32_t FileType)
{
    // Put alone would keep an old version entry if Info.Locale has changed since, as it replaces
    // only within the same language.
    RemoveVersionInfo();
    TResourceEntry e;
    e.Type = TResourceId::Of(RT_VERSION);
    e.Name = TResourceId::Of(1);
    e.Language = std::uint16_t(Info.Locale);
    e.MemoryFlags = 0; // as windres writes version resources (Win32 ignores the flags)
    e.Data = kx::versionResourceData(Info, FileType);
    Put(e);
}

bool TResourceFile::RemoveVersionInfo() { return Remove(TResourceId::Of(RT_VERSION), TResourceId::Of(1)); }

QList<TResourceEntry> TResourceFile::Parse(const QByteArray& Data)
{
    QList<TResourceEntry> entries;
    TResFileReader r(Data);
    bool first = true;
    while (!r.AtEnd()) {
        const qsizetype start = r.pos;
        if (!r.Has(8)) TResFileReader::fail(QStringLiteral("the data ends inside a resource header"));
        const std::uint32_t dataSize = r.DWord();
        const std::uint32_t headerSize = r.DWord();
        // The smallest size covers the two size words, 8 bytes, and the 16 bytes of fixed fields.
        // The 8 are subtracted because they are read already.
        if (headerSize < 24 || !r.Has(qsizetype(headerSize) - 8))
            TResFileReader::fail(QStringLiteral("a resource header has a wrong size"));
        const qsizetype headerEnd = start + qsizetype(headerSize);
        TResourceEntry e;
        e.Type = r.Id(headerEnd);
        e.Name = r.Id(headerEnd);
        r.Align();
        if (r.pos + 16 > headerEnd) TResFileReader::fail(QStringLiteral("a resource header has a wrong size"));
        e.DataVersion = r.DWord();
        e.MemoryFlags = r.Word();
        e.Language = r.Word();
        e.Version = r.DWord();
        e.Characteristics = r.DWord();
        // Jumps to the size the header states, skipping anything after the fields read here.
        r.pos = headerEnd;
        if (!r.Has(qsizetype(dataSize))) TResFileReader::fail(QStringLiteral("the data ends inside a resource"));
        e.Data = r.Bytes(qsizetype(dataSize));
        r.Align();
        // The file starts with an empty entry of type and name 0.
        const bool empty =
            dataSize == 0 && e.Type.IsNumber() && e.Type.Number == 0 && e.Name.IsNumber() && e.Name.Number == 0;
        if (first && !empty) TResFileReader::fail(QStringLiteral("it is no resource file"));
        if (!first) entries.append(e);
        first = false;
    }
    // Reached with first still set only when the data is empty.
    if (first) TResFileReader::fail(QStringLiteral("it is no resource file"));
    return entries;
}

QByteArray TResourceFile::Serialize(const QList<TResourceEntry>& Entries)
{
    QByteArray out;
    // The empty first entry.
    resPutDWord(out, 0);
    // The 32 is 8 bytes of sizes, two number ids of 4 bytes each and 16 bytes of fixed fields.
    resPutDWord(out, 32);
    resPutId(out, TResourceId::Of(0));
    resPutId(out, TResourceId::Of(0));
    out.append(16, '\0');
    for (const TResourceEntry& e : Entries) {
        // Built apart because its size must be written ahead of it. Aligning within it also aligns
        // the output, since out is at a multiple of four here and the two size words add 8.
        QByteArray header;
        resPutId(header, e.Type);
        resPutId(header, e.Name);
        resAlign4(header);
        resPutDWord(header, e.DataVersion);
        resPutWord(header, e.MemoryFlags);
        resPutWord(header, e.Language);
        resPutDWord(header, e.Version);
        resPutDWord(header, e.Characteristics);
        resPutDWord(out, std::uint32_t(e.Data.size()));
        // The stored size includes the two size words: with two number ids the header is 24 bytes
        // and 32 is written.
        resPutDWord(out, std::uint32_t(header.size() + 8));
        out.append(header);
        // Data size is stored without the padding that follows, so the reader gets back the exact
        // bytes.
        out.append(e.Data);
        resAlign4(out);
    }
    return out;
}

void TResourceFile::Load()
{
    QFile f(FFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EResourceFileError(
            QStringLiteral("The resource file %1 cannot be read: %2").arg(FFileName, f.errorString()));
    try {
        // Parse returns before the assignment, so a broken file leaves the former entries in
        // place. The catch adds the file name to the cause.
        FEntries = Parse(f.readAll());
    } catch (const EResourceFileError& e) {
        throw EResourceFileError(QStringLiteral("The resource file %1 cannot be read: %2").arg(FFileName, e.Message()));
    }
    FModified = false;
}

void TResourceFile::Save()
{
    // QSaveFile replaces the target only at commit, so a failed write leaves the old file, and
    // FModified stays set.
    QSaveFile f(FFileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(Serialize(FEntries)) < 0 || !f.commit())
        throw EResourceFileError(
            QStringLiteral("The resource file %1 cannot be written: %2").arg(FFileName, f.errorString()));
    FModified = false;
}

namespace kx {

QByteArray versionResourceData(const TVersionInfo& Info, std::uint32_t FileType)
{
    // Clamping keeps a negative number from setting bits in the other half of the double word.
    const auto num = [](int v) { return std::uint32_t(std::clamp(v, 0, TVersionInfo::MaxVersionNumber)); };
    const std::uint32_t ms = (num(Info.MajorVersion) << 16) | num(Info.MinorVersion);
    const std::uint32_t ls = (num(Info.Release) << 16) | num(Info.Build);
    const auto language = std::uint16_t(Info.Locale);

    QByteArray fixed;
    resPutDWord(fixed, 0xFEEF04BD); // signature
    resPutDWord(fixed, 0x00010000); // structure version
    resPutDWord(fixed, ms);         // file version
    resPutDWord(fixed, ls);
    resPutDWord(fixed, ms); // product version
    resPutDWord(fixed, ls);
    resPutDWord(fixed, 0x3F);    // flags mask
    resPutDWord(fixed, 0);       // flags
    resPutDWord(fixed, 0x40004); // NT, Win32
    resPutDWord(fixed, FileType);
    resPutDWord(fixed, 0); // subtype
    resPutDWord(fixed, 0); // date
    resPutDWord(fixed, 0);

    QByteArray out;
    TResVersionBlock root(out, QStringLiteral("VS_VERSION_INFO"), 0);
    root.BinaryValue(fixed);
    root.ChildPadding();
    {
        TResVersionBlock strings(out, QStringLiteral("StringFileInfo"), 1);
        // The key is language and code page in four hex digits each: locale 1033 gives 040904E4.
        TResVersionBlock table(out,
                               QStringLiteral("%1%2")
                                   .arg(language, 4, 16, QLatin1Char('0'))
                                   .arg(kResCodePage1252, 4, 16, QLatin1Char('0'))
                                   .toUpper(),
                               1);
        for (const TVersionInfo::TKeyValue& kv : Info.Keys) {
            // Only an empty key is skipped; a key with an empty value is still written.
            if (kv.first.isEmpty()) continue;
            // Aligns after the previous string. It comes before the next block and not after End,
            // so the last string leaves no padding counted in the table's length.
            table.ChildPadding();
            TResVersionBlock value(out, kv.first, 1);
            value.TextValue(kv.second);
            value.End();
        }
        table.End();
        strings.End();
    }
    root.ChildPadding();
    {
        TResVersionBlock vars(out, QStringLiteral("VarFileInfo"), 1);
        TResVersionBlock translation(out, QStringLiteral("Translation"), 0);
        QByteArray value;
        // The same pair as in the table's key, but as two binary words, language first.
        resPutWord(value, language);
        resPutWord(value, kResCodePage1252);
        translation.BinaryValue(value);
        translation.End();
        vars.End();
    }
    root.End();
    return out;
}

QString moduleResourceFileName(const QString& ProjectFileName)
{
    return ProjectFileName.isEmpty() ? QString() : ChangeFileExt(ProjectFileName, QStringLiteral(".res"));
}

// Reads the ".res" when the holder is first made and gives null when there was none. The holder
// owns the file, so the pointer ends with a release or a replacement.
TResourceFile* moduleResourceFile(const IPtr<IInterface>& Project)
{
    const auto holder = resHolderOf(Project, true);
    return holder ? holder->File().get() : nullptr;
}

TResourceFile* newModuleResourceFile(const IPtr<IInterface>& Project)
{
    // Passing false avoids reading an existing ".res" whose content would be replaced at once, so
    // a broken one does not raise here.
    const auto holder = resHolderOf(Project, false);
    if (!holder) return nullptr;
    // Destroys the file held before, and with it the pointers given out earlier.
    holder->File() = std::make_unique<TResourceFile>(moduleResourceFileName(resProjectFileName(Project)));
    return holder->File().get();
}

void releaseModuleResourceFile(const IPtr<IInterface>& Project)
{
    // Unsaved changes are dropped. The emptied holder stays, so moduleResourceFile then gives null
    // and does not read the file again.
    if (const auto holder = Supports<IModuleResourceHolder>(Project)) holder->File().reset();
}

void saveModuleResourceFile(const IPtr<IInterface>& Project)
{
    const auto holder = Supports<IModuleResourceHolder>(Project);
    // Looks up the holder without making one, so a project whose resources were never asked for is
    // not touched.
    if (holder && holder->File() && holder->File()->Modified()) holder->File()->Save();
}

} // namespace kx
