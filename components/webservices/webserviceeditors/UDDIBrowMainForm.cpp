// The UDDI browser window.
#include "webserviceeditors/UDDIBrowMainForm.h"

#include "hostcore/Folders.h"
#include "hostdesign/HelpIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "loom/StatusBar.h"
#include "rtl/IniFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Tree images: root, business, service, binding template.
constexpr int kRootImage = 0, kBusinessImage = 9, kServiceImage = 4, kBindingImage = 1;
// addNode keeps the image number under this role, which lies past the roles Qt uses itself.
constexpr int kImageRole = Qt::UserRole + 1;

const QString sInvalidRegistryURL = QStringLiteral("*** Invalid Registry URL ***");

// The XML of a trace, indented when it reads as XML; else as it came.
QString prettyXml(const QByteArray& text)
{
    // Copies the text token by token from reader to writer, and the writer supplies the line
    // breaks and indentation.
    QXmlStreamReader reader(text);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    while (!reader.atEnd()) {
        reader.readNext();
        // Partly written output is dropped on a parse error, so the trace shows the full text and
        // not a cut-off copy. Empty text ends here too, as it has no root element.
        if (reader.hasError()) return QString::fromUtf8(text);
        // The blanks between elements would be added to the writer's own indentation, so they are
        // left out. Text that holds more than blanks is kept.
        if (reader.tokenType() == QXmlStreamReader::Characters && reader.isWhitespace()) continue;
        if (reader.tokenType() == QXmlStreamReader::DTD) return QString::fromUtf8(text);
        writer.writeCurrentToken(reader);
    }
    return QString::fromUtf8(out);
}

// A registry URL the client can post to: http or https with a host.
bool acceptableURL(const QString& url)
{
    // A bare word such as "IBM" parses as a relative URL, but it has no scheme and fails the next
    // test. A registry name must therefore be resolved to its address before it gets here.
    const QUrl u(url, QUrl::StrictMode);
    return u.isValid() && (u.scheme() == QLatin1String("http") || u.scheme() == QLatin1String("https"))
           && !u.host().isEmpty();
}

} // namespace

// Qt keeps override cursors on a stack, so these objects may nest. FindClick holds one while
// selecting the first result makes BusSerChange create another, and each destructor takes off only
// its own.
TWaitCursor::TWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
TWaitCursor::~TWaitCursor() { QApplication::restoreOverrideCursor(); }
// Replaces the cursor on top of the stack without adding one, so the number of restores still
// matches. It needs a live TWaitCursor to have an effect.
void TWaitCursor::SetCursor(Qt::CursorShape shape) { QApplication::changeOverrideCursor(QCursor(shape)); }

QString UDDIBrowIniFileName() { return fnBinDir() + QStringLiteral("/UDDIBrow.ini"); }

