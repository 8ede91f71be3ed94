// The host's compiler of Pascal projects for Linux 64: Debian's Free Pascal
// (fpc, Debian package fp-compiler) run on the project's main source.
//
// The project's output file (its options' target name) is where fpc writes
// the program; its "PQC_DcuOutput" option (else the output's folder) takes
// the compiled units; "UnitDir" (";"-separated) and the folders of the
// project's files are its unit search path, "Defines" its conditional
// defines.  Units of the host's templates that Free Pascal 3.2 ships only
// under their short names ("System.SysUtils") are compiled from copies in
// which those names are mapped (kx::mapDottedUnitNames), with line breaks
// kept, so that fpc's messages still name the original file and line; the
// copies are recorded for the program (kx::setSourceCopies), so that its
// debugger shows, steps through and sets breakpoints in the originals.
// Each message fpc gives lands in the message view with its file, line and
// column; the compile succeeds when fpc does.
#pragma once

#include "ornithhostcore/Export.h"

#include "hostdesign/PlatformCompilers.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kx {

// One message of fpc's output.
struct FpcMessage {
    QString fileName; // empty for a message of no file
    int line = 0;
    int column = 0;
    QString kind; // "Fatal", "Error", "Warning", "Note" or "Hint"
    QString text;
};

// A line of fpc's output read as a message: "<file>(<line>[,<column>])
// <Kind>: <text>" or "<Kind>: <text>"; a relative file name is taken
// relative to BaseDir.  Null for any other line (banners, progress).
ORNITHHOSTCORE_EXPORT std::optional<FpcMessage> parseFpcMessage(const QString& Line, const QString& BaseDir);

// The text with the dotted unit names that Free Pascal 3.2 knows only by
// their short names replaced by those ("System.SysUtils" by "SysUtils"),
// as whole identifiers, outside comments and strings; line breaks are
// kept.  Changed tells whether anything was replaced.
ORNITHHOSTCORE_EXPORT QString mapDottedUnitNames(const QString& Text, bool* Changed = nullptr);

// The fpc program: KX_FPC when set, else "fpc" on the PATH; empty when
// there is none.
ORNITHHOSTCORE_EXPORT QString fpcProgram();

// The compiler object of the Linux 64 Pascal binding.  Compile records the
// request (as the host's compiler does), then runs fpc; compile mode 1
// (build) compiles every unit again.
class ORNITHHOSTCORE_EXPORT TFpcCompiler : public TCompiler {
public:
    using TCompiler::TCompiler;
    bool Compile(const IPtr<IInterface>& project, int compileMode) override;
    // The command line of the last compile (program first).
    QStringList LastCommandLine() const { return lastCommandLine_; }

private:
    QStringList lastCommandLine_;
};

} // namespace kx
