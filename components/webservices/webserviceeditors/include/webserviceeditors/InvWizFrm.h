// The "Add New WebService" dialog: a service name and unit identifier, the
// activation model, comments and sample methods; "OK" runs the generate
// action, enabled only while both names are identifiers.  The unit field
// follows the service name until the user types in it.
#pragma once

#include "webserviceeditors/Export.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The arguments in this order: unit identifier, service name (type
// identifier), activation model, samples, comments, is-Pascal, framework type.
using TCreateUnitsEvent =
    std::function<void(const QString& AUnitIdent, const QString& ATypeIdent, const QString& AActivationModel,
                       bool ASamples, bool ACommenting, bool IsPascal, const QString& AFrameWorkType)>;

class WEBSERVICEEDITORS_EXPORT TFrmInvWiz : public QDialog {
public:
    TFrmInvWiz(QWidget* owner, const QString& frameWorkType, bool isPascal, TCreateUnitsEvent createUnits);

    QLineEdit* edtTypeIdent = nullptr;
    QLineEdit* edtUnitIdent = nullptr;
    QLabel* lblUnitIdent = nullptr;
    QComboBox* cmbInvokeType = nullptr;
    QCheckBox* cbGenComments = nullptr;
    QCheckBox* cbGenSamples = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    bool UnitChanged() const { return FUnitChanged; }
    // The action's update: the unit field follows the service name while
    // untouched; OK is enabled while both are identifiers.
    void actGenerateUpdate();
    // Passes the answers to the event and closes with OK.
    void actGenerateExecute();
    void edtUnitIdentKeyPress() { FUnitChanged = true; }
    void HelpClick();

private:
    void updateEnabled();
    bool FIsPascal;
    QString FFrameWorkType;
    bool FUnitChanged = false;
    TCreateUnitsEvent FCreateUnits;
};

// The "Soap Data Module Wizard" dialog: a module name; OK accepts only an
// identifier ("'%s' is an invalid name." otherwise, and it stays open).
class WEBSERVICEEDITORS_EXPORT TSoapDMForm : public QDialog {
public:
    explicit TSoapDMForm(QWidget* owner = nullptr);
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr; // OK
    QPushButton* Button2 = nullptr; // Cancel
    QPushButton* bmHelp = nullptr;
    bool OK = false;
    bool Cancel = false;
    void Button1Click();
    void Button2Click();
    void bmHelpClick();
};

inline const QString sInvalidModuleName = QStringLiteral("'%s' is an invalid name.");