// Builds the widgets, connects their signals, hooks the service's events to the trace, and only
// then reads the settings and puts them into the widgets. The settings part relies on the widgets,
// the layout and FService being in place.
TUDDIBrowMainForm::TUDDIBrowMainForm(QWidget* owner) : QDialog(owner), FService(std::make_unique<uddi::InquireSoap>())
{
    setObjectName(QStringLiteral("UDDIBrowMainForm"));
    setWindowTitle(QStringLiteral("UDDI Browser"));
    setMinimumSize(406, 325);
    resize(640, 460);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));

    // The search panel.
    auto* search = new QWidget(this);
    auto* searchLayout = new QVBoxLayout(search);
    RegistryURL = new QComboBox(search);
    RegistryURL->setObjectName(QStringLiteral("RegistryURL"));
    RegistryURL->setEditable(true);
    auto* registryLabel = new QLabel(QStringLiteral("&Registry: "), search);
    registryLabel->setBuddy(RegistryURL);
    searchLayout->addWidget(registryLabel);
    searchLayout->addWidget(RegistryURL);

    SearchTabs = new QTabWidget(search);
    SearchTabs->setObjectName(QStringLiteral("SearchTabs"));
    auto* nameTab = new QWidget(SearchTabs);
    auto* searchFor = new QGroupBox(QStringLiteral(" Search For "), nameTab);
    auto* searchForLayout = new QVBoxLayout(searchFor);
    Name = new QLineEdit(searchFor);
    Name->setObjectName(QStringLiteral("Name"));
    auto* nameLabel = new QLabel(QStringLiteral("Business &Name:"), searchFor);
    nameLabel->setBuddy(Name);
    ExactMatch = new QCheckBox(QStringLiteral("&Exact Match"), searchFor);
    ExactMatch->setObjectName(QStringLiteral("ExactMatch"));
    CaseSensitive = new QCheckBox(QStringLiteral("&Case Sensitive"), searchFor);
    CaseSensitive->setObjectName(QStringLiteral("CaseSensitive"));
    BusinessOrService = new QComboBox(searchFor);
    BusinessOrService->setObjectName(QStringLiteral("BusinessOrService"));
    BusinessOrService->addItems({QStringLiteral("Business"), QStringLiteral("Service")});
    BusinessOrService->setCurrentIndex(0);
    // The choice starts at Business and can't be changed by the user while disabled and hidden.
    // FindClick still reads its text to choose the kind of search.
    BusinessOrService->setEnabled(false);
    BusinessOrService->setVisible(false);
    for (QWidget* w : std::initializer_list<QWidget*>{nameLabel, Name, ExactMatch, CaseSensitive, BusinessOrService})
        searchForLayout->addWidget(w);
    (new QVBoxLayout(nameTab))->addWidget(searchFor);
    SearchTabs->addTab(nameTab, QStringLiteral("Name"));
    // The identifier, category, tModel and discovery-URL tabs are hidden.
    for (const QString& caption :
         {QStringLiteral("Identifiers"), QStringLiteral("Categories"), QStringLiteral("tModels")})
        SearchTabs->addTab(new QWidget(SearchTabs), caption);
    auto* discoveryTab = new QWidget(SearchTabs);
    DiscoveryURLs = new QPlainTextEdit(discoveryTab);
    DiscoveryURLs->setObjectName(QStringLiteral("DiscoveryURLs"));
    auto* discoveryLabel = new QLabel(QStringLiteral("Discover&y URLs"), discoveryTab);
    discoveryLabel->setBuddy(DiscoveryURLs);
    auto* discoveryLayout = new QVBoxLayout(discoveryTab);
    discoveryLayout->addWidget(discoveryLabel);
    discoveryLayout->addWidget(DiscoveryURLs);
    SearchTabs->addTab(discoveryTab, QStringLiteral("Discovery URLs"));
    // Starts at 1 so that the Name tab stays visible.
    for (int i = 1; i < SearchTabs->count(); ++i) SearchTabs->setTabVisible(i, false);
    searchLayout->addWidget(SearchTabs);

    auto* results = new QGroupBox(QStringLiteral(" Results "), search);
    auto* resultsLayout = new QFormLayout(results);
    SortBy = new QComboBox(results);
    SortBy->setObjectName(QStringLiteral("SortBy"));
    SortBy->addItems({QStringLiteral("Last Updated Descending"), QStringLiteral("Name"), QStringLiteral("Description"),
                      QStringLiteral("Last Updated Ascending")});
    Rows = new QComboBox(results);
    Rows->setObjectName(QStringLiteral("Rows"));
    Rows->addItems(UDDIRowChoices());
    Rows->setCurrentText(sDefaultUDDIRows);
    resultsLayout->addRow(QStringLiteral("&Sort:"), SortBy);
    resultsLayout->addRow(QStringLiteral("R&ows: "), Rows);
    searchLayout->addWidget(results);

    FindBtn = new QPushButton(QStringLiteral("&Find"), search);
    FindBtn->setObjectName(QStringLiteral("FindBtn"));
    FindBtn->setDefault(true);
    // Stays off until EnableFindButton sees both a name and a usable registry address.
    FindBtn->setEnabled(false);
    ImportBtn = new QPushButton(QStringLiteral("&Import WSDL"), search);
    ImportBtn->setObjectName(QStringLiteral("ImportBtn"));
    ImportBtn->setEnabled(false);
    HelpBtn = new QPushButton(QStringLiteral("&Help"), search);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), search);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setVisible(false);
    for (QPushButton* b : {FindBtn, ImportBtn, HelpBtn}) searchLayout->addWidget(b);
    searchLayout->addStretch();

    // The result pages.
    ResultPages = new QTabWidget(this);
    ResultPages->setObjectName(QStringLiteral("ResultPages"));
    auto* resultsPage = new QWidget(ResultPages);
    BusSer = new QTreeWidget(resultsPage);
    BusSer->setObjectName(QStringLiteral("BusSer"));
    BusSer->setHeaderHidden(true);
    auto* details = new QWidget(resultsPage);
    auto* detailsLayout = new QFormLayout(details);
    // Each detail field spans the panel less 4 pixels a side, under its
    // label; the description takes the height left.
    details->setObjectName(QStringLiteral("DetailsPanel"));
    detailsLayout->setContentsMargins(4, 4, 4, 4);
    detailsLayout->setRowWrapPolicy(QFormLayout::WrapAllRows);
    detailsLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Takes the member pointers by reference and sets them. The labels are kept as well as the
    // edits, because setDetails changes the captions with the kind of node selected.
    auto field = [&](QLabel*& label, QLineEdit*& edit, const char* name, const QString& caption) {
        label = new QLabel(caption, details);
        edit = new QLineEdit(details);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        detailsLayout->addRow(label, edit);
    };
    field(NameLabel, NameEdit, "NameEdit", QStringLiteral("Name:"));
    field(KeyLabel, KeyEdit, "KeyEdit", QStringLiteral("Key:"));
    field(AuthNameLabel, AuthNameEdit, "AuthNameEdit", QStringLiteral("Authorized Name:"));
    Description = new QPlainTextEdit(details);
    Description->setObjectName(QStringLiteral("Description"));
    Description->setReadOnly(true);
    Description->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    detailsLayout->addRow(QStringLiteral("Description:"), Description);
    // A splitter lets the user share the height between the tree and the details.
    auto* resultsSplit = new QSplitter(Qt::Vertical, resultsPage);
    resultsSplit->addWidget(BusSer);
    resultsSplit->addWidget(details);
    (new QVBoxLayout(resultsPage))->addWidget(resultsSplit);
    ResultPages->addTab(resultsPage, QStringLiteral("Res&ults"));

    auto* tracePage = new QWidget(ResultPages);
    RequestMemo = new QPlainTextEdit(tracePage);
    RequestMemo->setObjectName(QStringLiteral("RequestMemo"));
    RequestMemo->setReadOnly(true);
    ResponseMemo = new QPlainTextEdit(tracePage);
    ResponseMemo->setObjectName(QStringLiteral("ResponseMemo"));
    ResponseMemo->setReadOnly(true);
    XMLDownBtn = new QToolButton(tracePage);
    XMLDownBtn->setObjectName(QStringLiteral("XMLDownBtn"));
    XMLDownBtn->setArrowType(Qt::LeftArrow);
    XMLUpBtn = new QToolButton(tracePage);
    XMLUpBtn->setObjectName(QStringLiteral("XMLUpBtn"));
    XMLUpBtn->setArrowType(Qt::RightArrow);
    UpDownLabel = new QLabel(QStringLiteral("(0 of 0)"), tracePage);
    UpDownLabel->setObjectName(QStringLiteral("UpDownLabel"));
    auto* stepper = new QHBoxLayout;
    stepper->addWidget(XMLDownBtn);
    stepper->addWidget(XMLUpBtn);
    stepper->addWidget(UpDownLabel);
    stepper->addStretch();
    auto* traceSplit = new QSplitter(Qt::Vertical, tracePage);
    traceSplit->addWidget(RequestMemo);
    traceSplit->addWidget(ResponseMemo);
    auto* traceLayout = new QVBoxLayout(tracePage);
    traceLayout->addLayout(stepper);
    traceLayout->addWidget(traceSplit);
    ResultPages->addTab(tracePage, QStringLiteral("XML &Trace"));

    StatusBarWidget = new QStatusBar(this);
    // Has no parent to delete it, so the destructor does. Panel 0 shows whether a result list was
    // truncated, panel 1 the registry address, and panel 2 the key or WSDL location of the
    // selected node.
    StatusBar = new TStatusBar;
    StatusBar->AddPanel(QString(), 80);
    StatusBar->AddPanel(QString(), 250);
    StatusBar->AddPanel(QString(), 250);
    StatusBar->Bind(StatusBarWidget);

    auto* body = new QHBoxLayout;
    body->addWidget(search);
    body->addWidget(ResultPages, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addLayout(body, 1);
    layout->addWidget(StatusBarWidget);

    connect(FindBtn, &QPushButton::clicked, this, [this] { FindClick(); });
    connect(ImportBtn, &QPushButton::clicked, this, [this] { ImportWSDLClick(); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Name, &QLineEdit::textChanged, this, [this] { EnableFindButton(); });
    // SetURL must run first, since EnableFindButton uses the FHasValidURL it sets.
    connect(RegistryURL, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        SetURL(text);
        EnableFindButton();
    });
    connect(DiscoveryURLs, &QPlainTextEdit::textChanged, this,
            [this] { FindBtn->setEnabled(!DiscoveryURLs->toPlainText().isEmpty()); });
    // Selecting a node loads its details, while expanding it creates its children. The two work
    // independently, so a node can be looked at without being opened.
    connect(BusSer, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { BusSerChange(node); });
    connect(BusSer, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { BusSerExpanding(node); });
    connect(XMLUpBtn, &QToolButton::clicked, this, [this] { XMLUpDownChangingEx(true); });
    connect(XMLDownBtn, &QToolButton::clicked, this, [this] { XMLUpDownChangingEx(false); });

    // FormCreate.
    SearchTabs->setCurrentIndex(0);
    UDDIResultCache = GetUDDIResultCache();
    FImportBindingInfo = GetImportBindingInfo();
    // Runs before the request is sent, so the request can be read in the trace even if no answer
    // comes. The hooks capture this, which holds because the form owns FService.
    FService->BeforeExecute = [this](const QByteArray& request) {
        Trace.BeforeExecute(prettyXml(request));
        showTrace();
    };
    FService->AfterExecute = [this](const QByteArray& response) {
        Trace.AfterExecute(prettyXml(response));
        showTrace();
    };
    // These two report differences between the answer and the expected data; the handlers ignore
    // them unless debug traces are on.
    FService->Events.OnMemberDataNotReceived = [this](const QString& className, const QString& memberName) {
        MemberDataNotReceived(className, memberName);
    };
    FService->Events.OnUnhandledNode = [this](const QString& nodeName, const QString& nodeXml) {
        UnhandledNode(nodeName, nodeXml);
    };
    try {
        FOptionsIniFile = std::make_unique<TMemIniFile>(UDDIBrowIniFileName());
    } catch (const Exception&) {
        // An unreadable file: the defaults, and nothing written over it.
        FOptionsIniFile = std::make_unique<TMemIniFile>();
    }
    // The present geometry serves as the default, so a first run without saved bounds keeps the
    // 640 by 460 size set above. The program path is passed because it can switch debug traces on.
    FSettings = TUDDIBrowSettings::Read(*FOptionsIniFile, geometry(), QCoreApplication::applicationFilePath());
    setGeometry(FSettings.Bounds);
    // The window never gets so low that "&Find" leaves it: the button's
    // bottom (below the tool bar and the search panel's rows) and 8 more.
    // Measured at a height where no row is squeezed.
    const QRect bounds = geometry();
    resize(width(), std::max(height(), sizeHint().height()));
    // Applies the new size to the child widgets at once; without it the button position read next
    // could still be the old one.
    layout->activate();
    setMinimumHeight(std::max(minimumHeight(), FindBtn->mapTo(this, QPoint(0, FindBtn->height())).y() + 8));
    // Goes back to the saved bounds, growing them downward only if they are too low. With a
    // minimum height of 420 and a saved height of 350, the bottom edge moves down by 70.
    setGeometry(bounds.adjusted(0, 0, 0, std::max(0, minimumHeight() - bounds.height())));
    ExactMatch->setChecked(FSettings.ExactMatch);
    CaseSensitive->setChecked(FSettings.CaseSensitive);
    Rows->setCurrentText(FSettings.Rows);
    FDebugTraces = FSettings.DebugTraces;
    {
        // Adding the first item changes the current text, which would run SetURL on a registry
        // that isn't the remembered one. With signals blocked, SetURL and EnableFindButton are
        // called by hand further down.
        const QSignalBlocker block(RegistryURL);
        for (const QString& line : FSettings.Registries) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // A named line shows only its name, which SetURL later resolves through FSettings. A
            // line without a name is shown whole.
            RegistryURL->addItem(eq <= 0 ? line : line.left(eq));
        }
        // The combo box is editable, so a remembered address that isn't in the list can still be
        // shown.
        RegistryURL->setCurrentText(FSettings.LastRegistry);
    }
    SetXMLStringsCacheSize(FSettings.XMLTraceSize);
    SetURL(RegistryURL->currentText());
    // One stored timeout serves both connecting and receiving.
    FService->ConnectTimeout = FSettings.Timeout;
    FService->ReceiveTimeout = FSettings.Timeout;
    EnableFindButton();
}

