// The host's property-sheet dialogs (hostdesign/ProjectOptionsDialogs.h).
#include "hostdesign/ProjectOptionsDialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Builds tabbed option dialogs whose pages talk to their host through broadcast messages. The
// collection creates a page by class name and pairs it with a tab at the same index, so the active
// tab leads straight to its page. The version page copies a TVersionInfo into its edits on the
// load message, checks the typed text on the validate message and writes it back on the store
// message. OK sends only the validate message and closes the form unless the answer is 1; loading
// and storing are left to whoever sends those messages. Page widgets pass to the tab control once
// added.
const QString sVersionInfoPageClass = QStringLiteral("TVersionInfoPage");

// A table cell that was never given an item has a null item and reads as empty text.
QString cellText(const QTableWidget* table, int row, int col)
{
    const QTableWidgetItem* item = table->item(row, col);
    return item ? item->text() : QString();
}

// A version number from 0 to 65535; false for anything else.
bool parseVersionNumber(const QString& text, int& value)
{
    bool ok = false;
    const QString t = text.trimmed();
    // Refuses signs, which toLongLong would accept: "+5" and "-1" both fail here. Blank text
    // passes the loop but fails the conversion, as does a number too long for 64 bits.
    for (const QChar c : t)
        if (!c.isDigit()) return false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok || v < 0 || v > TVersionInfo::MaxVersionNumber) return false;
    // Written only on success; Store relies on a failed parse leaving the old value in place.
    value = int(v);
    return true;
}

// A locale id: decimal, or hexadecimal after "$" or "0x"; 1 to 4294967295.
bool parseLocale(const QString& text, std::uint32_t& value)
{
    QString t = text.trimmed();
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        t = t.mid(1);
        base = 16;
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        t = t.mid(2);
        base = 16;
    }
    // Ten characters are enough for 4294967295, and the prefix is already gone here. "$409"
    // arrives as "409" in base 16 and gives 1033.
    if (t.isEmpty() || t.size() > 10) return false;
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok, base);
    if (!ok || v == 0 || v > 0xFFFFFFFFull) return false;
    value = std::uint32_t(v);
    return true;
}

} // namespace

// ---- pages -----------------------------------------------------------------------

TPropertySheetPage::TPropertySheetPage(const QString& ClassName, const QString& Caption)
    : TPropertySheet(nullptr), className_(ClassName), caption_(Caption), widget_(new QWidget)
{
    // The widget starts without a parent, so the page owns it until addTab gives it one.
    widget_->setObjectName(ClassName);
}

TPropertySheetPage::~TPropertySheetPage()
{
    // A widget that no control took is the page's own.
    if (widget_ && !widget_->parent()) delete widget_;
}

// An unmatched call leaves the count at 0. While the count is above 0 the form ignores tab
// changes, and ending the update does not replay them.
void TPropertySheetCollection::EndUpdate()
{
    if (updates_ > 0) --updates_;
}

TPropertySheet* TPropertySheetCollection::Add(const QString& ClassName)
{
    std::unique_ptr<TPropertySheet> page;
    // The built-in version page comes first, then the registered classes; a name that neither
    // knows gets a blank page, so the caller still receives a page and a tab.
    if (ClassName == sVersionInfoPageClass) page = std::make_unique<TVersionInfoPage>();
    else page.reset(CreateRegisteredPropertySheet(ClassName, nullptr));
    if (!page) page = std::make_unique<TPropertySheetPage>(ClassName, ClassName);

    QWidget* widget = nullptr;
    QString caption = ClassName;
    if (auto* p = dynamic_cast<TPropertySheetPage*>(page.get())) {
        widget = p->widget_;
        caption = p->caption_;
    }
    // A page that doesn't derive from TPropertySheetPage, or whose widget is gone, is shown as an
    // empty tab.
    if (!widget) {
        widget = new QWidget;
        widget->setObjectName(ClassName);
    }
    TPropertySheet* result = page.get();
    // The page is stored before its tab is added: the first addTab emits currentChanged, and the
    // form's handler then looks the page up by tab index.
    pages_.push_back({ClassName, std::move(page)});
    control_->addTab(widget, caption);
    return result;
}

