// The Pascal personality's file symbols: the COM object a Pascal module
// answers for the symbols of its files, and the error source it hands out,
// which reports the errors the compiler finds in a file as an array of
// error records.  Calls answer an HResult; a negative one is a failure.
//
//     const auto symbols = Supports<IOrnithFileSymbols>(module->ModuleInterface());
//     IPtr<IOrnithErrorSource> source;
//     if (symbols && symbols->GetErrorSource(source) >= 0 && source) {
//         std::shared_ptr<TOrnithErrorArray> errors;
//         source->GetErrors(fileName, errors);            // may stay null
//     }
#pragma once

#include "ornithhostcore/Export.h"

#include "rtl/Interfaces.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

inline constexpr HResult ORNITH_E_NOTIMPL = static_cast<HResult>(0x80004001u);
inline constexpr HResult ORNITH_E_FAIL = static_cast<HResult>(0x80004005u);

// One error as the error source delivers it: lines as the compiler counts
// them, columns 1-based (their low 16 bits count).
struct TOrnithErrorRecord {
    int32_t StartLine = 0;
    int32_t StartColumn = 0;
    int32_t EndLine = 0;
    int32_t EndColumn = 0;
    QString Message;
};

// The one-dimensional array of error records the error source hands out.
// Its data is read between AccessData and UnaccessData; access fails (the
// system's error code in LastError) while the array is locked elsewhere.
class ORNITHHOSTCORE_EXPORT TOrnithErrorArray {
public:
    explicit TOrnithErrorArray(QList<TOrnithErrorRecord> Elements = {}) : elements_(std::move(Elements)) {}
    // The element count of the first dimension.
    int ElementCount() const { return int(elements_.size()); }
    // False when the data cannot be accessed; Data is then null.
    bool AccessData(const TOrnithErrorRecord** Data);
    void UnaccessData();
    // The system error code of the last failed access.
    int LastError() const { return lastError_; }
    // The array held by another user: every access fails until released.
    void SetLocked(bool Locked) { locked_ = Locked; }
    int AccessCount() const { return accessed_; }

private:
    QList<TOrnithErrorRecord> elements_;
    bool locked_ = false;
    int accessed_ = 0;
    int lastError_ = 0;
};

// The error source of a Pascal module's files; its errors method stands in
// slot 7 (IUnknown's three methods counted from 0).
struct IOrnithErrorSource : IInterface {
    KX_INTERFACE(IOrnithErrorSource, IInterface, "{8E51C0A4-2B7D-4F36-9C18-5A3E7D0B6F92}");
    virtual HResult GetErrorCount(const QString& FileName, int32_t& Count) = 0; // slot 3
    virtual HResult Refresh(const QString& FileName) = 0;                       // slot 4
    virtual HResult GetWarningsEnabled(bool& Enabled) = 0;                      // slot 5
    virtual HResult SetWarningsEnabled(bool Enabled) = 0;                       // slot 6
    // The errors of the file; Errors stays null when there is no array.
    virtual HResult GetErrors(const QString& FileName, std::shared_ptr<TOrnithErrorArray>& Errors) = 0; // slot 7
};

// The file-symbols object of a Pascal module; its error source stands in
// slot 11.
struct IOrnithFileSymbols : IInterface {
    KX_INTERFACE(IOrnithFileSymbols, IInterface, "{4BC0FA96-F783-339A-9E65-21E2F36F0553}");
    virtual HResult GetFileName(QString& FileName) = 0;                    // slot 3
    virtual HResult GetSymbolCount(int32_t& Count) = 0;                    // slot 4
    virtual HResult GetSymbolName(int32_t Index, QString& Name) = 0;       // slot 5
    virtual HResult GetSymbolKind(int32_t Index, int32_t& Kind) = 0;       // slot 6
    virtual HResult GetSymbolLine(int32_t Index, int32_t& Line) = 0;       // slot 7
    virtual HResult FindSymbol(const QString& Name, int32_t& Index) = 0;   // slot 8
    virtual HResult GetUsedFileCount(int32_t& Count) = 0;                  // slot 9
    virtual HResult GetUsedFileName(int32_t Index, QString& FileName) = 0; // slot 10
    // The error source; Source stays null when there is none.
    virtual HResult GetErrorSource(IPtr<IOrnithErrorSource>& Source) = 0; // slot 11
};
