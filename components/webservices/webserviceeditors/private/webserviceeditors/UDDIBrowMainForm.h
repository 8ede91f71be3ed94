// The UDDI browser window: searches a UDDI version 1 registry for
// businesses by name, shows their services and binding templates in a tree
// with the details of the selected entry, finds the WSDL document a binding
// template points to and hands it back ("&Import WSDL"), and keeps a trace
// of the requests and responses it exchanged.  Its settings are
// "UDDIBrow.ini" in the host program's folder (fnBinDir()).
//
// The opener creates the window, shows it modally (ShowModalForm) and then
// reads WSDLFound and ImportBindingInfo.
#pragma once

#include "webserviceeditors/Export.h"
#include "webserviceeditors/UDDIBrow.h"
#include "webserviceeditors/UDDIHlprDesign.h"

#include <QCursor>
#include <QDialog>
#include <QHash>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMemIniFile;
class TStatusBar;

// The hourglass while it lives; the cursor shown before it afterwards.
class WEBSERVICEEDITORS_EXPORT TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
    static void SetCursor(Qt::CursorShape shape);
};

// The file "UDDIBrow.ini" beside the host program.
WEBSERVICEEDITORS_EXPORT QString UDDIBrowIniFileName();

class WEBSERVICEEDITORS_EXPORT TUDDIBrowMainForm : public QDialog {
public:
    enum TNodeType { ntNone, ntBusiness, ntService, ntBinding };
    static constexpr int HelpContext = 12451;

    explicit TUDDIBrowMainForm(QWidget* owner = nullptr);
    ~TUDDIBrowMainForm() override;

    QComboBox* RegistryURL = nullptr;
    QLineEdit* Name = nullptr;
    QCheckBox* ExactMatch = nullptr;
    QCheckBox* CaseSensitive = nullptr;
    QComboBox* BusinessOrService = nullptr; // hidden, disabled: "Business", "Service"
    QComboBox* SortBy = nullptr;
    QComboBox* Rows = nullptr;
    QPushButton* FindBtn = nullptr;
    QPushButton* ImportBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
    QPushButton* CancelBtn = nullptr; // hidden, answers Escape
    QTabWidget* SearchTabs = nullptr; // the name tab and the hidden ones
    QPlainTextEdit* DiscoveryURLs = nullptr;
    QTabWidget* ResultPages = nullptr; // "Res&ults", "XML &Trace"
    QTreeWidget* BusSer = nullptr;
    QLabel* NameLabel = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLabel* KeyLabel = nullptr;
    QLineEdit* KeyEdit = nullptr;
    QLabel* AuthNameLabel = nullptr;
    QLineEdit* AuthNameEdit = nullptr;
    QPlainTextEdit* Description = nullptr;
    QPlainTextEdit* RequestMemo = nullptr;
    QPlainTextEdit* ResponseMemo = nullptr;
    QToolButton* XMLUpBtn = nullptr;   // the up-down's "up": newer
    QToolButton* XMLDownBtn = nullptr; // its "down": older
    QLabel* UpDownLabel = nullptr;     // "(%d of %d)"
    QStatusBar* StatusBarWidget = nullptr;
    TStatusBar* StatusBar = nullptr; // three panels: result state, registry URL, selection

    // The inquiry client the searches go through (the form's RIO).
    uddi::InquireSoap& Service() { return *FService; }
    IUDDIResultCache UDDIResultCache;
    IImportBindingInfo ImportBindingInfo() const { return FImportBindingInfo; }
    bool WSDLFound() const { return FWSDLFound; }
    bool ServiceMode() const { return FServiceMode; }
    bool DebugTraces() const { return FDebugTraces; }
    bool HasValidURL() const { return FHasValidURL; }
    const TUDDIBrowSettings& Settings() const { return FSettings; }
    TUDDITrace Trace;
    TNodeType SelNodeType = ntNone;

    // The registry of a name in the list, or a URL typed directly.
    void SetURL(const QString& text);
    void EnableFindButton();
    void SetXMLStringsCacheSize(int size);
    void SetProxyInfo(const QString& userName, const QString& password, const QString& proxy);

    void FindClick();
    void FindBusiness();
    void FindService();
    void ClearEntries();
    // Selection and expansion of a tree node (the tree's events call them).
    void BusSerChange(QTreeWidgetItem* node);
    void BusSerExpanding(QTreeWidgetItem* node);
    bool HasBindingTemplates(const uddi::BusinessServiceInfo& info);
    TNodeType NodeType(QTreeWidgetItem* node) const;
    bool IsChildOfRootNode(QTreeWidgetItem* node) const;
    bool IsBusinessNode(QTreeWidgetItem* node) const { return NodeType(node) == ntBusiness; }
    bool IsServiceNode(QTreeWidgetItem* node) const { return NodeType(node) == ntService; }
    bool IsBindingNode(QTreeWidgetItem* node) const { return NodeType(node) == ntBinding; }
    // "UDDI Browsing Error": true when the user answers Yes (continue).
    bool HandledException(const std::exception& e);
    // With traces on, what the newest response lacked ("Missing  : %s.%s")
    // or held beyond what the client reads ("Unhandled: %s:", the node's
    // XML indented) is added to it; the client's read events call them.
    void MemberDataNotReceived(const QString& className, const QString& memberName);
    void UnhandledNode(const QString& nodeName, const QString& nodeXml);
    // Steps the trace towards newer (up) or older (down) entries.
    bool XMLUpDownChangingEx(bool up);
    void UpdateUpDownLabel();
    void ImportWSDLClick();
    void HelpClick();
    // Writes the settings (errors of the final flush are ignored).
    void SaveSettings();

private:
    struct NodeData {
        TNodeType kind = ntNone;
        uddi::BusinessInfo business;
        uddi::BusinessServiceInfo service;
        uddi::BindingTemplate binding;
    };
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& caption, int image, NodeData data, bool children);
    const NodeData* dataOf(QTreeWidgetItem* node) const;
    const uddi::ServiceDetail& GetServiceDetail(const QString& serviceKey);
    void DisplayBusinessDetails(const uddi::BusinessInfo& info);
    void DisplayServiceDetails(const uddi::BusinessServiceInfo& info);
    void DisplayBindingDetails(const uddi::BindingTemplate& binding);
    void setDetails(const QString& nameCaption, const QString& name, const QString& description,
                    const QString& keyCaption, const QString& key, const QString& authCaption, const QString& auth);
    void showTrace();
    int maxRows() const;

    std::unique_ptr<uddi::InquireSoap> FService;
    std::unique_ptr<TMemIniFile> FOptionsIniFile;
    TUDDIBrowSettings FSettings;
    IImportBindingInfo FImportBindingInfo;
    QHash<QTreeWidgetItem*, NodeData> FNodes;
    bool FWSDLFound = false;
    bool FServiceMode = false;
    bool FDebugTraces = false;
    bool FHasValidURL = false;
    bool FClearingEntries = false;
};