// The settings are saved first, while the child widgets they are read from still exist. Qt deletes
// those children only after this body has run.
TUDDIBrowMainForm::~TUDDIBrowMainForm()
{
    SaveSettings();
    delete StatusBar;
}

void TUDDIBrowMainForm::SaveSettings()
{
    // An empty file name means the constructor fell back to an ini object without a file.
    // Returning here leaves the unreadable file on disk untouched.
    if (!FOptionsIniFile || FOptionsIniFile->FileName().isEmpty()) return;
    FSettings.Bounds = geometry();
    FSettings.ExactMatch = ExactMatch->isChecked();
    FSettings.CaseSensitive = CaseSensitive->isChecked();
    FSettings.Rows = Rows->currentText();
    // The connect timeout stands for both, so a receive timeout set to another value isn't stored.
    FSettings.Timeout = FService->ConnectTimeout;
    FSettings.LastRegistry = RegistryURL->currentText();
    // FSettings still carries the registry lines from Read, so the section is rewritten with the
    // built-in registries included.
    FSettings.Write(*FOptionsIniFile);
    try {
        FOptionsIniFile->UpdateFile();
    } catch (const Exception&) {
        // A settings file that cannot be written at close is ignored.
    }
}

// Takes what is typed or chosen in the combo box, either a registry name or an address.
void TUDDIBrowMainForm::SetURL(const QString& text)
{
    const QString url = FSettings.RegistryURL(text);
    FHasValidURL = acceptableURL(url);
    // Only an acceptable address reaches the service. While half-typed text is in the box,
    // FService keeps the last good URL, so nodes already in the tree can still load their data,
    // and FHasValidURL holds back a new search.
    if (FHasValidURL) {
        FService->URL = url;
        StatusBar->SetPanelText(1, url);
    } else {
        StatusBar->SetPanelText(1, sInvalidRegistryURL);
    }
}

