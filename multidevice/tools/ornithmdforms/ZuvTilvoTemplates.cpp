// The tile-style templates of the ZUV package: "ZUVTILVOIDECMD" (grid),
// "ZUVTILVOSPLITIDECMD" (split pane) and "ZUVTILVOBLANKIDECMD" (blank);
// each holds the program, the units and the form texts in that order.
#include "ZuvResources.h"

namespace ZuvRes {

// Supplies the Pascal source and form texts from which new tile-style applications and forms are
// written, packed as one string per set and handed out by name through a single table. A '|' just
// before the closing delimiter ends each entry but the last, so an entry is known by its position
// between bars: here 0 is the program, 1 and 3 the grid view, 2 and 4 the detail view. The form
// creators hold these positions as fixed numbers, so an entry inserted in the middle, or a '|'
// inside a text, would shift the later ones.
static const char kZuvTilvoIdeCmd[] =
    // 0
    R"PAS(program %s;

uses
  ZUV.Forms;

{$R *.res}

begin
  Application.Initialize;
  Application.RegisterFormFamily('Main', [TGridViewForm]);
  Application.RegisterFormFamily('DetailView', [TDetailViewForm]);
  Application.Run;
end.
|)PAS"
    // 1
    R"PAS(unit %s;

interface

uses
  System.SysUtils, System.Types, System.UITypes, System.Classes,
  ZUV.Types, ZUV.Controls, ZUV.Forms, ZUV.StdCtrls, ZUV.Layouts;

type
  TGridViewForm = class(TForm)
    HeaderLayout: TLayout;
    TitleLabel: TLabel;
    ToolbarPopup: TPopup;
    CloseButton: TButton;
    procedure FormKeyUp(Sender: TObject; var Key: Word; var KeyChar: Char; Shift: TShiftState);
    procedure CloseButtonClick(Sender: TObject);
  private
    { Private declarations }
  public
    { Public declarations }
  end;

var
  GridViewForm: TGridViewForm;

implementation

{$R *.zuv}

procedure TGridViewForm.FormKeyUp(Sender: TObject; var Key: Word; var KeyChar: Char; Shift: TShiftState);
begin
  if Key = vkEscape then
    ToolbarPopup.IsOpen := not ToolbarPopup.IsOpen;
end;

procedure TGridViewForm.CloseButtonClick(Sender: TObject);
begin
  Application.Terminate;
end;

end.
|)PAS"
    // 2
    R"PAS(unit %s;

interface

uses
  System.SysUtils, System.Types, System.UITypes, System.Classes,
  ZUV.Types, ZUV.Controls, ZUV.Forms, ZUV.StdCtrls, ZUV.Layouts;

type
  TDetailViewForm = class(TForm)
    HeaderLayout: TLayout;
    TitleLabel: TLabel;
    ToolbarPopup: TPopup;
    CloseButton: TButton;
    procedure FormKeyUp(Sender: TObject; var Key: Word; var KeyChar: Char; Shift: TShiftState);
    procedure CloseButtonClick(Sender: TObject);
  private
    { Private declarations }
  public
    { Public declarations }
  end;

var
  DetailViewForm: TDetailViewForm;

implementation

{$R *.zuv}

procedure TDetailViewForm.FormKeyUp(Sender: TObject; var Key: Word; var KeyChar: Char; Shift: TShiftState);
begin
  if Key = vkEscape then
    Close;
end;

procedure TDetailViewForm.CloseButtonClick(Sender: TObject);
begin
  Close;
end;

