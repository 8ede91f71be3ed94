// The debug session's memory, disassembly and source lines: the
// disassembly and memory blocks with the failing-address guard, the
// instruction cursor, the source-line and line-address caches and the
// file table.  The CPU caches are dropped on every resume.
#include "GDBProcess.h"

#include "GDBResult.h"
#include "nativedebugengine/GDBKernel.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <optional>

namespace {
// Length of the byte-range request in DisassembleAt: a miss at 0x1000 asks for 0x1000 up to
// 0x10A0.
constexpr std::uint64_t kDisassembleBytes = 160;
constexpr std::int32_t kDisassembleLines = 40;
} // namespace

// The cursor over instructions: one per session, kept.  Its position is
// the session's state (the reader drops it at a resume): on the strand.
class TGDBDisassemble : public TInterfacedObject, public IGDBDisassemble {
public:
    // The position is the pair FAddress and FSize, and the next instruction starts at their sum.
    // Each move ends in Decode, which stores the new pair in one strand step.
    KX_INTERFACES(IGDBDisassemble)
    explicit TGDBDisassemble(TGDBProcess* Process) : FProcess(Process), FStrand(Process->Strand()) {}

    void ToAddress(std::uint64_t Address, std::uint64_t& OutAddress) override { OutAddress = Decode(Address); }
    void ToNext(std::uint64_t& OutAddress) override { GetNextAddress(OutAddress); }
    void GetNextAddress(std::uint64_t& OutAddress) override
    {
        // The next address is worked out on the strand, but Decode runs after this step because it
        // may have to ask the front end. A cursor without a position (size -1) answers 0 and
        // decodes nothing.
        const std::optional<std::uint64_t> next = Own([&]() -> std::optional<std::uint64_t> {
            if (FSize == -1) return std::nullopt;
            return FAddress + std::uint64_t(FSize);
        });
        OutAddress = next ? Decode(*next) : 0;
    }
    bool IsValid() override
    {
        return Own([&] { return FValid; });
    }
    // On the strand (or through it).
    void ClearCache()
    {
        Own([&] {
            FAddress = 0;
            FSize = -1;
            FValid = false;
        });
    }

private:
    template <class F>
    auto Own(F&& Fn) -> std::invoke_result_t<F&>
    {
        return FStrand->Run(Fn, [] { StrandWorkDropped("Disassembly cursor"); });
    }
    // Answers the address the cursor stands on afterwards.
    std::uint64_t Decode(std::uint64_t Address)
    {
        // Stays -1 when the session is no longer registered, so that case ends like a failed
        // decode.
        std::int32_t size = -1;
        TGDBDisassembleData data;
        if (TGDBProcess::IsRegistered(FProcess)) FProcess->DisassembleAt(Address, size, data);
        return Own([&] {
            if (size == -1) {
                // A failed decode still leaves a position, with an assumed size of 2, so stepping
                // goes on: after a failure at 0x1000 the next try is 0x1002. IsValid tells such a
                // position from a decoded one.
                FAddress = Address;
                FSize = 2;
                FValid = false;
            } else {
                // May lie below the requested address, since the cache answers with the
                // instruction that covers it. With five bytes at 0x1000, asking for 0x1003 stands
                // on 0x1000 and steps to 0x1005.
                FAddress = data.Address;
                FSize = data.Size;
                FValid = true;
            }
            return FAddress;
        });
    }

    // Not owned: Decode checks the registry before it uses the pointer. The strand is held by its
    // own shared pointer, so Own does not go through the session.
    TGDBProcess* FProcess;
    const std::shared_ptr<TSessionStrand> FStrand;
    std::uint64_t FAddress = 0;
    // -1 means no position yet, or one dropped by ClearCache.
    std::int32_t FSize = -1;
    bool FValid = false;
};