void TUDDIBrowMainForm::EnableFindButton() { FindBtn->setEnabled(!Name->text().isEmpty() && FHasValidURL); }

// The label is refreshed because a smaller trace can move the displayed position.
void TUDDIBrowMainForm::SetXMLStringsCacheSize(int size)
{
    Trace.SetXMLStringsCacheSize(size);
    UpdateUpDownLabel();
}

void TUDDIBrowMainForm::SetProxyInfo(const QString& userName, const QString& password, const QString& proxy)
{
    FService->UserName = userName;
    FService->Password = password;
    FService->Proxy = proxy;
}

// Text that isn't a number, and zero or less, falls back to the default, so a search is always
// sent with a positive limit.
int TUDDIBrowMainForm::maxRows() const
{
    bool ok = false;
    const int n = Rows->currentText().toInt(&ok);
    return ok && n > 0 ? n : sDefaultUDDIRows.toInt();
}

void TUDDIBrowMainForm::FindClick()
{
    // Holds direct calls to the same conditions as a click on the button.
    if (!FindBtn->isEnabled()) return;
    TWaitCursor wait;
    // Errors from the request and from building the tree both end here, so none escapes into Qt's
    // event handling.
    try {
        if (BusinessOrService->currentText() == QLatin1String("Service")) FindService();
        else FindBusiness();
    } catch (const std::exception& e) {
        // The host's handler: the message, and the window stays usable.
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    }
}

