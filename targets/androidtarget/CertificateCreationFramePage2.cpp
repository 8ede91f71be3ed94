// Page 2 of the New Keystore/Alias wizard: the alias, its password and
// validity, and the parts of the certificate's distinguished name.
#include "CertificateCreationPages.h"

#include "CertificateWizard.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace CertificateCreationFramePage2 {

namespace {

// Starts hidden like its counterpart on page 1; Validate decides through ShowPage2Warn when it
// appears.
QLabel* NewPage2WarnIcon(const QPixmap& warn, QWidget* parent)
{
    auto* icon = new QLabel(parent);
    icon->setPixmap(warn);
    icon->setFixedSize(16, 16);
    icon->setScaledContents(true);
    icon->hide();
    return icon;
}

void ShowPage2Warn(QLabel* icon, bool show, const QString& hint)
{
    icon->setToolTip(show ? hint : QString());
    icon->setVisible(show);
}

// A positive whole number of days; 0 when the text is none.
int ValidityOf(const QString& text)
{
    bool ok = false;
    const int days = text.toInt(&ok);
    // toInt also fails on numbers too large for an int, so "2147483648" gives 0, just as "abc",
    // "0" and "-5" do.
    return ok && days > 0 ? days : 0;
}

} // namespace

TCertificateCreationPage2::TCertificateCreationPage2(IWizard* Wizard, const QPixmap& Warn, int MinPassSize,
                                                     QWidget* Parent)
    : TWizardFrame(Wizard, Parent), FMinPassSize(MinPassSize)
{
    setObjectName(QStringLiteral("CertificateCreationPage2"));
    auto edit = [this](const char* name, bool masked = false) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (masked) e->setEchoMode(QLineEdit::Password);
        // The signal is live as soon as the field is made. Setting a text further up than the last
        // icon would run Validate on pointers that are still null, so the constructor fills in no
        // field.
        connect(e, &QLineEdit::textChanged, this, [this] { Validate(); });
        return e;
    };
    edAlias = edit("edAlias");
    edPassword = edit("edPassword", true);
    edConfirm = edit("edConfirm", true);
    edValidity = edit("edValidity");
    // Only this field is filtered; eventFilter compares the watched object with it.
    edValidity->installEventFilter(this);
    btnValidityUp = new QToolButton(this);
    btnValidityUp->setArrowType(Qt::UpArrow);
    btnValidityDown = new QToolButton(this);
    btnValidityDown->setArrowType(Qt::DownArrow);
    connect(btnValidityUp, &QToolButton::clicked, this, [this] { StepValidity(1); });
    connect(btnValidityDown, &QToolButton::clicked, this, [this] { StepValidity(-1); });
    edFirstLastName = edit("edFirstLastName");
    edOrganizationalUnit = edit("edOrganizationalUnit");
    edOrganization = edit("edOrganization");
    edLocality = edit("edLocality");
    edState = edit("edState");
    edCountry = edit("edCountry");
    imgPasswordWarn = NewPage2WarnIcon(Warn, this);
    imgConfirmWarn = NewPage2WarnIcon(Warn, this);
    imgNameWarn = NewPage2WarnIcon(Warn, this);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(5);
    int row = 0;
    // The row counter is captured by reference and moves on with each call, so the order of the
    // calls is the order on the page. After the ten calls it is 10, the empty row that takes up
    // the spare height.
    auto add = [&](const QString& caption, QWidget* field, QWidget* icon = nullptr) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(field);
        grid->addWidget(l, row, 0);
        grid->addWidget(field, row, 1);
        if (icon) grid->addWidget(icon, row, 2);
        ++row;
    };
    // The field and its two arrow buttons share one grid cell through this wrapper, without
    // margins or gaps, so that they look like a single spin control.
    auto* validity = new QWidget(this);
    auto* validityRow = new QHBoxLayout(validity);
    validityRow->setContentsMargins(0, 0, 0, 0);
    validityRow->setSpacing(0);
    validityRow->addWidget(edValidity, 1);
    validityRow->addWidget(btnValidityUp);
    validityRow->addWidget(btnValidityDown);
    add(QStringLiteral("&Alias:"), edAlias);
    add(QStringLiteral("&Password:"), edPassword, imgPasswordWarn);
    add(QStringLiteral("&Confirm:"), edConfirm, imgConfirmWarn);
    add(QStringLiteral("&Validity (days):"), validity);
    add(QStringLiteral("First and Last &Name:"), edFirstLastName, imgNameWarn);
    add(QStringLiteral("Organizational &Unit:"), edOrganizationalUnit);
    add(QStringLiteral("&Organization:"), edOrganization);
    add(QStringLiteral("City or &Locality:"), edLocality);
    add(QStringLiteral("&State or Province:"), edState);
    add(QStringLiteral("Coun&try Code (XX):"), edCountry);
    grid->setRowStretch(row, 1);
}

