// The text resources of the ZUV package: "ZUVIDECMD" (frame unit, program
// and form unit), with the two sets of the same layout for HRH and 3D forms
// ("ZUVHRHIDECMD", "ZUV3DIDECMD") that the package carries.
#include "ZuvResources.h"

namespace ZuvRes {

static const char kZuvIdeCmd[] =
    // 0: unit without a form variable (unit, form, ancestor)
    R"PAS(unit %s;

interface

uses
  System.SysUtils, System.Types, System.UITypes, System.Classes, System.Variants,
  ZUV.Types, ZUV.Graphics, ZUV.Controls, ZUV.Forms, ZUV.Dialogs, ZUV.StdCtrls;

type
  T%s = class(T%s)
  private
    { Private declarations }
  public
    { Public declarations }
  end;

implementation

{$R *.zuv}

end.
|)PAS"
    // 1: program (project)
    R"PAS(program %s;

uses
  ZUV.Forms;

{$R *.res}

begin
  Application.Initialize;
  Application.Run;
end.
|)PAS"
    // 2: unit with the form variable (unit, form, ancestor)
    R"PAS(unit %s;

interface

uses
  System.SysUtils, System.Types, System.UITypes, System.Classes, System.Variants,
  ZUV.Types, ZUV.Graphics, ZUV.Controls, ZUV.Forms, ZUV.Dialogs, ZUV.StdCtrls;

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

{$R *.zuv}

end.
)PAS";

static const char kZuvHrhIdeCmd[] =
    // 0: unit without a form variable (unit, form, ancestor)
    R"PAS(unit %s;

interface

uses
  System.SysUtils, System.Types, System.UITypes, System.Classes, System.Variants,
  ZUV.HRHTypes, ZUV.HRHCtrlTypes, ZUV.Types, ZUV.Graphics, ZUV.HRHControls, ZUV.HRHForms, ZUV.Dialogs;

type
  T%s = class(T%s)
  private
    { Private declarations }
  public
    { Public declarations }
  end;

implementation

{$R *.zuv}

end.
|)PAS"
    // 1: program (project)
    R"PAS(program %s;

uses
  ZUV.Forms;

{$R *.res}

begin
  Application.Initialize;
  Application.Run;
end.
|)PAS"
    // 2: unit with the form variable (unit, form, ancestor)
    R"PAS(unit %s;

interface

uses
  System.SysUtils, System.Types, System.UITypes, System.Classes, System.Variants,
  ZUV.HRHTypes, ZUV.HRHCtrlTypes, ZUV.Types, ZUV.Graphics, ZUV.HRHControls, ZUV.HRHForms, ZUV.Dialogs;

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

{$R *.zuv}

end.
)PAS";

static const char kZuv3DIdeCmd[] =
    // 0: unit without a form variable (unit, form, ancestor)
    R"PAS(unit %s;

interface

uses
  System.SysUtils, System.Types, System.UITypes, System.Classes, System.Variants,
  ZUV.Types, ZUV.Types3D, ZUV.Controls, ZUV.Forms, ZUV.Forms3D, ZUV.Controls3D, ZUV.Dialogs;

type
  T%s = class(T%s)
  private
    { Private declarations }
  public
    { Public declarations }
  end;

implementation

{$R *.zuv}

end.
|)PAS"
    // 1: program (project)
    R"PAS(program %s;

uses
  ZUV.Forms;

{$R *.res}

begin
  Application.Initialize;
  Application.Run;
end.
|)PAS"
    // 2: unit with the form variable (unit, form, ancestor)
    R"PAS(unit %s;

interface

uses
  System.SysUtils, System.Types, System.UITypes, System.Classes, System.Variants,
  ZUV.Types, ZUV.Types3D, ZUV.Controls, ZUV.Forms, ZUV.Forms3D, ZUV.Controls3D, ZUV.Dialogs;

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

{$R *.zuv}

end.
)PAS";

static const TTextResource kResources[] = {
    {"ZUVIDECMD", kZuvIdeCmd},
    {"ZUVHRHIDECMD", kZuvHrhIdeCmd},
    {"ZUV3DIDECMD", kZuv3DIdeCmd},
};

std::span<const TTextResource> TextResources() { return kResources; }

} // namespace ZuvRes
