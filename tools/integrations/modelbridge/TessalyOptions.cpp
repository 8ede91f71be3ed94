// The engine's option pages and command-search entries (see TessalyOptions.h).
#include "modelbridge/TessalyOptions.h"

#include "modelbridge/Tessaly.h"

#include "hostdesign/PersonalitiesIntf.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"

namespace {

// Adds the engine's option pages to the host's options dialog and lists the same pages in command
// search. CustomizeDialog asks the engine for its counts, resets three shared counters and names
// the sheets to build; each sheet's constructor then takes its number from a counter and fetches
// its own caption. Sheets must therefore be built after CustomizeDialog and in the order it lists
// them. The engine's window for a page is fetched only when that page is first shown.
const QString sFormatter = QStringLiteral("Formatter");
const QString sLanguage = QStringLiteral("Language");

// The three counters that number the pages in the order made.
int gPageCounter = 1;
int gMainCounter = 1;
int gFormatterCounter = 1;

TTessalyAddInOptions* gAddIn = nullptr;
// -1 means that no search pages are registered; otherwise this is the index needed to remove them.
int gSeekwiseIndex = -1;

template <class F>
auto withOptions(F&& body) -> void
{
    // Without an engine the body is skipped in silence, so callers must give their results a
    // usable starting value.
    if (const IPtr<ITessalyOptionInterop> o = TslOptionInterop()) body(o);
}

QString categoryCaption(int category)
{
    QString caption;
    withOptions([&](const IPtr<ITessalyOptionInterop>& o) {
        TslCheck(o->CategoryCaption(category, caption), "CategoryCaption");
    });
    return caption;
}

} // namespace

QString TessalyPageAreaPath(const QString& EnginePath)
{
    // Puts formatter pages under the language branch: "Formatter.Spacing" becomes
    // "Language.Formatter.Spacing", while "General" stays as it is. The dialog and the search
    // entries share this function so that their paths agree.
    if (EnginePath.startsWith(sFormatter, Qt::CaseInsensitive)) return sLanguage + QLatin1Char('.') + EnginePath;
    return EnginePath;
}

TTessalyAddInOptions::TTessalyAddInOptions(TComponent* Owner) : TAddInOptions(Owner)
{
    SetName(QStringLiteral("TessalyAddInOptions"));
}

TTessalyAddInOptions::~TTessalyAddInOptions()
{
    // Cleared only if it still points here, so another instance is not forgotten.
    if (gAddIn == this) gAddIn = nullptr;
    TEnvironmentOptions::AddInDestroyed(this);
}

void TTessalyAddInOptions::CustomizeDialog(QStringList& PropertySheets)
{
    withOptions([&](const IPtr<ITessalyOptionInterop>& o) {
        int formatters = 0, categories = 0, pages = 0;
        TslCheck(o->FormatterCategoryCount(formatters), "FormatterCategoryCount");
        TslCheck(o->CategoryCount(categories), "CategoryCount");
        TslCheck(o->PageCount(pages), "PageCount");
        gPageCounter = 1;
        // Categories are numbered with the formatter ones first. With 2 formatters, 5 categories
        // and 3 pages, two formatter sheets take 1 and 2, three main sheets take 3 to 5, and the
        // engine's pages take 1 to 3 from their own counter.
        gMainCounter = formatters + 1;
        gFormatterCounter = 1;
        for (int i = 1; i <= categories; ++i)
            PropertySheets << (i <= formatters ? QStringLiteral("TTessalyOptionsFormatter")
                                               : QStringLiteral("TTessalyOptionsMain"));
        for (int i = 1; i <= pages; ++i) PropertySheets << QStringLiteral("TTessalyOptions");
    });
}

TTessalyOptionsMain::TTessalyOptionsMain(TComponent* Owner) : TPropertySheet(Owner)
{
    Category = gMainCounter++;
    const QString caption = categoryCaption(Category);
    SetCaption(caption);
    SetAreaPath(caption);
}

TTessalyOptionsFormatter::TTessalyOptionsFormatter(TComponent* Owner) : TPropertySheet(Owner)
{
    Category = gFormatterCounter++;
    const QString caption = categoryCaption(Category);
    SetCaption(caption);
    SetAreaPath(sLanguage + QLatin1Char('.') + caption);
}

TTessalyOptions::TTessalyOptions(TComponent* Owner) : TPropertySheet(Owner)
{
    PageIndex = gPageCounter++;
    withOptions([&](const IPtr<ITessalyOptionInterop>& o) {
        QString path, caption;
        TslCheck(o->PagePath(PageIndex, path), "PagePath");
        TslCheck(o->PageCaption(PageIndex, caption), "PageCaption");
        SetAreaPath(TessalyPageAreaPath(path));
        SetCaption(caption);
    });
}

