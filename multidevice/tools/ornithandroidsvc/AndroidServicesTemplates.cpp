// The template of a new Android service project, "ANDROIDSERVICESCMD":
// 0 the program (project name), 1 the data-module unit and 2 its form text
// (unit, service and ancestor names).
#include "AndroidServicesResources.h"

namespace AndroidServicesRes {

static const char kAndroidServicesCmd[] =
    // 0: the program
    "program %s;\n\nuses\n  System.Android.ServiceApplication;\n\n{$R *.res}\n\nbegin\n  Application.Initialize;\n"
    "  Application.Run;\nend.\n|"
    // 1: the data-module unit
    "unit %s;\n\ninterface\n\nuses\n  System.SysUtils,\n  System.Classes,\n  System.Android.Service,\n"
    "  AndroidApi.JNI.GraphicsContentViewText,\n  Androidapi.JNI.Os;\n\ntype\n  T%1:sDM = class(%2:s)\n  private\n"
    "    { Private declarations }\n  public\n    { Public declarations }\n  end;\n\nvar\n  %1:sDM: T%1:sDM;\n\n"
    "implementation\n\n{%%CLASSGROUP 'ZUV.Controls.TControl'}\n\n{$R *.zuv}\n\nend.\n|"
    // 2: the form text
    "object %1:sDM: T%1:sDM\n  OldCreateOrder = False\n  Height = 238\n  Width = 324\nend\n";

static const TTextResource kResources[] = {{"ANDROIDSERVICESCMD", kAndroidServicesCmd}};

std::span<const TTextResource> TextResources() { return kResources; }

} // namespace AndroidServicesRes
