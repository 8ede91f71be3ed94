// libFuzzer harness over the MI reply parser: the first byte picks the
// front-end dialect, the rest is one reply.  Every token in the reply finds a
// waiting request whose result object is chosen by the token's command
// ordinal (a register list with an odd token as the x87 list), so every
// field reader is reached.  The parser must never crash,
// hang or leave a request it took uncompleted.
#include "GDBOutput.h"
#include "GDBResult.h"
#include "MiResultFactory.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class TFuzzProcess : public TQuietProcess {
public:
    explicit TFuzzProcess(std::uint8_t Flags) : F(Flags) {}
    std::uint8_t F;
    std::vector<std::unique_ptr<TGDBResult>> Taken;

    bool NotifyBreakpointOccurred(std::int32_t, const TGDBLocation&, std::int32_t) override { return F & 0x40; }
    TGDBResult* RemoveWaitObject(const QString& Token) override
    {
        TMiCommand c = ctUnknown;
        if (Token.size() >= 3 && Token.at(0).isDigit()) {
            const int ordinal = Token.left(3).toInt();
            if (ordinal < MiCommandCount) c = TMiCommand(ordinal);
        } else if (Token.startsWith(QLatin1String("info line"))) {
            c = ctCLInfoLineAddress;
        } else if (Token.startsWith(QLatin1String("kill"))) {
            c = ctCLKill;
        } else {
            return nullptr;
        }
        // A register list with an odd token is read as the x87 list.
        if (c == ctDataListRegisterValues && Token.back().digitValue() % 2 == 1)
            Taken.push_back(std::make_unique<TDataListFPURegisterValuesResult>(TIntegerArray{24, 25, 32}));
        else Taken.push_back(NewResultFor(c));
        return Taken.back().get();
    }
    QString GetEndOfLineMarker() override
    {
        return (F & 0x80) ? QStringLiteral("(gdb)\r\n") : QStringLiteral("(gdb) \n");
    }
    bool IsMinGW() override { return F & 0x01; }
    bool IsLLDB() override { return F & 0x02; }
    bool IsApple() override { return F & 0x04; }
    bool IsAndroid() override { return F & 0x08; }
    bool IsLinux() override { return F & 0x10; }
    bool SupportOutriderConsole() override { return F & 0x20; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size == 0) return 0;
    IPtr<TFuzzProcess> p(new TFuzzProcess(Data[0]));
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(Data + 1), qsizetype(Size - 1));
    ProcessGDBOutput(reply, p.get());
    for (const auto& r : p->Taken)
        if (!r->IsAvailable()) std::abort(); // a request taken off the list must complete
    return 0;
}