// The control is made without a parent, so the page deletes it itself.
TTessalyOptions::~TTessalyOptions() { delete FOptionControl.data(); }

void TTessalyOptions::PageShown()
{
    if (FOptionControl) return;
    withOptions([&](const IPtr<ITessalyOptionInterop>& o) {
        QWidget* window = nullptr;
        // Fetched before the control is made: if this throws, FOptionControl stays empty and the
        // next showing tries again.
        TslCheck(o->PageWindow(PageIndex, window), "PageWindow");
        FOptionControl = new TDotNetWinControl;
        FOptionControl->SetNetHandle(window);
        FOptionControl->setVisible(true);
        TslCheck(o->PageHelpContext(PageIndex, HelpContext), "PageHelpContext");
    });
}

qintptr TTessalyOptions::PropertySheetBroadcast(int Msg, qintptr Param)
{
    // ApplyOptions takes no page number, so the call is for the engine's options as a whole; other
    // messages and other Param values are passed over.
    if (Msg == cmPropertySheetClose && Param == 1)
        withOptions([](const IPtr<ITessalyOptionInterop>& o) { TslCheck(o->ApplyOptions(), "ApplyOptions"); });
    return 0;
}

namespace {
// The engine's page, taken away after the others (UnregisterTessalyEnginePageClass).
kx::RegistrationHandle gEnginePage;
// The add-in options and the main and formatter pages, taken away newest first.
kx::RegistrationList gOptionPages;
} // namespace

void RegisterTessalyOptionPages()
{
    // Kept in a handle of its own because IDEUnregister removes this page later than the others.
    gEnginePage = kx::addOptionPageFactory(QStringLiteral("TTessalyOptions"), QStringLiteral("Modeling"),
                                           [](TComponent* owner) { return new TTessalyOptions(owner); });
    gOptionPages << kx::addAddInOptions(QStringLiteral("TTessalyAddInOptions"), &gAddIn)
                 << kx::addOptionPageFactory(QStringLiteral("TTessalyOptionsMain"), QStringLiteral("Modeling"),
                                             [](TComponent* owner) { return new TTessalyOptionsMain(owner); })
                 << kx::addOptionPageFactory(QStringLiteral("TTessalyOptionsFormatter"), QStringLiteral("Language"),
                                             [](TComponent* owner) { return new TTessalyOptionsFormatter(owner); });
}

void UnregisterTessalyOptionPages() { gOptionPages.reset(); }

void UnregisterTessalyEnginePageClass() { gEnginePage.reset(); }

TTessalyAddInOptions* TessalyAddInOptions() { return gAddIn; }

// ---- command search ----------------------------------------------------------------------------

TTessalySeekwise::~TTessalySeekwise() = default;

void TTessalySeekwise::FillItems(QList<SeekwiseItem>& Items)
{
    if (FInitialized) return;
    withOptions([&](const IPtr<ITessalyOptionInterop>& o) {
        int pages = 0;
        TslCheck(o->PageCount(pages), "PageCount");
        // Every page the dialog shows, the last one included.
        for (int i = 1; i <= pages; ++i) {
            QString path, caption;
            TslCheck(o->PagePath(i, path), "PagePath");
            TslCheck(o->PageCaption(i, caption), "PageCaption");
            Items.append(SeekwiseItem(new TSeekwiseEnvPage(TessalyPageAreaPath(path), caption)));
        }
        // Set inside the body, so a call without an engine leaves it false and a later call can
        // still fill the list.
        FInitialized = true;
    });
}

void RegisterTessalySeekwiseActions()
{
    // A second registration does nothing. If the search service is missing the index stays -1, and
    // a later call can try again.
    if (gSeekwiseIndex >= 0) return;
    if (const auto search = Supports<IOTACommandSearchServices>(KestrixIDEServices()))
        gSeekwiseIndex =
            search->AddOptionPages(IPtr<IInterface>(static_cast<INTASeekwiseProvider*>(new TTessalySeekwise)));
}

void UnregisterTessalySeekwiseActions()
{
    if (gSeekwiseIndex < 0) return;
    if (const auto search = Supports<IOTACommandSearchServices>(KestrixIDEServices()))
        search->RemoveOptionPages(gSeekwiseIndex);
    // Reset even when the service is already gone, so that registration can start over.
    gSeekwiseIndex = -1;
}

int TessalySeekwiseIndex() { return gSeekwiseIndex; }