namespace {

QString FileNamePart(const QString& Path)
{
    // Both separators count, whichever comes last. Without one the index is -1 and mid(0) gives
    // the whole name; a path that ends in a separator gives an empty name.
    const qsizetype i = std::max(Path.lastIndexOf(QLatin1Char('\\')), Path.lastIndexOf(QLatin1Char('/')));
    return Path.mid(i + 1);
}

} // namespace

// ---- memory ---------------------------------------------------------------------------------------

std::int32_t TGDBProcess::GetMemory(std::uint64_t Address, void* Buffer, std::int32_t Count)
{
    // Answers the number of bytes copied, 0 for a count of zero or less, and -1 when the target
    // read fails.
    if (Count <= 0) return 0;
    const bool cached = Owned([&] {
        if (FDisassembleDataCache.isEmpty() || FMemoryDataCache.isEmpty()) return false;
        // The memory block carries no address of its own: it starts at the first cached
        // instruction, which is why SetDisassembleData replaces both caches together.
        const std::uint64_t start = FDisassembleDataCache.first().Address;
        const std::uint64_t end = start + std::uint64_t(FMemoryDataCache.size());
        // Only a range wholly inside the block is served from it. With 0x50 bytes from 0x1000,
        // 0x10 bytes at 0x1040 end exactly at 0x1050 and hit; 0x11 bytes go to the target.
        if (Address < start || Address + std::uint64_t(Count) > end) return false;
        std::memcpy(Buffer, FMemoryDataCache.constData() + (Address - start), std::size_t(Count));
        return true;
    });
    if (cached) return Count;
    bool ok = false;
    const QByteArray bytes = ReadTargetMemory(Address, Count, ok);
    if (!ok) return -1;
    // The target may give fewer bytes than asked for, so the caller must use the returned count
    // and not its own.
    const std::int32_t n = std::min<std::int32_t>(Count, std::int32_t(bytes.size()));
    std::memcpy(Buffer, bytes.constData(), std::size_t(n));
    return n;
}

// ---- disassembly --------------------------------------------------------------------------------------

bool TGDBProcess::DataDisassemble(std::uint64_t StartAddr, std::uint64_t EndAddr, TGDBResult& Result)
{
    // Refused without a request: addresses below the known base and the one address that failed
    // last. As 0 stands for no failed address, a start address of 0 is refused too.
    if (StartAddr < FBaseAddress.load() || StartAddr == FInvalidMemoryAddress.load()) {
        Result.Error = true;
        Result.ErrorMessage = QStringLiteral("Cannot access memory at address 0x%1").arg(StartAddr, 0, 16);
        return false;
    }
    QString token;
    const QString line = FCommand->CreateDataDisassembleCommand(token, StartAddr, EndAddr, 0);
    ProcessSyncRequest(token, line, Result);
    // Only the latest failure is remembered. A successful request, here or in the line-count
    // overload, clears it, and so does ClearCPUCaches on a resume.
    FInvalidMemoryAddress = Result.Error ? StartAddr : 0;
    return !Result.Error;
}

// Same guard and same bookkeeping as the byte-range form; an address that failed in one form is
// refused by the other.
bool TGDBProcess::DataDisassemble(std::uint64_t StartAddr, std::int32_t LinesCount, TGDBResult& Result)
{
    if (StartAddr < FBaseAddress.load() || StartAddr == FInvalidMemoryAddress.load()) {
        Result.Error = true;
        Result.ErrorMessage = QStringLiteral("Cannot access memory at address 0x%1").arg(StartAddr, 0, 16);
        return false;
    }
    QString token;
    const QString line = FCommand->CreateDataDisassembleLinesCommand(token, StartAddr, LinesCount, 0);
    ProcessSyncRequest(token, line, Result);
    FInvalidMemoryAddress = Result.Error ? StartAddr : 0;
    return !Result.Error;
}

