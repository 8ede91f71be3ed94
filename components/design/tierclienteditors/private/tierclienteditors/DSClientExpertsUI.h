// The client-module wizard: where the RezaVeza server runs, what kind of
// server project it is, the protocol (veVizeriv variant) and the connection
// parameters, with a connection test; finishing generates the client
// module (DSClientModuleCreators.h).  Its pages are frames of the host's
// experts wizard (hostwizardui/ExpertsUI.h).
#pragma once

#include "tierclienteditors/DSClientSource.h"
#include "tierclienteditors/Export.h"

#include "hostwizardui/ExpertsUI.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <functional>
#include <vector>

namespace DSClientExpertsUI {

enum TDSClientFeature {
    dsNull,
    dsREST,
    dsMultipleProtocols,
    dsHTTPClient,
    dsHTTPSClient,
    dsTCPIPClient,
    dsLocalConnection,
    dsRemoteConnection,
    dsURLPath
};
using TDSClientFeatures = quint16;
constexpr TDSClientFeatures feat(TDSClientFeature f) { return TDSClientFeatures(1u << f); }
enum TDSServerHostType { slLocal, slRemote };
enum TDSServerApplicationType {
    atStandalone,
    atStandAloneDuvEvidar,
    atIISModule,
    atApacheModule,
    atWebAppDebug,
    atUnknown
};
enum TDSConnectionProtocolType { prHTTP, prTCPIP };
enum TConnectionPageType { cpHTTP, cpTCPIP };
enum TConnectionPageControlID {
    hcNone,
    hcHost,
    hcPort,
    hcHTTPS,
    hcUrlPath,
    hcContext,
    hcRESTContext,
    hcPassword,
    hcUserName
};
using TConnectionPageControlIDs = quint16;
constexpr TConnectionPageControlIDs ctl(TConnectionPageControlID c) { return TConnectionPageControlIDs(1u << c); }

// The loopback host the local server answers on.
inline const QString sLoopbackHost = QStringLiteral("localhost");

// A frame of radio buttons, each standing for a value.
class TIERCLIENTEDITORS_EXPORT TDSChoiceFrame : public QWidget {
public:
    struct Choice {
        const char* name;
        QString caption;
        int value;
        bool bevelBefore = false;
    };
    TDSChoiceFrame(QWidget* parent, const std::vector<Choice>& choices);
    // The checked button's value; the first value when none is checked.
    int Selected() const;
    void SetSelected(int value);
    int LeftMargin() const;
    void SetLeftMargin(int left);
    std::function<void()> OnChange;
    // A double click on a button: the wizard's next page.
    std::function<void()> OnGoNext;
    QList<QRadioButton*> Buttons() const { return buttons_; }
    QString InfoText;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QRadioButton*> buttons_;
    QList<QWidget*> bevels_;
    QList<int> values_;
};

// The connection parameters of the HTTP or the TCP/IP page.
class TIERCLIENTEDITORS_EXPORT TDSConnectionWizardFrame : public QWidget {
public:
    TDSConnectionWizardFrame(QWidget* parent, TConnectionPageType type);
    TConnectionPageType PageType() const { return type_; }
    QString ControlText(TConnectionPageControlID id) const;
    void SetControlText(TConnectionPageControlID id, const QString& text);
    TConnectionPageControlIDs AllowedControls() const { return allowed_; }
    void SetAllowedControls(TConnectionPageControlIDs ids);
    TConnectionPageControlIDs HiddenControls() const { return hidden_; }
    void SetHiddenControls(TConnectionPageControlIDs ids);
    bool Shown(TConnectionPageControlID id) const;
    bool HTTPS() const;
    void SetHTTPS(bool on);
    // The port the page proposes while the user has not edited the port.
    QString DefaultPort() const;
    bool PortEdited() const { return portEdited_; }
    // The control with the focus (hcNone when none); a change is reported.
    TConnectionPageControlID FocusedControl() const { return focused_; }
    void UpdateFocusedControl();
    std::function<void()> OnFocusedControlChanged;
    std::function<void(TDSConnectionWizardFrame& frame)> OnTestConnection;
    QString InfoText(TConnectionPageControlID id) const;
    // The top of a control's row (for the layout rule).
    int RowTop(TConnectionPageControlID id) const;
    int RowHeight() const { return rowHeight_; }
    // The port (when allowed and shown) converts to an integer; otherwise
    // the port edit takes the focus and the host's message is shown.
    bool Validate();
    QLineEdit* Edit(TConnectionPageControlID id) const;
    QCheckBox* HTTPSBox() const { return https_; }
    QPushButton* TestButton() const { return test_; }

private:
    struct Row {
        TConnectionPageControlID id;
        QLabel* label = nullptr;
        QLineEdit* edit = nullptr;
        QCheckBox* check = nullptr;
        int top = 0;
    };
    void relayout();
    void applyDefaultPort();
    TConnectionPageType type_;
    TConnectionPageControlIDs allowed_ = 0, hidden_ = 0;
    TConnectionPageControlID focused_ = hcNone;
    std::vector<Row> rows_;
    QCheckBox* https_ = nullptr;
    QPushButton* test_ = nullptr;
    int rowHeight_ = 27;
    bool portEdited_ = false;
};

// The outside hook of the veVizeriv test.
using TTestConnectionProc = std::function<void(TDSConnectionWizardFrame* frame, const QString& urlPath,
                                               const QString& context, const QString& host, const QString& user,
                                               const QString& password, const QString& protocol, int port)>;
TIERCLIENTEDITORS_EXPORT extern TTestConnectionProc GTestConnectionProc;

inline const QString sLocationPage = QStringLiteral("ConnectToLocalOrRemoteWizardPage");
inline const QString sTypePage = QStringLiteral("ConnectToTypePage");
inline const QString sProtocolPage = QStringLiteral("ConnectToProtocolPage");
inline const QString sHTTPPage = QStringLiteral("ConnectHTTPPropertiesPage");
inline const QString sTCPPage = QStringLiteral("ConnectTCPPropertiesPage");

class TIERCLIENTEDITORS_EXPORT TDSClientExpertsUIModule : public TCustomExpertsWizard {
public:
    using TCustomExpertsWizard::TCustomExpertsWizard;
    ~TDSClientExpertsUIModule() override;
    void DataModuleCreate() override;

