// Any bytes as one of the web-service editors' settings files; the first
// byte chooses.
//
// "UDDIBrow.ini" (even first byte): the settings read are in range (one of
// the row choices, at least one and at most the bound of trace slots,
// every built-in registry offered), a trace ring of the size read steps
// within its slots, and the settings written and read again are the same,
// with no registry gained.
//
// "WSDLImp.ini" (odd first byte): the history read holds at most ten
// locations, none with a login; stored again with a location more (made
// from the file's text) it keeps at most ten, writes no login, and reads
// back as what was stored.
#include "webserviceeditors/UDDIBrow.h"
#include "webserviceeditors/WSDLImporterWizard.h"

#include "rtl/IniFiles.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool hasLogin(const QString& location)
{
    const QUrl url(location);
    return !url.userInfo().isEmpty() || !url.password().isEmpty();
}

void uddiBrowIni(std::uint8_t first, const QString& text, std::size_t size)
{
    TMemIniFile ini;
    ini.SetText(text);
    const QRect bounds(1, 2, 300, 200);
    const TUDDIBrowSettings s =
        TUDDIBrowSettings::Read(ini, bounds, (first & 2) ? QStringLiteral("/x/UDDIBrow") : QString());
    if (!UDDIRowChoices().contains(s.Rows)) std::abort();
    if (s.XMLTraceSize < 1 || s.XMLTraceSize > kMaxUDDITraceSlots) std::abort();
    if ((first & 2) && !s.DebugTraces) std::abort();
    for (const QString& builtIn : UDDIBuiltInRegistries()) {
        const QString name = builtIn.section(QLatin1Char('='), 0, 0);
        bool offered = false;
        for (const QString& line : s.Registries) offered = offered || line.section(QLatin1Char('='), 0, 0) == name;
        if (!offered) std::abort();
    }

    TUDDITrace trace(s.XMLTraceSize);
    const int requests = first % 40;
    for (int i = 0; i < requests; ++i) trace.BeforeExecute(QString::number(i));
    for (int i = 0; i < 2 * trace.Size() + 2; ++i) {
        (void)((first & 4) ? trace.StepDown() : trace.StepUp());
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
}

void wsdlImpIni(const QString& text)
{
    TMemIniFile ini;
    ini.SetText(text);
    const QStringList history = ReadWSDLFileHistory(ini);
    if (history.size() > kWSDLHistoryCount) std::abort();
    for (const QString& location : history)
        if (location.isEmpty() || hasLogin(location)) std::abort();

    // Stored as the wizard stores it, with a location of the file's text.
    TMemIniFile out;
    TBindingOptions options(QStringLiteral("InputFiles"),
                            [&](const QString& section, const QString& name, const QString& value) {
                                if (name.isEmpty()) out.EraseSection(section);
                                else out.WriteString(section, name, value);
                            });
    QStringList stored = history;
    stored.prepend(QStringLiteral("http://") + text.left(64).trimmed());
    StoreWSDLFileHistory(options, stored);
    const QStringList keys = out.ReadSection(QStringLiteral("InputFiles"));
    if (keys.size() > kWSDLHistoryCount) std::abort();
    for (const QString& key : keys)
        if (hasLogin(out.ReadString(QStringLiteral("InputFiles"), key, QString()))) std::abort();
    const QStringList again = ReadWSDLFileHistory(out);
    for (qsizetype i = 0; i < again.size(); ++i)
        if (again[i] != HistoryLocation(stored[i])) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] & 1) wsdlImpIni(text);
    else uddiBrowIni(data[0], text, size);
    return 0;
}