// Relies on the block being in ascending address order. With instructions at 0x1000, 0x1003 and
// 0x1008, address 0x1005 yields the one at 0x1003.
bool TGDBProcess::FindInDisassembleCache(std::uint64_t Address, TGDBDisassembleData& Data)
{
    return Owned([&] {
        const TGDBDisassembleDataArray& block = FDisassembleDataCache;
        for (qsizetype i = 0; i < block.size(); ++i) {
            if (block[i].Address == Address) {
                Data = block[i];
                return true;
            }
            if (block[i].Address > Address) {
                // The address lies before the block, so there is no earlier instruction that could
                // cover it.
                if (i == 0) return false;
                Data = block[i - 1];
                return true;
            }
        }
        // Past the start of the last instruction is a miss, even inside its bytes: no later entry
        // confirms where it ends.
        return false;
    });
}

void TGDBProcess::SetDisassembleData(const TGDBDisassembleDataArray& Data)
{
    QByteArray bytes;
    bool ok = false;
    if (!Data.isEmpty()) {
        const std::uint64_t first = Data.first().Address;
        const std::uint64_t last = Data.last().Address;
        // Reads up to the start of the last instruction, so that instruction's own bytes are not
        // in the memory block and GetMemory fetches them from the target.
        bytes = ReadTargetMemory(first, std::int32_t(last - first), ok);
    }
    const bool mingw = IsMinGW();
    Owned([&] {
        // Both caches change in one strand step; otherwise GetMemory could measure offsets into
        // old bytes from a new start address.
        FDisassembleDataCache = Data;
        // What is replaced is the two characters backslash and t in the instruction text, not a
        // tab character.
        if (!mingw)
            for (TGDBDisassembleData& d : FDisassembleDataCache)
                d.AsmData.replace(QLatin1String("\\t"), QLatin1String(" "));
        // A failed read leaves the memory block empty: GetMemory then asks the target, while the
        // instructions stay usable.
        FMemoryDataCache = ok ? bytes : QByteArray();
    });
}

// InstSize is the success flag: it stays -1 when nothing could be decoded, and Data then holds
// nothing to rely on.
void TGDBProcess::DisassembleAt(std::uint64_t Address, std::int32_t& InstSize, TGDBDisassembleData& Data)
{
    InstSize = -1;
    if (FindInDisassembleCache(Address, Data)) {
        InstSize = Data.Size;
        return;
    }
    TDataDisassembleResult r;
    // Debian's gdb refuses "-s ADDR -n LINES": on Linux the byte range too.
    if (IsMinGW() || IsLLDB() || IsLinux()) DataDisassemble(Address, Address + kDisassembleBytes, r);
    else DataDisassemble(Address, kDisassembleLines, r);
    if (r.Error || r.Instructions.isEmpty()) return;
    // A miss replaces the whole block with one that starts at the requested address, so stepping
    // forward from here is mostly answered by FindInDisassembleCache.
    SetDisassembleData(r.Instructions);
    // Taken back from the cache and not from the result, because SetDisassembleData may have
    // rewritten the text. The cache can be empty again if a resume cleared it in between.
    const bool any = Owned([&] {
        if (FDisassembleDataCache.isEmpty()) return false;
        Data = FDisassembleDataCache.first();
        return true;
    });
    if (any) InstSize = Data.Size;
}

void TGDBProcess::DisassembleAt(std::uint64_t Address, std::int32_t& InstSize, QString& Instruction)
{
    TGDBDisassembleData data;
    DisassembleAt(Address, InstSize, data);
    Instruction = InstSize != -1 ? data.AsmData : QString();
}

IPtr<IGDBDisassemble> TGDBProcess::GetDisassembler()
{
    // The reader clears the cursor's cache at a resume: the cursor is made
    // and taken on the strand.
    return Owned([&] {
        // Made at the first call and then shared, so callers move one common position.
        if (!FDisassembler) FDisassembler = IPtr<IGDBDisassemble>(new TGDBDisassemble(this));
        return FDisassembler;
    });
}

