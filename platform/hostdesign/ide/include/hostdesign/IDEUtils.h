// Small host services packages call by name: the designer states (named
// flags the form designer and the tool palette follow), the web page
// viewer, and the default image of a file extension in the project
// manager.
//
//     SetDesignerState("DiagramDesigner");       // set once, however often asked
//     ShowWebPage("https://example.org/help");   // recorded as a shell open
//     RegisterDefaultImageIndex(".qzvuse", 31);  // the project manager's image
#pragma once

#include "rtl/Export.h"

#include <QString>
#include <QStringList>

// ---- designer states -----------------------------------------------------------------------

// The host's designer states, by name (compared without regard to case).
inline const QString sDesignerActiveState = QStringLiteral("DesignerActive");
HOSTDESIGN_EXPORT bool IsDesignerStateSet(const QString& Name);
// Sets the state; setting one that is set does nothing.
HOSTDESIGN_EXPORT void SetDesignerState(const QString& Name);
// Clears the state; clearing one that is not set does nothing.
HOSTDESIGN_EXPORT void ClearDesignerState(const QString& Name);

// ---- web pages -----------------------------------------------------------------------------

// Opens the address in the host's web page viewer: the shell's "open" verb
// (loom/Shell.h), so every address shown is recorded by kx::shellOpened().
// False when the desktop refused it.
HOSTDESIGN_EXPORT bool ShowWebPage(const QString& Address);

// ---- default images ------------------------------------------------------------------------

// The project manager's image of files with that extension (".ext",
// compared without regard to case); registering again replaces it.
HOSTDESIGN_EXPORT void RegisterDefaultImageIndex(const QString& Extension, int ImageIndex);
HOSTDESIGN_EXPORT void UnregisterDefaultImageIndex(const QString& Extension);
// -1 when none is registered.
HOSTDESIGN_EXPORT int DefaultImageIndex(const QString& Extension);

namespace kx {
// The states set now, in the order set; how often each state went from
// cleared to set.
HOSTDESIGN_EXPORT QStringList designerStates();
HOSTDESIGN_EXPORT int designerStateSetCount(const QString& Name);
// Tests: no state set, no count, no default image.
HOSTDESIGN_EXPORT void resetDesignerStates();
HOSTDESIGN_EXPORT void resetDefaultImageIndexes();
} // namespace kx
