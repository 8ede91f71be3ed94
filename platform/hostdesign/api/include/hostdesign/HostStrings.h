// Resource strings of the host that packages show in their own dialogs.
#pragma once

#include <QString>

// Formatted with the file name.
inline const QString sFileOverwritePrompt = QStringLiteral("File %1 already exists.\nDo you want to replace it?");

// The host's product version, as the online documentation's addresses
// name it, and the documentation's host.
inline const QString sHostProductVersion = QStringLiteral("20.0");
inline const QString sHostDocumentationHost = QStringLiteral("docs.kestrix.example");

// The add-to-project dialog's title and the filter that lets any file be
// chosen (appended to a file dialog's filters).
inline const QString sAddToProjectTitle = QStringLiteral("Add to Project");
inline const QString sAnyFileFilter = QStringLiteral("Any file (*.*)|*.*");