void TGDBProcess::ClearCPUCaches()
{
    // The line-address cache is not dropped here: it depends on the loaded modules, not on
    // execution, and InvalidateLineAddressCache handles it.
    Owned([&] {
        FDisassembleDataCache.clear();
        FMemoryDataCache.clear();
        FInfoLineCache = TInfoLine{};
        // The cast holds because GetDisassembler stores nothing but a TGDBDisassemble. ClearCache
        // enters the strand again from inside this step.
        if (FDisassembler) static_cast<TGDBDisassemble*>(FDisassembler.get())->ClearCache();
    });
    // An address that could not be read before may be readable once the program has run on.
    FInvalidMemoryAddress = 0;
}

// ---- source lines -----------------------------------------------------------------------------------------

bool TGDBProcess::FindSourceLine(std::uint64_t Address, std::uint64_t& Start, std::int32_t& Size,
                                 std::int32_t& FileIndex, std::int32_t& Line)
{
    Start = Address;
    Size = 0;
    FileIndex = 0;
    Line = 0;
    if (Address < FBaseAddress.load()) return false;
    const TInfoLine c = Owned([&] { return FInfoLineCache; });
    // One range is cached, with its end excluded: for 0x1000 to 0x1010, address 0x100F hits and
    // 0x1010 asks again. An end of 0 marks the empty cache.
    if (c.EndAddr != 0 && Address >= c.StartAddr && Address < c.EndAddr) {
        Start = c.StartAddr;
        Size = std::int32_t(c.Size);
        FileIndex = c.FileIndex;
        Line = c.Line;
        return true;
    }
    TDataInfoLineResult r;
    QString token;
    const QString line = FCommand->CreateDataInfoLineCommand(token, Address);
    ProcessSyncRequest(token, line, r);
    if (r.Error) return false;
    TInfoLine n;
    n.StartAddr = r.StartAddr;
    n.EndAddr = r.EndAddr;
    n.Size = r.Size();
    n.Line = r.Line;
    // Turns the reported path into a table index; an empty source gives 0, the index that means no
    // file.
    n.FileIndex = AddFileName(r.Source);
    Owned([&] { FInfoLineCache = n; });
    Start = n.StartAddr;
    Size = std::int32_t(n.Size);
    FileIndex = n.FileIndex;
    Line = n.Line;
    return true;
}

TAddressArray TGDBProcess::FindSourceAddress(std::int32_t FileIndex, std::int32_t Line)
{
    const std::optional<TAddressArray> cached = Owned([&]() -> std::optional<TAddressArray> {
        // The cache holds one file at a time, and index 0 marks it invalid, so 0 must not match. A
        // line without addresses is still a hit and gives an empty array.
        if (FileIndex != 0 && FFileLineAddressIndexCache == FileIndex) return FFileLineAddressCache.value(Line);
        return std::nullopt;
    });
    if (cached) return *cached;
    // The front end is asked by the bare file name, without its folder.
    const QString name = FileNamePart(GetFileName(FileIndex));
    if (name.isEmpty()) return {};
    TSymbolListLinesResult r(true);
    QString token;
    const QString line = FCommand->CreateSymbolListLinesCommand(token, name);
    ProcessSyncRequest(token, line, r);
    if (r.Error) return {};
    return Owned([&] {
        FFileLineAddressCache.clear();
        for (qsizetype i = 0; i < r.Lines.size() && i < r.Addresses.size(); ++i)
            FFileLineAddressCache[r.Lines[i]].append(r.Addresses[i]);
        // Set in the same step as the new contents. A failed request returns earlier and leaves
        // the former file's entries valid.
        FFileLineAddressIndexCache = FileIndex;
        return FFileLineAddressCache.value(Line);
    });
}

void TGDBProcess::InvalidateLineAddressCache()
{
    // Resetting the index is enough: the entries can no longer match and are cleared at the next
    // fill.
    Owned([&] { FFileLineAddressIndexCache = 0; });
}