void TPropertySheetCollection::Clear()
{
    // removeTab only detaches the widget, so it is deleted here along with the controls inside it.
    while (control_->count() > 0) {
        QWidget* w = control_->widget(0);
        control_->removeTab(0);
        delete w;
    }
    // The widgets are already deleted, so the pointers are cleared before the pages go; otherwise
    // the page destructor would read a dead widget's parent.
    for (Entry& e : pages_)
        if (auto* p = dynamic_cast<TPropertySheetPage*>(e.page.get())) p->widget_ = nullptr;
    pages_.clear();
}

TPropertySheetControl::TPropertySheetControl(QWidget* Parent) : QTabWidget(Parent), sheets_(this)
{
    setObjectName(QStringLiteral("PropertySheetControl1"));
}

TPropertySheetControl::~TPropertySheetControl()
{
    // The tabs' widgets go with the control; the pages must not free them
    // again.  Nobody hears of the tabs going.
    blockSignals(true);
    // Done in the destructor body, while the QTabWidget base that Clear works on still exists.
    sheets_.Clear();
}

// The message reaches the remaining pages even after one has answered; the first non-zero answer
// is returned. Answers 0, 1, 2 give 1. With validation, several pages can therefore each show
// their own error.
qintptr TPropertySheetControl::Broadcast(int Msg, qintptr Param)
{
    qintptr result = 0;
    for (int i = 0; i < sheets_.Count(); ++i) {
        const qintptr r = sheets_.Items(i)->PropertySheetBroadcast(Msg, Param);
        if (r != 0 && result == 0) result = r;
    }
    return result;
}

TPropertySheet* TPropertySheetControl::ActivePage() const
{
    // currentIndex is -1 when there are no tabs. The upper bound covers a tab that has no stored
    // page at its index.
    const int i = currentIndex();
    return i < 0 || i >= sheets_.Count() ? nullptr : sheets_.Items(i);
}

// ---- the version-information page ---------------------------------------------------------

TVersionInfoPage::TVersionInfoPage() : TPropertySheetPage(sVersionInfoPageClass, QStringLiteral("Version Info"))
{
    // The controls are children of this widget and are deleted with it, so the member pointers are
    // valid only while the widget lives.
    QWidget* w = Widget();
    auto* layout = new QVBoxLayout(w);
    IncludeVerInfo = new QCheckBox(QStringLiteral("&Include version information in project"), w);
    IncludeVerInfo->setObjectName(QStringLiteral("IncludeVerInfo"));
    layout->addWidget(IncludeVerInfo);
    auto* form = new QFormLayout;
    // Takes the member pointer by reference so that it can fill it in; the ampersand in a caption
    // makes the row's label a shortcut to its edit.
    auto numberEdit = [&](QLineEdit*& edit, const char* name, const char* caption) {
        edit = new QLineEdit(w);
        edit->setObjectName(QString::fromLatin1(name));
        form->addRow(QString::fromLatin1(caption), edit);
    };
    numberEdit(MajorVersion, "MajorVersion", "&Major version:");
    numberEdit(MinorVersion, "MinorVersion", "Mi&nor version:");
    numberEdit(Release, "Release", "&Release:");
    numberEdit(Build, "Build", "&Build:");
    numberEdit(LocaleID, "LocaleID", "&Locale ID:");
    layout->addLayout(form);
    AutoIncBuild = new QCheckBox(QStringLiteral("&Auto-increment build number"), w);
    AutoIncBuild->setObjectName(QStringLiteral("AutoIncBuild"));
    layout->addWidget(AutoIncBuild);
    KeyList = new QTableWidget(0, 2, w);
    KeyList->setObjectName(QStringLiteral("KeyList"));
    KeyList->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    KeyList->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(KeyList);
}

