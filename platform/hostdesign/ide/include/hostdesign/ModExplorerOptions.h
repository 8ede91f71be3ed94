// The host's Code Explorer options (`ModExplorerOpts` of the options unit):
// named Boolean, integer and text options with an event sent after each
// change.  The option set exists from the host's start (kx::createModExplorerOpts)
// to its end; before that ModExplorerOpts() answers null.
//
// Options the host defines: "DeclarationSyntax" (Boolean, declarations
// with their parameters and types), "Grouping" (0 members in category
// folders), "Sorting" (1 alphabetical, 2 source order), "CategoryOrder"
// (category prefixes in display order, ";"-separated), the six visibility
// switches "ShowPrivate", "ShowStrictPrivate", "ShowProtected",
// "ShowStrictProtected", "ShowPublic", "ShowPublished" (members grouped by
// visibility when any is on), "SymbolScope" (1: project symbols only), and
// per category prefix + "Visible" and prefix + "Expand".
#pragma once

#include "hostcore/Events.h"
#include "rtl/Export.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <mutex>

class HOSTDESIGN_EXPORT TModExplorerOptions {
public:
    TModExplorerOptions();
    bool HasBool(const QString& Name) const;
    bool Bool(const QString& Name, bool Default = false) const;
    int Int(const QString& Name, int Default = 0) const;
    QString Text(const QString& Name) const;
    // Each setter sends Modified when the value changes.
    void SetBool(const QString& Name, bool Value);
    void SetInt(const QString& Name, int Value);
    void SetText(const QString& Name, const QString& Value);
    // Back to the host's defaults (sends Modified).
    void Reset();

    TMulticastEvent<> Modified;

private:
    void Set(const QString& Name, const QVariant& Value);
    mutable std::mutex FMutex;
    QHash<QString, QVariant> FValues; // keys in lower case
};

HOSTDESIGN_EXPORT TModExplorerOptions* ModExplorerOpts();

// The name of the options dialog's Code Explorer page.
inline const QString ModuleExplorerOptionsPage = QStringLiteral("TModuleExplorerOptionsDialog");
// Opens the environment options at the Code Explorer page.
HOSTDESIGN_EXPORT bool ShowModuleExplorerOptions();

namespace kx {
HOSTDESIGN_EXPORT void createModExplorerOpts();
HOSTDESIGN_EXPORT void destroyModExplorerOpts();
} // namespace kx
