// The dummy values, the log-event constructors and the language names of
// the debug-session contract.
#include "nativedebugengine/GDBIntf.h"

// Default-initialised placeholder values, the language name lookup and small factories for log
// events. IsEmptyLocation measures a location against DummyLocation, so that placeholder also
// defines what counts as empty.
const TGDBLocation DummyLocation{};
const TGDBException DummyException{};
const TGDBModule DummyModule{};
const TXMMRegValue DummyXMMRegValue{};

QString GDBLanguageName(TGDBLanguage Language)
{
    switch (Language) {
    case glPascal: return QStringLiteral("pascal");
    case glCPP: return QStringLiteral("c++");
    case glC: return QStringLiteral("c");
    }
    // A value outside the three cases yields a null string, so callers must allow for an empty
    // name.
    return {};
}

bool IsEmptyLocation(const TGDBLocation& Location)
{
    // Only line and address decide; anything else the location holds is ignored.
    return Location.Line == DummyLocation.Line && Location.Address == DummyLocation.Address;
}

TGDBLogEvent CreateGDBLogEvent(TGDBEvent Event, const QString& Data, std::int32_t ThreadId)
{
    return TGDBLogEvent{Event, Data, ThreadId};
}
// This and the next three pass -1 as the thread id, tying the event to no thread.
TGDBLogEvent CreateUnknownLogEvent(const QString& Data) { return CreateGDBLogEvent(etUnknown, Data, -1); }
TGDBLogEvent CreateErrorLogEvent(const QString& Data) { return CreateGDBLogEvent(etError, Data, -1); }
TGDBLogEvent CreateConsoleLogEvent(const QString& Data) { return CreateGDBLogEvent(etConsole, Data, -1); }
TGDBLogEvent CreateInternalLogEvent(const QString& Data) { return CreateGDBLogEvent(etInternal, Data, -1); }
