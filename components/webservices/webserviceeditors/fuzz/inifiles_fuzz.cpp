// Any bytes as the UDDI browser's "UDDIBrow.ini": the settings read are in
// range (one of the row choices, at least one and at most the bound of
// trace slots, every built-in registry offered), a trace ring of the size
// read steps within its slots, and the settings written and read again are
// the same, with no registry gained.
#include "webserviceeditors/UDDIBrow.h"

#include "rtl/IniFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    TMemIniFile ini;
    ini.SetText(QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    const QRect bounds(1, 2, 300, 200);
    const TUDDIBrowSettings s = TUDDIBrowSettings::Read(ini, bounds, (data[0] & 1) ? QStringLiteral("/x/UDDIBrow") : QString());
    if (!UDDIRowChoices().contains(s.Rows)) std::abort();
    if (s.XMLTraceSize < 1 || s.XMLTraceSize > kMaxUDDITraceSlots) std::abort();
    if ((data[0] & 1) && !s.DebugTraces) std::abort();
    for (const QString& builtIn : UDDIBuiltInRegistries()) {
        const QString name = builtIn.section(QLatin1Char('='), 0, 0);
        bool offered = false;
        for (const QString& line : s.Registries) offered = offered || line.section(QLatin1Char('='), 0, 0) == name;
        if (!offered) std::abort();
    }

    TUDDITrace trace(s.XMLTraceSize);
    const int requests = data[0] % 40;
    for (int i = 0; i < requests; ++i) trace.BeforeExecute(QString::number(i));
    for (int i = 0; i < 2 * trace.Size() + 2; ++i) {
        (void)((data[0] & 2) ? trace.StepDown() : trace.StepUp());
        if (trace.CurrentDisplayIndex < 0 || trace.CurrentDisplayIndex >= trace.Size()) std::abort();
    }
    trace.SetXMLStringsCacheSize(int(size % 7));
    if (trace.LastRequestIndex >= trace.Size() || trace.CurrentDisplayIndex >= trace.Size()) std::abort();

    TMemIniFile out;
    s.Write(out);
    const TUDDIBrowSettings again = TUDDIBrowSettings::Read(out, bounds, {});
    if (again.Bounds != s.Bounds || again.Rows != s.Rows || again.ExactMatch != s.ExactMatch
        || again.CaseSensitive != s.CaseSensitive || again.Timeout != s.Timeout)
        std::abort();
    if (again.Registries.size() > s.Registries.size()) std::abort();
    return 0;
}
