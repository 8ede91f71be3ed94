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

// Palette pages of the host that design packages put components on.
inline const QString srStandard = QStringLiteral("Standard");
inline const QString srAdditional = QStringLiteral("Additional");
inline const QString srCommonControls = QStringLiteral("Common Controls");
inline const QString srSystem = QStringLiteral("System");
inline const QString srWinX = QStringLiteral("WinX");

// Categories of the action-list editor.
inline const QString SFileCategory = QStringLiteral("File");
inline const QString SWindowCategory = QStringLiteral("Window");
inline const QString SViewCategory = QStringLiteral("View");
inline const QString SEditCategory = QStringLiteral("Edit");
inline const QString STabCategory = QStringLiteral("Tab");
// The phone and media categories of the host's standard actions, apart from
// the multi-device package's own texts of the same names.
namespace kx {
// The form designer's own local-menu entries.
inline const QString sMenuRevert = QStringLiteral("Revert to Inherited");
inline const QString sMenuViewAsText = QStringLiteral("View as Text");
inline const QString sMenuSaveAsTemplate = QStringLiteral("Add to Repository...");
inline const QString sMenuTextZUV = QStringLiteral("Text ZUV");
inline const QString sMenuAlignToGrid = QStringLiteral("Align to Grid");
inline const QString sMenuAlign = QStringLiteral("Align...");
inline const QString sMenuSize = QStringLiteral("Size...");
inline const QString sPositionItems = QStringLiteral("Position");
inline const QString sSubMenuFlipChildrenAll = QStringLiteral("All");
inline const QString sSubMenuFlipChidrenSelected = QStringLiteral("Selected");
inline const QString sMenuFlipChildren = QStringLiteral("Flip Children");
inline const QString sMenuTabOrder = QStringLiteral("Tab Order...");
inline const QString sMenuCreatOrder = QStringLiteral("Creation Order...");
inline const QString sShowNonVisualComponents = QStringLiteral("Show Non-Visual Components");

inline const QString SPhoneCategory = QStringLiteral("Phone");
inline const QString SMediaLibraryCategory = QStringLiteral("Media Library");
} // namespace kx

// The inspector's text for no value, and the verbs of the host's
// action-list and dialog component editors.
inline const QString srNone = QStringLiteral("(None)");
inline const QString SActionListEdit = QStringLiteral("Action List Editor...");
inline const QString STestDialog = QStringLiteral("Test Dialog");
// The class library's message for a property text that does not fit.
inline const QString SInvalidPropertyValue = QStringLiteral("Invalid property value");
