// The open dialog with the class library's option set, for the callers that
// switch on options beyond the dialog's defaults.  The set is numbered as
// the class library numbers it; the stand-in acts on the options named
// here:
//
//   PathMustExist (ordinal 8): a file is chosen only when its folder
//   exists; otherwise the user is told (a message) and nothing is chosen,
//   the file name staying as it was.
#pragma once

#include "loom/Dialogs.h"
#include "rtl/EnumSet.h"

#include <cstdint>

enum class TOpenOption : std::uint8_t {
    PathMustExist = 8,
};
using TOpenOptions = kx::EnumSet<TOpenOption>;

class LOOM_EXPORT TOpenOptionsDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;
    TOpenOptions Options;
    bool Execute() override;
};
