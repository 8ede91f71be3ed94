// The text resources of the Loom package: "LOOMIDECMD" (five templates:
// frame unit, program, form unit and two extension units) and
// "TILVOLOOMIDECMD" (the tile-style pages, see TilvoTemplates.cpp).
#include "LoomResources.h"

namespace LoomRes {

static const char kLoomIdeCmd[] =
    // 0: frame unit (unit, frame, ancestor)
    R"PAS(unit %s;

interface

uses
  Winapi.Windows, Winapi.Messages, System.SysUtils, System.Variants, System.Classes, Loom.Graphics,
  Loom.Controls, Loom.Forms, Loom.Dialogs;

type
  T%s = class(T%s)
  private
    { Private declarations }
  public
    { Public declarations }
  end;

implementation

{$R *.ofm}

end.
|)PAS"
    // 1: program (project)
    R"PAS(program %s;

uses
  Loom.Forms;

{$R *.res}

begin
  Application.Initialize;
  Application.MainFormOnTaskbar := True;
  Application.Run;
end.
|)PAS"
    // 2: form unit (unit, form, ancestor)
    R"PAS(unit %s;

interface

uses
  Winapi.Windows, Winapi.Messages, System.SysUtils, System.Variants, System.Classes, Loom.Graphics,
  Loom.Controls, Loom.Forms, Loom.Dialogs;

type
  T%s = class(T%s)
  private
    { Private declarations }
  public
    { Public declarations }
  end;

var
  %1:s: T%1:s;

implementation

{$R *.ofm}

end.
|)PAS"
    // 3: extension unit (unit)
    R"PAS(unit %s;

interface

procedure Register;

implementation

procedure Register;
begin
end;

end.
|)PAS"
    // 4: extension unit with a wizard class (unit, class)
    R"PAS(unit %s;

interface

uses
  System.Classes;

type
  T%s = class(TComponent)
  end;

procedure Register;

implementation

procedure Register;
begin
end;

end.
)PAS";

extern const char kTilvoLoomIdeCmd[];

const TTextResource Resources[] = {{"LOOMIDECMD", kLoomIdeCmd}, {"TILVOLOOMIDECMD", kTilvoLoomIdeCmd}};

std::span<const TTextResource> TextResources() { return Resources; }

} // namespace LoomRes