end.
|)PAS"
    // 3
    R"PAS(object GridViewForm: TGridViewForm
  Left = 0
  Top = 0
  Caption = 'Tiles'
  ClientHeight = 1024
  ClientWidth = 1280
  FormFactor.Width = 1280
  FormFactor.Height = 1024
  FormFactor.Devices = [dkDesktop]
  FormFamily = 'Main'
  FullScreen = True
  OnKeyUp = FormKeyUp
  DesignerMasterStyle = 0
  object HeaderLayout: TLayout
    Align = Top
    Size.Width = 1280.000000000000000000
    Size.Height = 120.000000000000000000
    object TitleLabel: TLabel
      Position.X = 120.000000000000000000
      Position.Y = 40.000000000000000000
      Text = 'Tiles'
    end
  end
  object ToolbarPopup: TPopup
    Align = Bottom
    Size.Width = 1280.000000000000000000
    Size.Height = 100.000000000000000000
    object CloseButton: TButton
      Text = 'Close'
      OnClick = CloseButtonClick
    end
    object ToolbarAnimation: TFloatAnimation
      PropertyName = 'Position.Y'
      Trigger = 'IsOpen=true'
      TriggerInverse = 'IsOpen=false'
    end
  end
end
|)PAS"
    // 4
    R"PAS(object DetailViewForm: TDetailViewForm
  Left = 0
  Top = 0
  Caption = 'Detail'
  ClientHeight = 1024
  ClientWidth = 1280
  FormFactor.Width = 1280
  FormFactor.Height = 1024
  FormFactor.Devices = [dkDesktop]
  FormFamily = 'DetailView'
  FullScreen = True
  OnKeyUp = FormKeyUp
  DesignerMasterStyle = 0
  object HeaderLayout: TLayout
    Align = Top
    Size.Width = 1280.000000000000000000
    Size.Height = 120.000000000000000000
    object TitleLabel: TLabel
      Position.X = 120.000000000000000000
      Position.Y = 40.000000000000000000
      Text = 'Detail'
    end
  end
  object ToolbarPopup: TPopup
    Align = Bottom
    Size.Width = 1280.000000000000000000
    Size.Height = 100.000000000000000000
    object CloseButton: TButton
      Text = 'Close'
      OnClick = CloseButtonClick
    end
    object ToolbarAnimation: TFloatAnimation
      PropertyName = 'Position.Y'
      Trigger = 'IsOpen=true'
      TriggerInverse = 'IsOpen=false'
    end
  end
end
)PAS";

// Entries 1 and 3 repeat the grid set's text word for word, so a change to the grid view there
// must be made here too if both are to stay alike. Names tie a set together: 'SplitPane' in the
// program has to equal FormFamily in entry 4, TSplitPaneForm has to agree in entries 0, 2 and 4,
// and the handlers entry 4 names, FormKeyUp and CloseButtonClick, have to be declared by entry 2's
// class. On the main form Escape flips the popup between closed and open and the button ends the
// application; on the split pane both close just that form.
static const char kZuvTilvoSplitIdeCmd[] =
    // 0
    R"PAS(program %s;

uses
  ZUV.Forms;

{$R *.res}

begin
  Application.Initialize;
  Application.RegisterFormFamily('Main', [TGridViewForm]);
  Application.RegisterFormFamily('SplitPane', [TSplitPaneForm]);
  Application.Run;
end.
|)PAS"
    // 1
    R"PAS(unit %s;

interface

uses
  System.SysUtils, System.Types, System.UITypes, System.Classes,
  ZUV.Types, ZUV.Controls, ZUV.Forms, ZUV.StdCtrls, ZUV.Layouts;

type
  TGridViewForm = class(TForm)
    HeaderLayout: TLayout;
    TitleLabel: TLabel;
    ToolbarPopup: TPopup;
    CloseButton: TButton;
    procedure FormKeyUp(Sender: TObject; var Key: Word; var KeyChar: Char; Shift: TShiftState);
    procedure CloseButtonClick(Sender: TObject);
  private
    { Private declarations }
  public
    { Public declarations }
  end;

var
  GridViewForm: TGridViewForm;

implementation

{$R *.zuv}

procedure TGridViewForm.FormKeyUp(Sender: TObject; var Key: Word; var KeyChar: Char; Shift: TShiftState);
begin
  if Key = vkEscape then
    ToolbarPopup.IsOpen := not ToolbarPopup.IsOpen;
end;

procedure TGridViewForm.CloseButtonClick(Sender: TObject);
begin
  Application.Terminate;
