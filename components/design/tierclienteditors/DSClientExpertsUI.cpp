// The client-module wizard's frames, module and gallery items (DSClientExpertsUI.h).
#include "tierclienteditors/DSClientExpertsUI.h"

#include "tierclienteditors/DSClientModuleCreators.h"
#include "tierclienteditors/DSClientReg.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsIntf.h"
#include "loom/Dialogs.h"
#include "rezaveza/RestClient.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QPointer>

namespace DSClientExpertsUI {

// Null until other code assigns it, and null again after finalization(). vevizerivTest checks it
// before each call and tells the user when no test procedure is there.
TTestConnectionProc GTestConnectionProc;

namespace {

const QString sTestSucceeded = QStringLiteral("Test connection succeeded");
const QString sTestFailedNoPackage =
    QStringLiteral("Test connection failed.  Ensure that the tierproviderdesign package is installed into your IDE.");
// The host's invalid-integer message and its word for the port.
const QString sInvalidInteger = QStringLiteral("'%1' is not a valid integer value for %2");
const QString sPortWord = QStringLiteral("Port");

constexpr int kLeft = 8;

// For errors that end an action in the wizard; EAbort is caught separately by the callers and
// shows no box.
void showError(const Exception& e) { MessageDlg(e.Message(), mtError, mbOK); }

} // namespace

// ---- choice frames ------------------------------------------------------------------------------------

TDSChoiceFrame::TDSChoiceFrame(QWidget* parent, const std::vector<Choice>& choices) : QWidget(parent)
{
    // Buttons are 24 apart, and a bevel takes 8 more. For the five server types this puts the
    // buttons at 8, 40, 64, 88 and 120, with bevels at 32 and 112.
    int top = 8;
    for (const Choice& c : choices) {
        if (c.bevelBefore) {
            auto* bevel = new QFrame(this);
            bevel->setFrameShape(QFrame::HLine);
            bevel->setGeometry(kLeft, top, 300, 2);
            bevels_ << bevel;
            top += 8;
        }
        auto* b = new QRadioButton(c.caption, this);
        b->setObjectName(QString::fromLatin1(c.name));
        b->setGeometry(kLeft, top, 300, 20);
        // QRadioButton has no signal for a double click, so the frame watches the button's events
        // in eventFilter.
        b->installEventFilter(this);
        // clicked comes from the user and not from setChecked, which is why SetSelected and the
        // double click call OnChange themselves.
        QObject::connect(b, &QRadioButton::clicked, this, [this] {
            if (OnChange) OnChange();
        });
        buttons_ << b;
        // buttons_ and values_ run in parallel: the same index gives a button and its value.
        values_ << c.value;
        top += 24;
    }
}

// With no button checked the first choice counts as the answer, and a frame without choices gives
// 0.
int TDSChoiceFrame::Selected() const
{
    for (qsizetype i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return values_[i];
    return values_.value(0);
}

// Buttons under one parent exclude each other, so checking one clears the rest. A value that
// matches no button leaves the selection alone. OnChange runs in either case, which the module
// uses to work out its features at the start.
void TDSChoiceFrame::SetSelected(int value)
{
    for (qsizetype i = 0; i < buttons_.size(); ++i)
        if (values_[i] == value) buttons_[i]->setChecked(true);
    if (OnChange) OnChange();
}

int TDSChoiceFrame::LeftMargin() const { return buttons_.isEmpty() ? 0 : buttons_.first()->x(); }

// Moves buttons and bevels sideways only; their vertical places from the constructor stay.
void TDSChoiceFrame::SetLeftMargin(int left)
{
    for (QRadioButton* b : buttons_) b->move(left, b->y());
    for (QWidget* w : bevels_) w->move(left, w->y());
}

// A double click chooses the button and goes on to the next page. OnChange runs before OnGoNext
// because it decides which pages are enabled, and so which page comes next. Returning true ends
// the event here.
bool TDSChoiceFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && buttons_.contains(static_cast<QRadioButton*>(watched))) {
        static_cast<QRadioButton*>(watched)->setChecked(true);
        if (OnChange) OnChange();
        if (OnGoNext) OnGoNext();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the connection frame -----------------------------------------------------------------------------

TDSConnectionWizardFrame::TDSConnectionWizardFrame(QWidget* parent, TConnectionPageType type)
    : QWidget(parent), type_(type)
{
    struct Spec {
        TConnectionPageControlID id;
        const char* label;
        const char* edit;
        QString caption;
        QString text;
    };
    // The order of this table is the order of the rows on the page. The HTTPS check box is missing
    // from it because it has no label or edit and is added separately below.
    const Spec specs[] = {
        {hcHost, "LabelEditHost", "EditHost", QStringLiteral("&Host name:"), {}},
        {hcPort, "LabelPort", "EditPort", QStringLiteral("&Port:"), {}},
        {hcUrlPath, "LabelURLPath", "EditUrlPath", QStringLiteral("&URL path:"), {}},
        {hcContext, "LabelContext", "EditContext", QStringLiteral("&Context:"), QStringLiteral("rezaveza/")},
        {hcRESTContext, "LabelRESTContext", "EditRESTContext", QStringLiteral("&REST Context:"),
         QStringLiteral("rest/")},
        {hcUserName, "LabelUserName", "EditUserName", QStringLiteral("User na&me:"), {}},
        {hcPassword, "LabelPasword", "EditPassword", QStringLiteral("Pa&ssword:"), {}}};
    int top = 8;
    for (const Spec& s : specs) {
        Row r;
        r.id = s.id;
        r.label = new QLabel(s.caption, this);
        r.label->setObjectName(QString::fromLatin1(s.label));
        r.edit = new QLineEdit(s.text, this);
        r.edit->setObjectName(QString::fromLatin1(s.edit));
        r.label->setBuddy(r.edit);
        r.top = top;
        top += rowHeight_;
        rows_.push_back(r);
    }
    Edit(hcPassword)->setEchoMode(QLineEdit::Password);
    https_ = new QCheckBox(QStringLiteral("HTTP&S"), this);
    https_->setObjectName(QStringLiteral("CheckBoxHTTPS"));
    // This row has a check box in place of an edit, so Edit(hcHTTPS) gives null and RowTop gives
    // -1. It must stay last in rows_, because relayout places it by the port row's position.
    Row h;
    h.id = hcHTTPS;
    h.check = https_;
    rows_.push_back(h);
    test_ = new QPushButton(QStringLiteral("&Test Connection"), this);
    test_->setObjectName(QStringLiteral("ButtonTestConnection"));
    // textEdited fires for typing and not for setText, so filling in a default port does not count
    // as the user's own choice.
    QObject::connect(Edit(hcPort), &QLineEdit::textEdited, this, [this] { portEdited_ = true; });
    // Without a URL path field the port moves between 8080 and 8081 as the box is switched, until
    // the user types a port.
    QObject::connect(https_, &QCheckBox::toggled, this, [this] {
        if (!portEdited_) applyDefaultPort();
    });
    // Validate comes second so that its message appears only when there is a test to run.
    QObject::connect(test_, &QPushButton::clicked, this, [this] {
        if (OnTestConnection && Validate()) OnTestConnection(*this);
    });
    // Listens to focus changes of the whole application, since focus can move to or from controls
    // outside this frame. Naming this frame as context ends the connection when the frame is
    // destroyed.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this] { UpdateFocusedControl(); });
    relayout();
}

// Gives null for the HTTPS row and for an id without a row, so callers that pass arbitrary ids
// must check the result.
QLineEdit* TDSConnectionWizardFrame::Edit(TConnectionPageControlID id) const
{
    for (const Row& r : rows_)
        if (r.id == id) return r.edit;
    return nullptr;
}

QString TDSConnectionWizardFrame::ControlText(TConnectionPageControlID id) const
{
    QLineEdit* e = Edit(id);
    return e ? e->text() : QString();
}

// A port set by code counts as chosen, just like a typed one: after SetControlText(hcPort, "9000")
// switching HTTPS leaves 9000 in place.
void TDSConnectionWizardFrame::SetControlText(TConnectionPageControlID id, const QString& text)
{
    if (QLineEdit* e = Edit(id)) e->setText(text);
    if (id == hcPort) portEdited_ = true;
}

// Two masks decide: the allowed one is set once per wizard, the hidden one follows the answers on
// earlier pages. Hidden wins where both name a control.
bool TDSConnectionWizardFrame::Shown(TConnectionPageControlID id) const
{
    return (allowed_ & ctl(id)) && !(hidden_ & ctl(id));
}

void TDSConnectionWizardFrame::SetAllowedControls(TConnectionPageControlIDs ids)
{
    allowed_ = ids;
    relayout();
}

// The layout and the new mask come before the port, since the default depends on whether the URL
// path is shown. An IIS server shows it and gets 80; going back to a stand-alone one gives 8080. A
// port the user typed is kept unless the field is empty.
void TDSConnectionWizardFrame::SetHiddenControls(TConnectionPageControlIDs ids)
{
    hidden_ = ids;
    relayout();
    if (ControlText(hcPort).isEmpty() || !portEdited_) applyDefaultPort();
}

bool TDSConnectionWizardFrame::HTTPS() const { return https_->isChecked(); }
// A real change of state fires toggled, and with it the default port is applied if the user has
// not typed one.
void TDSConnectionWizardFrame::SetHTTPS(bool on) { https_->setChecked(on); }

// Checked in order of weight: TCP/IP ignores the other settings, and a visible URL path gives 80
// even with HTTPS checked. Only then does HTTPS choose between 8081 and 8080.
QString TDSConnectionWizardFrame::DefaultPort() const
{
    if (type_ == cpTCPIP) return QStringLiteral("211");
    if (Shown(hcUrlPath)) return QStringLiteral("80");
    return HTTPS() ? QStringLiteral("8081") : QStringLiteral("8080");
}

void TDSConnectionWizardFrame::applyDefaultPort()
{
    Edit(hcPort)->setText(DefaultPort());
    // Needed when an emptied port is refilled: the flag is still set from the user's typing, and
    // leaving it would stop the port from following HTTPS.
    portEdited_ = false;
}

void TDSConnectionWizardFrame::relayout()
{
    // Rows in list order: a hidden row moves every later row up by one row.
    int top = 8;
    for (Row& r : rows_) {
        const bool shown = Shown(r.id);
        if (r.check) {
            // The check box sits beside the port.
            r.check->setVisible(shown);
            // The port's place has already been renewed in this pass, because the HTTPS row is the
            // last in the list.
            r.check->move(200, RowTop(hcPort));
            continue;
        }
        // A hidden row also gets a position, the one the next visible row will share.
        r.top = top;
        r.label->setGeometry(kLeft, top, 100, 20);
        r.edit->setGeometry(kLeft + 104, top, 90, 20);
        r.label->setVisible(shown);
        r.edit->setVisible(shown);
        if (shown) top += rowHeight_;
    }
    // Follows the last visible row, so the button moves up when fields are hidden.
    test_->setGeometry(kLeft, top + 8, 140, 24);
}

int TDSConnectionWizardFrame::RowTop(TConnectionPageControlID id) const
{
    for (const Row& r : rows_)
        if (r.id == id && r.edit) return r.top;
    return -1;
}

void TDSConnectionWizardFrame::UpdateFocusedControl()
{
    // The HTTP and TCP/IP frames both receive the application's focus signal; the one not on
    // screen must not report a change.
    if (!isVisible()) return;
    // Stays hcNone when the focus is on the test button or outside the frame, which brings back
    // the general hint.
    TConnectionPageControlID now = hcNone;
    for (const Row& r : rows_) {
        QWidget* w = r.edit ? static_cast<QWidget*>(r.edit) : r.check;
        if (w && w->hasFocus()) {
            now = r.id;
            break;
        }
    }
    // The callback runs only when another field is concerned, not for each focus signal of the
    // application.
    if (now == focused_) return;
    focused_ = now;
    if (OnFocusedControlChanged) OnFocusedControlChanged();
}

QString TDSConnectionWizardFrame::InfoText(TConnectionPageControlID id) const
{
    switch (id) {
    case hcNone: return type_ == cpHTTP ? QStringLiteral("Click a field for information") : QString();
    case hcHost:
        return QStringLiteral(
            "The Host field identifies the server computer.  Enter the computer name or an IP address.");
    case hcHTTPS:
        return QStringLiteral(
            "The HTTPS checkbox enables use of the HTTP(Secure) protocol.  Check this if the server is HTTPS enabled.");
    case hcPort:
        return QStringLiteral(
            "The Port field identifies the port used by the server to receive connection requests.  For example, "
            "port 80 is often used by HTTP servers.");
    case hcUrlPath:
        return QStringLiteral(
            "The URL field identifies the path to the web application.  For example, to connect to an IIS module, "
            "specify the path to the virtual directory.");
    case hcContext:
        return QStringLiteral(
            "The Context field contains the text that will be used to formulate the URL for REST requests.  The "
            "client and server must use the same context.");
    case hcRESTContext:
        return QStringLiteral(
            "The REST Context field contains the text that will be used to formulate the root of the URL.  The "
            "client and server must use the same context.");
    case hcPassword:
        return QStringLiteral("The Password field may be needed by RezaVeza servers that support authentication");
    case hcUserName:
        return QStringLiteral("The Username field may be needed by RezaVeza servers that support authentication");
    }
    return {};
}

// Asks only whether the port is a whole number: " 211 " passes after trimming, "80a" and an empty
// field do not. A frame that hides the port has nothing to check.
bool TDSConnectionWizardFrame::Validate()
{
    if (!Shown(hcPort)) return true;
    bool ok = false;
    ControlText(hcPort).trimmed().toInt(&ok);
    if (ok) return true;
    // Set before the message box, so that the user is back in the port field when the box closes.
    Edit(hcPort)->setFocus();
    MessageDlg(sInvalidInteger.arg(ControlText(hcPort), sPortWord), mtError, mbOK);
    return false;
}

// ---- the module ---------------------------------------------------------------------------------------

namespace {

// A page of the host's wizard showing one of the module's frames.
class THostedPage : public TExpertsFrame {
public:
    // The base class is initialised first, so PageTitle still sees id before it is moved into id_.
    THostedPage(IWizard* wizard, QWidget* parent, TDSClientExpertsUIModule* module, QString id, QWidget* frame)
        : TExpertsFrame(wizard, parent, module, module->PageTitle(id)), module_(module), id_(std::move(id)),
          frame_(frame)
    {
        // Changing a widget's parent hides it, hence the explicit show(). The page borrows the
        // frame; the module goes on owning it.
        frame_->setParent(this);
        frame_->show();
    }
    ~THostedPage() override
    {
        // The frame belongs to the module: it outlives the page.
        if (frame_) frame_->setParent(nullptr);
    }
    QString GetDescription() override { return module_->PageDescription(id_); }
    // The fields to hide depend on answers that may have changed since the last visit, so they are
    // worked out at each entry, before the page appears. Choice frames fail the cast and need no
    // such step.
    void Show(bool goingBack) override
    {
        if (auto* c = dynamic_cast<TDSConnectionWizardFrame*>(frame_.data()))
            module_->ConnectPropertiesPageEnterPage(c);
        TExpertsFrame::Show(goingBack);
        Wizard()->SetDescription(module_->PageDescription(id_));
    }
    // Leaving the last page forwards is what creates the module, and a false result from Finish
    // keeps the user on the page with the answers intact. Going back is allowed without any check.
    bool Hide(bool goingBack) override
    {
        if (goingBack) return true;
        auto* w = dynamic_cast<TExpertsWizard*>(Wizard());
        if (w && !w->HasNextPage(this)) return module_->Finish();
        return true;
    }

private:
    TDSClientExpertsUIModule* module_;
    QString id_;
    // Becomes null by itself if the module deletes the frame first, so the destructor does not
    // touch a deleted widget.
    QPointer<QWidget> frame_;
};

} // namespace

// The module owns all five frames. Pages give them back in their destructors or, if still alive,
// see their pointers cleared.
TDSClientExpertsUIModule::~TDSClientExpertsUIModule()
{
    for (QWidget* f : frames_) delete f;
}

// Registers a factory for each page, so a page is built when the host asks for it. The order of
// the list is the order in which the user meets the pages.
void TDSClientExpertsUIModule::DataModuleCreate()
{
    TCustomExpertsWizard::DataModuleCreate();
    for (const QString& id : {sLocationPage, sTypePage, sProtocolPage, sHTTPPage, sTCPPage}) {
        // The id is captured by value, because the factory runs after the loop variable is gone.
        AddPage(id, [this, id](IWizard* w, QWidget* parent) -> TExpertsFrame* {
            // Makes sure the frames exist before one is picked; after the first call it returns at
            // once.
            DSClientWizardShowing();
            // The casts give the branches a common type. TCP/IP is what remains when no other id
            // matches, so a new page needs its own branch here.
            QWidget* frame = id == sLocationPage   ? static_cast<QWidget*>(FDSConnectToWizardFrame)
                             : id == sTypePage     ? static_cast<QWidget*>(FDSConnectToTypeWizardFrame)
                             : id == sProtocolPage ? static_cast<QWidget*>(FDSConnectProtocolTypeWizardFrame)
                             : id == sHTTPPage     ? static_cast<QWidget*>(FDSHTTPConnectionWizardFrame)
                                                   : static_cast<QWidget*>(FDSTCPIPConnectionWizardFrame);
            if (auto* choice = dynamic_cast<TDSChoiceFrame*>(frame)) {
                // Set anew for each page built, so a double click drives the wizard that shows the
                // page now. If that wizard is not a TWizard or has no form, the double click only
                // selects.
                choice->OnGoNext = [w] {
                    if (auto* form = dynamic_cast<TWizard*>(w) ? dynamic_cast<TWizard*>(w)->Form() : nullptr)
                        form->NextClick();
                };
            }
            return new THostedPage(w, parent, this, id, frame);
        });
    }
    ShowPlatformsPage(false);
    // Called here too, so the frames, their defaults and the enabled pages are ready before the
    // first page is requested.
    DSClientWizardShowing();
}

// Builds the frames once, in a fixed order: the derived wizard's features, the frames, their
// callbacks, the allowed fields and finally the default answers, which already run through those
// callbacks.
void TDSClientExpertsUIModule::DSClientWizardShowing()
{
    if (shown_) return;
    shown_ = true;
    // Supplied by the derived wizard. The allowed fields and the page enabling below read these
    // masks, so it has to come first.
    InitializeFeatures();
    FDSHTTPConnectionWizardFrame = new TDSConnectionWizardFrame(nullptr, cpHTTP);
    FDSHTTPConnectionWizardFrame->setObjectName(QStringLiteral("DSConnectionWizardFramehttp"));
    FDSConnectToTypeWizardFrame = new TDSChoiceFrame(
        nullptr, {{"RadioButtonStandAlone", QStringLiteral("&RezaVeza stand alone server"), atStandalone},
                  {"RadioButtonStandAloneDuvEvidar", QStringLiteral("&DuvEvidar stand alone server"),
                   atStandAloneDuvEvidar, true},
                  {"RadioButtonIIS", QStringLiteral("&IIS module"), atIISModule},
                  {"RadioButtonApache", QStringLiteral("&Apache module"), atApacheModule},
                  {"RadioButtonUnknown", QStringLiteral("Do not &know"), atUnknown, true}});
    FDSTCPIPConnectionWizardFrame = new TDSConnectionWizardFrame(nullptr, cpTCPIP);
    FDSTCPIPConnectionWizardFrame->setObjectName(QStringLiteral("DSConnectionWizardFrame"));
    FDSConnectProtocolTypeWizardFrame =
        new TDSChoiceFrame(nullptr, {{"RadioButtonTCPIP", QStringLiteral("&TCP/IP"), prTCPIP},
                                     {"RadioButtonHTTP", QStringLiteral("&HTTP"), prHTTP}});
    FDSConnectToWizardFrame =
        new TDSChoiceFrame(nullptr, {{"RadioButtonLocal", QStringLiteral("&Local server"), slLocal},
                                     {"RadioButtonRemote", QStringLiteral("&Remote server"), slRemote}});
    // This list is what the destructor deletes; a frame added above must be added here too.
    frames_ = {FDSHTTPConnectionWizardFrame, FDSConnectToTypeWizardFrame, FDSTCPIPConnectionWizardFrame,
               FDSConnectProtocolTypeWizardFrame, FDSConnectToWizardFrame};
    FDSConnectProtocolTypeWizardFrame->OnChange = [this] { protocolChanged(); };
    FDSConnectToTypeWizardFrame->OnChange = [this] { applicationTypeChanged(); };
    // The location changes no features. Its answer is read when a connection page is entered,
    // where it decides whether the host is hidden.
    FDSConnectToWizardFrame->OnChange = [] {};
    FDSTCPIPConnectionWizardFrame->SetAllowedControls(ctl(hcHost) | ctl(hcPort) | ctl(hcPassword) | ctl(hcUserName));
    TConnectionPageControlIDs http =
        ctl(hcHost) | ctl(hcPort) | ctl(hcHTTPS) | ctl(hcUrlPath) | ctl(hcContext) | ctl(hcPassword) | ctl(hcUserName);
    if (FAvailableFeatures & feat(dsREST)) http |= ctl(hcRESTContext);
    FDSHTTPConnectionWizardFrame->SetAllowedControls(http);
    FDSTCPIPConnectionWizardFrame->OnTestConnection = [this](TDSConnectionWizardFrame& f) { vevizerivTest(f); };
    // A REST wizard tests with its own REST connection; others go through the procedure in
    // GTestConnectionProc.
    FDSHTTPConnectionWizardFrame->OnTestConnection = [this](TDSConnectionWizardFrame& f) {
        if (FAvailableFeatures & feat(dsREST)) restTest(f);
        else vevizerivTest(f);
    };
    // The server type must be set last. In the REST wizard, choosing TCP/IP first turns the HTTP
    // features off and TCP/IP on; the stand-alone type then turns all three on and drops TCP/IP as
    // unavailable, so the wizard ends up on HTTP.
    FDSConnectToWizardFrame->SetSelected(slLocal);
    FDSConnectProtocolTypeWizardFrame->SetSelected(prTCPIP);
    FDSConnectToTypeWizardFrame->SetSelected(atStandalone);
    enablePages();
}

// Swaps one group of bits for the other: HTTP brings HTTPS with it, and TCP/IP clears both. The
// remaining features keep their values.
void TDSClientExpertsUIModule::protocolChanged()
{
    if (FDSConnectProtocolTypeWizardFrame->Selected() == prHTTP)
        FSelectedFeatures = (FSelectedFeatures & ~feat(dsTCPIPClient)) | feat(dsHTTPClient) | feat(dsHTTPSClient);
    else FSelectedFeatures = (FSelectedFeatures & ~(feat(dsHTTPClient) | feat(dsHTTPSClient))) | feat(dsTCPIPClient);
    enablePages();
}

// Each server type first sets the protocols it can speak, then those this wizard does not offer
// are taken away. For an IIS module that leaves HTTP and HTTPS without TCP/IP.
void TDSClientExpertsUIModule::applicationTypeChanged()
{
    switch (TDSServerApplicationType(FDSConnectToTypeWizardFrame->Selected())) {
    case atStandalone:
    case atUnknown:
        FSelectedFeatures |= feat(dsMultipleProtocols) | feat(dsHTTPClient) | feat(dsHTTPSClient) | feat(dsTCPIPClient);
        break;
    // atWebAppDebug has no button on the type page but is treated like its neighbour wherever the
    // type is read here: HTTP only, without HTTPS.
    case atStandAloneDuvEvidar:
    case atWebAppDebug:
        FSelectedFeatures =
            (FSelectedFeatures & ~(feat(dsMultipleProtocols) | feat(dsHTTPSClient) | feat(dsTCPIPClient)))
            | feat(dsHTTPClient);
        break;
    case atIISModule:
    case atApacheModule:
        // Apache is taken as IIS is: HTTP and HTTPS over a web server.
        FSelectedFeatures = (FSelectedFeatures & ~(feat(dsMultipleProtocols) | feat(dsTCPIPClient)))
                            | feat(dsHTTPClient) | feat(dsHTTPSClient);
        break;
    }
    // Has to follow the switch, which adds protocols without asking whether the wizard offers
    // them.
    for (TDSClientFeature f : {dsTCPIPClient, dsHTTPSClient, dsHTTPClient})
        if (!(FAvailableFeatures & feat(f))) FSelectedFeatures &= ~feat(f);
    enablePages();
}

// Where TCP/IP is available, the answer on the protocol page decides. Otherwise that page is
// disabled and its default of TCP/IP would mislead, so the trimmed feature mask is used, which
// gives HTTP for the REST wizard.
TDSConnectionProtocolType TDSClientExpertsUIModule::ProtocolInUse() const
{
    if (FAvailableFeatures & feat(dsTCPIPClient))
        return TDSConnectionProtocolType(FDSConnectProtocolTypeWizardFrame->Selected());
    return (FSelectedFeatures & feat(dsTCPIPClient)) ? prTCPIP : prHTTP;
}

// Must run after any change to the features or the protocol. Since ProtocolInUse gives a single
// value, one of the two connection pages is enabled and the other is not.
void TDSClientExpertsUIModule::enablePages()
{
    EnablePage(sLocationPage, true);
    EnablePage(sTypePage, true);
    EnablePage(sProtocolPage, FAvailableFeatures & feat(dsTCPIPClient));
    EnablePage(sHTTPPage, ProtocolInUse() == prHTTP);
    EnablePage(sTCPPage, ProtocolInUse() == prTCPIP);
}

TDSConnectionWizardFrame* TDSClientExpertsUIModule::ActiveConnectionFrame() const
{
    return ProtocolInUse() == prHTTP ? FDSHTTPConnectionWizardFrame : FDSTCPIPConnectionWizardFrame;
}

// Works out the hidden fields from the server type and location. A local stand-alone server hides
// the URL path and the host; a remote IIS module hides nothing. Fields outside the frame's allowed
// set stay invisible anyway, so the same mask serves both frames.
void TDSClientExpertsUIModule::ConnectPropertiesPageEnterPage(TDSConnectionWizardFrame* frame)
{
    TConnectionPageControlIDs hidden = 0;
    const auto type = TDSServerApplicationType(FDSConnectToTypeWizardFrame->Selected());
    if (type == atStandAloneDuvEvidar) hidden = ctl(hcHTTPS) | ctl(hcUrlPath);
    if (type == atStandalone) hidden = ctl(hcUrlPath);
    if (type == atWebAppDebug) hidden |= ctl(hcHTTPS);
    if (FDSConnectToWizardFrame->Selected() == slLocal) hidden |= ctl(hcHost);
    frame->SetHiddenControls(hidden);
}

// An id that matches none of the tests gets the protocol page's title, so a new page needs its own
// line here and in PageDescription.
QString TDSClientExpertsUIModule::PageTitle(const QString& page) const
{
    if (page == sTCPPage) return QStringLiteral("TCP/IP Connection");
    if (page == sHTTPPage) return QStringLiteral("HTTP Connection");
    if (page == sLocationPage) return QStringLiteral("RezaVeza server location");
    if (page == sTypePage) return QStringLiteral("RezaVeza server project type");
    return QStringLiteral("Connection Protocol");
}

QString TDSClientExpertsUIModule::PageDescription(const QString& page) const
{
    if (page == sTCPPage || page == sHTTPPage) return QStringLiteral("Provide the connection parameters");
    if (page == sLocationPage)
        return QStringLiteral(
            "Specify whether the RezaVeza server is running on this computer or a remote computer.  Note that the "
            "RezaVeza server must be running to create a connection.");
    if (page == sTypePage) return QStringLiteral("Specify the type of RezaVeza server for this connection");
    return QStringLiteral("Identify the protocol to connect to the RezaVeza server");
}

// Text that follows the current answer, so it has to be asked for again after a choice or a focus
// change. The connection pages fall through to the hint for the focused field.
QString TDSClientExpertsUIModule::PageInfo(const QString& page) const
{
    if (page == sLocationPage)
        return FDSConnectToWizardFrame->Selected() == slLocal
                   ? QStringLiteral("A local RezaVeza server runs on this computer.  The host name defaults to \"%1\".")
                         .arg(sLoopbackHost)
                   : QStringLiteral(
                       "A remote RezaVeza server runs on a different computer.  Later, this wizard will prompt for the "
                       "computer name or IP address.");
    if (page == sProtocolPage)
        return FDSConnectProtocolTypeWizardFrame->Selected() == prHTTP
                   ? QStringLiteral("The HTTP protocol is selected.  The server must have support for HTTP.")
                   : QStringLiteral("The TCP/IP protocol is selected. The server must have support for TCP/IP.");
    if (page == sTypePage) {
        // Each case returns, so the code after this block is reached by the connection pages.
        switch (TDSServerApplicationType(FDSConnectToTypeWizardFrame->Selected())) {
        case atStandalone:
            return QStringLiteral(
                "RezaVeza stand-alone applications can support HTTP and TCP/IP using RezaVeza transport components.");
        case atStandAloneDuvEvidar:
            return QStringLiteral(
                "DuvEvidar stand-alone applications support HTTP, using an DuvEvidar HTTP Server component.");
        case atIISModule:
            return QStringLiteral("IIS modules are ISAPI or CGI DuvEvidar projects.  IIS supports HTTP and HTTPS.");
        case atApacheModule: return QStringLiteral("Apache supports HTTP and HTTPS.");
        case atWebAppDebug:
            return QStringLiteral(
                "Rir Avi Zuduvuve executables integrate with the Rir Avi Zuduvuve, and support HTTP.");
        case atUnknown:
            return QStringLiteral("It is OK if you don't know.  You will be prompted for connection properties.");
        }
    }
    TDSConnectionWizardFrame* f = page == sHTTPPage ? FDSHTTPConnectionWizardFrame : FDSTCPIPConnectionWizardFrame;
    return f->InfoText(f->FocusedControl());
}

// A hidden field answers with an empty string even if text is still in it. A host typed for a
// remote server is therefore not passed on after the user goes back and chooses a local one.
QString TDSClientExpertsUIModule::AnswerText(TConnectionPageControlID id) const
{
    TDSConnectionWizardFrame* f = ActiveConnectionFrame();
    return f->Shown(id) ? f->ControlText(id) : QString();
}

// Throws for a port that is not a whole number, with the same message Validate shows. Finish
// catches it and keeps the wizard open.
int TDSClientExpertsUIModule::AnswerPort() const
{
    bool ok = false;
    const int port = AnswerText(hcPort).trimmed().toInt(&ok);
    if (!ok) throw Exception(sInvalidInteger.arg(AnswerText(hcPort), sPortWord));
    return port;
}

// The box must be both checked and visible: if the user checks it and then picks a server type
// that hides it, the answer is "http".
QString TDSClientExpertsUIModule::AnswerProtocol() const
{
    if (ProtocolInUse() == prTCPIP) return QStringLiteral("tcp/ip");
    return FDSHTTPConnectionWizardFrame->HTTPS() && FDSHTTPConnectionWizardFrame->Shown(hcHTTPS)
               ? QStringLiteral("https")
               : QStringLiteral("http");
}

// Connects with a temporary object built from the fields, so a test leaves nothing behind. Both
// login prompts are turned off because the name and password come from the frame.
void TDSClientExpertsUIModule::restTest(TDSConnectionWizardFrame& frame)
{
    try {
        TDSRestConnection c;
        c.LoginPrompt = false;
        c.LoginProperties.LoginPrompt = false;
        // The click handler has validated the port before this runs, so the conversion result is
        // not looked at again.
        c.Port = frame.ControlText(hcPort).trimmed().toInt();
        c.Host = frame.Shown(hcHost) ? frame.ControlText(hcHost) : QString();
        c.UrlPath = frame.Shown(hcUrlPath) ? frame.ControlText(hcUrlPath) : QString();
        c.UserName = frame.ControlText(hcUserName);
        c.Password = frame.ControlText(hcPassword);
        c.Context = frame.ControlText(hcContext);
        c.Protocol = AnswerProtocol();
        c.RESTContext = frame.ControlText(hcRESTContext);
        // A failure arrives as an exception, so the success message is reached only after the test
        // returned normally. An abort ends it without a message.
        c.TestConnection();
        MessageDlg(sTestSucceeded, mtInformation, mbOK);
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        showError(e);
    }
}

// The values come from the active connection frame through AnswerText, so hidden fields are passed
// as empty strings. The frame itself goes along as the first argument.
void TDSClientExpertsUIModule::vevizerivTest(TDSConnectionWizardFrame& frame)
{
    if (!GTestConnectionProc) {
        MessageDlg(sTestFailedNoPackage, mtInformation, mbOK);
        return;
    }
    try {
        GTestConnectionProc(&frame, AnswerText(hcUrlPath), AnswerText(hcContext), AnswerText(hcHost),
                            AnswerText(hcUserName), AnswerText(hcPassword), AnswerProtocol(),
                            AnswerText(hcPort).trimmed().toInt());
        MessageDlg(sTestSucceeded, mtInformation, mbOK);
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        showError(e);
    }
}

// The single place where answers become a module. False, whether from a user's abort or an error
// already shown, makes the last page stay open.
bool TDSClientExpertsUIModule::Finish()
{
    try {
        // The description is built inside the try block because AnswerPort can throw while it is
        // being put together.
        DSClientModuleCreators::GeneratorDSClientModule(FPersonality, GetModuleDescription());
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const Exception& e) {
        showError(e);
        return false;
    }
}

bool TDSClientExpertsUIModule::Run() { return Execute({}); }

// Without TCP/IP among the available features the protocol page is disabled and the HTTP page is
// used. dsREST adds the REST context field and selects the REST test.
void TDSRESTClientMrWizard::InitializeFeatures()
{
    FAvailableFeatures =
        feat(dsREST) | feat(dsHTTPClient) | feat(dsHTTPSClient) | feat(dsLocalConnection) | feat(dsRemoteConnection);
    FSelectedFeatures = feat(dsREST) | feat(dsHTTPClient) | feat(dsLocalConnection);
}

// The port comes first and the protocol last here, while the SQL description starts with the
// protocol. Most arguments are strings, so the compiler would not notice two of them exchanged.
DSClientSource::TClientModuleDescription TDSRESTClientMrWizard::GetModuleDescription()
{
    return {DSClientSource::mtRestProxyModule,
            IPtr<DSClientSource::IConnectionComponentProperties>(
                static_cast<DSClientSource::IRestConnectionComponentProperties*>(
                    new DSClientSource::TRestConnectionComponentProperties(
                        AnswerPort(), AnswerText(hcHost), AnswerText(hcUserName), AnswerText(hcPassword),
                        AnswerText(hcUrlPath), AnswerText(hcContext), AnswerText(hcRESTContext), AnswerProtocol())))};
}

// Offering TCP/IP enables the protocol page, whose answer then decides the connection page.
// Without dsREST the REST context stays hidden and tests use GTestConnectionProc.
void TDSQLClientMrWizard::InitializeFeatures()
{
    FAvailableFeatures = feat(dsMultipleProtocols) | feat(dsHTTPClient) | feat(dsHTTPSClient) | feat(dsTCPIPClient)
                         | feat(dsLocalConnection) | feat(dsRemoteConnection);
    FSelectedFeatures = feat(dsMultipleProtocols) | feat(dsTCPIPClient) | feat(dsRemoteConnection);
}

// The REST context is not passed on, since this wizard does not show that field.
DSClientSource::TClientModuleDescription TDSQLClientMrWizard::GetModuleDescription()
{
    return {DSClientSource::mtSQLProxyModule,
            IPtr<DSClientSource::IConnectionComponentProperties>(
                static_cast<DSClientSource::ISQLConnectionComponentProperties*>(
                    new DSClientSource::TSQLConnectionComponentProperties(
                        AnswerProtocol(), AnswerPort(), AnswerText(hcHost), AnswerText(hcUserName),
                        AnswerText(hcPassword), AnswerText(hcUrlPath), AnswerText(hcContext))))};
}

// Clears the pointer so that no later test calls a procedure whose package may already be
// unloaded.
void finalization() { GTestConnectionProc = nullptr; }

} // namespace DSClientExpertsUI

// ---- gallery items ------------------------------------------------------------------------------------

namespace DSClientModuleReg {

namespace {

// Keeps the handles of the categories and wizards added by Register; finalization() resets it to
// withdraw them.
kx::RegistrationList gRegistrations;

// The gallery entry that starts the REST client wizard. Two instances are registered, one per
// personality, and they differ only in the personality and category given to the constructor; the
// ID and name are shared.
class TClientModuleWizard : public TInterfacedObject, public IOTARepositoryWizard160, public IOTAFormWizard {
public:
    KX_INTERFACES(IOTARepositoryWizard160, IOTAFormWizard)
    explicit TClientModuleWizard(QString personality, QString category)
        : personality_(std::move(personality)), category_(std::move(category))
    {}
    // The notifier methods are empty because the entry holds nothing that depends on saving or
    // changes.
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    QString GetIDString() override { return sRestClientModuleId; }
    QString GetName() override { return sRestClientModuleName; }
    TWizardState GetState() override { return 0; }
    void Execute() override { ExecuteRestClientWizard(personality_); }
    QString GetAuthor() override { return QStringLiteral("Vantrel"); }
    QString GetComment() override
    {
        return QStringLiteral("The RezaVeza REST Client Wizard provides an easy way to implement a client interface "
                              "using the RezaVeza technology.");
    }
    // Returns the same string as GetGalleryCategory, which must be the ID of a category that
    // Register has added.
    QString GetPage() override { return category_; }
    QString GetGlyph() override { return QStringLiteral("NEWREZAVEZACLIENTRESTMODULEICON"); }
    QString GetDesigner() override { return {}; }
    QString GetGalleryCategory() override { return category_; }
    QString GetPersonality() override { return personality_; }
    QStringList GetFrameworkTypes() override { return {}; }
    QStringList GetPlatforms() override { return {}; }

private:
    QString personality_, category_;
};

} // namespace

// Caption and personality must be set before Run, because Finish hands the personality to the
// module generator while the wizard is still running. The result of Run is not needed: the module
// has been created by then or it has not.
void ExecuteRestClientWizard(const QString& personality)
{
    auto module = TCustomExpertsWizard::Create<DSClientExpertsUI::TDSRESTClientMrWizard>();
    module->Caption = sRestClientModuleName;
    module->FPersonality = personality;
    module->Run();
}

// Runs once per personality. For Corvane it adds the category Kestrix.Corvane.New, then
// Kestrix.Corvane.RezaVeza below it, then the wizard that refers to the latter.
void Register()
{
    for (const QString& personality : {QStringLiteral("Ornith.Personality"), QStringLiteral("Corvane.Personality")}) {
        const bool cpp = personality == QLatin1String("Corvane.Personality");
        const QString lang = cpp ? QStringLiteral("Corvane") : QStringLiteral("Ornith");
        IPtr<IOTAGalleryCategory> parent;
        // Fills in parent, which the next call needs to place the RezaVeza category underneath.
        gRegistrations << kx::addGalleryCategory(nullptr, QStringLiteral("Kestrix.%1.New").arg(lang), lang, &parent);
        const QString category = QStringLiteral("Kestrix.%1.RezaVeza").arg(lang);
        // The category is added ahead of the wizard that names it. The wizard class has two
        // interface bases, so the cast states through which one it becomes an IOTAWizard.
        gRegistrations << kx::addGalleryCategory(parent, category, QStringLiteral("RezaVeza"))
                       << kx::addWizard(IPtr<IOTAWizard>(
                              static_cast<IOTARepositoryWizard160*>(new TClientModuleWizard(personality, category))));
    }
}

// Releasing the handles takes the gallery entries out again, so Register can be called afresh
// afterwards.
void finalization() { gRegistrations.reset(); }

} // namespace DSClientModuleReg