bool TGDBProcess::FindSourceLocation(const QString& FileName, std::int32_t Line, TGDBLocation& Location)
{
    TDataInfoLineResult r;
    QString token;
    const QString line = FCommand->CreateDataInfoLineCommand(token, FileName, Line);
    ProcessSyncRequest(token, line, r);
    if (r.Error) {
        Location = DummyLocation;
        return false;
    }
    // Keeps the line and name as requested and takes only the address from the answer.
    Location = TGDBLocation{Line, FileName, r.StartAddr};
    return true;
}

void TGDBProcess::GetSourceLines(const QString& FileName, TIntegerArray& Lines)
{
    Lines.clear();
    bool paused = false;
    // Succeeds without pausing when the session is already suspended; paused is true only if this
    // call stopped the program. If the pause fails, Lines stays empty.
    if (!PauseAroundChange(false, paused)) return;
    TSymbolListLinesResult r(false);
    QString token;
    const QString line = FCommand->CreateSymbolListLinesCommand(token, FileName);
    ProcessSyncRequest(token, line, r);
    // Undoes only its own pause, and does so even when the request failed.
    if (paused) InternalResume();
    if (!r.Error) Lines = r.Lines;
}

// ---- the file table ------------------------------------------------------------------------------------------

std::int32_t TGDBProcess::AddFileName(const QString& FileName)
{
    QString name = FileName;
    // Keys use backslashes only, so the same name reported with either separator finds one entry.
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (name.isEmpty()) return 0;
    // The full path as this system writes it; a relative name is taken
    // from the current folder, as the front end reported it.
    const QString full =
        QFileInfo(FileName).isAbsolute() ? QDir::cleanPath(FileName) : QFileInfo(FileName).absoluteFilePath();
    return Owned([&] {
        auto it = FFileNameIndex.find(name);
        if (it != FFileNameIndex.end()) return it.value();
        if (FFileNameArray.size() == FFileNameArray.capacity()) FFileNameArray.reserve(FFileNameArray.size() + 100);
        FFileNameArray.append(full);
        // Taken after the append, so indexes start at 1: the first file gets 1 and sits in slot 0.
        // Index 0 stays free for no file.
        const std::int32_t index = std::int32_t(FFileNameArray.size());
        FFileNameIndex.insert(name, index);
        return index;
    });
}

std::int32_t TGDBProcess::GetFileIndex(const QString& FileName)
{
    QString name = FileName;
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString part = FileNamePart(name);
    return Owned([&]() -> std::int32_t {
        auto it = FFileNameIndex.find(name);
        if (it != FFileNameIndex.end()) return it.value();
        // Tried from exact to loose: the full name, then the bare name as a key, then the last
        // part of each key. If several keys share that part, the first one met wins.
        it = FFileNameIndex.find(part);
        if (it != FFileNameIndex.end()) return it.value();
        // A name known only by its full path is found by its file name part.
        for (auto i = FFileNameIndex.cbegin(); i != FFileNameIndex.cend(); ++i)
            if (!part.isEmpty() && FileNamePart(i.key()) == part) return i.value();
        return 0;
    });
}

QString TGDBProcess::GetFileName(std::int32_t FileIndex)
{
    return Owned([&] {
        return FileIndex >= 1 && FileIndex <= FFileNameArray.size() ? FFileNameArray[FileIndex - 1] : QString();
    });
}

bool TGDBProcess::SetFileName(std::int32_t FileIndex, const QString& FileName)
{
    return Owned([&] {
        if (FileIndex < 1 || FileIndex > FFileNameArray.size()) return false;
        // Only the stored path changes. The key stays in FFileNameIndex, so the name the front end
        // reports still leads to this index.
        FFileNameArray[FileIndex - 1] = FileName;
        return true;
    });
}
