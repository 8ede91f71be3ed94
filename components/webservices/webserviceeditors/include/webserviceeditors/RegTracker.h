// The registration data of SOAP headers and faults: per interface, which
// header types each method sends or receives and which fault types it
// raises, written as one line per type or one line per method.
#pragma once

#include "webserviceeditors/Export.h"
#include "webserviceeditors/WSDLModelIntf.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

enum class TRegTrackType : std::uint8_t { rtHeader, rtFault };
// The SOAP runtime's header method type.
enum class eHeaderMethodType : std::uint8_t { hmtAll, hmtRequest, hmtResponse };
WEBSERVICEEDITORS_EXPORT QString HeaderMethodTypeStr(eHeaderMethodType type);

struct TMethodItem {
    QString FMethodName;
    eHeaderMethodType FMethType = eHeaderMethodType::hmtAll;
    bool FRequired = false;
};

class WEBSERVICEEDITORS_EXPORT TMethodList {
public:
    void AddItem(const QString& methodName, eHeaderMethodType methType, bool required);
    // The index of the first entry of that name (without regard to case), or -1.
    int Find(const QString& methodName) const;
    const std::vector<TMethodItem>& Items() const { return FItems; }

private:
    std::vector<TMethodItem> FItems;
};

struct THeaderItem {
    QString FNameSpace;
    QString FTypeName;
    TMethodList FMethodList;
};

// The writer's line sink.
using TRegLineWriter = std::function<void(const QString& line)>;

class WEBSERVICEEDITORS_EXPORT TRegTracker {
public:
    // The format texts take "%s" arguments in order: for a type-level line
    // the interface name, type name, method type and required mark; for a
    // method line of headers the interface name, type name, method name,
    // method type and required mark, of faults the first three.
    TRegTracker(const QString& intfName, const QString& regHeader, const QString& regHeaderMethod,
                TRegTrackType regType);
    void AddItem(const QString& typeName, const QString& methodName, bool required, eHeaderMethodType methType,
                 const QString& ns);
    int Find(const QString& typeName) const;
    void WriteRegistration(const QString& intfName, const IWSDLOperationArray& operations,
                           const TRegLineWriter& writer) const;
    const std::vector<THeaderItem>& Items() const { return FItems; }

private:
    QString FIntfName;
    QString FRegHeader;
    QString FRegHeaderMethod;
    TRegTrackType FRegType;
    std::vector<THeaderItem> FItems;
};

WEBSERVICEEDITORS_EXPORT void AddHeadersForOperation(const IPtr<IWSDLOperation>& operation, TRegTracker& tracker);
WEBSERVICEEDITORS_EXPORT void AddFaultsForOperation(const IPtr<IWSDLOperation>& operation, TRegTracker& tracker);
