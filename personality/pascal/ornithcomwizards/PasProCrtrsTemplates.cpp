// The text resource "PasProCrtrs": the thirteen source templates of the COM
// creators, in TSourceIndex order, separated by "|" (two empty pieces after
// the last one).  Filled with Format: "%0:s" is the unit name throughout.
#include "PasProCrtrsRes.h"

namespace PasProCrtrs {

// Supplies every source text the COM creators fill in, as one string whose pieces are found only
// by their position between separator bars. Some pieces are whole units or a library, and others
// are fragments meant to go inside another piece: a factory call, and the uses, class-body and
// implementation parts for events. Adjacent literals join into a single array, so the order
// written here is the order the index sees. Adding, removing or moving a piece must go together
// with the same change in TSourceIndex. TextResources hands the string out through a one-entry
// table that pairs it with its resource name.
static const char kPasProCrtrsText[] =
    // stAutoObjectSource
    R"PAS(unit %0:s;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  ComObj, ActiveX, %3:s;

type
  T%1:s = class(TAutoObject, %5:s)
  %6:s
  end;

implementation

uses ComServ;%7:s

initialization
  TAutoObjectFactory.Create(ComServer, T%1:s, Class_%1:s,
    %2:s, %4:s);
end.
|)PAS"
    // stRemoteDataModuleSource
    R"PAS(unit %0:s;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  Windows, Messages, SysUtils, Classes, ComServ, ComObj, LoomCom, DataBkr,
  DBClient, %3:s;

type
  T%1:s = class(TRemoteDataModule, %5:s)
  private
    { Private declarations }
  protected
    class procedure UpdateRegistry(Register: Boolean; const ClassID, ProgID: string); override;
  public
    { Public declarations }
  end;

implementation

{$R *.OFM}

class procedure T%1:s.UpdateRegistry(Register: Boolean; const ClassID, ProgID: string);
begin
  if Register then
  begin
    inherited UpdateRegistry(Register, ClassID, ProgID);
    EnableSocketTransport(ClassID);
    EnableWebTransport(ClassID);
  end else
  begin
    DisableSocketTransport(ClassID);
    DisableWebTransport(ClassID);
    inherited UpdateRegistry(Register, ClassID, ProgID);
  end;
end;

initialization
  TComponentFactory.Create(ComServer, T%1:s,
    Class_%1:s, %2:s, %4:s);
end.
|)PAS"
    // stAXLibProjectSource
    R"PAS(library %s;

uses
  ComServ;

exports
  DllGetClassObject,
  DllCanUnloadNow,
  DllRegisterServer,
  DllUnregisterServer,
  DllInstall;

{$R *.RES}

begin
end.
|)PAS"
    // stActiveFormSource
    R"PAS(unit %0:s;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs,
  ActiveX, AxCtrls, %2:s;

type
  T%1:s = class(TActiveForm)
  private
    { Private declarations }
    FEvents: I%1:sEvents;
  protected
    { Protected declarations }
    procedure DefinePropertyPages(DefinePropertyPage: TDefinePropertyPage); override;
    procedure EventSinkChanged(const EventSink: IUnknown); override;
  public
    { Public declarations }
    procedure Initialize; override;
  end;

implementation

uses ComObj, ComServ;

{$R *.OFM}

{ T%1:s }

procedure T%1:s.DefinePropertyPages(DefinePropertyPage: TDefinePropertyPage);
begin
  { Define property pages here.  Property pages are defined by calling
    DefinePropertyPage with the class id of the page.  For example,
      DefinePropertyPage(Class_%1:sPage); }
end;

procedure T%1:s.EventSinkChanged(const EventSink: IUnknown);
begin
  FEvents := EventSink as I%1:sEvents;
  inherited EventSinkChanged(EventSink);
end;

procedure T%1:s.Initialize;
begin
  inherited Initialize;
end;

initialization
  TActiveFormFactory.Create(
    ComServer,
    TActiveFormControl,
    T%1:s,
    Class_%1:s,
    %3:d,
    '%4:s',
    OLEMISC_SIMPLEFRAME or OLEMISC_ACTSLIKELABEL,
    %5:s);
end.
|)PAS"
    // stActiveXControlSource
    R"PAS(unit %0:s;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  Windows, ActiveX, Classes, Controls, Graphics, Menus, Forms, StdCtrls,
  ComServ, StdLoom, AXCtrls, %3:s;

type
  T%1:s = class(TActiveXControl)
  private
    { Private declarations }
    FOrnithControl: %2:s;
    FEvents: I%1:sEvents;
  protected
    { Protected declarations }
    procedure DefinePropertyPages(DefinePropertyPage: TDefinePropertyPage); override;
    procedure EventSinkChanged(const EventSink: IUnknown); override;
    procedure InitializeControl; override;
  end;

implementation

uses ComObj, ImgList;

{ T%1:s }

procedure T%1:s.DefinePropertyPages(DefinePropertyPage: TDefinePropertyPage);
begin
  {TODO: Define property pages here.  Property pages are defined by calling
    DefinePropertyPage with the class id of the page.  For example,
      DefinePropertyPage(Class_%1:sPage); }
end;

