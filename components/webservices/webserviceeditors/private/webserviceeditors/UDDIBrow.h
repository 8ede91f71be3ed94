// The UDDI browser's state outside its controls: the trace ring of the SOAP
// requests and responses it exchanged, and its settings file
// "UDDIBrow.ini".
#pragma once

#include "webserviceeditors/Export.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

class TMemIniFile;

// The most trace slots: a damaged "XMLTraceSize" must not take the memory.
inline constexpr int kMaxUDDITraceSlots = 1000;

// The trace ring: N slots of a request and its response.  N is at least 1
// (a size below 1 gives one slot) and at most kMaxUDDITraceSlots.
class WEBSERVICEEDITORS_EXPORT TUDDITrace {
public:
    explicit TUDDITrace(int size = 15) { SetXMLStringsCacheSize(size); }

    // Changes N; the first entries are kept.  When the newest slot no longer
    // fits, the newest and shown slots become 0; a shown slot that no longer
    // fits becomes the newest.
    void SetXMLStringsCacheSize(int size);
    int Size() const { return int(Requests.size()); }

    // A request goes into the next slot (whose response is emptied) and is
    // shown; the response goes into the newest slot.
    void BeforeExecute(const QString& request);
    void AfterExecute(const QString& response);
    // Appends to the newest response (missing members, unhandled nodes).
    void AppendToResponse(const QString& text);

    // "(%d of %d)": the shown request's number and the number sent.
    QString Label() const;
    // Steps towards newer (up) or older (down) slots; false when refused
    // (nothing sent yet, the newest shown going up, the oldest going down).
    bool StepUp();
    bool StepDown();
    QString DisplayedRequest() const { return Requests.value(CurrentDisplayIndex); }
    QString DisplayedResponse() const { return Responses.value(CurrentDisplayIndex); }

    QVector<QString> Requests, Responses;
    int RequestCount = 0;
    int LastRequestIndex = 0;
    int CurrentDisplayIndex = 0;
};

// The "R&ows: " choices and the default one.
WEBSERVICEEDITORS_EXPORT const QStringList& UDDIRowChoices();
inline const QString sDefaultUDDIRows = QStringLiteral("20");

// The registries the browser always offers (name=URL lines).
WEBSERVICEEDITORS_EXPORT const QStringList& UDDIBuiltInRegistries();

// What "UDDIBrow.ini" holds.
struct WEBSERVICEEDITORS_EXPORT TUDDIBrowSettings {
    QRect Bounds;
    bool ExactMatch = false;
    bool CaseSensitive = false;
    QString Rows = sDefaultUDDIRows; // always one of UDDIRowChoices()
    int Timeout = 30000;
    bool DebugTraces = false;
    int XMLTraceSize = 15;
    QString LastRegistry;
    QStringList Registries; // name=URL lines, or bare URLs

    // Reads the file; `bounds` are the window's current bounds (the
    // defaults), `hostProgram` the host program's path (traces are on when
    // it contains "UDDIBrow").  The built-in registries missing by name are
    // added.  A "MaxRows" that is not one of the choices selects the default.
    static TUDDIBrowSettings Read(const TMemIniFile& ini, const QRect& bounds, const QString& hostProgram);
    // Writes the bounds, the boxes, the rows, the time-out, the last registry
    // and the registries ("DebugTraces" and "XMLTraceSize" are never written).
    void Write(TMemIniFile& ini) const;
    // The URL of a registry name in the list, or the text itself.
    QString RegistryURL(const QString& text) const;
};
