// The host's source-formatting service over the modeling engine's
// formatters: FormatCode asks the engine for the formatter of a language
// ("ornith" for ordinal 0, "cpp" for 1; any other ordinal has none),
// FormatCodeFromFile for the formatter of a file name.  Without the engine,
// or without a formatter, ENoFormatterAvailable is raised; a formatter that
// fails raises the engine's error (naming the program), and the caller's
// code is left as it was.
#pragma once

#include "modelbridge/Export.h"

#include "hostdesign/CodeFormatterAPI.h"
#include "rtl/Exceptions.h"

class MODELBRIDGE_EXPORT ENoFormatterAvailable : public Exception {
public:
    using Exception::Exception;
    ~ENoFormatterAvailable() override;
    QString ClassName() const override { return QStringLiteral("ENoFormatterAvailable"); }
};

inline const QString sNoFormatterForLanguage = QStringLiteral("No code formatter available for the specified language");
inline const QString sNoFormatterForFile = QStringLiteral("No code formatter available for the specified file");

class MODELBRIDGE_EXPORT TCodeFormatterServices : public TInterfacedObject, public IOTACodeFormatterServices {
public:
    KX_INTERFACES(IOTACodeFormatterServices)
    ~TCodeFormatterServices() override;
    QString FormatCode(const QString& Code, int Language) override;
    QString FormatCodeFromFile(const QString& Code, const QString& FileName) override;
};

namespace CodeFormatServices {
// Adds the service to the IDE services; the finalization removes it.
MODELBRIDGE_EXPORT void IDERegister();
MODELBRIDGE_EXPORT void finalization();
} // namespace CodeFormatServices
