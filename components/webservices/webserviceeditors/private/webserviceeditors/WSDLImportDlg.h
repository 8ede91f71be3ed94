// The legacy generator's dialog "Web Services Import": the WSDL or XML
// schema location (typed or browsed), the string type, the base class and
// the namespace choice.  Its caller reads the settings after "&Generate".
#pragma once

#include "webserviceeditors/Export.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace WSDLImportDlg {

class WEBSERVICEEDITORS_EXPORT TWSDLImporter : public QDialog {
public:
    static constexpr int HelpContext = 12300;
    explicit TWSDLImporter(QWidget* owner = nullptr);

    QTabWidget* Pages = nullptr;
    QLineEdit* WSDLSource = nullptr;
    QPushButton* BrowseBtn = nullptr;
    QRadioButton* WideStringRB = nullptr; // "XML Schema string type  as pascal &WideString" (ticked)
    QRadioButton* StringRB = nullptr;
    QLineEdit* Edit1 = nullptr; // "&Base Class"
    QRadioButton* AutoGenerateRB = nullptr;
    QRadioButton* FromWSDLRB = nullptr; // ticked
    QPushButton* GenerateButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

    // True after the dialog was closed with "&Generate".
    bool Generate() const { return FGenerate; }

    void GenerateButtonClick();
    void CancelButtonClick();
    // The file-open action: the file chosen becomes the location.
    void FileOpen1Accept();
    void WSDLSourceChange();
    // An emptied base class becomes "TRemotable" again.
    void Edit1Exit();
    void HelpButtonClick();

private:
    bool FGenerate = false;
};

} // namespace WSDLImportDlg
