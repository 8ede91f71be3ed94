// Yields a C++ client module's header, source or form text, depending on which of three section
// variables is set. In the first two, %0 is the unit, %1 the class name without its T and %2 the
// ancestor; the form section numbers its own, with %0 as the module name.
[!if=(RezaVezaModuleIntf)]
#ifndef %0:sH
#define %0:sH

#include <System.Classes.hpp>
#include "[!ProxyUnit].h"

class T%1:s : public T%2:s
{
__published:
[!if=(DSRestConnection)]
	TDSRestConnection *DSRestConnection1;
[!endif]
[!if=(SQLConnection)]
	TSQLConnection *SQLConnection1;
[!endif]
private:
	bool FInstanceOwner;
[!Fields]
[!MethodsDecl]
public:
	__fastcall T%1:s(TComponent* Owner);
	__fastcall ~T%1:s();
	__property bool InstanceOwner = {read=FInstanceOwner, write=FInstanceOwner};
[!Properties]
};
extern PACKAGE T%1:s *%1:s;
#endif
[!endif]
[!if=(RezaVezaModuleSource)]
#pragma hdrstop

#include "%0:s.h"
// Class group: [!Framework]
#pragma package(smart_init)
#pragma resource "*.ofm"

T%1:s *%1:s;

// FInstanceOwner starts as true, and code using the module can change it through the InstanceOwner
// property.
__fastcall T%1:s::T%1:s(TComponent* Owner)
	: T%2:s(Owner), FInstanceOwner(true)
{
}

// The inserted FreeFields code runs here, before the base class and the components it owns are
// destroyed.
__fastcall T%1:s::~T%1:s()
{
[!FreeFields]
}

[!MethodsImpl]
[!endif]
[!if=(RezaVezaModuleOFMSource)]
object %0:s: T%0:s
  Height = 271
  Width = 415
[!if=(DSRestConnection)]
  object DSRestConnection1: TDSRestConnection
    Host = '[!HostName]'
    Port = [!PortNumber]
    Protocol = '[!CommunicationProtocol]'
    UrlPath = '[!UrlPath]'
    Context = '[!RezaVezaContext]'
    RESTContext = '[!RezaVezaRESTContext]'
    UserName = '[!UserName]'
    Password = '[!Password]'
    UniqueId = '[!UniqueID]'
    LoginPrompt = False
  end
[!endif]
[!if=(SQLConnection)]
  object SQLConnection1: TSQLConnection
    DriverName = 'RezaVeza'
    LoginPrompt = False
    Params.Strings = (
      'DriverName=RezaVeza'
      'HostName=[!HostName]'
      'Port=[!PortNumber]'
      'CommunicationProtocol=[!CommunicationProtocol]'
      'URLPath=[!UrlPath]'
      'DSAuthenticationUser=[!UserName]'
      'DSAuthenticationPassword=[!Password]'
      'DatasnapContext=[!RezaVezaContext]'
      'ConnectionString=[!ConnectionString]')
    UniqueId = '[!UniqueID]'
  end
[!endif]
end
[!endif]
