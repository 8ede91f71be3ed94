// What the driver plug-ins' tree commands share: the host's data-explorer
// service, the name prompt of Add and Rename, opening a data tab (or
// bringing the open one forward), and reading the expressions' arguments.
#pragma once

#include "dbviewservices/Export.h"
#include "hostdesign/DataExplorerIntf.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace DriverCommands {

// The service from the IDE's services; null when the host lacks it.
DBVIEWSERVICES_EXPORT IPtr<IOTADataExplorerService> Service();

// A string literal of the expressions for the text.
DBVIEWSERVICES_EXPORT QString Quoted(const QString& AText);
// The text without the double quotes around it, when it has them.
DBVIEWSERVICES_EXPORT QString Unquoted(const QString& AText);
// Each "%s" of the text in turn replaced by the next argument.
DBVIEWSERVICES_EXPORT QString FormatText(QString AText, const QStringList& AArgs);
// The item an expression's "_Item" argument stands for; null for others.
DBVIEWSERVICES_EXPORT IPtr<IOTADataExplorerItem> ItemOf(QObject* AItem);

// Asks for a connection name with an input box until the answer is new
// (names compare ignoring case), telling `ATakenMessage` otherwise; empty
// when nothing was given.  With a current name: the same name ends the
// prompt (empty answer), one that differs only in letter case is taken.
DBVIEWSERVICES_EXPORT QString AskConnectionName(const QString& ACaption, const QString& APrompt,
                                                const QString& ACurrent, const QStringList& ANames,
                                                const QString& ATakenMessage);

// The tab of the caption brought forward, or a new one of the frame class
// that `AInit` initializes; nothing without the service.
DBVIEWSERVICES_EXPORT void OpenTab(const QString& ACaption, const TFrameClass& AFrameClass,
                                   const std::function<void(QWidget*)>& AInit);

} // namespace DriverCommands
