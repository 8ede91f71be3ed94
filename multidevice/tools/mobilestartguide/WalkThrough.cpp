// The walk-through window of the help pages.
#include "mobilestartguide/MobileWizardHelp.h"
#include "mobilestartguide/PageConsts.h"

#include "MobileStartGuideLog.h"

#include "loom/Shell.h"
#include "rtl/LocaleFiles.h"

#include <QApplication>
#include <QFont>
#include <QVBoxLayout>

namespace MobileWizardHelp {

namespace {
// Both schemes leave the web root when the address is not below it.
bool isWebAddress(const QString& Url)
{
    // Addresses such as "about:blank" and local file paths are not web addresses, so
    // BeforeNavigate lets them through.
    return Url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || Url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// A page path of the help ("android\en\index.html") as a local path.
QString localPath(const QString& Root, const QString& Page)
{
    // Both parts get forward slashes and are joined as they are: the root "C:\help\" and the page
    // "android\en\index.html" give "C:/help/android/en/index.html".
    QString p = Page;
    p.replace(u'\\', u'/');
    QString r = Root;
    r.replace(u'\\', u'/');
    return r + p;
}
} // namespace

TfrmWalkThrough::TfrmWalkThrough(TComponent* Owner) : TCustomForm(Owner)
{
    SetName(QStringLiteral("frmWalkThrough"));
    SetClientWidth(1139);
    SetClientHeight(630);
    Widget()->setFont(QFont(QStringLiteral("Tahoma")));
    auto* layout = new QVBoxLayout(ClientWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    ebURL = new QLineEdit(ClientWidget());
    ebURL->setObjectName(QStringLiteral("ebURL"));
    ebURL->setReadOnly(true);
    WebBrowser = new TWebBrowserEx(this);
    WebBrowser->SetName(QStringLiteral("WebBrowser"));
    // A page to read: no editing, no scripts, no context menu.
    WebBrowser->SetUserMode(true);
    WebBrowser->Widget()->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(ebURL);
    layout->addWidget(WebBrowser->Widget(), 1);
    WebBrowser->OnBeforeNavigate2 = [this](TWebBrowserEx*, const QString& Url, bool& Cancel) {
        BeforeNavigate(Url, Cancel);
    };
    WebBrowser->OnDocumentComplete = [this](TWebBrowserEx*, const QString& Url) { DocumentComplete(Url); };
    WebBrowser->OnNavigateError = [this](TWebBrowserEx*, const QString& Url, int, bool&) { NavigateError(Url); };
    WebBrowser->OnTitleChange = [this](TWebBrowserEx*, const QString& Title) { TitleChange(Title); };
    // The local root is read once, here, so the page constants must be initialized before the
    // window is made. The web root is read again at each load.
    fRootDir = PageConsts::LocalRootDir();
    SetCaption(QApplication::applicationDisplayName());
    if (!fPage.isEmpty()) LoadPage();
}

TfrmWalkThrough::~TfrmWalkThrough() = default;

void TfrmWalkThrough::NavigateTo(const QString& Page)
{
    fPage = Page;
    LoadPage();
}

void TfrmWalkThrough::LoadPage()
{
    SetCaption(QStringLiteral("Loading ..."));
    // Marks the navigation as the window's own, so BeforeNavigate does not send it to the outside
    // browser if it leads away from the web root.
    fNavigating = true;
    WebBrowser->Navigate(QStringLiteral("about:blank"));
    if (Widget()->isMinimized()) Widget()->showNormal();
    fError = false;
    // Each load starts with the local fallback unused, so a page that fails on the web can be
    // tried locally once.
    fNavigatingToLocal = false;
    const QString web = PageConsts::WebRootDir();
    if (web.isEmpty()) {
        // No web site is set: the local page at once.
        NavigateError(QString());
        return;
    }
    // The slashes are changed in a copy; fPage keeps its form for the local fallback and the log.
    QString page = fPage;
    WebBrowser->Navigate(web + page.replace(u'\\', u'/'));
}

// Once a page has loaded, a web link that leaves the web root is cancelled here and opened
// outside. With no web root set, that applies to every web link followed from a loaded page.
void TfrmWalkThrough::BeforeNavigate(const QString& Url, bool& Cancel)
{
    const QString web = PageConsts::WebRootDir();
    const bool belowWebRoot = !web.isEmpty() && Url.startsWith(web, Qt::CaseInsensitive);
    if (isWebAddress(Url) && !belowWebRoot && !fNavigating) {
        Cancel = true;
        fNavigating = false;
        ShellOpen(Url);
        return;
    }
    ebURL->setText(Url);
}

void TfrmWalkThrough::DocumentComplete(const QString& Url)
{
    // The blank page that LoadPage() shows first must not end the loading state, since the real
    // page is still to come.
    if (Url.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) != 0) fNavigating = false;
}

// The first failure switches to the local copy of the same page; a second one, or a missing local
// root, ends the attempt. LoadPage() also calls this with an empty address to go straight to the
// local page.
void TfrmWalkThrough::NavigateError(const QString& Url)
{
    if (!fNavigatingToLocal) {
        // Set before navigating, so a failure of the local page is not answered with another try
        // of the same page.
        fNavigatingToLocal = true;
        if (!fRootDir.isEmpty()) {
            WebBrowser->Navigate(GetLocaleFile(localPath(fRootDir, fPage)));
            return;
        }
    }
    // The local page failed as well: the browser shows what it shows.
    qCInfo(lcMobileStartGuide) << "no help page could be shown for" << fPage << Url;
    fError = true;
    fNavigating = false;
}

void TfrmWalkThrough::TitleChange(const QString& Title) { SetCaption(Title); }

} // namespace MobileWizardHelp