procedure T%1:s.EventSinkChanged(const EventSink: IUnknown);
begin
  FEvents := EventSink as I%1:sEvents;
end;

procedure T%1:s.InitializeControl;
begin
  FOrnithControl := Control as %2:s;
end;

initialization
  TActiveXControlFactory.Create(
    ComServer,
    T%1:s,
    %2:s,
    Class_%1:s,
    %4:d,
    '%5:s',
    %6:s,
    %7:s);
end.
|)PAS"
    // stProperyPageSource
    R"PAS(unit %0:s;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses SysUtils, Windows, Messages, Classes, Graphics, Controls, StdCtrls,
  ExtCtrls, Forms, ComServ, ComObj, StdLoom, AxCtrls;

type
  T%1:s = class(TPropertyPage)
  private
    { Private declarations }
  protected
    { Protected declarations }
  public
    { Public declarations }
    procedure UpdatePropertyPage; override;
    procedure UpdateObject; override;
  end;

const
  Class_%1:s: TGUID = '%2:s';

implementation

{$R *.OFM}

procedure T%1:s.UpdatePropertyPage;
begin
  { Update your controls from OleObject }
end;

procedure T%1:s.UpdateObject;
begin
  { Update OleObject from your controls }
end;

initialization
  TActiveXPropertyPageFactory.Create(
    ComServer,
    T%1:s,
    Class_%1:s);
end.
|)PAS"
    // stComponentFactorySource
    R"PAS(
  TComponentFactory.Create(ComServer, T%s,
    Class_%s, ciMultiInstance);
|)PAS"
    // stAboutUnit
    R"PAS(unit %0:s;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs,
  StdCtrls, ExtCtrls;

type
  T%1:s = class(TForm)
    CtlImage: TSpeedButton;
    NameLbl: TLabel;
    OkBtn: TButton;
    CopyrightLbl: TLabel;
    DescLbl: TLabel;
  end;

procedure Show%1:s;

implementation

{$R *.OFM}

procedure Show%1:s;
begin
  with T%1:s.Create(nil) do
    try
      ShowModal;
    finally
      Free;
    end;
end;

end.
|)PAS"
    // stComObjectSource
    R"PAS(unit %0:s;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  Windows, ActiveX, Classes, ComObj%1:s;

type
  T%2:s = class(T%9:sComObject%3:s)
  protected%4:s
  end;
%5:s
implementation

uses ComServ;

initialization
  T%9:sComObjectFactory.Create(ComServer, T%2:s, Class_%2:s,
    %10:s%6:s%7:s, %8:s);
end.
|)PAS"
    // stEventsUses
    R"PAS(AxCtrls, Classes,
  |)PAS"
    // stEventsIntf
    R"PAS(private
    FConnectionPoints: TConnectionPoints;
    FConnectionPoint: TConnectionPoint;
    FEvents: %s;
    { note: FEvents keeps a single event sink.  For more than one sink,
      walk FConnectionPoint.SinkList. }
  public
    procedure Initialize; override;
  protected
    property ConnectionPoints: TConnectionPoints read FConnectionPoints
      implements IConnectionPointContainer;
    procedure EventSinkChanged(const EventSink: IUnknown); override;|)PAS"
    // stEventsImpl
    R"PAS(

procedure T%1:s.EventSinkChanged(const EventSink: IUnknown);
begin
  FEvents := EventSink as %0:s;
end;

procedure T%1:s.Initialize;
begin
  inherited Initialize;
  FConnectionPoints := TConnectionPoints.Create(Self);
  if AutoFactory.EventTypeInfo <> nil then
    FConnectionPoint := FConnectionPoints.CreateConnectionPoint(
      AutoFactory.EventIID, ckSingle, EventConnect)
  else FConnectionPoint := nil;
end;|)PAS"
    // stASPSource
    R"PAS(unit %0:s;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  ComObj, ActiveX, AspTlb, %3:s;

type
  T%1:s = class(%6:s, %5:s)
  end;

implementation

uses ComServ;

initialization
  TAutoObjectFactory.Create(ComServer, T%1:s, Class_%1:s,
    %2:s, %4:s);
end.
||)PAS";

// Editing the text needs care, because a bar inside a template would split it and shift each later
// index, and a percent sign would be read by Format. Arguments go by position: in stEventsImpl
// %0:s is the events interface and %1:s the class, while stComponentFactorySource has two plain %s
// and so takes the class name twice. In stComObjectSource %9:s is a prefix: "Typed" gives
// TTypedComObject and TTypedComObjectFactory, an empty one TComObject and TComObjectFactory. Its
// %1:s follows ComObj directly, so a value there must bring its own comma. Line breaks inside the
// raw strings reach the generated source.
const TTextResource Resources[] = {{"PasProCrtrs", kPasProCrtrsText}};
// The span is a view of the array above, with its length taken from the array, so a second
// resource needs only another entry there. Both the array and the text have static storage, so
// callers free nothing and may keep the span while this module stays loaded. The bars are still in
// the text at this point: whoever reads the resource has to split it before choosing a template
// and formatting it.
std::span<const TTextResource> TextResources() { return Resources; }

} // namespace PasProCrtrs