// For load and store, Param carries the address of a TVersionInfo, and the sender must pass
// exactly that type because the cast can't check it. A null Param is ignored. Validation ignores
// Param and returns 1 after showing the error, the value OKButtonClick looks for.
qintptr TVersionInfoPage::PropertySheetBroadcast(int Msg, qintptr Param)
{
    switch (Msg) {
    case cmPropertySheetLoadVersionInfo:
        if (Param) Load(*reinterpret_cast<const TVersionInfo*>(Param));
        return 0;
    case cmPropertySheetStoreVersionInfo:
        if (Param) Store(*reinterpret_cast<TVersionInfo*>(Param));
        return 0;
    case cmPropertySheetValidate: {
        const QString error = Check();
        if (error.isEmpty()) return 0;
        MessageDlg(error, mtError, mbOK);
        return 1;
    }
    default: return 0;
    }
}

void TVersionInfoPage::Load(const TVersionInfo& Info)
{
    IncludeVerInfo->setChecked(Info.IncludeVersionInfo);
    MajorVersion->setText(QString::number(Info.MajorVersion));
    MinorVersion->setText(QString::number(Info.MinorVersion));
    Release->setText(QString::number(Info.Release));
    Build->setText(QString::number(Info.Build));
    AutoIncBuild->setChecked(Info.AutoIncBuild);
    // Shown in decimal whatever was typed earlier: a locale entered as "$409" comes back as 1033.
    LocaleID->setText(QString::number(Info.Locale));
    // Shrinking the row count drops leftover rows from an earlier load; setItem then replaces the
    // items in the rows that stay, and the table owns them.
    KeyList->setRowCount(int(Info.Keys.size()));
    for (int i = 0; i < Info.Keys.size(); ++i) {
        KeyList->setItem(i, 0, new QTableWidgetItem(Info.Keys[i].first));
        KeyList->setItem(i, 1, new QTableWidgetItem(Info.Keys[i].second));
    }
}

// Returns the message for the first problem found, in the order numbers, locale, keys; an empty
// string means the page can be stored.
QString TVersionInfoPage::Check() const
{
    const std::pair<QLineEdit*, const char*> numbers[] = {
        {MajorVersion, "Major version"}, {MinorVersion, "Minor version"}, {Release, "Release"}, {Build, "Build"}};
    for (const auto& [edit, caption] : numbers) {
        int v = 0;
        if (!parseVersionNumber(edit->text(), v))
            return QStringLiteral("%1: \"%2\" is not a valid version number. Enter a whole number from 0 to %3.")
                .arg(QString::fromLatin1(caption), edit->text())
                .arg(TVersionInfo::MaxVersionNumber);
    }
    std::uint32_t locale = 0;
    if (!parseLocale(LocaleID->text(), locale))
        return QStringLiteral("Locale ID: \"%1\" is not a valid locale. Enter a number from 1 to 4294967295.")
            .arg(LocaleID->text());
    // Keys are compared trimmed and in lower case, so "Comments" and " comments" count as the same
    // key.
    QSet<QString> seen;
    for (int row = 0; row < KeyList->rowCount(); ++row) {
        const QString key = cellText(KeyList, row, 0).trimmed();
        const QString value = cellText(KeyList, row, 1);
        if (key.isEmpty()) {
            // A wholly blank row is allowed, and Store leaves it out.
            if (value.isEmpty()) continue;
            return QStringLiteral("Line %1 of the version keys has a value but no key name.").arg(row + 1);
        }
        if (seen.contains(key.toLower())) return QStringLiteral("The version key \"%1\" is listed twice.").arg(key);
        seen.insert(key.toLower());
    }
    return QString();
}

