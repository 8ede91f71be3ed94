// Registered actions that start outside programs from the object menus:
// the engine's administrator, the ODBC administrator and the database
// vendors' client tools, and the library version list.
//
// Tools are found through values of the settings store (the registry of
// the machine this runs on): a key of the machine-wide hive is read under
// "HKEY_LOCAL_MACHINE\" at the store's root, one of the current user's
// hive at the root itself.  A folder value plus "\bin\" and the program
// names the file; backslashes are folder separators.  The vendors' Windows
// program names are kept as they are; where Debian packages a program of
// the same purpose, its name (found on the search path) is a further
// candidate.  A tool that is not found and not located by the user is not
// started; programs start through the host's process runner, detached, in
// their own folder.
#pragma once

#include "classicdbbrowser/ExploreProperties.h"
#include "classicdbbrowser/Export.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QTableWidget;

namespace CfgComRa {

using DbExplIF::TExploreObject;

// The settings key of the machine-wide hive.
inline const QString LocalMachineKey = QStringLiteral("HKEY_LOCAL_MACHINE");
// Where located tools are remembered (machine-wide).
inline const QString CfgUtilsKey = QStringLiteral("Software\\Kestrix\\Database Engine\\CFGUtils");

// A value of the machine-wide (or, with `currentUser`, the user's) hive;
// empty when the key or value is missing.
CLASSICDBBROWSER_EXPORT QString ReadMachineValue(const QString& key, const QString& name, bool currentUser = false);
// A folder value as a local path ("C:\x\bin\" -> "C:/x/bin/").
CLASSICDBBROWSER_EXPORT QString LocalPath(const QString& path);

// One vendor tool.
struct CLASSICDBBROWSER_EXPORT TVendorTool {
    QString Text;           // the menu text
    QStringList Candidates; // tried in order before locating
    QString RememberedAs;   // the value under CfgUtilsKey
    QString Program;        // the name asked for when locating
    QString DebianProgram;  // a Linux program of the same purpose, or empty
};

// The tool's candidate paths as the settings store gives them now.
CLASSICDBBROWSER_EXPORT QList<TVendorTool> VendorTools();
CLASSICDBBROWSER_EXPORT TVendorTool VendorTool(const QString& rememberedAs);

// Finds the tool (candidates, the Linux program on the search path, the
// remembered path, then the user's folder choice, remembered when the file
// is there); empty when it is not found.
CLASSICDBBROWSER_EXPORT QString LocateTool(const TVendorTool& tool);
// Starts the program detached in its own folder; false when it did not start.
CLASSICDBBROWSER_EXPORT bool StartProgram(const QString& path, const QStringList& arguments = {});
// The engine administrator: the first "DLLPATH" folder holding it, else the last.
CLASSICDBBROWSER_EXPORT QString EngineAdministratorPath();
// Whether the object belongs to the vendor: its object class is one of the
// driver names, or its class name the dialect root.
CLASSICDBBROWSER_EXPORT bool IsVendorObject(TExploreObject* object, const QString& vendor);

// The library version list.
class CLASSICDBBROWSER_EXPORT TVerInfoForm : public QDialog {
public:
    // Each file with its folder, or "VQE" for the engine's own folder.
    struct TFile {
        QString Name;
        QString Location;
    };
    explicit TVerInfoForm(QList<TFile> files, QWidget* parent = nullptr);
    QTableWidget* Grid() const { return grid_; }
    // The folder the engine's main library is loaded from.
    static QString EngineFolder();
    // "%d.%d.%d.%d (x)" from a version resource, "N/A" without one.
    static QString VersionText(const QString& path);

private:
    QTableWidget* grid_;
};
// The libraries the list names: the engine's own and the installed client
// libraries of the servers it reaches.
CLASSICDBBROWSER_EXPORT QList<TVerInfoForm::TFile> VersionFiles();

CLASSICDBBROWSER_EXPORT void initialization();
CLASSICDBBROWSER_EXPORT void finalization();

} // namespace CfgComRa
