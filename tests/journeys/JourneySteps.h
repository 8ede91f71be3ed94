// Steps that several journeys take on the way to what they test, each as
// a person takes it: a new Pascal console project through the gallery, a
// connection profile through Tools > Options and the profile wizard, a
// file opened with File > Open, the Object Inspector shown with View >
// Object Inspector.  A step that goes wrong reports a failure and answers
// null.
#pragma once

#include "hostdesign/DocumentModules.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/RemoteProfileAPI.h"

#include <QString>

#include <functional>

struct IRoot;
class TObjectInspector;

namespace journeys {

class JourneyHost;
class DialogAnswerer;

// File > Open, the open dialog answered with the file's name (through the
// journey's answerer, or one of the step's own).
bool openWithFileMenu(JourneyHost& host, const QString& file, DialogAnswerer& dialogs);
bool openWithFileMenu(JourneyHost& host, const QString& file);
// File > Open of a file that opens as a module (a page, a unit): the
// module opened.
IPtr<TDocumentModule> openModuleWithFileMenu(JourneyHost& host, const QString& file);
// File > Open of a form file: the root the designer of its kind opened.
IPtr<IRoot> openFormWithFileMenu(JourneyHost& host, const QString& formFile);
// A person's form file with that text, written, then opened as above.
IPtr<IRoot> openFormTextWithFileMenu(JourneyHost& host, const QString& formFile, const QByteArray& text);
// View > Object Inspector: the host's inspector, docked in the main
// window.
TObjectInspector* showObjectInspector(JourneyHost& host);

// File > New > Other...: the New Items dialog, a real one, answered on
// its widgets with the category and the item, then OK; ItsDialogs runs
// once OK is pressed, before the item runs (the answers to the item's own
// dialogs are scripted there).  False when the dialog did not show or
// does not list the item there.
bool newItemWithFileMenu(JourneyHost& host, const QString& category, const QString& item,
                         const std::function<void()>& itsDialogs = {});

// File > New > Other... > Console Application of the Pascal projects (the
// New Items dialog): the gallery's creator makes the project (in the
// start-up folder) and activates it.
IPtr<IOTAProject> newPascalConsoleProject(JourneyHost& host);
// The same project made to target the platform, which becomes its current
// one (the project manager's Target Platforms > Add Platform, then
// activating it).
IPtr<IOTAProject> newPascalConsoleProjectFor(JourneyHost& host, const QString& platform);

// Tools > Options > Deployment > Connection Profile Manager > Add...: the
// profile wizard names the profile, picks the platform by its display name
// and points it at the agent on the loopback port.
OTAProfile addConnectionProfile(JourneyHost& host, const QString& name, const QString& platformDisplayName, int port);

} // namespace journeys
