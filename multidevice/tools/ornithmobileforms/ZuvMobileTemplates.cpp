// The templates of multi-device units, programs and form texts:
// "IOSIDECMD" (0 unit, 1 program, 2 unit with its form variable, 3 form
// text, 4 3D unit, 5 3D unit with its form variable) and
// "ZUVMOBILEHRHIDECmd" (0 HRH unit, 1 program, 2 HRH unit with its form
// variable, 3 HRH form text).  Units take the unit, form and ancestor
// names; form texts those and the designer device's name.
#include "ZuvMobileResources.h"

namespace ZuvMobileRes {

#define KX_MOBILE_UNIT(USES, VARIABLE)                                                                                 \
    "unit %s;\n\ninterface\n\nuses\n  System.SysUtils, System.Types, System.UITypes, System.Classes, "                 \
    "System.Variants,\n"                                                                                               \
    "  " USES "\n\ntype\n  T%s = class(T%s)\n  private\n    { Private declarations }\n  public\n"                      \
    "    { Public declarations }\n  end;\n\n" VARIABLE "implementation\n\n{$R *.zuv}\n\nend.\n"

#define KX_MOBILE_PROGRAM                                                                                              \
    "program %s;\n\nuses\n  System.StartUpCopy,\n  ZUV.Forms;\n\n{$R *.res}\n\nbegin\n  Application.Initialize;\n"     \
    "  Application.Run;\nend.\n"

#define KX_FORM_VARIABLE "var\n  %1:s: T%1:s;\n\n"

static const char kIosIdeCmd[] = KX_MOBILE_UNIT(
    "ZUV.Types, ZUV.Controls, ZUV.Forms, ZUV.Graphics, ZUV.Dialogs;",
    "") "|" KX_MOBILE_PROGRAM
        "|" KX_MOBILE_UNIT(
            "ZUV.Types, ZUV.Controls, ZUV.Forms, ZUV.Graphics, ZUV.Dialogs;",
            KX_FORM_VARIABLE) "|"
                              "object %1:s: T%1:s\n  Caption = '%1:s'\n  FormFactor.Devices = [dkDesktop]\n  "
                              "DesignerDeviceName = '%3:s'\nend\n|" KX_MOBILE_UNIT(
                                  "ZUV.Types, ZUV.Controls, ZUV.Forms3D, ZUV.Types3D, ZUV.Forms, ZUV.Graphics, "
                                  "ZUV.Dialogs;",
                                  "") "|" KX_MOBILE_UNIT("ZUV.Types, ZUV.Controls, ZUV.Forms3D, ZUV.Types3D, "
                                                         "ZUV.Forms, ZUV.Graphics, ZUV.Dialogs;",
                                                         KX_FORM_VARIABLE);

static const char kZuvMobileHrhIdeCmd[] = KX_MOBILE_UNIT(
    "ZUV.HRHTypes, ZUV.HRHCtrlTypes, ZUV.Types, ZUV.Graphics,\n  ZUV.HRHControls, ZUV.HRHForms, ZUV.Dialogs;",
    "") "|" KX_MOBILE_PROGRAM
        "|" KX_MOBILE_UNIT(
            "ZUV.HRHTypes, ZUV.HRHCtrlTypes, ZUV.Types, ZUV.Graphics,\n  ZUV.HRHControls, ZUV.HRHForms, ZUV.Dialogs;",
            KX_FORM_VARIABLE) "|"
                              "object %1:s: T%1:s\n  Caption = '%1:s'\nend\n";

#undef KX_MOBILE_UNIT
#undef KX_MOBILE_PROGRAM
#undef KX_FORM_VARIABLE

static const TTextResource kResources[] = {
    {"IOSIDECMD", kIosIdeCmd},
    {"ZUVMOBILEHRHIDECmd", kZuvMobileHrhIdeCmd},
};

std::span<const TTextResource> TextResources() { return kResources; }

} // namespace ZuvMobileRes
