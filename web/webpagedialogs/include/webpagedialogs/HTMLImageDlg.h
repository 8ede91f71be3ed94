// The image dialog: inserts an img element or edits one.  The source is
// chosen through the Select-URL dialog (image files), the image chooser
// (a file URL) or the caller's history list; the picture's size is read
// from the file with Qt's image reader.  Sources are written relative to
// Path by the class library's relative-path rule.  Of the dialog's three
// open actions only the Select-URL one ("&Browse...") takes Ctrl+O.
#pragma once

#include "webpagedialogs/BaseHTMLTagDlg.h"
#include "webpagedialogs/HTMLSelectURLDlg.h"

class QCheckBox;

// The alignment items of images (and of image inputs).
WEBPAGEDIALOGS_EXPORT QStringList ImageAlignItems();

class WEBPAGEDIALOGS_EXPORT THTMLImageDialog : public TBaseHTMLTagDialog {
public:
    explicit THTMLImageDialog(QWidget* AOwner = nullptr);

    QString GetAttribute(QWidget* Control) override;
    void LoadAttributes() override;
    void UpdateAttribute(QWidget* Control, const QString& Value) override;
    void FormShow() override;

    // The Select-URL dialog's choice: its preview URL, and the size.
    void BrowseImageAction1Execute();
    // The image chooser's file: a file URL, and the size.
    void BrowseImageActionAccept(const QString& FileName);
    void ImageMapActionAccept(const QString& FileName);
    // An item picked from the source list.
    void SourceSelect();
    // Width and height from the picture Name names (a path, a file URL, or
    // a name relative to Path), when it is an existing file; a picture that
    // cannot be loaded empties both.
    void ReadImageSize(const QString& Name);

    QComboBox* SrcCombo = nullptr;
    QComboBox* AlignCombo = nullptr;
    QLineEdit* WidthEdit = nullptr;
    TUpDown* WidthUpDown = nullptr;
    QLineEdit* HeightEdit = nullptr;
    TUpDown* HeightUpDown = nullptr;
    QLineEdit* BorderEdit = nullptr;
    TUpDown* BorderUpDown = nullptr;
    QLineEdit* HSpaceEdit = nullptr;
    TUpDown* HorzUpDown = nullptr;
    QLineEdit* VSpaceEdit = nullptr;
    TUpDown* VertUpDown = nullptr;
    QLineEdit* AltEdit = nullptr;
    QComboBox* UseMapCombo = nullptr;
    QCheckBox* IsMapCheck = nullptr;
    QAction* BrowseImageAction1 = nullptr;
    QAction* ImageMapAction = nullptr;
    TOpenDialog ImageMapDialog;
    TSelectURLDialog FSelectURLDlg;
    bool FUpdate = true;
};

WEBPAGEDIALOGS_EXPORT extern THTMLImageDialog* HTMLImageDialog;