    QString FPersonality;
    TDSClientFeatures FSelectedFeatures = 0;
    TDSClientFeatures FAvailableFeatures = 0;
    TDSChoiceFrame* FDSConnectToWizardFrame = nullptr;
    TDSChoiceFrame* FDSConnectToTypeWizardFrame = nullptr;
    TDSChoiceFrame* FDSConnectProtocolTypeWizardFrame = nullptr;
    TDSConnectionWizardFrame* FDSHTTPConnectionWizardFrame = nullptr;
    TDSConnectionWizardFrame* FDSTCPIPConnectionWizardFrame = nullptr;

    // Before the first page: titles, features, frames, defaults.
    void DSClientWizardShowing();
    QString PageTitle(const QString& page) const;
    QString PageDescription(const QString& page) const;
    // The info text the page shows now.
    QString PageInfo(const QString& page) const;
    TDSConnectionProtocolType ProtocolInUse() const;
    // The active connection page's frame.
    TDSConnectionWizardFrame* ActiveConnectionFrame() const;
    void ConnectPropertiesPageEnterPage(TDSConnectionWizardFrame* frame);
    // Finishing: generates the module; false (the error shown) keeps the wizard open.
    bool Finish();
    // Runs the wizard and generates on Finish.
    bool Run();

    // The connection answers of the active page (H).
    QString AnswerText(TConnectionPageControlID id) const;
    int AnswerPort() const;
    QString AnswerProtocol() const;

protected:
    virtual void InitializeFeatures() {}
    virtual DSClientSource::TClientModuleDescription GetModuleDescription() { return {}; }
    virtual QString GetImageResourceName() { return {}; }

private:
    void protocolChanged();
    void applicationTypeChanged();
    void enablePages();
    void restTest(TDSConnectionWizardFrame& frame);
    void vevizerivTest(TDSConnectionWizardFrame& frame);
    bool shown_ = false;
    std::vector<QWidget*> frames_;
};

class TIERCLIENTEDITORS_EXPORT TDSRESTClientMrWizard : public TDSClientExpertsUIModule {
public:
    using TDSClientExpertsUIModule::TDSClientExpertsUIModule;

protected:
    void InitializeFeatures() override;
    DSClientSource::TClientModuleDescription GetModuleDescription() override;
    QString GetImageResourceName() override { return QStringLiteral("WIZARDRESTCLIENTMODULE"); }
};

class TIERCLIENTEDITORS_EXPORT TDSQLClientMrWizard : public TDSClientExpertsUIModule {
public:
    using TDSClientExpertsUIModule::TDSClientExpertsUIModule;

protected:
    void InitializeFeatures() override;
    DSClientSource::TClientModuleDescription GetModuleDescription() override;
    QString GetImageResourceName() override { return QStringLiteral("WIZARDVEVIZERIVCLIENTMODULE"); }
};

TIERCLIENTEDITORS_EXPORT void finalization();

} // namespace DSClientExpertsUI

namespace DSClientModuleReg {
inline const QString sRestClientModuleName = QStringLiteral("RezaVeza REST Client Module");
inline const QString sRestClientModuleId = QStringLiteral("Vantrel.NewRezaVezaRestClientModuleApp");
TIERCLIENTEDITORS_EXPORT void ExecuteRestClientWizard(const QString& personality);
TIERCLIENTEDITORS_EXPORT void Register();
TIERCLIENTEDITORS_EXPORT void finalization();
} // namespace DSClientModuleReg
