// The text resource "PASMTS": the transactional object and the
// transactional data module units, separated by "|" (an empty third piece).
#include "PasMtsRes.h"

namespace PasMtsRes {

// The raw strings below are adjacent literals, which the language joins into one text. The
// position of a piece between the bars is the index passed to MtsTemplate, so a "|" inside the
// Pascal text would cut a template in two and shift those after it. Piece 0 uses placeholders up
// to %7:s and piece 1 up to %4:s; a creator has to pass at least that many arguments in the same
// order.
static const char kPasMts[] =
    // 0: transactional object
    R"PAS(unit %0:s;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  ActiveX, Mtsobj, Mtx, ComObj, %3:s;

type
  T%1:s = class(TMtsAutoObject, %5:s)
  %6:s
  end;

implementation

uses ComServ;%7:s

initialization
  TAutoObjectFactory.Create(ComServer, T%1:s, Class_%1:s,
    %2:s, %4:s);
end.
|)PAS"
    // 1: transactional data module
    R"PAS(unit %0:s;

{$WARN SYMBOL_PLATFORM OFF}

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs,
  ComServ, ComObj, LoomCom, StdLoom, DataBkr, DBClient,
  MtsRdm, Mtx, %3:s;

type
  T%1:s = class(TMtsDataModule, I%1:s)
  private
    { Private declarations }
  protected
    class procedure UpdateRegistry(Register: Boolean; const ClassID, ProgID: string); override;
  public
    { Public declarations }
  end;

var
  %1:s: T%1:s;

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
|)PAS";

// The name is the key that PasMtsRdm::initialization() passes to InitModuleSources, so the two
// strings must change together.
static const TTextResource kResources[] = {{"PASMTS", kPasMts}};
// The span points at the static array and owns nothing; it stays valid because the array lives as
// long as the program.
std::span<const TTextResource> TextResources() { return kResources; }

} // namespace PasMtsRes
