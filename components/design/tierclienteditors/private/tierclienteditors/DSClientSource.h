// The client module's description (what the client-module wizard answers)
// and the filling of the client-module templates "RezaVezaClientModules.pas"
// and "RezaVezaClientModules.cpp" of the host's template folder.
//
// A template holds the module source, the C++ interface and the form text;
// each text is the template filled with the section switch of its index
// ("RezaVezaModuleSource=TRUE", ...), the code blocks of the proxy classes,
// the connection values and "Framework".  The texts are format strings
// afterwards (the module, form and ancestor identifiers as %0:s to %2:s),
// so every "%" a connection value brings is doubled.  Connection values are
// given as the text inside a quoted literal of form text and Pascal source:
// a "'" is doubled.
#pragma once

#include "tierclienteditors/Export.h"

#include "rtl/Interfaces.h"

#include <QString>
#include <QStringList>

namespace DSClientSource {

enum TClientModuleType { mtRestProxyModule, mtSQLProxyModule };

enum TSourceIndex {
    stRezaVezaModuleSource,
    stRezaVezaModuleIntf,
    stRezaVezaModuleOFMSource,
    stPortNumber,
    stHostName,
    stUrlPath,
    stUserName,
    stPassword,
    stCommunicationProtocol,
    stRezaVezaContext,
    stRezaVezaRESTContext,
    stFramework
};
TIERCLIENTEDITORS_EXPORT QString SourceVariableName(TSourceIndex index);

enum TSourceFlag { sfDSRestConnection = 1, sfSqlConnection = 2 };
using TSourceFlags = unsigned;

struct IConnectionComponentProperties : IInterface {
    KX_INTERFACE(IConnectionComponentProperties, IInterface, "{25B73026-E4A3-44BC-93B6-F9F94A96CB80}");
};

struct IRestConnectionComponentProperties : IConnectionComponentProperties {
    KX_INTERFACE(IRestConnectionComponentProperties, IConnectionComponentProperties,
                 "{D3841162-5345-4D14-BE8D-C2A59445381E}");
    virtual int GetPort() = 0;
    virtual QString GetHost() = 0;
    virtual QString GetPassword() = 0;
    virtual QString GetUserName() = 0;
    virtual QString GetUrlPath() = 0;
    virtual QString GetContext() = 0;
    virtual QString GetRESTContext() = 0;
    virtual QString GetProtocol() = 0;
};

struct ISQLConnectionComponentProperties : IConnectionComponentProperties {
    KX_INTERFACE(ISQLConnectionComponentProperties, IConnectionComponentProperties,
                 "{2838D068-24C6-41DD-8904-A67254B245C6}");
    virtual int GetPort() = 0;
    virtual QString GetHostName() = 0;
    virtual QString GetDSAuthPassword() = 0;
    virtual QString GetDSAuthUser() = 0;
    virtual QString GetUrlPath() = 0;
    virtual QString GetRezaVezaContext() = 0;
    virtual QString GetCommunicationProtocol() = 0;
};

class TIERCLIENTEDITORS_EXPORT TRestConnectionComponentProperties : public TInterfacedObject,
                                                                    public IRestConnectionComponentProperties {
public:
    KX_INTERFACES(IRestConnectionComponentProperties)
    TRestConnectionComponentProperties(int APort, QString AHost, QString AUserName, QString APassword, QString AUrlPath,
                                       QString AContext, QString ARestContext, QString AProtocol);
    int GetPort() override { return FPort; }
    QString GetHost() override { return FHost; }
    QString GetPassword() override { return FPassword; }
    QString GetUserName() override { return FUserName; }
    QString GetUrlPath() override { return FUrlPath; }
    QString GetContext() override { return FContext; }
    QString GetRESTContext() override { return FRESTContext; }
    QString GetProtocol() override { return FProtocol; }

private:
    int FPort;
    QString FHost, FUserName, FPassword, FUrlPath, FContext, FRESTContext, FProtocol;
};

class TIERCLIENTEDITORS_EXPORT TSQLConnectionComponentProperties : public TInterfacedObject,
                                                                   public ISQLConnectionComponentProperties {
public:
    KX_INTERFACES(ISQLConnectionComponentProperties)
    TSQLConnectionComponentProperties(QString ACommunicationProtocol, int APort, QString AHost, QString AUserName,
                                      QString APassword, QString AUrlPath, QString ARezaVezaContext);
    int GetPort() override { return FPort; }
    QString GetHostName() override { return FHostName; }
    QString GetDSAuthPassword() override { return FDSAuthPassword; }
    QString GetDSAuthUser() override { return FDSAuthUser; }
    QString GetUrlPath() override { return FUrlPath; }
    QString GetRezaVezaContext() override { return FRezaVezaContext; }
    QString GetCommunicationProtocol() override { return FCommunicationProtocol; }

private:
    int FPort;
    QString FHostName, FDSAuthUser, FDSAuthPassword, FUrlPath, FRezaVezaContext, FCommunicationProtocol;
};

struct TClientModuleDescription {
    TClientModuleType ModuleType = mtRestProxyModule;
    IPtr<IConnectionComponentProperties> ConnectionProperties;
};

// The template text filled for the index; empty when the template cannot
// be read or filled.  codeBlocks are "name=value" entries (a value may
// span lines).
TIERCLIENTEDITORS_EXPORT QString GetSourceFromTemplate(const QString& personality, TSourceIndex index,
                                                       const TClientModuleDescription& description,
                                                       const QStringList& codeBlocks, TSourceFlags flags);

// A connection value as a template variable: "%" and "'" doubled.
TIERCLIENTEDITORS_EXPORT QString TemplateValue(const QString& value);

} // namespace DSClientSource