end;

end.
|)PAS"
    // 2
    R"PAS(unit %s;

interface

uses
  System.SysUtils, System.Types, System.UITypes, System.Classes,
  ZUV.Types, ZUV.Controls, ZUV.Forms, ZUV.StdCtrls, ZUV.Layouts;

type
  TSplitPaneForm = class(TForm)
    HeaderLayout: TLayout;
    TitleLabel: TLabel;
    ToolbarPopup: TPopup;
    CloseButton: TButton;
    procedure FormKeyUp(Sender: TObject; var Key: Word; var KeyChar: Char; Shift: TShiftState);
    procedure CloseButtonClick(Sender: TObject);
  private
    { Private declarations }
  public
    { Public declarations }
  end;

var
  SplitPaneForm: TSplitPaneForm;

implementation

{$R *.zuv}

procedure TSplitPaneForm.FormKeyUp(Sender: TObject; var Key: Word; var KeyChar: Char; Shift: TShiftState);
begin
  if Key = vkEscape then
    Close;
end;

procedure TSplitPaneForm.CloseButtonClick(Sender: TObject);
begin
  Close;
end;

end.
|)PAS"
    // 3
    R"PAS(object GridViewForm: TGridViewForm
  Left = 0
  Top = 0
  Caption = 'Tiles'
  ClientHeight = 1024
  ClientWidth = 1280
  FormFactor.Width = 1280
  FormFactor.Height = 1024
  FormFactor.Devices = [dkDesktop]
  FormFamily = 'Main'
  FullScreen = True
  OnKeyUp = FormKeyUp
  DesignerMasterStyle = 0
  object HeaderLayout: TLayout
    Align = Top
    Size.Width = 1280.000000000000000000
    Size.Height = 120.000000000000000000
    object TitleLabel: TLabel
      Position.X = 120.000000000000000000
      Position.Y = 40.000000000000000000
      Text = 'Tiles'
    end
  end
  object ToolbarPopup: TPopup
    Align = Bottom
    Size.Width = 1280.000000000000000000
    Size.Height = 100.000000000000000000
    object CloseButton: TButton
      Text = 'Close'
      OnClick = CloseButtonClick
    end
    object ToolbarAnimation: TFloatAnimation
      PropertyName = 'Position.Y'
      Trigger = 'IsOpen=true'
      TriggerInverse = 'IsOpen=false'
    end
  end
end
|)PAS"
    // 4
    R"PAS(object SplitPaneForm: TSplitPaneForm
  Left = 0
  Top = 0
  Caption = 'Articles'
  ClientHeight = 1024
  ClientWidth = 1280
  FormFactor.Width = 1280
  FormFactor.Height = 1024
  FormFactor.Devices = [dkDesktop]
  FormFamily = 'SplitPane'
  FullScreen = True
  OnKeyUp = FormKeyUp
  DesignerMasterStyle = 0
  object HeaderLayout: TLayout
    Align = Top
    Size.Width = 1280.000000000000000000
    Size.Height = 120.000000000000000000
    object TitleLabel: TLabel
      Position.X = 120.000000000000000000
      Position.Y = 40.000000000000000000
      Text = 'Articles'
    end
  end
  object ToolbarPopup: TPopup
    Align = Bottom
    Size.Width = 1280.000000000000000000
    Size.Height = 100.000000000000000000
    object CloseButton: TButton
      Text = 'Close'
      OnClick = CloseButtonClick
    end
    object ToolbarAnimation: TFloatAnimation
      PropertyName = 'Position.Y'
      Trigger = 'IsOpen=true'
      TriggerInverse = 'IsOpen=false'
    end
  end
end
)PAS";

// Here, unlike in the other two sets, the form's class and variable names are arguments too. In
// entry 1 the plain %s takes argument 0, the module, while %1:s is the form and %2:s the ancestor;
// entry 2 is filled on its own with the form name alone, so there the form is %0:s. Unit2, Form2
// and Form give "unit Unit2;", "TForm2 = class(TForm)" and "object Form2: TForm2". The texts add
// the T themselves, so a name passed with its T would get a second one. A stray percent sign in
// either text would be taken for a placeholder.
static const char kZuvTilvoBlankIdeCmd[] =
    // 0
    R"PAS(program %s;

