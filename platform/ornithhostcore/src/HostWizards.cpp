// The host's own dialogs behind the Pascal personality's New items: the
// tile-style application wizard, the New Thread Object dialog and the New
// Component wizard.  A hook a test (or a package) sets answers in their
// place; without one the host shows its dialog through the dialog service.
#include "ornithhostcore/FormCreators.h"
#include "ornithhostcore/PascalHostHooks.h"

#include "OrnithHostCoreLog.h"

#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectModel.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Builds three modal forms from plain widgets and turns the entries into a layout number, a pair
// of thread names or a new component module. Each Execute function calls the hook with its own
// arguments if one is set, and otherwise runs the matching kx::run function. Those create the
// dialog on the stack, so its widgets go with it, and add this button row last because it is
// appended below the rest. They act on the input only when ShowModalForm gives mrOk; Cancel
// returns false and leaves reference arguments as they were.
QDialogButtonBox* hwOkCancel(QDialog* dialog, QLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

} // namespace

// ---- tile-style application wizard ---------------------------------------------------

bool kx::runTilvoWizardDialog(int Current, int Mode, int& Chosen)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("TilvoWizard"));
    // Mode changes nothing but this title: 0 names Windows, any other value gives the general
    // wording.
    dialog.setWindowTitle(Mode == 0 ? QStringLiteral("New Windows Tilescape UI Application")
                                    : QStringLiteral("New Tilescape UI Application"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Select the layout of the application's pages:"), &dialog));
    // The ntv constants serve as the button ids, so Current selects a button directly and
    // checkedId needs no translation back.
    auto* group = new QButtonGroup(&dialog);
    const struct {
        const char* name;
        const char* caption;
        int type;
    } kinds[] = {{"rbBlank", "&Blank application", ntvBlank},
                 {"rbGrid", "&Grid application (grouped items and an item page)", ntvGrid},
                 {"rbSplit", "&Split application (groups beside their items)", ntvSplit}};
    for (const auto& k : kinds) {
        auto* radio = new QRadioButton(QString::fromLatin1(k.caption), &dialog);
        radio->setObjectName(QString::fromLatin1(k.name));
        group->addButton(radio, k.type);
        layout->addWidget(radio);
    }
    // An id that no radio button carries gives null here, and Blank is checked instead. One button
    // is therefore checked from the start, and the exclusive group keeps it so, which means OK
    // always has a layout to return.
    QAbstractButton* current = group->button(Current);
    (current ? current : group->button(ntvBlank))->setChecked(true);
    hwOkCancel(&dialog, layout);
    if (ShowModalForm(&dialog) != mrOk) return false;
    Chosen = group->checkedId();
    return true;
}

bool ExecuteTilvoIDECmdWizard(int Current, int Mode, int& Chosen)
{
    if (kx::tilvoWizard()) return kx::tilvoWizard()(Current, Mode, Chosen);
    return kx::runTilvoWizardDialog(Current, Mode, Chosen);
}

// ---- New Thread Object ---------------------------------------------------------------

bool kx::runThreadModuleDialog(QString& First, QString& Second)
{
    // First is the thread's name and Second its class name, the reverse of their order on the
    // form. An empty First stands for an unnamed thread in both directions: it clears the check
    // box on entry and is what an unchecked box gives back.
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("NewThreadObject"));
    dialog.setWindowTitle(QStringLiteral("New Thread Object"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    auto* className = new QLineEdit(Second, &dialog);
    className->setObjectName(QStringLiteral("edtClassName"));
    form->addRow(QStringLiteral("&Class Name:"), className);
    auto* named = new QCheckBox(QStringLiteral("&Named Thread"), &dialog);
    named->setObjectName(QStringLiteral("cbNamedThread"));
    named->setChecked(!First.isEmpty());
    form->addRow(named);
    auto* threadName = new QLineEdit(First, &dialog);
    threadName->setObjectName(QStringLiteral("edtThreadName"));
    threadName->setEnabled(named->isChecked());
    form->addRow(QStringLiteral("&Thread Name:"), threadName);
    layout->addLayout(form);
    QDialogButtonBox* buttons = hwOkCancel(&dialog, layout);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // OK needs a valid class name and, only while the box is checked, a thread name that is not
    // blank. The captured widget pointers are copied, so each connection can hold its own copy of
    // the lambda.
    const auto update = [=] {
        threadName->setEnabled(named->isChecked());
        ok->setEnabled(IsValidIdent(className->text().trimmed())
                       && (!named->isChecked() || !threadName->text().trimmed().isEmpty()));
    };
    QObject::connect(className, &QLineEdit::textChanged, &dialog, update);
    QObject::connect(threadName, &QLineEdit::textChanged, &dialog, update);
    QObject::connect(named, &QCheckBox::toggled, &dialog, update);
    // No signal has fired for the initial texts, so this call gives OK its first state; an empty
    // class name starts with OK disabled.
    update();
    if (ShowModalForm(&dialog) != mrOk) return false;
    Second = className->text().trimmed();
    // Text left in the disabled edit after the box was unchecked must not count, so the check box
    // decides rather than the text.
    First = named->isChecked() ? threadName->text().trimmed() : QString();
    return true;
}

bool ExecuteThreadModuleDialog(QString& First, QString& Second)
{
    if (kx::threadModuleDialog()) return kx::threadModuleDialog()(First, Second);
    return kx::runThreadModuleDialog(First, Second);
}

// ---- New Component -------------------------------------------------------------------

bool kx::runNewComponentWizard(const QString& Personality)
{
    const QList<IPtr<IFrameworkComponentCreator>> creators = PersonalityComponentCreators(Personality);
    if (creators.isEmpty()) {
        MessageDlg(QStringLiteral("No framework of %1 makes components.").arg(Personality), mtError, mbOK);
        return false;
    }
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("NewComponentWizard"));
    dialog.setWindowTitle(QStringLiteral("New Component"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    auto* framework = new QComboBox(&dialog);
    framework->setObjectName(QStringLiteral("cbFramework"));
    // One item is added per creator in list order, so the combo box index is also the index into
    // creators, both when ancestors are listed and after OK.
    for (const auto& c : creators) framework->addItem(c->GetCaption());
    form->addRow(QStringLiteral("&Framework:"), framework);
    auto* ancestor = new QComboBox(&dialog);
    ancestor->setObjectName(QStringLiteral("cbAncestor"));
    // An ancestor outside the registered list can be typed in; validate only asks that it be an
    // identifier.
    ancestor->setEditable(true);
    form->addRow(QStringLiteral("&Ancestor type:"), ancestor);
    auto* className = new QLineEdit(&dialog);
    className->setObjectName(QStringLiteral("edtClassName"));
    form->addRow(QStringLiteral("&Class Name:"), className);
    auto* page = new QLineEdit(QStringLiteral("Samples"), &dialog);
    page->setObjectName(QStringLiteral("edtPalettePage"));
    form->addRow(QStringLiteral("&Palette Page:"), page);
    auto* unit = new QLineEdit(&dialog);
    unit->setObjectName(QStringLiteral("edtUnitFile"));
    form->addRow(QStringLiteral("&Unit name:"), unit);
    layout->addLayout(form);
    QPushButton* ok = hwOkCancel(&dialog, layout)->button(QDialogButtonBox::Ok);

    // The class name follows the ancestor, and the unit the class name,
    // as long as each still holds what the wizard put there.
    QString autoClass, autoUnit;
    // Clearing and refilling the list changes the current text, so once the signals are connected
    // this already runs followAncestor. The empty text in between leaves the class name alone,
    // because followAncestor skips an empty base.
    const auto fillAncestors = [=] {
        QStringList list;
        creators.value(framework->currentIndex())->GetRegisteredComponents(list);
        list.sort(Qt::CaseInsensitive);
        ancestor->clear();
        ancestor->addItems(list);
    };
    // The size check keeps a bare "T" from becoming an empty name.
    const auto withoutT = [](const QString& s) {
        return s.startsWith(QLatin1Char('T')) && s.size() > 1 ? s.mid(1) : s;
    };
    const auto validate = [=] {
        ok->setEnabled(IsValidIdent(ancestor->currentText().trimmed()) && IsValidIdent(className->text().trimmed())
                       && !page->text().trimmed().isEmpty() && !unit->text().trimmed().isEmpty());
    };
    // autoUnit is captured by reference because connect stores a copy of the lambda, and all
    // copies must compare with the same last proposal. For class TButton1 the unit becomes
    // Button1.pas in StartupDirectory(). An emptied class name keeps the previous unit.
    const auto followClass = [=, &autoUnit] {
        const QString cls = className->text().trimmed();
        if (unit->text() == autoUnit && !cls.isEmpty()) {
            autoUnit = QDir(StartupDirectory()).filePath(withoutT(cls) + QStringLiteral(".pas"));
            unit->setText(autoUnit);
        }
        validate();
    };
    // Ancestor TButton proposes class TButton1, and setting that text triggers followClass, which
    // proposes the unit in turn. The edit and autoClass both start empty, so the first ancestor
    // counts as untouched. Once the user types another class name the two differ, and later
    // ancestors no longer overwrite it.
    const auto followAncestor = [=, &autoClass] {
        const QString base = ancestor->currentText().trimmed();
        if (className->text() == autoClass && !base.isEmpty()) {
            autoClass = QStringLiteral("T") + withoutT(base) + QStringLiteral("1");
            className->setText(autoClass);
        }
        validate();
    };
    QObject::connect(framework, &QComboBox::currentIndexChanged, &dialog, [=] {
        fillAncestors();
        followAncestor();
    });
    QObject::connect(ancestor, &QComboBox::currentTextChanged, &dialog, followAncestor);
    QObject::connect(className, &QLineEdit::textChanged, &dialog, followClass);
    QObject::connect(page, &QLineEdit::textChanged, &dialog, validate);
    QObject::connect(unit, &QLineEdit::textChanged, &dialog, validate);
    // The framework combo box was filled before its signal was connected, so the first list has to
    // be requested here. The followAncestor call after it also runs validate when the framework
    // registers no components and no text changes.
    fillAncestors();
    followAncestor();
    if (ShowModalForm(&dialog) != mrOk) return false;

    const IPtr<IFrameworkComponentCreator> creator = creators.value(framework->currentIndex());
    const IPtr<IInterface> made = creator->CreateComponent(
        ancestor->currentText().trimmed(), className->text().trimmed(), page->text().trimmed(), unit->text().trimmed());
    // A creator may return a source creator that wraps the module creator, or the module creator
    // itself. Both forms are accepted, and anything else ends in the exception below before a
    // module is created.
    const auto source = Supports<ISourceCreator>(made);
    const IPtr<IOTAModuleCreator> module = source ? source->GetCreator() : Supports<IOTAModuleCreator>(made);
    if (!module) throw Exception(QStringLiteral("The %1 framework made no component unit").arg(creator->GetCaption()));
    const auto services = kx::hostModuleServices();
    // The new unit is owned by the active project; without module services the owner stays null.
    const IPtr<IInterface> owner = services ? IPtr<IInterface>(services->GetActiveProject()) : IPtr<IInterface>();
    kx::hostModuleCreation()->CreateModule(IPtr<IOTACreator>(OwnedModuleCreator(module, owner)));
    qCInfo(lcOrnithHostCore) << "new component" << className->text() << "in" << unit->text();
    return true;
}

void ExecuteNewComponentWizard(const QString& Personality)
{
    // The result is dropped on both paths, so a caller cannot tell Cancel from success, though an
    // exception from the wizard still reaches it.
    if (kx::newComponentWizard()) {
        kx::newComponentWizard()(Personality);
        return;
    }
    kx::runNewComponentWizard(Personality);
}
