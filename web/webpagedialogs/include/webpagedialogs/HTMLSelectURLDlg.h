// The Select-URL dialog: the open dialog with a "URL Type:" panel below its
// file controls (user specified, document relative, root relative) and a
// read-only preview of the URL the chosen file gives, refreshed on every
// selection and by a 100 ms timer that follows typing.  TPreviewUrlBuilder
// makes the relative forms.
//
// Paths are POSIX paths: folders end in "/", and a file lies within a folder
// when its name begins with the folder's, compared with case (the
// platform's file-name comparison).  Relative paths never climb to a parent
// folder.
#pragma once

#include "webpagedialogs/Export.h"

#include "loom/Dialogs.h"

#include <QString>

#include <memory>

class QComboBox;
class QLineEdit;
class QTimer;
class QWidget;

class WEBPAGEDIALOGS_EXPORT TPreviewUrlBuilder {
public:
    // ARootFolder: the URL prefix of the web root; ADocumentFileName: the
    // document on disk; ADocumentPath: its path below the web root.
    TPreviewUrlBuilder(const QString& ARootFolder, const QString& ADocumentFileName, const QString& ADocumentPath);
    // The path of AFileName below the document's folder; empty when it lies
    // elsewhere (or there is no document).
    QString GetDocumentRelativePath(const QString& AFileName) const;
    // The root folder followed by the path below the physical root; empty
    // when the file lies elsewhere or the root is unknown.
    QString GetRootRelativePath(const QString& AFileName) const;
    bool CanGetRootRelativePath() const { return !FPhysicalRootFolder.isEmpty(); }
    const QString& PhysicalRootFolder() const { return FPhysicalRootFolder; }
    const QString& PhysicalDocumentFolder() const { return FPhysicalDocumentFolder; }

private:
    QString FRootFolder;
    QString FPhysicalRootFolder;
    QString FPhysicalDocumentFolder;
};

class WEBPAGEDIALOGS_EXPORT TSelectURLDialog : public TOpenDialog {
public:
    explicit TSelectURLDialog(TComponent* AOwner = nullptr);
    ~TSelectURLDialog() override;

    QString RootFolder;
    QString DocumentPath;
    // 0 user specified, 1 document relative, 2 root relative.
    int URLFilterIndex() const { return FURLFilterIndex; }
    // The file of the host's current module: the top editor buffer's file
    // (empty when no editor is open).
    QString ModuleFileName() const;
    // The URL of the current file name in the chosen form; empty when that
    // form cannot be built.
    QString PreviewURL() const;
    // The same for a given file name (a folder that exists gets a closing
    // "/" in the relative forms).
    QString PreviewURLOf(const QString& File) const;
    bool Execute() override;

    // The panel's controls (object names "URLPanel", "URLCombo",
    // "PreviewURLLabel").
    QWidget* URLPanel() const { return FComboPanel; }

private:
    void Shown();
    void UpdatePreview(const QString& File);
    bool CanClose(const QString& File);

    QWidget* FComboPanel = nullptr;
    QComboBox* FURLCombo = nullptr;
    QLineEdit* FPreviewURLEdit = nullptr;
    QTimer* FPreviewTimer = nullptr;
    int FURLFilterIndex = 1;
    QString FPreviewingFileName;
    std::unique_ptr<TPreviewUrlBuilder> FPreviewUrlBuilder;
};

// The dialog's texts.
WEBPAGEDIALOGS_EXPORT extern const QString sSelectURLTitle;
WEBPAGEDIALOGS_EXPORT extern const QString sSelectURLFilter;
WEBPAGEDIALOGS_EXPORT extern const QString sCannotConstructDocumentRelative;
WEBPAGEDIALOGS_EXPORT extern const QString sCannotConstructRootRelative;