// A null parent makes a top-level item. The children flag shows the expand arrow before any child
// exists, because BusSerExpanding creates the children only when the node is opened.
QTreeWidgetItem* TUDDIBrowMainForm::addNode(QTreeWidgetItem* parent, const QString& caption, int image, NodeData data,
                                            bool children)
{
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(BusSer);
    node->setText(0, caption);
    node->setData(0, kImageRole, image);
    node->setChildIndicatorPolicy(children ? QTreeWidgetItem::ShowIndicator
                                           : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // The root count node has no kind and gets no entry. dataOf then returns null for it, which is
    // how the other methods recognise a node with nothing to load.
    if (data.kind != ntNone) FNodes.insert(node, std::move(data));
    return node;
}

// The result points into FNodes, so don't keep using it after nodes are added or cleared.
const TUDDIBrowMainForm::NodeData* TUDDIBrowMainForm::dataOf(QTreeWidgetItem* node) const
{
    const auto it = FNodes.constFind(node);
    return it == FNodes.constEnd() ? nullptr : &*it;
}

// The tree, the node table and the cache must be emptied together. FNodes is keyed by item
// address, and a later item could get the address of a deleted one and pick up its data.
void TUDDIBrowMainForm::ClearEntries()
{
    // Makes BusSerChange ignore selection changes while items are being deleted and FNodes still
    // refers to them.
    FClearingEntries = true;
    BusSer->clear();
    FNodes.clear();
    UDDIResultCache->Clear();
    setDetails(QStringLiteral("Name:"), {}, {}, QStringLiteral("Key:"), {}, QStringLiteral("Authorized Name:"), {});
    FClearingEntries = false;
}

void TUDDIBrowMainForm::FindBusiness()
{
    // The request comes before ClearEntries, so if it throws, the previous results stay in the
    // window.
    const uddi::BusinessList list =
        FindBus(*FService, Name->text(), maxRows(), ExactMatch->isChecked(), CaseSensitive->isChecked());
    ClearEntries();
    UDDIResultCache->SetBusinessList(list);
    StatusBar->SetPanelText(0, list.truncated ? QStringLiteral("Truncated") : QString());
    // NodeType uses this to tell what the first level holds, so it must be set before a node is
    // selected below.
    FServiceMode = false;
    QTreeWidgetItem* root =
        addNode(nullptr, QStringLiteral("(%1 Entries)").arg(list.businessInfos.size()), kRootImage, {}, false);
    for (const uddi::BusinessInfo& info : list.businessInfos) {
        // Each entry has its own handler, so one bad entry needn't end the list. If the user
        // chooses not to continue, the loop stops and the nodes added so far remain.
        try {
            NodeData data;
            data.kind = ntBusiness;
            data.business = info;
            // The service list came with the search result, so the expand arrow needs no further
            // request here.
            addNode(root, info.name, kBusinessImage, std::move(data), !info.serviceInfos.isEmpty());
        } catch (const std::exception& e) {
            if (!HandledException(e)) break;
        }
    }
    if (root->childCount() > 0) {
        root->setExpanded(true);
        // Selecting the first entry runs BusSerChange, which fetches and shows its details at
        // once.
        BusSer->setCurrentItem(root->child(0));
    }
}

// Works like FindBusiness with services directly under the root.
void TUDDIBrowMainForm::FindService()
{
    const uddi::ServiceList list =
        FindSvc(*FService, Name->text(), maxRows(), ExactMatch->isChecked(), CaseSensitive->isChecked());
    ClearEntries();
    StatusBar->SetPanelText(0, list.truncated ? QStringLiteral("Truncated") : QString());
    FServiceMode = true;
    QTreeWidgetItem* root =
        addNode(nullptr, QStringLiteral("(%1 Entries)").arg(list.serviceInfos.size()), kRootImage, {}, false);
    for (const uddi::BusinessServiceInfo& info : list.serviceInfos) {
        NodeData data;
        data.kind = ntService;
        data.service = info;
        // ClearEntries has just emptied the cache, so HasBindingTemplates asks the registry for
        // the detail of each new service key. A list of 20 services can cost 20 more requests
        // before it is complete.
        addNode(root, info.name, kServiceImage, std::move(data), HasBindingTemplates(info));
    }
    if (root->childCount() > 0) {
        root->setExpanded(true);
        BusSer->setCurrentItem(root->child(0));
    }
}

// Looks in the cache first, and on a miss fetches the detail, stores it and looks again. The
// reference belongs to the cache, so it must not be held across ClearEntries.
const uddi::ServiceDetail& TUDDIBrowMainForm::GetServiceDetail(const QString& serviceKey)
{
    if (const uddi::ServiceDetail* cached = UDDIResultCache->FindServiceDetail(serviceKey)) return *cached;
    UDDIResultCache->SetServiceDetail(serviceKey, GetSvcDetail(*FService, serviceKey));
    if (const uddi::ServiceDetail* cached = UDDIResultCache->FindServiceDetail(serviceKey)) return *cached;
    // A detail without that service is cached too, but found by no key.
    static const uddi::ServiceDetail empty;
    return empty;
}

// The search result doesn't say whether a service has bindings, so the whole detail is loaded to
// decide on the expand arrow. It stays cached for expanding or selecting the service later.
bool TUDDIBrowMainForm::HasBindingTemplates(const uddi::BusinessServiceInfo& info)
{
    const uddi::ServiceDetail& detail = GetServiceDetail(info.serviceKey);
    return !detail.businessServices.isEmpty() && !detail.businessServices.first().bindingTemplates.isEmpty();
}

bool TUDDIBrowMainForm::IsChildOfRootNode(QTreeWidgetItem* node) const
{
    // True for the first level only: the root has no parent, and deeper nodes have a grandparent.
    return node && node->parent() && !node->parent()->parent();
}

// Works out the kind from the node's depth and FServiceMode, not from the stored kind. After a
// business search the levels are business, service, binding; after a service search they are
// service, binding. The recursion ends at the first level below the root.
TUDDIBrowMainForm::TNodeType TUDDIBrowMainForm::NodeType(QTreeWidgetItem* node) const
{
    const NodeData* data = dataOf(node);
    if (!data) return ntNone;
    if (IsChildOfRootNode(node)) return FServiceMode ? ntService : ntBusiness;
    const NodeData* parent = dataOf(node->parent());
    if (!parent) return ntNone;
    if (NodeType(node->parent()) == ntBusiness) return ntService;
    if (NodeType(node->parent()) == ntService) return ntBinding;
    return ntNone;
}

void TUDDIBrowMainForm::BusSerExpanding(QTreeWidgetItem* node)
{
    // Children are created once, so reopening a filled node sends nothing. A node still without
    // children, for example after a failed request, is tried again at the next expansion.
    if (!node || node->childCount() > 0) return;
    const NodeData* data = dataOf(node);
    if (!data) return;
    TWaitCursor wait;
    try {
        if (IsBusinessNode(node)) {
            // Copied because addNode inserts into FNodes during the loop, and data points into
            // that table.
            const QList<uddi::BusinessServiceInfo> services = data->business.serviceInfos;
            for (const uddi::BusinessServiceInfo& info : services) {
                NodeData child;
                child.kind = ntService;
                child.service = info;
                addNode(node, info.name, kServiceImage, std::move(child), HasBindingTemplates(info));
            }
        } else if (IsServiceNode(node)) {
            // Normally answered from the cache, since HasBindingTemplates loaded this detail when
            // the service node was added.
            const uddi::ServiceDetail& detail = GetServiceDetail(data->service.serviceKey);
            if (detail.businessServices.isEmpty()) return;
            const QList<uddi::BindingTemplate> bindings = detail.businessServices.first().bindingTemplates;
            for (const uddi::BindingTemplate& t : bindings) {
                NodeData child;
                child.kind = ntBinding;
                child.binding = t;
                // A binding has no name, so its key is the caption when the description is empty.
                // It is the lowest level and never gets an expand arrow.
                addNode(node, t.description.isEmpty() ? t.bindingKey : t.description, kBindingImage, std::move(child),
                        false);
            }
        }
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    }
}

// The same three edits serve all node kinds, so the captions are passed along with the values and
// must be set together with them.
void TUDDIBrowMainForm::setDetails(const QString& nameCaption, const QString& name, const QString& description,
                                   const QString& keyCaption, const QString& key, const QString& authCaption,
                                   const QString& auth)
{
    NameLabel->setText(nameCaption);
    NameEdit->setText(name);
    Description->setPlainText(description);
    KeyLabel->setText(keyCaption);
    KeyEdit->setText(key);
    AuthNameLabel->setText(authCaption);
    AuthNameEdit->setText(auth);
}

// The cache holds one business detail at a time, checked by its key. Selecting business A, then B,
// then A again asks the registry three times.
void TUDDIBrowMainForm::DisplayBusinessDetails(const uddi::BusinessInfo& info)
{
    const uddi::BusinessDetail* cached = UDDIResultCache->GetBusinessDetail();
    if (!cached || cached->businessEntities.isEmpty()
        || cached->businessEntities.first().businessKey != info.businessKey) {
        UDDIResultCache->SetBusinessDetail(GetBusDetail(*FService, info));
        // Fetched again because the earlier pointer was null or referred to the detail just
        // replaced.
        cached = UDDIResultCache->GetBusinessDetail();
    }
    // An answer without an entity blanks the fields, so the values of the previous node don't stay
    // on screen.
    if (cached->businessEntities.isEmpty()) {
        setDetails(QStringLiteral("Name:"), {}, {}, QStringLiteral("Business Key:"), {},
                   QStringLiteral("Authorized Name:"), {});
        return;
    }
    const uddi::BusinessEntity& e = cached->businessEntities.first();
    setDetails(QStringLiteral("Name:"), e.name, e.description, QStringLiteral("Business Key:"), e.businessKey,
               QStringLiteral("Authorized Name:"), e.authorizedName);
}

// The third field shows the key of the owning business here, as a service has no authorized name.
void TUDDIBrowMainForm::DisplayServiceDetails(const uddi::BusinessServiceInfo& info)
{
    const uddi::ServiceDetail& detail = GetServiceDetail(info.serviceKey);
    if (detail.businessServices.isEmpty()) {
        setDetails(QStringLiteral("Name:"), {}, {}, QStringLiteral("Service Key:"), {}, QStringLiteral("Business Key:"),
                   {});
        return;
    }
    const uddi::BusinessService& s = detail.businessServices.first();
    setDetails(QStringLiteral("Name:"), s.name, s.description, QStringLiteral("Service Key:"), s.serviceKey,
               QStringLiteral("Business Key:"), s.businessKey);
}

// Uses only the data already in the node, so it sends no request. The name field carries the
// access point and the last field the binding key.
void TUDDIBrowMainForm::DisplayBindingDetails(const uddi::BindingTemplate& binding)
{
    setDetails(QStringLiteral("Access Point:"), binding.hasAccessPoint ? binding.accessPoint : QString(),
               binding.description, QStringLiteral("Service Key:"), binding.serviceKey, QStringLiteral("Binding Key:"),
               binding.bindingKey);
}

void TUDDIBrowMainForm::BusSerChange(QTreeWidgetItem* node)
{
    if (FClearingEntries || !node) return;
    const NodeData* data = dataOf(node);
    // Stored before the early return, so SelNodeType becomes ntNone when the root is selected.
    SelNodeType = NodeType(node);
    if (!data || SelNodeType == ntNone) return;
    TWaitCursor wait;
    // Decides the Import button at the end. It stays empty for a business or a service, so
    // selecting either switches Import off.
    QString location;
    try {
        switch (SelNodeType) {
        case ntBusiness:
            StatusBar->SetPanelText(2, QStringLiteral("BusinessKey: %1").arg(data->business.businessKey));
            DisplayBusinessDetails(data->business);
            break;
        case ntService:
            StatusBar->SetPanelText(2, QStringLiteral("ServiceKey: %1").arg(data->service.serviceKey));
            DisplayServiceDetails(data->service);
            break;
        case ntBinding: {
            const uddi::BindingTemplate binding = data->binding;
            DisplayBindingDetails(binding);
            // GetWSDL reports whether the binding leads to a WSDL document and puts its address in
            // location.
            if (GetWSDL(*FService, binding, location)) {
                FImportBindingInfo->SetWSDLLocation(location);
                StatusBar->SetPanelText(2, QStringLiteral("wsdl: %1").arg(location));
                // A second request gets the registry's current record of the binding, from which
                // the endpoint for the import is taken.
                const uddi::BindingDetail detail = GetBindingkeyDetail(*FService, binding.bindingKey);
                // Without a record the endpoint, operator and key are cleared so that none remain
                // from an earlier binding. The WSDL location is kept, so the import is still
                // offered.
                if (detail.bindingTemplates.isEmpty()) {
                    FImportBindingInfo->SetSOAPEndpoint({});
                    FImportBindingInfo->SetUDDIOperator({});
                    FImportBindingInfo->SetBindingKey({});
                } else {
                    const uddi::BindingTemplate& first = detail.bindingTemplates.first();
                    if (first.hasAccessPoint) FImportBindingInfo->SetSOAPEndpoint(first.accessPoint);
                    FImportBindingInfo->SetUDDIOperator(FService->URL);
                    FImportBindingInfo->SetBindingKey(binding.bindingKey);
                }
            } else {
                // GetWSDL may have written to location before failing, and a leftover value would
                // enable Import.
                location.clear();
                StatusBar->SetPanelText(2, QStringLiteral("BindingKey: %1").arg(binding.bindingKey));
            }
            break;
        }
        case ntNone: break;
        }
    } catch (const std::exception& e) {
        // The WSDL may have been found before a later request failed; clearing its location keeps
        // Import off after an error.
        location.clear();
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    }
    ImportBtn->setEnabled(!location.isEmpty());
    ImportBtn->setToolTip(location.isEmpty() ? QString() : QStringLiteral("Import WSDL at (%1)").arg(location));
}

// Returns true if the user wants to go on with the remaining entries, false if the caller should
// stop.
bool TUDDIBrowMainForm::HandledException(const std::exception& e)
{
    QString text;
    // A remote fault carries extra detail for the message. Both texts go into one arg call, so a
    // "%2" inside the first isn't taken for a placeholder.
    if (const auto* fault = dynamic_cast<const uddi::ERemotableException*>(&e))
        text = QStringLiteral("An error was encountered: %1 - %2. Continue?")
                   .arg(QString::fromUtf8(e.what()), fault->FaultDetail);
    else text = QStringLiteral("An error was encountered: %1. Continue?").arg(QString::fromUtf8(e.what()));
    return TaskMessageDlg(QStringLiteral("UDDI Browsing Error"), text, mtError, mbYesNo) == mrYes;
}

// Shows the slot the user has stepped to, which is the newest one after a new request starts.
void TUDDIBrowMainForm::showTrace()
{
    RequestMemo->setPlainText(Trace.DisplayedRequest());
    ResponseMemo->setPlainText(Trace.DisplayedResponse());
    UpdateUpDownLabel();
}

// The note goes below the newest response. Only the response box is refreshed, because the request
// and the position label don't change.
void TUDDIBrowMainForm::MemberDataNotReceived(const QString& className, const QString& memberName)
{
    if (!FDebugTraces) return;
    Trace.AppendToResponse(QStringLiteral("Missing  : %1.%2\r\n").arg(className, memberName));
    ResponseMemo->setPlainText(Trace.DisplayedResponse());
}

void TUDDIBrowMainForm::UnhandledNode(const QString& nodeName, const QString& nodeXml)
{
    if (!FDebugTraces) return;
    // The node is a fragment, and prettyXml gives it back unchanged if it doesn't parse alone.
    Trace.AppendToResponse(QStringLiteral("Unhandled: %1:\r\n%2\r\n").arg(nodeName, prettyXml(nodeXml.toUtf8())));
    ResponseMemo->setPlainText(Trace.DisplayedResponse());
}

void TUDDIBrowMainForm::UpdateUpDownLabel() { UpDownLabel->setText(Trace.Label()); }

// Up moves to newer requests and down to older ones. At either end nothing is redrawn and the
// result is false.
bool TUDDIBrowMainForm::XMLUpDownChangingEx(bool up)
{
    const bool moved = up ? Trace.StepUp() : Trace.StepDown();
    if (moved) showTrace();
    return moved;
}

void TUDDIBrowMainForm::ImportWSDLClick()
{
    // Enabled means that BusSerChange found a WSDL location, so a direct call can't close the
    // window without one.
    if (!ImportBtn->isEnabled()) return;
    FWSDLFound = true;
    // The dialog result only says that a WSDL was chosen; its location and endpoint are in
    // FImportBindingInfo, filled when the binding was selected.
    done(mrOk);
}

void TUDDIBrowMainForm::HelpClick()
{
    // Does nothing when the host offers no help service.
    if (const auto help = Supports<IOTAHelpServices>(KestrixIDEServices())) help->ShowContextHelp(HelpContext);
}
