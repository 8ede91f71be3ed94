// Result codes of the browser control's operations, and the check that
// raises a failing one with its code kept.
#pragma once

#include "rtl/Exceptions.h"
#include "webbrowser/Export.h"

#include <cstdint>

using HRESULT = std::int32_t;

namespace kx::web {
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = HRESULT(0x80070005u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
// The document is nested deeper than the parser accepts.
constexpr HRESULT E_NESTING_TOO_DEEP = HRESULT(0x800700D7u);
// The bytes are not text in the encoding they claim (invalid UTF-8 or UTF-16).
constexpr HRESULT E_NO_UNICODE_TRANSLATION = HRESULT(0x80070459u);
// The command is not known to the command target, or not enabled.
constexpr HRESULT OLECMDERR_E_NOTSUPPORTED = HRESULT(0x80040100u);
constexpr HRESULT OLECMDERR_E_DISABLED = HRESULT(0x80040101u);

inline bool Succeeded(HRESULT hr) { return hr >= 0; }
inline bool Failed(HRESULT hr) { return hr < 0; }
} // namespace kx::web

// A failing result code raised by OleCheck; ErrorCode keeps the code.
class WEBBROWSER_EXPORT EOleSysError : public Exception {
public:
    EOleSysError(QString message, HRESULT code) : Exception(std::move(message)), ErrorCode(code) {}
    ~EOleSysError() override;
    QString ClassName() const override { return QStringLiteral("EOleSysError"); }
    HRESULT ErrorCode;
};

// Raises EOleSysError when hr fails; the message names the code.
WEBBROWSER_EXPORT void OleCheck(HRESULT hr);
