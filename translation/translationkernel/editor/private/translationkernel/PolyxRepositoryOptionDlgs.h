// The option dialogs the workspace's bulk commands show before they run:
// "Add to repository", "Get from repository" and "Change status".  Their
// controls are bound to the option store's property sets, which are
// reloaded from the settings when a dialog is made and saved, with the
// comment text ("CommentString" under the set's key), when it is freed
// after OK.  After any other result nothing is stored.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxTypes.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TPropCheckBox;
class TPropRadioGroup;
class TRegistryPropSet;
class TBooleanPropField;

// What the three dialogs share: the comment box with its panel, the set's
// load and store, OK and Cancel.
class TRANSLATIONKERNEL_EXPORT TPolyxOptionDlgBase : public QDialog {
public:
    ~TPolyxOptionDlgBase() override;
    // The comment edit's text.
    QString CommentString() const;

    TPropCheckBox* cbComment = nullptr;
    QWidget* pnlComment = nullptr;
    QRadioButton* rbCommentFirst = nullptr;
    QRadioButton* rbCommentSecond = nullptr;
    QLineEdit* edComment = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    TPolyxOptionDlgBase(QWidget* parent, const QString& caption, TRegistryPropSet& set, TBooleanPropField& comment,
                        TBooleanPropField& commentAction, const QString& first, const QString& second);
    // Adds the comment box, its panel and the buttons below what the
    // dialog put in first.
    void finish();
    QWidget* body() const { return body_; }
    void updateCommentPanel();

private:
    TRegistryPropSet& set_;
    TBooleanPropField& comment_;
    TBooleanPropField& commentAction_;
    QWidget* body_;
};

class TRANSLATIONKERNEL_EXPORT TfrmPolyxAddToRepositoryDlg : public TPolyxOptionDlgBase {
public:
    explicit TfrmPolyxAddToRepositoryDlg(QWidget* parent = nullptr);
    // The request the options describe ("&Translated/Auto Translated" stands
    // for both statuses).
    TPolyxAddToRepositoryData Data() const;
    TPropCheckBox* cbTranslated;
    TPropCheckBox* cbUntranslated;
    TPropCheckBox* cbNewlyTranslated;
    TPropCheckBox* cbHold;
    TPropCheckBox* cbDoNotTranslate;
    TPropCheckBox* cbUnused;
    TPropRadioGroup* rgDuplicateAction;
    TPropCheckBox* cbIncludeContext;
    TPropRadioGroup* rgValue;
};

class TRANSLATIONKERNEL_EXPORT TfrmPolyxGetFromRepositoryDlg : public TPolyxOptionDlgBase {
public:
    explicit TfrmPolyxGetFromRepositoryDlg(QWidget* parent = nullptr);
    TPolyxGetFromRepositoryData Data() const;
    TPropCheckBox* cbStatus[6];
    TPropRadioGroup* rgNewStatus;
    TPropRadioGroup* rgMultipleFindAction;
    TPropCheckBox* cbUseContext;
};

class TRANSLATIONKERNEL_EXPORT TfrmPolyxChangeStatusDlg : public TPolyxOptionDlgBase {
public:
    explicit TfrmPolyxChangeStatusDlg(QWidget* parent = nullptr);
    // Revert is taken only for the new statuses Untranslated, Hold and
    // Don't Translate.
    TPolyxChangeStatusData Data() const;
    TPropCheckBox* cbStatus[6];
    TPropRadioGroup* rgNewStatus;
    TPropCheckBox* cbRevertToOriginal;
    TPropCheckBox* cbUseRepository;
    QWidget* pnlUseRepository;
    TPropCheckBox* cbUseContext;

private:
    void updateEnabling();
};
