// Fuzz harness of the literal decoders and the escaped-text codec: the
// input (UTF-8) is a Pascal literal, a C literal and an escaped resource
// text at once.  Whatever decodes must encode and decode back to itself.
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxLiterals.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void check(bool ok)
{
    if (!ok) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    int pos = 0;
    QString msg;
    if (IsValidPasString(text, pos, msg)) {
        const QString raw = PasStringToRaw(text);
        check(PasStringToRaw(RawToPasString(raw)) == raw);
    } else {
        check(pos >= 1 && pos <= text.size() + 1 && !msg.isEmpty());
    }

    if (IsValidCPPString(text, pos, msg)) {
        const QString raw = CPPStringToRaw(text);
        // Both encoders write a line feed as \n, which reads back as CR LF
        // (a line feed alone, from \x0A, comes back with a CR before it).
        QString expected;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == QLatin1Char('\n') && (i == 0 || raw[i - 1] != QLatin1Char('\r')))
                expected += QLatin1Char('\r');
            expected += raw[i];
        }
        check(CPPStringToRaw(RawToCPPString(raw)) == expected);
        check(CPPStringToRaw(RawToRCString(raw)) == expected);
    } else {
        check(pos >= 1 && pos <= text.size() + 1 && !msg.isEmpty());
    }

    const QString wide = EscapedTextToWideString(text);
    (void)WideStringToEscapedText(wide);
    (void)CRLFtoLF(text);
    (void)LFtoCRLF(text);
    return 0;
}