QString TCertificateCreationPage2::GetDescription()
{
    return QStringLiteral(
        "A key alias wraps a key pair (a public key and a private key), which is stored as a single element. "
        "All keystore entries are accessed via unique aliases. Aliases are case-insensitive.");
}

bool TCertificateCreationPage2::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the key press before the field sees it. Text that arrives in other
    // ways, such as setText, does not pass here, which is why Validate still checks the number.
    if (watched == edValidity && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool digit = text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
        // Digits and backspace pass; other typed characters are dropped,
        // keys that type nothing (moving, selecting) keep their work.
        if (!digit && key->key() != Qt::Key_Backspace && !text.isEmpty()) return true;
    }
    return TWizardFrame::eventFilter(watched, event);
}

void TCertificateCreationPage2::StepValidity(int Delta)
{
    // The sum is made in long long so that the largest int plus 1 does not overflow; it fails the
    // range test below and the field stays unchanged. Text that is no valid number counts as 0, so
    // Up gives 1 and Down does nothing.
    const long long next = (long long)ValidityOf(edValidity->text()) + Delta;
    if (next >= 1 && next <= 0x7fffffff) edValidity->setText(QString::number(next));
}

bool TCertificateCreationPage2::Validate()
{
    const auto* info = dynamic_cast<CertificateWizard::ICertificateWizardInfo*>(Wizard());
    // Without a wizard, or with one that lacks this interface, the keystore counts as not new,
    // which keeps Back disabled.
    const bool newStore = info && const_cast<CertificateWizard::ICertificateWizardInfo*>(info)->GetIsNewKeyStore();
    QString hint;
    const int pass =
        CertificateCreationFramePage1::PasswordTest(edPassword->text(), edConfirm->text(), FMinPassSize, hint);
    ShowPage2Warn(imgPasswordWarn, pass == 1, hint);
    ShowPage2Warn(imgConfirmWarn, pass == 2, hint);
    const bool nameOk = !edFirstLastName->text().isEmpty();
    ShowPage2Warn(imgNameWarn, !nameOk, sNameEmpty);
    // Alias and validity have no warning icon and show their failure only through the disabled
    // Finish button. The remaining name parts, country included, are optional and not tested.
    const bool ok = !edAlias->text().isEmpty() && ValidityOf(edValidity->text()) > 0 && pass == 0 && nameOk;
    if (IWizard* w = Wizard()) {
        w->SetNextButtonEnabled(false);
        w->SetFinishButtonEnabled(ok);
        w->SetPrevButtonEnabled(newStore);
        w->SetCancelButtonEnabled(true);
    }
    return ok;
}

void TCertificateCreationPage2::Show(bool GoingBack)
{
    TWizardFrame::Show(GoingBack);
    // Each showing puts the default validity back, even over a number entered earlier. If the
    // field already holds the default, setText sends no signal, so Validate is called explicitly
    // afterwards.
    edValidity->setText(sDefaultValidity);
    Validate();
}

bool TCertificateCreationPage2::Hide(bool GoingBack)
{
    // Going back neither stores nor tests anything, so a half-filled page can be left that way.
    if (GoingBack) return true;
    if (auto* info = dynamic_cast<CertificateWizard::ICertificateWizardInfo*>(Wizard())) {
        info->SetAliasName(edAlias->text());
        info->SetAliasPassword(edPassword->text());
        bool number = false;
        const int days = edValidity->text().toInt(&number);
        // Only text that is not an int falls back to 90 days. A "0" is stored as 0, and Validate
        // below then refuses the page.
        info->SetValidityDays(number ? days : FallbackValidityDays);
        info->SetFirstLastName(edFirstLastName->text());
        info->SetOrganizationalUnit(edOrganizationalUnit->text());
        info->SetOrganizationName(edOrganization->text());
        info->SetLocalityName(edLocality->text());
        info->SetStateName(edState->text());
        info->SetCountry(edCountry->text());
    }
    // The storing above happens whatever the outcome; this result alone decides whether the page
    // may be left forwards.
    return Validate();
}

} // namespace CertificateCreationFramePage2
