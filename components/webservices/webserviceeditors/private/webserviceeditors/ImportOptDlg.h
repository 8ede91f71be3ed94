// The "Import Options" dialog: one control per importer option (ten check
// boxes and a check list), the proxy and authentication fields, and
// "&Default", which makes the options the default in an ini file that
// GetOptionsFromIniFile reads back.
#pragma once

#include "webserviceeditors/Export.h"
#include "webserviceeditors/WSDLImpConst.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class TMemIniFile;

// The section the options are kept in.
inline const QString sImportOptionsSection = QStringLiteral("Import Options");

// The options stored in `iniFile`: the importer's defaults when there is
// no "Import Options" section, else every keyed option whose value is
// "True" (in any case).
WEBSERVICEEDITORS_EXPORT TWSDLGenFlags GetOptionsFromIniFile(const TMemIniFile& iniFile);

class WEBSERVICEEDITORS_EXPORT TImportOptDlg : public QDialog {
public:
    explicit TImportOptDlg(QWidget* owner = nullptr);

    QTabWidget* Pages = nullptr;
    QLineEdit* ProxyName = nullptr;
    QLineEdit* UserName = nullptr;
    QLineEdit* Password = nullptr;
    QCheckBox* GenServerImplCB = nullptr;
    QCheckBox* GenLiteralTypesCb = nullptr;
    QCheckBox* AmbComTypesAsArrayCB = nullptr;
    QCheckBox* IgnoreSchemaErrorsCb = nullptr;
    QCheckBox* MapStringToWideStringCb = nullptr;
    QCheckBox* OneOutParamIsReturnCb = nullptr;
    QCheckBox* UnwindLitParamsCb = nullptr;
    QCheckBox* GenerateWarningsCb = nullptr;
    QCheckBox* AutoDestroyCb = nullptr;
    QCheckBox* GenerateNamespaceCB = nullptr;
    QListWidget* CheckListBox1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
    QCheckBox* MakeOptionsDefaultCb = nullptr;

    // Stores the set and shows it (ReadOptions).
    void SetWSDLGenFlags(TWSDLGenFlags flags);
    // The set the controls show (options no control shows are left out).
    TWSDLGenFlags GetWSDLGenFlags() const;
    TWSDLGenFlags GenFlags() const { return FWSDLGenFlags; }
    bool LoadOptions() const { return FLoadOptions; }
    void SetLoadOptions(bool load) { FLoadOptions = load; }
    // The ini file "&Default" writes to (not owned).
    TMemIniFile* ImportIniFile() const { return FImportIniFile; }
    void SetImportIniFile(TMemIniFile* iniFile) { FImportIniFile = iniFile; }

    void ReadOptions();
    // Writes every keyed option as "True" or "False" and updates the file.
    void SaveOptionsToIniFile(TWSDLGenFlags flags);
    void OKBtnClick();
    void HelpClick();

private:
    // The check box of each option it shows, in the order of the page.
    std::vector<std::pair<QCheckBox*, WSDLGenFlags>> checkBoxes() const;

    TWSDLGenFlags FWSDLGenFlags;
    bool FLoadOptions = false;
    TMemIniFile* FImportIniFile = nullptr;
};
