// The test face of the Pascal file-symbols stand-in (see the peer's
// CMakeLists.txt).
//
//     auto installed = fpcfilesymbols::install();        // the compiler's errors
//     IPtr<fpcfilesymbols::TCannedFileSymbols> canned(new ...);  // or canned ones
#pragma once

#include "hostcore/Registrations.h"
#include "hostdesign/DocumentModules.h"
#include "ornithhostcore/FileSymbols.h"

#include <QStringList>

namespace fpcfilesymbols {

// The compiler the error source runs: $KX_FPC, else "fpc".
QString compiler();

// The errors the compiler reports for Text as the file FileName (its
// folder is searched for units and include files): one record per message
// of kind Error or Fatal that names the file with line and column; the
// record ends where it starts.
std::shared_ptr<TOrnithErrorArray> compileErrors(const QString& FileName, const QString& Text);

// Every document module of a ".pas" or ".opr" file answers file symbols
// whose error source compiles the module's buffer, while the handle lives.
[[nodiscard]] kx::RegistrationHandle install();

// Canned file symbols: what GetErrorSource and GetErrors answer is set by
// the test; the file names the error source was asked for are recorded.
class TCannedFileSymbols : public TInterfacedObject, public IOrnithFileSymbols, public IOrnithErrorSource {
public:
    KX_INTERFACES(IOrnithFileSymbols, IOrnithErrorSource)
    enum TMode { Records, NoSource, SourceFails, NoArray, ErrorsFail, LockedArray };
    TMode Mode = Records;
    QList<TOrnithErrorRecord> Errors;
    QStringList Requested;
    int SourceRequests = 0;
    std::shared_ptr<TOrnithErrorArray> LastArray;

    HResult GetFileName(QString&) override { return ORNITH_E_NOTIMPL; }
    HResult GetSymbolCount(int32_t&) override { return ORNITH_E_NOTIMPL; }
    HResult GetSymbolName(int32_t, QString&) override { return ORNITH_E_NOTIMPL; }
    HResult GetSymbolKind(int32_t, int32_t&) override { return ORNITH_E_NOTIMPL; }
    HResult GetSymbolLine(int32_t, int32_t&) override { return ORNITH_E_NOTIMPL; }
    HResult FindSymbol(const QString&, int32_t&) override { return ORNITH_E_NOTIMPL; }
    HResult GetUsedFileCount(int32_t&) override { return ORNITH_E_NOTIMPL; }
    HResult GetUsedFileName(int32_t, QString&) override { return ORNITH_E_NOTIMPL; }
    HResult GetErrorSource(IPtr<IOrnithErrorSource>& Source) override;

    HResult GetErrorCount(const QString&, int32_t&) override { return ORNITH_E_NOTIMPL; }
    HResult Refresh(const QString&) override { return ORNITH_E_NOTIMPL; }
    HResult GetWarningsEnabled(bool&) override { return ORNITH_E_NOTIMPL; }
    HResult SetWarningsEnabled(bool) override { return ORNITH_E_NOTIMPL; }
    HResult GetErrors(const QString& FileName, std::shared_ptr<TOrnithErrorArray>& Result) override;
};

} // namespace fpcfilesymbols
