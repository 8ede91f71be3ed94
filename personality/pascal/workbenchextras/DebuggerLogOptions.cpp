// The "Event Log" option page of the debugger options.
#include "workbenchextras/DebuggerLogOptions.h"

#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/RegistrationHandles.h"
#include "loom/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace DebuggerLogOptions {

namespace {

// Edits the event log options of one process or of the debugger as a whole, on a form that its
// host drives by load, validate and save messages. Load copies the options into the controls and
// the log colours into a local set; colour picks go to the entry selected in the colour list, and
// save writes the controls and the local set back as one update. Message rows and colour rows are
// matched to their data by position, so the code that fills a list and the code that reads it have
// to agree.
const QList<QColor>& standardColors()
{
    // Built on the first call and then used to fill both colour boxes, where its sixteen entries
    // take the indexes 0 to 15.
    static const QList<QColor> colors = {
        Qt::black,    Qt::darkRed, Qt::darkGreen, Qt::darkYellow, Qt::darkBlue, Qt::darkMagenta,
        Qt::darkCyan, Qt::gray,    Qt::darkGray,  Qt::red,        Qt::green,    Qt::yellow,
        Qt::blue,     Qt::magenta, Qt::cyan,      Qt::white,
    };
    return colors;
}

QCheckBox* newCheck(QWidget* parent, const char* name, const char* caption)
{
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace

// Max is a limit only when it lies above Min; otherwise just the int maximum holds. With 0 and 0,
// " 100 " passes after trimming, while -5, an empty text and 3000000000 are refused; the last one
// fits the 64-bit parse and fails on the int limit. A refusal shows a message before false is
// returned.
bool CheckIntegerEdit(QLineEdit* Edit, int Min, int Max, const QString& FieldName)
{
    bool ok = false;
    const qlonglong v = Edit->text().trimmed().toLongLong(&ok);
    const bool inRange = ok && v >= Min && (Max <= Min || v <= Max) && v <= std::numeric_limits<int>::max();
    if (inRange) return true;
    QString field = FieldName;
    // The name may come from a label, whose accelerator mark should not show: "&Length" becomes
    // "Length".
    field.remove(QLatin1Char('&'));
    const QString range =
        Max > Min ? QStringLiteral("from %1 to %2").arg(Min).arg(Max) : QStringLiteral("of at least %1").arg(Min);
    // One arg call fills the three places together, so a %1 or %3 typed into the edit is shown as
    // typed and not replaced.
    MessageDlg(QStringLiteral("%1: '%2' is not a whole number %3.").arg(field, Edit->text(), range),
               static_cast<TMsgDlgType>(3), mbOK);
    return false;
}

// The form starts without a parent, so a host can place it where it likes. The handlers are
// connected with FForm as context, which ends the connections when the form goes.
TDebuggerLogOptionsPage::TDebuggerLogOptionsPage(TComponent* Owner) : TPropertySheet(Owner)
{
    setObjectName(QStringLiteral("DebuggerLogOptionsPage"));
    FForm = new QWidget;
    FForm->setObjectName(QStringLiteral("DebuggerLogOptionsPage"));
    FForm->setWindowTitle(Caption);
    FForm->setMinimumSize(400, 375);
    auto* top = new QVBoxLayout(FForm);

    auto* general = new QGroupBox(QStringLiteral("General"), FForm);
    general->setObjectName(QStringLiteral("GeneralGroupBox"));
    auto* g = new QGridLayout(general);
    cbClearOnStartup = newCheck(general, "cbClearOnStartup", "&Clear log on run");
    cbUnlimited = newCheck(general, "cbUnlimited", "&Unlimited length");
    lbLogLength = new QLabel(QStringLiteral("&Length"), general);
    lbLogLength->setObjectName(QStringLiteral("lbLogLength"));
    ecLogLength = new QLineEdit(QStringLiteral("100"), general);
    ecLogLength->setObjectName(QStringLiteral("ecLogLength"));
    lbLogLength->setBuddy(ecLogLength);
    cbAutoScroll = newCheck(general, "cbAutoScroll", "&Scroll new events into view");
    cbIncludeProcessInfo = newCheck(general, "cbIncludeProcessInfo", "&Display process info with event");
    cbIncludeProcessInfo->setChecked(true);
    g->addWidget(cbClearOnStartup, 0, 0, 1, 2);
    g->addWidget(cbUnlimited, 1, 0, 1, 2);
    g->addWidget(lbLogLength, 2, 0);
    g->addWidget(ecLogLength, 2, 1);
    g->addWidget(cbAutoScroll, 3, 0, 1, 2);
    g->addWidget(cbIncludeProcessInfo, 4, 0, 1, 2);
    top->addWidget(general);

    auto* messages = new QGroupBox(QStringLiteral("&Messages"), FForm);
    messages->setObjectName(QStringLiteral("LogGroupBox"));
    auto* m = new QVBoxLayout(messages);
    clbMessageTypes = new QListWidget(messages);
    clbMessageTypes->setObjectName(QStringLiteral("clbMessageTypes"));
    m->addWidget(clbMessageTypes);
    top->addWidget(messages);

    LogColorGroupBox = new QGroupBox(QStringLiteral("Colors"), FForm);
    LogColorGroupBox->setObjectName(QStringLiteral("LogColorGroupBox"));
    auto* c = new QGridLayout(LogColorGroupBox);
    chkbxUseLogColors = newCheck(LogColorGroupBox, "chkbxUseLogColors", "Use &event log colors");
    lstbxColors = new QListWidget(LogColorGroupBox);
    lstbxColors->setObjectName(QStringLiteral("lstbxColors"));
    lblForeground = new QLabel(QStringLiteral("&Foreground:"), LogColorGroupBox);
    lblForeground->setObjectName(QStringLiteral("lblForeground"));
    clrbxForegroundColor = new QComboBox(LogColorGroupBox);
    clrbxForegroundColor->setObjectName(QStringLiteral("clrbxForegroundColor"));
    lblBackground = new QLabel(QStringLiteral("&Background:"), LogColorGroupBox);
    lblBackground->setObjectName(QStringLiteral("lblBackground"));
    clrbxBackgroundColor = new QComboBox(LogColorGroupBox);
    clrbxBackgroundColor->setObjectName(QStringLiteral("clrbxBackgroundColor"));
    for (QComboBox* box : {clrbxForegroundColor, clrbxBackgroundColor})
        for (const QColor& col : standardColors()) box->addItem(col.name(), col);
    c->addWidget(chkbxUseLogColors, 0, 0, 1, 2);
    c->addWidget(lstbxColors, 1, 0, 4, 1);
    c->addWidget(lblForeground, 1, 1);
    c->addWidget(clrbxForegroundColor, 2, 1);
    c->addWidget(lblBackground, 3, 1);
    c->addWidget(clrbxBackgroundColor, 4, 1);
    top->addWidget(LogColorGroupBox);

    // clicked is sent for clicks and not for setChecked, so load can set the boxes without running
    // these handlers.
    QObject::connect(cbUnlimited, &QCheckBox::clicked, FForm, [this] { cbUnlimitedClick(); });
    QObject::connect(chkbxUseLogColors, &QCheckBox::clicked, FForm, [this] { chkbxUseLogColorsClick(); });
    QObject::connect(lstbxColors, &QListWidget::currentRowChanged, FForm, [this] { lstbxColorsClick(); });
    // activated likewise comes from the user's choice alone, so showColor can set the index
    // without marking the colours as changed.
    QObject::connect(clrbxForegroundColor, &QComboBox::activated, FForm,
                     [this](int i) { clrbxForegroundColorSelect(clrbxForegroundColor->itemData(i).value<QColor>()); });
    QObject::connect(clrbxBackgroundColor, &QComboBox::activated, FForm,
                     [this](int i) { clrbxBackgroundColorSelect(clrbxBackgroundColor->itemData(i).value<QColor>()); });
}

// Deleting the form also takes it out of whatever parent a host gave it.
TDebuggerLogOptionsPage::~TDebuggerLogOptionsPage() { delete FForm; }

// Param is a process pointer carried as an integer, and 0 stands for the global options. The page
// does not remember it, so load and save have to be given the same one.
TDebugMgrOptions& TDebuggerLogOptionsPage::optionsFor(qintptr Param)
{
    if (Param == 0) return DebugMgr().Options();
    return DebugMgr().FindProcessOptions(reinterpret_cast<TProcess*>(Param));
}

qintptr TDebuggerLogOptionsPage::PropertySheetBroadcast(int Msg, qintptr Param)
{
    switch (Msg) {
    case cmPropertySheetLoad: load(Param); return 0;
    case cmPropertySheetSave: save(Param); return 0;
    // The answer is turned round for the host: 0 lets it go on, 1 stops it.
    case cmPropertySheetValidate: return validate() ? 0 : 1;
    default: return 0;
    }
}

void TDebuggerLogOptionsPage::load(qintptr Param)
{
    TDebugMgrOptions& o = optionsFor(Param);
    EnableDebugControls(Param == 0);
    ecLogLength->setText(QString::number(o.LogLength()));
    cbUnlimited->setChecked(o.LogUnlimited());
    // EnableDebugControls ran before the unlimited box was loaded and used its old state, so the
    // length box is settled again from the options.
    ecLogLength->setEnabled(Param == 0 && !o.LogUnlimited());
    lbLogLength->setEnabled(ecLogLength->isEnabled());
    clbMessageTypes->clear();
    auto addKind = [this](const QString& name, bool on) {
        auto* item = new QListWidgetItem(name, clbMessageTypes);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    // These four have to stay in rows 0 to 3, where save looks for them by number; the extra kinds
    // follow from row 4.
    addKind(QStringLiteral("Breakpoint Messages"), o.LogBPMessages());
    addKind(QStringLiteral("Process Messages"), o.LogProcessMessages());
    addKind(QStringLiteral("Thread Messages"), o.LogThreadMessages());
    addKind(QStringLiteral("Module Messages"), o.LogModuleMessages());
    for (std::int32_t i = 0; i < o.ExtraMessageKindCount(); ++i)
        addKind(o.ExtraMessageKindName(i), o.ExtraMessageKindEnabled(i));
    cbClearOnStartup->setChecked(o.LogClearOnStartup());
    cbAutoScroll->setChecked(o.LogAutoScroll());
    cbIncludeProcessInfo->setChecked(o.LogIncludeProcessInfo());
    chkbxUseLogColors->setChecked(o.UseLogColors());
    // Edits to the built-in kinds go to this local set and reach the options only in save.
    FLocalLogColors.Assign(o.LogColors());

    FColorEntries.clear();
    // A kind without a name is left out, so a row number is not a kind number; Kind keeps the
    // link. Extra colours carry -1 and their own pair instead.
    for (int k = 0; k < cLogItemTypeCount; ++k)
        if (!cLogColorNames(k).isEmpty()) FColorEntries.append({cLogColorNames(k), k, nullptr});
    for (const TExtraLogColor& x : o.ExtraColors()) FColorEntries.append({x.Name, -1, x.Colors});
    // Sorting comes before the list is filled, so that row n shows entry n, as selectedPair
    // expects. Equal names keep their order, which puts built-in kinds ahead of extra ones.
    std::stable_sort(FColorEntries.begin(), FColorEntries.end(),
                     [](const TColorEntry& a, const TColorEntry& b) { return a.Name < b.Name; });
    {
        // Without the block, clearing and selecting would already run lstbxColorsClick while the
        // list is being rebuilt; it is called once below instead.
        const QSignalBlocker block(lstbxColors);
        lstbxColors->clear();
        for (const TColorEntry& e : FColorEntries) lstbxColors->addItem(e.Name);
        if (lstbxColors->count() > 0) lstbxColors->setCurrentRow(0);
    }
    chkbxUseLogColorsClick();
    lstbxColorsClick();
    FLogColorsChanged = false;
}

// Writes the controls back for a process too, where the disabled ones still hold what load put
// there. It counts on validate having passed: a length that does not parse or is negative is
// passed over, and the old one stays.
void TDebuggerLogOptionsPage::save(qintptr Param)
{
    TDebugMgrOptions& o = optionsFor(Param);
    // A row that does not exist counts as unchecked.
    auto checked = [this](int row) {
        QListWidgetItem* item = clbMessageTypes->item(row);
        return item && item->checkState() == Qt::Checked;
    };
    {
        o.BeginUpdate();
        // The update ends also when a step raises.
        struct EndUpdate {
            TDebugMgrOptions& o;
            ~EndUpdate() { o.EndUpdate(); }
        } end{o};
        bool ok = false;
        const int length = ecLogLength->text().trimmed().toInt(&ok);
        if (ok && length >= 0) o.SetLogLength(length);
        o.SetLogUnlimited(cbUnlimited->isChecked());
        o.SetLogBPMessages(checked(0));
        o.SetLogProcessMessages(checked(1));
        o.SetLogThreadMessages(checked(2));
        o.SetLogModuleMessages(checked(3));
        // Extra kind i sits in row i + 4, so kind 0 is read from row 4. Changed is called here
        // only for kinds whose state differs.
        for (std::int32_t i = 0; i < o.ExtraMessageKindCount(); ++i)
            if (checked(i + 4) != o.ExtraMessageKindEnabled(i)) {
                o.SetExtraMessageKindEnabled(i, checked(i + 4));
                o.Changed();
            }
        o.SetLogClearOnStartup(cbClearOnStartup->isChecked());
        o.SetLogAutoScroll(cbAutoScroll->isChecked());
        o.SetLogIncludeProcessInfo(cbIncludeProcessInfo->isChecked());
        o.SetUseLogColors(chkbxUseLogColors->isChecked());
        o.SetLogColors(FLocalLogColors);
        // Extra colour pairs are not part of FLocalLogColors, so an edit to one of them is
        // announced through this flag.
        if (FLogColorsChanged) o.Changed();
    }
    // The block above has closed, so EndUpdate has run before the options are stored. Options of a
    // single process are not stored here.
    if (Param == 0) o.SaveOptions();
}

// Equal bounds mean no upper limit of its own: 0 is accepted, and so is anything up to 2147483647.
bool TDebuggerLogOptionsPage::validate() { return CheckIntegerEdit(ecLogLength, 0, 0, lbLogLength->text()); }

// For a single process only the message kinds and the process info box stay open to editing; the
// other general settings are disabled and the colours hidden.
void TDebuggerLogOptionsPage::EnableDebugControls(bool Global)
{
    ecLogLength->setEnabled(Global && !cbUnlimited->isChecked());
    lbLogLength->setEnabled(ecLogLength->isEnabled());
    cbUnlimited->setEnabled(Global);
    cbClearOnStartup->setEnabled(Global);
    cbAutoScroll->setEnabled(Global);
    chkbxUseLogColors->setVisible(Global);
    LogColorGroupBox->setVisible(Global);
}

// Needs no test for the global options, since the check box is disabled for a process and cannot
// be clicked then.
void TDebuggerLogOptionsPage::cbUnlimitedClick()
{
    ecLogLength->setEnabled(!cbUnlimited->isChecked());
    lbLogLength->setEnabled(ecLogLength->isEnabled());
}

// Null when no row is selected (row -1) or the entry has no pair; callers then leave the colour
// boxes alone. Writing through the returned pointer is the edit itself, with no later step to copy
// the pair back into the entry.
TLogColorPair* TDebuggerLogOptionsPage::selectedPair()
{
    const int row = lstbxColors->currentRow();
    if (row < 0 || row >= FColorEntries.size()) return nullptr;
    TColorEntry& e = FColorEntries[row];
    if (e.Kind >= 0) return &FLocalLogColors[e.Kind];
    return e.Extra.get();
}

// A colour missing from the box is appended and stays there: the first one outside the standard
// set gets index 16, and later calls find it.
void TDebuggerLogOptionsPage::showColor(QComboBox* Box, const QColor& Color)
{
    int i = Box->findData(Color);
    if (i < 0) {
        Box->addItem(Color.name(), Color);
        i = Box->count() - 1;
    }
    Box->setCurrentIndex(i);
}

void TDebuggerLogOptionsPage::lstbxColorsClick()
{
    if (TLogColorPair* p = selectedPair()) {
        showColor(clrbxForegroundColor, p->Foreground);
        showColor(clrbxBackgroundColor, p->Background);
    }
}

void TDebuggerLogOptionsPage::clrbxForegroundColorSelect(const QColor& Color)
{
    if (TLogColorPair* p = selectedPair()) {
        p->Foreground = Color;
        showColor(clrbxForegroundColor, Color);
        lstbxColors->viewport()->update();
        // Makes save report a change; merely showing a row's colours does not set it.
        FLogColorsChanged = true;
    }
}

void TDebuggerLogOptionsPage::clrbxBackgroundColorSelect(const QColor& Color)
{
    if (TLogColorPair* p = selectedPair()) {
        p->Background = Color;
        showColor(clrbxBackgroundColor, Color);
        lstbxColors->viewport()->update();
        FLogColorsChanged = true;
    }
}

// Load calls this directly, because setChecked does not send clicked. The colours themselves are
// kept while their controls are off.
void TDebuggerLogOptionsPage::chkbxUseLogColorsClick()
{
    const bool on = chkbxUseLogColors->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lstbxColors, clrbxForegroundColor, clrbxBackgroundColor,
                                                      lblForeground, lblBackground})
        w->setEnabled(on);
}

namespace {
kx::RegistrationHandle gPage;
} // namespace

void initialization()
{
    // The page is registered under its area and caption joined by a dot, and the factory makes a
    // new page for the given owner on each call.
    gPage = kx::addOptionPage(TDebuggerLogOptionsPage::ClassName,
                              TDebuggerLogOptionsPage::Area + QLatin1Char('.') + TDebuggerLogOptionsPage::Caption,
                              [](TComponent* owner) -> TPropertySheet* { return new TDebuggerLogOptionsPage(owner); });
}

void finalization() { gPage.reset(); }

} // namespace DebuggerLogOptions
