// The value editors of style-sheet completion and the unit dialog
// TUnitEditorForm (a form of the dialog service: scripts fill "ValueEdit",
// choose in "UnitCombo" and press OK).
#include "markupcompletion/CSSParser.h"

#include "hostcontrols/WebColorDlg.h"
#include "loom/Dialogs.h"
#include "webpagedialogs/HTMLSelectURLDlg.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Runs a modal dialog and leaves the chosen text in Value as UTF-8, with the result telling
// whether the user accepted. The URL and colour editors empty Value on cancel, while the unit
// editor leaves it untouched, so a caller should look at the result before using Value.
bool TCSSURIEditor::Execute()
{
    TSelectURLDialog dlg;
    // Has to be set before Execute, so that the dialog starts in the folder of the module's file.
    dlg.InitialDir = QFileInfo(dlg.ModuleFileName()).path();
    const bool accepted = dlg.Execute();
    Value = accepted ? dlg.PreviewURL().toUtf8() : QByteArray();
    return accepted;
}

bool TCSSColorEditor::Execute()
{
    TWebColorDlg dlg;
    const bool accepted = dlg.Execute();
    Value = accepted ? dlg.SelectedColor.toUtf8() : QByteArray();
    return accepted;
}

bool TCSSUnitEditor::Execute()
{
    // The form is on the stack and owns its widgets through their parents, so they must be read
    // before this method returns.
    QDialog form;
    form.setObjectName(QStringLiteral("UnitEditorForm"));
    form.setWindowTitle(QStringLiteral("Unit"));
    form.resize(283, 112);
    auto* layout = new QVBoxLayout(&form);
    auto* bevel = new QFrame(&form);
    bevel->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(bevel);
    inner->addWidget(new QLabel(QStringLiteral("Value:"), bevel));
    auto* value = new QLineEdit(QStringLiteral("0"), bevel);
    value->setObjectName(QStringLiteral("ValueEdit"));
    // The up-down button steps the number in the value field.
    auto* upDown = new QSpinBox(bevel);
    upDown->setObjectName(QStringLiteral("UpDown1"));
    upDown->setRange(0, 100);
    // The link runs one way. Typing in the field does not move the spin box, and its range of 0 to
    // 100 does not limit what is typed.
    QObject::connect(upDown, &QSpinBox::valueChanged, value, [value](int V) { value->setText(QString::number(V)); });
    inner->addWidget(value);
    inner->addWidget(upDown);
    inner->addWidget(new QLabel(QStringLiteral("Units:"), bevel));
    auto* units = new QComboBox(bevel);
    units->setObjectName(QStringLiteral("UnitCombo"));
    units->setEditable(false);
    for (int i = 0; i < UnitList.Count(); ++i) units->addItem(QString::fromUtf8(UnitList.GetItem(i)));
    inner->addWidget(units);
    layout->addWidget(bevel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &form);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    // Closes with mrOk because that is the value the result of ShowModalForm is compared with
    // below.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &form, [&form] { form.done(mrOk); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &form, [&form] { form.done(mrCancel); });
    layout->addWidget(buttons);
    value->setFocus();
    if (ShowModalForm(&form) != mrOk) return false;
    Value = value->text().toUtf8();
    // Number and unit are joined without a blank, so "12" and "px" give "12px". With an empty unit
    // list the number stands alone.
    if (units->count() > 0) Value += units->currentText().toUtf8();
    return true;
}
