/*
 * Keeps the request and response history of the UDDI browser and loads, saves and resolves its
 * settings. The trace is a ring of text pairs: BeforeExecute opens a slot, AfterExecute and
 * AppendToResponse fill the newest one, and StepUp and StepDown move a separate display index
 * between the oldest and newest slots. The settings go from an ini file through Read into a plain
 * struct, and back through Write. Registries are kept as "name=URL" lines, which RegistryURL turns
 * back into an address.
 */
#include "webserviceeditors/UDDIBrow.h"

#include "rtl/IniFiles.h"

namespace {

const QString sBrowserWizardState = QStringLiteral("Wizard State");
const QString sSettings = QStringLiteral("Settings");
const QString sRegistries = QStringLiteral("Registries");

bool isTrueText(const QString& s) { return s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0; }

// Splits at the first '=', so a URL may hold more of them. No '=' and a leading '=' both give an
// empty name, which callers treat as a line without a name.
QString nameOf(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq);
}

} // namespace

void TUDDITrace::SetXMLStringsCacheSize(int size)
{
    // At least one slot must remain, because the other methods take indexes modulo Size().
    const int n = qBound(1, size, kMaxUDDITraceSlots);
    // The newest slot would be cut off: with the newest at 7 and a new size of 5, both indexes
    // restart at 0.
    if (n <= LastRequestIndex) {
        LastRequestIndex = 0;
        CurrentDisplayIndex = 0;
    }
    if (CurrentDisplayIndex >= n) CurrentDisplayIndex = LastRequestIndex;
    Requests.resize(n);
    Responses.resize(n);
}

void TUDDITrace::BeforeExecute(const QString& request)
{
    // Slots are reused in turn: with 15 slots, request 16 (count 15 before it) lands in slot 0
    // over the oldest pair.
    LastRequestIndex = RequestCount % Size();
    ++RequestCount;
    Requests[LastRequestIndex] = request;
    Responses[LastRequestIndex].clear();
    CurrentDisplayIndex = LastRequestIndex;
}

void TUDDITrace::AfterExecute(const QString& response) { Responses[LastRequestIndex] = response; }

// Must follow AfterExecute for the same request, since that call replaces the whole response text.
void TUDDITrace::AppendToResponse(const QString& text) { Responses[LastRequestIndex] += text; }

QString TUDDITrace::Label() const
{
    const int n = Size();
    // Counts back from the newest request. With 15 slots, 17 requests, newest slot 1 and slot 14
    // shown, the distance is (15+1-14)%15 = 2, giving "(15 of 17)".
    const int shown = RequestCount - ((n + LastRequestIndex - CurrentDisplayIndex) % n);
    return QStringLiteral("(%1 of %2)").arg(shown).arg(RequestCount);
}

bool TUDDITrace::StepUp()
{
    if (RequestCount == 0 || CurrentDisplayIndex == LastRequestIndex) return false;
    CurrentDisplayIndex = (CurrentDisplayIndex + 1) % Size();
    return true;
}

bool TUDDITrace::StepDown()
{
    if (RequestCount == 0) return false;
    // Until the ring overflows the oldest is slot 0; after that it is the one past the newest.
    // After 17 requests in 15 slots that is slot 2, holding request 3.
    const int oldest = RequestCount < Size() + 1 ? 0 : (LastRequestIndex + 1) % Size();
    if (CurrentDisplayIndex == oldest) return false;
    CurrentDisplayIndex = CurrentDisplayIndex == 0 ? Size() - 1 : CurrentDisplayIndex - 1;
    return true;
}

const QStringList& UDDIRowChoices()
{
    static const QStringList choices = {QStringLiteral("10"),  QStringLiteral("20"),  QStringLiteral("50"),
                                        QStringLiteral("100"), QStringLiteral("250"), QStringLiteral("1000")};
    return choices;
}

const QStringList& UDDIBuiltInRegistries()
{
    // The operators' public inquiry endpoints of UDDI version 1.
    static const QStringList registries = {
        QStringLiteral("XMethods=http://uddi.xmethods.net/inquire"),
        QStringLiteral("IBM=http://www-3.ibm.com/services/uddi/inquiryapi"),
        QStringLiteral("IBM (Test)=http://www-3.ibm.com/services/uddi/testregistry/inquiryapi"),
        QStringLiteral("Microsoft=http://uddi.microsoft.com/inquire"),
        QStringLiteral("Microsoft (Test)=http://test.uddi.microsoft.com/inquire"),
    };
    return registries;
}

