// Loading the translator packages inside the IDE: formfiletranslator,
// resscripttranslator and (when installed) managedrestranslator are loaded
// from the package folder once, the first time the translation editor view
// or the wizard needs them; each registers its file type as it loads.
#pragma once

#include "translationstudio/Export.h"

#include "rtl/Exceptions.h"

#include <QString>

#include <cstdint>

// A translator file that is there but cannot be loaded as a package.
class TRANSLATIONSTUDIO_EXPORT EPolyxTranslatorLoadError : public Exception {
public:
    explicit EPolyxTranslatorLoadError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EPolyxTranslatorLoadError"); }
};

// The translator packages, in load order.
TRANSLATIONSTUDIO_EXPORT extern const char* const PolyxTranslatorPackages[3];

// The folder the translators are loaded from, with a trailing delimiter:
// the folder of the running translationstudio package (the host's package
// folder) unless set otherwise.
TRANSLATIONSTUDIO_EXPORT QString PolyxTranslatorFolder();
TRANSLATIONSTUDIO_EXPORT void SetPolyxTranslatorFolder(const QString& Folder);

// Loads the file as a package when it exists and answers its handle; a
// missing file gives 0 without a message.  Raises EPolyxTranslatorLoadError with the
// loader's cause when the file is there but cannot be loaded.
TRANSLATIONSTUDIO_EXPORT std::uintptr_t AddTranslator(const QString& FileName);
// Loads the translator packages once.  An error leaves them unmarked, so
// the next call tries again (packages already loaded are not loaded twice).
TRANSLATIONSTUDIO_EXPORT void LoadTranslators();
TRANSLATIONSTUDIO_EXPORT bool TranslatorsLoaded();

namespace PolyxTranslatorManager {
void finalization();
} // namespace PolyxTranslatorManager
