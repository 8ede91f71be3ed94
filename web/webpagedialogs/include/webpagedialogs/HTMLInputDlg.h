// The input dialog: inserts an input element of the type chosen or edits
// one.  Choosing another type makes the element anew (the control cannot
// change the type of an input) and applies the fields on screen again; the
// page of fields follows the type.  A new checkbox or radio gets its
// caption as text right after it, replaced on every change.
#pragma once

#include "webpagedialogs/BaseHTMLTagDlg.h"
#include "webpagedialogs/HTMLSelectURLDlg.h"

class QCheckBox;
class QLabel;

class WEBPAGEDIALOGS_EXPORT THTMLInputDialog : public TBaseHTMLTagDialog {
public:
    explicit THTMLInputDialog(QWidget* AOwner = nullptr);

    QString GetDefaultAttributes() override;
    void LoadAttributes() override;
    void SetHTMLTag(const QString& Tag) override;
    void FormShow() override;

    // The type chosen: the element anew, the page, the fields again.
    void TypeSelect();
    void UpdatePageControl();
    void CaptionEditChange();
    void AlignChange();
    void SrcBrowseClick();
    void UseMapBrowseClick();

    QComboBox* TypeCombo = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLineEdit* ValueEdit = nullptr;
    QLineEdit* TabIndexEdit = nullptr;
    TUpDown* TabIndexUpDown = nullptr;
    QLineEdit* AltEdit = nullptr;
    QCheckBox* ReadOnlyCheck = nullptr;
    QLineEdit* MaxLengthEdit = nullptr;
    TUpDown* MaxLengthUpDown = nullptr;
    QWidget* CheckInputTab = nullptr;
    QWidget* ImageInputTab = nullptr;
    QWidget* BlankTab = nullptr;
    QCheckBox* CheckedCheck = nullptr;
    QLabel* CaptionLabel = nullptr;
    QLineEdit* CaptionEdit = nullptr;
    QComboBox* AlignCombo = nullptr;
    QLineEdit* SrcEdit = nullptr;
    QLineEdit* UseMapEdit = nullptr;
    QCheckBox* IsMapCheck = nullptr;
    TSelectURLDialog FSelectImageURLDlg;
    TSelectURLDialog FSelectImageMapURLDlg;

private:
    TMarkupPointer::Ptr FStartPos;
    TMarkupPointer::Ptr FEndPos;
    bool FUndoCaption = false;
};

WEBPAGEDIALOGS_EXPORT extern THTMLInputDialog* HTMLInputDialog;