void TVersionInfoPage::Store(TVersionInfo& Info) const
{
    // Only checked values are stored; a refused value leaves its field as it was.
    Info.IncludeVersionInfo = IncludeVerInfo->isChecked();
    parseVersionNumber(MajorVersion->text(), Info.MajorVersion);
    parseVersionNumber(MinorVersion->text(), Info.MinorVersion);
    parseVersionNumber(Release->text(), Info.Release);
    parseVersionNumber(Build->text(), Info.Build);
    Info.AutoIncBuild = AutoIncBuild->isChecked();
    parseLocale(LocaleID->text(), Info.Locale);
    // The list is rebuilt from the table and replaces the old one, so removed rows disappear from
    // Info. Store doesn't call Check: without a prior validation, rows lacking a key are dropped
    // and the first of two equal keys wins. Keys are trimmed, values are kept as typed.
    QList<TVersionInfo::TKeyValue> keys;
    QSet<QString> seen;
    for (int row = 0; row < KeyList->rowCount(); ++row) {
        const QString key = cellText(KeyList, row, 0).trimmed();
        if (key.isEmpty() || seen.contains(key.toLower())) continue;
        seen.insert(key.toLower());
        keys.append({key, cellText(KeyList, row, 1)});
    }
    Info.Keys = keys;
}

// ---- the forms ---------------------------------------------------------------------

TBaseOptionsForm::TBaseOptionsForm(TComponent* AOwner, QWidget* Parent) : QDialog(Parent), owner_(AOwner)
{
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Options"));
    // The host lays the form out in fixed places.
    resize(560, 480);
    PropertySheetControl1 = new TPropertySheetControl(this);
    PropertySheetControl1->setGeometry(8, 8, 544, 424);
    // Buttons are 80 wide with gaps of 8: lefts 296, 384 and 472 put the last right edge at 552,
    // level with the sheet control's edge at 8 + 544.
    auto button = [this](const char* name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, 442, 80, 28);
        return b;
    };
    OKButton = button("OKButton", QStringLiteral("OK"), 296);
    CancelButton = button("CancelButton", QStringLiteral("Cancel"), 384);
    HelpButton = button("HelpButton", QStringLiteral("&Help"), 472);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Tab changes inside a BeginUpdate and EndUpdate pair are skipped, so filling the sheet
    // doesn't tell half-built pages that they are shown.
    connect(PropertySheetControl1, &QTabWidget::currentChanged, this, [this](int) {
        if (PropertySheetControl1->PropertySheets().UpdateCount() == 0)
            PropertySheetControl1Change(PropertySheetControl1);
    });
}

TBaseOptionsForm::~TBaseOptionsForm()
{
    // The page-change handler is the form's: it stops before the form goes.
    disconnect(PropertySheetControl1, nullptr, this, nullptr);
}

void TBaseOptionsForm::PropertySheetControl1Change(const void* Sender)
{
    LastChangeSender = Sender;
    // There is no active page when the last tab has gone.
    if (TPropertySheet* page = PropertySheetControl1->ActivePage()) page->PageShown();
}

void TBaseOptionsForm::OKButtonClick()
{
    // An answer of 1 keeps the dialog open with the typed text intact, so the user can correct it.
    // Nothing is stored here; the edits stay in the pages after the form closes.
    if (PropertySheetControl1->Broadcast(cmPropertySheetValidate, 0) == 1) return;
    done(mrOk);
}

TProjectOptionsDialog::TProjectOptionsDialog(TComponent* AOwner, const QString& AProjName, QWidget* Parent)
    : TBaseOptionsForm(AOwner, Parent), ProjName(AProjName)
{
    // Replaces the object name and title that the base constructor has just set.
    setObjectName(QStringLiteral("ProjectOptionsDialog"));
    setWindowTitle(AProjName.isEmpty() ? QStringLiteral("Project Options")
                                       : QStringLiteral("Project Options for %1").arg(AProjName));
    cbDefault = new QCheckBox(QStringLiteral("&Default"), this);
    cbDefault->setObjectName(QStringLiteral("cbDefault"));
    // Sits on the button row and ends at 128, well left of the OK button at 296.
    cbDefault->setGeometry(8, 446, 120, 22);
}