uses
  ZUV.Forms;

{$R *.res}

begin
  Application.Initialize;
  Application.Run;
end.
|)PAS"
    // 1
    R"PAS(unit %s;

interface

uses
  System.SysUtils, System.Types, System.UITypes, System.Classes,
  ZUV.Types, ZUV.Controls, ZUV.Forms, ZUV.StdCtrls, ZUV.Layouts;

type
  T%1:s = class(T%2:s)
    HeaderLayout: TLayout;
    TitleLabel: TLabel;
    ToolbarPopup: TPopup;
    CloseButton: TButton;
    procedure FormKeyUp(Sender: TObject; var Key: Word; var KeyChar: Char; Shift: TShiftState);
    procedure CloseButtonClick(Sender: TObject);
  private
    { Private declarations }
  public
    { Public declarations }
  end;

var
  %1:s: T%1:s;

implementation

{$R *.zuv}

procedure T%1:s.FormKeyUp(Sender: TObject; var Key: Word; var KeyChar: Char; Shift: TShiftState);
begin
  if Key = vkEscape then
    ToolbarPopup.IsOpen := not ToolbarPopup.IsOpen;
end;

procedure T%1:s.CloseButtonClick(Sender: TObject);
begin
  Close;
end;

end.
|)PAS"
    // 2
    R"PAS(object %0:s: T%0:s
  Left = 0
  Top = 0
  Caption = 'Blank'
  ClientHeight = 1024
  ClientWidth = 1280
  FormFactor.Width = 1280
  FormFactor.Height = 1024
  FormFactor.Devices = [dkDesktop]
  FormFamily = 'Main'
  FullScreen = True
  OnKeyUp = FormKeyUp
  DesignerMasterStyle = 0
  object HeaderLayout: TLayout
    Align = Top
    Size.Width = 1280.000000000000000000
    Size.Height = 120.000000000000000000
    object TitleLabel: TLabel
      Position.X = 120.000000000000000000
      Position.Y = 40.000000000000000000
      Text = 'Blank'
    end
  end
  object ToolbarPopup: TPopup
    Align = Bottom
    Size.Width = 1280.000000000000000000
    Size.Height = 100.000000000000000000
    object CloseButton: TButton
      Text = 'Close'
      OnClick = CloseButtonClick
    end
    object ToolbarAnimation: TFloatAnimation
      PropertyName = 'Position.Y'
      Trigger = 'IsOpen=true'
      TriggerInverse = 'IsOpen=false'
    end
  end
end
)PAS";

// Pairs each resource name with its whole set, still unsplit and with its placeholders unfilled.
// The arrays above are static, so a set without a row here cannot be reached from outside, and a
// name has to match the one a loader asks for exactly. The rows follow the order of TTilvoSet
// (grid, split, blank), not that of TTypeTilvoForm, where blank comes first. The array takes its
// size from its rows, so a fourth set needs just its text and a row, with no count to keep in
// step.
static const TTextResource kTilvoResources[] = {
    {"ZUVTILVOIDECMD", kZuvTilvoIdeCmd},
    {"ZUVTILVOSPLITIDECMD", kZuvTilvoSplitIdeCmd},
    {"ZUVTILVOBLANKIDECMD", kZuvTilvoBlankIdeCmd},
};

// Returns a view of the table rather than a copy: the span is built from the array itself and
// takes its length from it, three elements for the three rows. The table has static storage, so
// the caller may keep the span after the call and must not free anything, and repeated calls refer
// to the same elements. They are const, so module, form and project names have to be filled into a
// separate string, which leaves the templates unchanged for the next form or application.
std::span<const TTextResource> TilvoResources() { return kTilvoResources; }

} // namespace ZuvRes
