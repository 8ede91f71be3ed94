/*
 * Collects the files of an already built Android service that is to be added to a host
 * application. The main page chooses between automatic search and manual selection, and
 * GetNextPage turns that choice, the base path and the outcome of the search into the page that
 * follows. The pages share their data through the wizard object: each reads it in Show and writes
 * back what the user enters. Both routes end on a page that can enable Finish, the info page after
 * a successful search or the select-files page otherwise.
 */
#include "ornithandroidsvc/AndroidServicesWizards.h"

#include "loom/Dialogs.h"
#include "rtl/PackageResources.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QVBoxLayout>

namespace AndroidServicesWizards {

namespace {

TAndroidServicesIDEWizardNewService* addWizard(IWizard* Wizard)
{
    return dynamic_cast<TAndroidServicesIDEWizardNewService*>(Wizard);
}

// A folder or an empty path does not count, so this is stricter than a test for existence.
bool isFile(const QString& Path) { return !Path.isEmpty() && QFileInfo(Path).isFile(); }

} // namespace

// ---- main page -----------------------------------------------------------------------

TAndroidServicesIDEWizardNewServiceMainPage::TAndroidServicesIDEWizardNewServiceMainPage(IWizard* Wizard,
                                                                                         QWidget* Parent)
    : TWizardFrame(Wizard, Parent)
{
    setObjectName(QStringLiteral("AndroidServicesIDEWizardNewServiceMainPage"));
    RadioGroup = new QGroupBox(this);
    auto* inner = new QVBoxLayout(RadioGroup);
    RBAuto = new QRadioButton(QStringLiteral("Search files automatically from project base path"), RadioGroup);
    RBAuto->setObjectName(QStringLiteral("RBAuto"));
    RBAuto->setChecked(true);
    RBManually = new QRadioButton(QStringLiteral("I will select all required files manually"), RadioGroup);
    RBManually->setObjectName(QStringLiteral("RBManually"));
    inner->addWidget(RBAuto);
    inner->addWidget(RBManually);
    (new QVBoxLayout(this))->addWidget(RadioGroup);
    // clicked comes only from the user, not from setChecked, so the default set above is not
    // reported here. Show stores it instead.
    connect(RBAuto, &QRadioButton::clicked, this, [this] { storeChoice(); });
    connect(RBManually, &QRadioButton::clicked, this, [this] { storeChoice(); });
}

QString TAndroidServicesIDEWizardNewServiceMainPage::GetDescription()
{
    return QStringLiteral(
        "Automatically (default): By specifying the service project base path, the IDE will try to find "
        "all required files.\nManually: You will have to provide the location off all required files.");
}

void TAndroidServicesIDEWizardNewServiceMainPage::storeChoice()
{
    // Reading one button is enough: the two share a parent and exclude each other.
    if (auto* w = addWizard(Wizard())) w->SetAutoSearchFiles(RBAuto->isChecked());
}

void TAndroidServicesIDEWizardNewServiceMainPage::Show(bool GoingBack)
{
    TWizardFrame::Show(GoingBack);
    // Without this, a user who goes on without touching the buttons would leave the wizard without
    // the page's choice.
    storeChoice();
    Wizard()->SetNextButtonEnabled(true);
    Wizard()->SetPrevButtonEnabled(false);
    Wizard()->SetFinishButtonEnabled(false);
    Wizard()->SetCancelButtonEnabled(true);
}

// ---- base page -----------------------------------------------------------------------

TAndroidServicesIDEWizardNewServiceBasePage::TAndroidServicesIDEWizardNewServiceBasePage(IWizard* Wizard,
                                                                                         QWidget* Parent)
    : TWizardFrame(Wizard, Parent)
{
    setObjectName(QStringLiteral("AndroidServicesIDEWizardNewServiceBasePage"));
    auto* grid = new QGridLayout(this);
    Label = new QLabel(QStringLiteral("&Select Android service base path:"), this);
    edBasePath = new QLineEdit(this);
    edBasePath->setObjectName(QStringLiteral("edBasePath"));
    Label->setBuddy(edBasePath);
    sbBasePath = new QPushButton(QStringLiteral("..."), this);
    sbBasePath->setObjectName(QStringLiteral("sbBasePath"));
    grid->addWidget(Label, 0, 0, 1, 2);
    grid->addWidget(edBasePath, 1, 0);
    grid->addWidget(sbBasePath, 1, 1);
    // textChanged also fires for setText, so a path set by the folder dialog or by Show passes
    // through the same check as a typed one.
    connect(edBasePath, &QLineEdit::textChanged, this, [this] { edBasePathChange(); });
    connect(sbBasePath, &QPushButton::clicked, this, [this] { sbBasePathClick(); });
}

QString TAndroidServicesIDEWizardNewServiceBasePage::GetDescription()
{
    return QStringLiteral(
        "Specify the base path of the target Android service.\nImportant notice: The Android service must "
        "have been previously built, and the specified path must contain the \"Android\" and "
        "\"JavaClasses\" folders.");
}

void TAndroidServicesIDEWizardNewServiceBasePage::Show(bool GoingBack)
{
    TWizardFrame::Show(GoingBack);
    auto* w = addWizard(Wizard());
    // A path the wizard already knows replaces the text; with none known, whatever was typed
    // earlier stays.
    if (w && !w->GetBasePath().isEmpty()) edBasePath->setText(w->GetBasePath());
    // Set here as well because setText sends no signal when the text stays the same, and then
    // edBasePathChange would not run.
    Wizard()->SetNextButtonEnabled(QFileInfo(edBasePath->text()).isDir());
    Wizard()->SetPrevButtonEnabled(true);
    Wizard()->SetFinishButtonEnabled(false);
    Wizard()->SetCancelButtonEnabled(true);
}

// Only an existing folder reaches the wizard. While the text is not one, the wizard keeps its last
// good path, and the disabled Next button prevents going on with a path that differs from the
// text.
void TAndroidServicesIDEWizardNewServiceBasePage::edBasePathChange()
{
    const bool exists = !edBasePath->text().isEmpty() && QFileInfo(edBasePath->text()).isDir();
    Wizard()->SetNextButtonEnabled(exists);
    if (exists)
        if (auto* w = addWizard(Wizard())) w->SetBasePath(edBasePath->text());
}

void TAndroidServicesIDEWizardNewServiceBasePage::sbBasePathClick()
{
    // The current text is passed in and comes back changed if the user picks a folder. On cancel
    // the edit is left alone.
    QString folder = edBasePath->text();
    if (SelectDirectory(QStringLiteral("Select Android Service base path"), QString(), folder))
        edBasePath->setText(folder);
}

// ---- select-files page ---------------------------------------------------------------

TAndroidServicesIDEWizardNewServiceSelectFiles::TAndroidServicesIDEWizardNewServiceSelectFiles(IWizard* Wizard,
                                                                                               QWidget* Parent)
    : TWizardFrame(Wizard, Parent)
{
    setObjectName(QStringLiteral("AndroidServicesIDEWizardNewServiceSelectFiles"));
    auto* grid = new QGridLayout(this);
    // Stays hidden for good: it only holds the text that Validate copies into the warning labels.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setVisible(false);
    Image1->setText(QStringLiteral("!"));
    int row = 0;
    // Builds one file row and stores its edit, button and warning label in the members passed by
    // reference. Each call takes two grid rows, the caption above and the three widgets below: the
    // first call uses rows 0 and 1, the second 2 and 3.
    auto make = [&](const QString& Caption, const char* Edit, const char* Button, const char* Warning, QLineEdit*& E,
                    QPushButton*& B, QLabel*& W, const QString& Filter, const QString& Extension) {
        auto* label = new QLabel(Caption, this);
        E = new QLineEdit(this);
        E->setObjectName(QString::fromLatin1(Edit));
        E->setToolTip(QString::fromLatin1(Warning)); // the hint names the warning image
        label->setBuddy(E);
        B = new QPushButton(QStringLiteral("..."), this);
        B->setObjectName(QString::fromLatin1(Button));
        W = new QLabel(this);
        W->setObjectName(QString::fromLatin1(Warning));
        W->setVisible(false);
        grid->addWidget(label, row++, 0, 1, 3);
        grid->addWidget(E, row, 0);
        grid->addWidget(B, row, 1);
        grid->addWidget(W, row++, 2);
        QLineEdit* edit = E;
        connect(E, &QLineEdit::textChanged, this, [this, edit] { Validate(edit); });
        // Everything is captured by value because the slot runs long after this call, when the
        // parameters and the temporary strings passed to them are gone.
        connect(B, &QPushButton::clicked, this, [this, edit, Filter, Extension] { browse(edit, Filter, Extension); });
    };
    const QString so = QStringLiteral(".so"), jar = QStringLiteral(".jar"), pas = QStringLiteral(".pas");
    // The suffix goes into both the caption and the pattern, so ".so" gives the filter "SO file
    // (*.so)|*.so".
    make(QStringLiteral("&Select .so file:"), "edSOFilePath", "sbSOFile", "warnSOFile", edSOFilePath, sbSOFile,
         warnSOFile, QStringLiteral("SO file (*%1)|*%2").arg(so, so), so);
    make(QStringLiteral("&Select .jar file:"), "edJarFilePath", "sbJarFile", "warnJarFile", edJarFilePath, sbJarFile,
         warnJarFile, QStringLiteral("Jar file (*%1)|*%2").arg(jar, jar), jar);
    make(QStringLiteral("&Select Datamodule file:"), "edDataModulePath", "sbDataModuleFile", "warnDatamoduleFile",
         edDataModulePath, sbDataModuleFile, warnDatamoduleFile, QStringLiteral("Pas file (*%1)|*%2").arg(pas, pas),
         pas);
    make(QStringLiteral("Select Service project file:"), "edProjectFilePath", "sbProjectFile", "warnProjectFile",
         edProjectFilePath, sbProjectFile, warnProjectFile, QStringLiteral("Ornith project (*.oproj)|*.oproj"),
         QStringLiteral(".oproj"));
}

void TAndroidServicesIDEWizardNewServiceSelectFiles::browse(QLineEdit* Edit, const QString& Filter,
                                                            const QString& Extension)
{
    TOpenDialog dialog;
    dialog.Filter = Filter;
    dialog.DefaultExt = Extension;
    dialog.FileName = Edit->text();
    // Setting the text triggers Validate through textChanged, so a picked file needs no further
    // handling. On cancel the edit keeps its text.
    if (dialog.Execute()) Edit->setText(dialog.FileName);
}

void TAndroidServicesIDEWizardNewServiceSelectFiles::Show(bool GoingBack)
{
    TWizardFrame::Show(GoingBack);
    Wizard()->SetPrevButtonEnabled(true);
    Wizard()->SetNextButtonEnabled(false);
    if (auto* w = addWizard(Wizard())) {
        // All four values are read before any edit is set. Each setText can run Validate, which,
        // if the three files are complete, writes the edits into the wizard; reading later could
        // then return an old text in place of the new value.
        const QString project = w->GetServiceFileName(), so = w->GetSOFile(), jar = w->GetJarFile(),
                      pas = w->GetPasFile();
        edProjectFilePath->setText(project);
        edSOFilePath->setText(so);
        edJarFilePath->setText(jar);
        edDataModulePath->setText(pas);
    }
    // setText is silent when nothing changes, as with empty values on the first visit, so each
    // edit is checked explicitly. This also gives the warnings and the Finish button their
    // starting state.
    for (QLineEdit* e : {edSOFilePath, edJarFilePath, edDataModulePath, edProjectFilePath}) Validate(e);
}

// Does two jobs on each change: it updates the warning of the edit that changed, and it judges the
// page as a whole. The wizard receives the values only when the page is complete, so half-typed
// paths stay in the edits.
void TAndroidServicesIDEWizardNewServiceSelectFiles::Validate(QLineEdit* Sender)
{
    // The service project is not part of this test; a missing one shows its warning but does not
    // hold back Finish.
    const bool complete =
        isFile(edSOFilePath->text()) && isFile(edJarFilePath->text()) && isFile(edDataModulePath->text());
    Wizard()->SetFinishButtonEnabled(complete);
    if (Sender)
        if (auto* warning = findChild<QLabel*>(Sender->toolTip())) {
            const bool ok = isFile(Sender->text());
            warning->setText(ok ? QString() : Image1->text());
            warning->setVisible(!ok);
        }
    if (!complete) return;
    if (auto* w = addWizard(Wizard())) {
        w->SetSOFile(edSOFilePath->text());
        w->SetJarFile(edJarFilePath->text());
        w->SetPasFile(edDataModulePath->text());
        w->SetServiceFileName(edProjectFilePath->text());
        // The base path follows from the project file: "/p/Svc.oproj" gives "/p". Without a
        // project file it is cleared, so GetNextPage will ask for it again if the user goes back
        // and chooses the automatic search.
        w->SetBasePath(edProjectFilePath->text().isEmpty() ? QString() : QFileInfo(edProjectFilePath->text()).path());
    }
}

// ---- info page -----------------------------------------------------------------------

TAndroidServicesIDEWizardNewServiceInfoPage::TAndroidServicesIDEWizardNewServiceInfoPage(IWizard* Wizard,
                                                                                         QWidget* Parent)
    : TWizardFrame(Wizard, Parent)
{
    setObjectName(QStringLiteral("AndroidServicesIDEWizardNewServiceInfoPage"));
    MemoLog = new QPlainTextEdit(this);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    MemoLog->setReadOnly(true);
    (new QVBoxLayout(this))->addWidget(MemoLog);
}

QString TAndroidServicesIDEWizardNewServiceInfoPage::GetDescription()
{
    auto* w = addWizard(Wizard());
    // Both the wizard and its host may be null; the sentence then ends without a project name.
    const QString app = w && w->GetHostApp() ? w->GetHostApp()->GetFileName() : QString();
    return QStringLiteral("The following files will be added in the project %1").arg(app);
}

void TAndroidServicesIDEWizardNewServiceInfoPage::Show(bool GoingBack)
{
    TWizardFrame::Show(GoingBack);
    // The page can be visited several times, and the lines are appended, so the old ones must go
    // first.
    MemoLog->clear();
    // No check is needed here, because GetNextPage leads to this page only after the search has
    // reported success.
    Wizard()->SetFinishButtonEnabled(true);
    Wizard()->SetCancelButtonEnabled(true);
    Wizard()->SetPrevButtonEnabled(true);
    Wizard()->SetNextButtonEnabled(false);
    if (auto* w = addWizard(Wizard()))
        for (const QString& line : {w->GetSOFile(), w->GetJarFile(), w->GetPasFile()}) MemoLog->appendPlainText(line);
}

// ---- the wizard ----------------------------------------------------------------------

TAndroidServicesIDEWizardNewService::TAndroidServicesIDEWizardNewService()
{
    MainPage = new TAndroidServicesIDEWizardNewServiceMainPage(this, GetPageParent());
    BasePage = new TAndroidServicesIDEWizardNewServiceBasePage(this, GetPageParent());
    SelectFilesPage = new TAndroidServicesIDEWizardNewServiceSelectFiles(this, GetPageParent());
    InfoPage = new TAndroidServicesIDEWizardNewServiceInfoPage(this, GetPageParent());
    SetImage(QPixmap(kx::packageResourcePath(QStringLiteral("ornithandroidsvc"), QLatin1String(kx::rtBitmap),
                                             QStringLiteral("WIZARDIMAGE"))));
}

// Decides the route. Manual choice goes to the select-files page. Automatic choice asks for a base
// path if none is known, then searches and shows the info page on success or the select-files page
// on failure. A base path given before the start therefore skips the base page. The other two
// pages have no successor.
TWizardFrame* TAndroidServicesIDEWizardNewService::GetNextPage(TWizardFrame* Page)
{
    if (Page != MainPage && Page != BasePage) return nullptr;
    if (!FAutoSearchFiles) return SelectFilesPage;
    if (FBasePath.isEmpty()) return BasePage;
    bool found = false;
    // The search runs on each call that gets this far, and the handler also stores the names it
    // finds in the wizard. After a partial find the select-files page thus opens with those names
    // filled in. Without a handler, found stays false.
    if (FOnFindFiles) FOnFindFiles(this, found);
    // The cast gives both branches a common type, as the two page classes are unrelated pointer
    // types to the conditional operator.
    return found ? static_cast<TWizardFrame*>(InfoPage) : SelectFilesPage;
}

} // namespace AndroidServicesWizards