TUDDIBrowSettings TUDDIBrowSettings::Read(const TMemIniFile& ini, const QRect& bounds, const QString& hostProgram)
{
    TUDDIBrowSettings s;
    // The caller's bounds fill in whatever position or size the file lacks.
    s.Bounds = QRect(ini.ReadInteger(sBrowserWizardState, QStringLiteral("FormLeft"), bounds.left()),
                     ini.ReadInteger(sBrowserWizardState, QStringLiteral("FormTop"), bounds.top()),
                     ini.ReadInteger(sBrowserWizardState, QStringLiteral("FormWidth"), bounds.width()),
                     ini.ReadInteger(sBrowserWizardState, QStringLiteral("FormHeight"), bounds.height()));
    s.ExactMatch =
        isTrueText(ini.ReadString(sBrowserWizardState, QStringLiteral("ExactMatch"), QStringLiteral("false")));
    s.CaseSensitive =
        isTrueText(ini.ReadString(sBrowserWizardState, QStringLiteral("CaseSensitive"), QStringLiteral("false")));
    const int maxRows = ini.ReadInteger(sBrowserWizardState, QStringLiteral("MaxRows"), 20);
    // A number that is not one of the choices would leave none selected.
    if (maxRows > 0 && UDDIRowChoices().contains(QString::number(maxRows))) s.Rows = QString::number(maxRows);
    s.Timeout = ini.ReadInteger(sSettings, QStringLiteral("Timeout"), 30000);
    s.DebugTraces = isTrueText(ini.ReadString(sSettings, QStringLiteral("DebugTraces"), QStringLiteral("false")))
                    || hostProgram.contains(QStringLiteral("UDDIBrow"));
    s.XMLTraceSize = qBound(1, ini.ReadInteger(sSettings, QStringLiteral("XMLTraceSize"), 15), kMaxUDDITraceSlots);
    s.LastRegistry = ini.ReadString(sSettings, QStringLiteral("LastRegistry"), QString());
    for (const QString& line : ini.ReadSectionValues(sRegistries)) s.Registries << line;
    QStringList names;
    for (const QString& line : s.Registries) names << nameOf(line);
    // Built-in registries are added by name, so a line of the same name in the file takes
    // precedence over the built-in address.
    for (const QString& builtIn : UDDIBuiltInRegistries())
        if (!names.contains(nameOf(builtIn))) s.Registries << builtIn;
    // With nothing remembered, the first registry is chosen, by name if it has one and else by its
    // whole line.
    if (s.LastRegistry.isEmpty() && !s.Registries.isEmpty()) {
        const QString name = nameOf(s.Registries.first());
        s.LastRegistry = name.isEmpty() ? s.Registries.first() : name;
    }
    return s;
}

void TUDDIBrowSettings::Write(TMemIniFile& ini) const
{
    ini.WriteInteger(sBrowserWizardState, QStringLiteral("FormLeft"), Bounds.left());
    ini.WriteInteger(sBrowserWizardState, QStringLiteral("FormTop"), Bounds.top());
    ini.WriteInteger(sBrowserWizardState, QStringLiteral("FormWidth"), Bounds.width());
    ini.WriteInteger(sBrowserWizardState, QStringLiteral("FormHeight"), Bounds.height());
    ini.WriteString(sBrowserWizardState, QStringLiteral("ExactMatch"),
                    ExactMatch ? QStringLiteral("true") : QStringLiteral("false"));
    ini.WriteString(sBrowserWizardState, QStringLiteral("CaseSensitive"),
                    CaseSensitive ? QStringLiteral("true") : QStringLiteral("false"));
    ini.WriteInteger(sBrowserWizardState, QStringLiteral("MaxRows"), Rows.toInt());
    ini.WriteInteger(sSettings, QStringLiteral("Timeout"), Timeout);
    ini.WriteString(sSettings, QStringLiteral("LastRegistry"), LastRegistry);
    // Old entries go first, or registries dropped from the list would stay in the file.
    ini.EraseSection(sRegistries);
    for (int i = 0; i < Registries.size(); ++i) {
        const QString& line = Registries[i];
        const QString name = nameOf(line);
        // An ini entry needs a key, so a line without a name gets its list position.
        if (name.isEmpty()) ini.WriteString(sRegistries, QString::number(i), line);
        else ini.WriteString(sRegistries, name, line.mid(name.size() + 1));
    }
}

// Accepts a registry name or a URL. "IBM" gives the part after "IBM="; text that matches no name
// exactly is returned unchanged as the address.
QString TUDDIBrowSettings::RegistryURL(const QString& text) const
{
    for (const QString& line : Registries) {
        const QString name = nameOf(line);
        if (!name.isEmpty() && name == text) return line.mid(name.size() + 1);
    }
    return text;
}
