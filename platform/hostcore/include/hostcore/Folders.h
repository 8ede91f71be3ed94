// The host's folders, its environment-variable list and root macros.
//
// Folders (no trailing delimiter; each can be moved by an environment
// variable, which is how tests and portable set-ups place them):
//
//   fnRootDir()                  $KPX_ROOT_DIR, else the parent of fnBinDir()
//   fnBinDir()                   $KPX_BIN_DIR, else the folder of the running program
//   fnPackageDir()               $KPX_PACKAGE_DIR, else fnBinDir()/packages: the host's
//                                package folder (translators are looked for there)
//   fnAppDataDir()               $KPX_APPDATA_DIR, else $XDG_DATA_HOME/Vantrel/KPX/20.0
//                                (~/.local/share when unset); created on first use
//   fnBaseDocumentsDir(create)   $KPX_DOCUMENTS_DIR, else <documents>/Brightwork/20.0
//                                (<documents>: the XDG documents folder, ~/Documents)
//   fnBaseCommonDocumentsDir(c)  $KPX_COMMON_DOCUMENTS_DIR, else $(PUBLIC)/Documents/Brightwork/20.0
//   fnTemplateDir()              $KPX_TEMPLATE_DIR, else fnRootDir()/ObjRepos/Templates
//   fnTempDir()                  $KPX_TEMP_DIR, else the system's temporary folder: where
//                                the host and its packages put short-lived files
//
// With `create` true the folder is made when missing.
//
// Root macros "$(NAME)" in stored paths are expanded by ExpandRootMacro.  A
// name is looked up, without regard to case, in this order: the extra
// definitions passed to the call ("NAME=VALUE;NAME=VALUE"), the host's
// environment-variable list (which holds the host's own KPX, KPXBIN,
// KPXLIB, KPXINCLUDE, KPXCOMMONDIR and KPXUSERDIR and whatever packages
// add), the process environment, and the Linux forms of the Windows folder
// variables: APPDATA ($XDG_DATA_HOME), LOCALAPPDATA ($XDG_CACHE_HOME),
// USERPROFILE ($HOME) and PUBLIC ($PUBLIC, else /usr/local/share).  A
// macro that names nothing stays as it is.  The expansion is one pass:
// values are not expanded again.  Separators are left as they are.
#pragma once

#include "rtl/Export.h"

#include <QList>
#include <QString>
#include <QStringList>

HOSTCORE_EXPORT QString fnRootDir();
HOSTCORE_EXPORT QString fnBinDir();
HOSTCORE_EXPORT QString fnPackageDir();
HOSTCORE_EXPORT QString fnAppDataDir();
HOSTCORE_EXPORT QString fnBaseDocumentsDir(bool create = false);
HOSTCORE_EXPORT QString fnBaseCommonDocumentsDir(bool create = false);
HOSTCORE_EXPORT QString fnTemplateDir();
HOSTCORE_EXPORT QString fnTempDir();

// The macro that names the host's root folder: "$(KPX)".
HOSTCORE_EXPORT QString RootMacro();
HOSTCORE_EXPORT QString ExpandRootMacro(const QString& text, const QString& extraMacros = QString());
// Expands "%NAME%" references from the environment-variable list and the
// process environment; unknown names stay.
HOSTCORE_EXPORT QString ExpandEnvironment(const QString& text);

// How a variable came into the list.  The list keeps the kind and the
// final flag for the options page; every kind sets the value for the host
// and the processes it starts.
enum TVariableUpdateType {
    vutSystem = 0,   // the host's own
    vutOverride = 1, // replaces the value the variable had
    vutAddOn = 2,    // a variable a package adds
};

struct TEnvironmentVariable {
    QString name;
    QString value;
    int updateType = vutSystem;
    bool isFinal = false;
};

// The host's environment variables: names (compared without regard to
// case) with values.  Adding a variable also puts it into the process
// environment, so that programs the host starts see it.
class HOSTCORE_EXPORT TEnvironmentList {
public:
    void AddVariable(const QString& name, const QString& value, int updateType = vutAddOn, bool isFinal = false);
    bool RemoveVariable(const QString& name);
    bool Contains(const QString& name) const;
    QString Value(const QString& name) const;
    QStringList Names() const;
    QList<TEnvironmentVariable> Variables() const;

    TEnvironmentList();
    TEnvironmentList(const TEnvironmentList&) = delete;
    TEnvironmentList& operator=(const TEnvironmentList&) = delete;

private:
    int indexOf(const QString& name) const;
    QList<TEnvironmentVariable> vars_;
};

// The process-wide list; created with the host's own variables.
HOSTCORE_EXPORT TEnvironmentList& EnvironmentList();
