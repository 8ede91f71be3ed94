// The font dialog (caption "Font"): the installed families, each drawn in
// its own face, the faces of the chosen family, common sizes, underline
// and strike-out, and a sample drawn by a ZUV text.  The font property
// editor sets it up (Setup), shows it and on OK writes the chosen family,
// size and style (FFamilyName, FFontSize, FFontStyle) into the fonts.
// Families and faces follow the library's default canvas (zuv/Fonts.h).
#pragma once

#include "mdcontroleditors/Export.h"

#include "loom/Dialogs.h"
#include "mdformdesigner/ZuvDesignWindows.h"
#include "zuv/Shapes.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class MDCONTROLEDITORS_EXPORT TFontDialogDesigner : public TZuvDesignWindow {
public:
    explicit TFontDialogDesigner(TComponent* owner = nullptr);
    ~TFontDialogDesigner() override;

    QString FFamilyName;
    double FFontSize = 12;
    Zuv::TFontStyleExt FFontStyle;

    void Setup(const QString& family, double size, const Zuv::TFontStyleExt& style);
    // The style of a face; with applyChecks the two boxes add underline and
    // strike-out.
    Zuv::TFontStyleExt GetStyleExt(const QString& family, const QString& face, bool applyChecks) const;
    // The first family row the list shows at its top.
    int FamilyTopIndex() const;
    TModalResult ShowModal();

    QLineEdit* FontFamilyEdit = nullptr;
    QListWidget* FontFamilyListBox = nullptr;
    QListWidget* FontFaceListBox = nullptr;
    QLineEdit* FontSizeEdit = nullptr;
    QListWidget* FontSizeListBox = nullptr;
    QCheckBox* UnderlineCheckBox = nullptr;
    QCheckBox* StrikeOutCheckBox = nullptr;
    Zuv::TText* SampleText = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    void enumerateFonts();
    void enumFontFaces(const QString& family);
    void selectFaceFor(const Zuv::TFontStyleExt& style);
    void applyStyle();
    void familyEditChanged(const QString& text);
    void familyListChanged();
    void faceListChanged();
    void sizeEditChanged(const QString& text);
    void sizeListChanged();
    void checkChanged(QCheckBox* box, qulonglong bit);
    bool attached_ = false;
};

// The dialog being shown, while one is (the unit's global).
MDCONTROLEDITORS_EXPORT extern TFontDialogDesigner* FontDialogDesigner;
