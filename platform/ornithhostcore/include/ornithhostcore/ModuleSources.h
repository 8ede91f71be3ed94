// The host's helpers for source templates of new modules: a package's text
// resources split once into template arrays (InitModuleSources), templates
// filled with the class library's Format (FormatSource) or into a new
// in-memory file (FormatFile, TStringFile of hostdesign/ModuleCreation.h),
// the identifier check of new class and unit names (ValidateIdent) and
// Pascal string literals.
#pragma once

#include "ornithhostcore/Export.h"

#include "hostdesign/ModuleCreation.h"

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Interfaces.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <span>

// TStringFile, the host's file held as text, is declared beside the
// creators (hostdesign/ModuleCreation.h, included above).

// A file whose age is now (the host's TStringFileAge): form files.
ORNITHHOSTCORE_EXPORT IPtr<IOTAFile> StringFileAge(const QString& Source);

// One text resource of a package: its name and its text.
struct TTextResource {
    const char* Name;
    const char* Text; // UTF-8
};

// Raised when a package lacks a resource it asks for.
class ORNITHHOSTCORE_EXPORT EResNotFound : public Exception {
public:
    explicit EResNotFound(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EResNotFound"); }
};

// The resource Name of Resources (compared without regard to case) split at
// "|" into Count strings; pieces after the Count-th are ignored.  Raises
// EResNotFound when there is no such resource or it holds fewer pieces.
ORNITHHOSTCORE_EXPORT QStringList InitModuleSources(std::span<const TTextResource> Resources, const QString& Name,
                                                    int Count);

// Template filled with Args by Format.
ORNITHHOSTCORE_EXPORT QString FormatSource(const QString& Template, std::span<const TVarRec> Args);
inline QString FormatSource(const QString& Template, std::initializer_list<TVarRec> Args)
{
    return FormatSource(Template, std::span<const TVarRec>(Args.begin(), Args.size()));
}
// The same as a new file named FileName.
ORNITHHOSTCORE_EXPORT IPtr<IOTAFile> FormatFile(const QString& FileName, const QString& Template,
                                                std::span<const TVarRec> Args);

// Raised by ValidateIdent.
class ORNITHHOSTCORE_EXPORT EInvalidIdent : public Exception {
public:
    explicit EInvalidIdent(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EInvalidIdent"); }
};

// True when Name is a Pascal identifier that can name a class or a unit: an
// ASCII letter or "_" followed by letters, digits and "_", not a reserved
// word.  Dotted unit names are checked part by part when Dotted is set.
ORNITHHOSTCORE_EXPORT bool IsValidIdent(const QString& Name, bool Dotted = false);
// Raises EInvalidIdent ("'%s' is not a valid identifier") unless IsValidIdent.
ORNITHHOSTCORE_EXPORT void ValidateIdent(const QString& Name);

// The text with every single quote doubled, to stand between quotes in a
// Pascal string literal; line breaks become "'#13#10'" joins so that the
// literal stays on one line.
ORNITHHOSTCORE_EXPORT QString PascalStringContent(const QString& Text);
