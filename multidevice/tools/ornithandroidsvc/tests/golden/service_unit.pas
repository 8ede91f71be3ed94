unit Unit1;

interface

uses
  System.SysUtils,
  System.Classes,
  System.Android.Service,
  AndroidApi.JNI.GraphicsContentViewText,
  Androidapi.JNI.Os;

type
  TCalibrateDM = class(TAndroidService)
  private
    { Private declarations }
  public
    { Public declarations }
  end;

var
  CalibrateDM: TCalibrateDM;

implementation

{%CLASSGROUP 'ZUV.Controls.TControl'}

{$R *.zuv}

end.
