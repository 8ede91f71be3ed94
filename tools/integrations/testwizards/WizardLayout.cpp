/*
 * Builds the frame of a wizard dialog, fills its pages and keeps the caption and buttons in step
 * with the page shown. A caller builds the frame first, adds pages to the stack it gets back, and
 * puts rows into each page's layout. It then calls showStep whenever the current page changes,
 * because nothing here connects the stack or the buttons to any action. Widgets are made with a Qt
 * parent, so the dialog deletes them and Frame holds only borrowed pointers.
 */
#include "WizardLayout.h"

#include "testwizards/TestProjectWizardForm.h"

#include "hostdesign/HelpIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/PackageResources.h"

#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace WizardLayout {

Frame buildFrame(QDialog* Form, int Width, int Height)
{
    Frame f;
    Form->resize(Width, Height);
    Form->setMinimumSize(Width, Height);
    // This replaces the whole flag set, so minimise and maximise buttons are not requested. Qt
    // hides a visible widget on this call, so build the frame before the dialog is shown.
    Form->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(Form);
    auto* body = new QHBoxLayout;
    auto* picture = new QLabel(Form);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setFixedSize(150, 315);
    picture->setFrameShape(QFrame::Panel);
    if (const QString path = kx::findPackageResource(QString::fromLatin1(kx::rtBitmap), QStringLiteral("TESTWIZARD"));
        !path.isEmpty())
        picture->setPixmap(QPixmap(path));
    body->addWidget(picture, 0, Qt::AlignTop);
    f.pages = new QStackedWidget(Form);
    f.pages->setObjectName(QStringLiteral("WizardPages"));
    body->addWidget(f.pages, 1);
    outer->addLayout(body, 1);
    auto* bevel = new QFrame(Form);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    outer->addWidget(bevel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, Form);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default and would take Enter while focused. With that
        // off, Enter goes to the button showStep makes the default.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    f.prev = button("PrevButton", QStringLiteral("< &Back"));
    f.next = button("NextButton", QStringLiteral("&Next >"));
    f.next->setToolTip(QStringLiteral("Move to next wizard step"));
    f.finish = button("FinishButton", QStringLiteral("&Finish"));
    f.cancel = button("CancelButton", QStringLiteral("Cancel"));
    f.help = button("HelpButton", QStringLiteral("Help"));
    outer->addLayout(buttons);
    return f;
}

QWidget* addPage(QStackedWidget* Pages, const QString& Name, const QString& Title, const QString& Text,
                 QVBoxLayout** Rows)
{
    auto* page = new QWidget(Pages);
    page->setObjectName(Name);
    auto* rows = new QVBoxLayout(page);
    auto* title = new QLabel(Title, page);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    rows->addWidget(title);
    auto* text = new QLabel(Text, page);
    text->setWordWrap(true);
    rows->addWidget(text);
    Pages->addWidget(page);
    *Rows = rows;
    return page;
}

void addRow(QVBoxLayout* Rows, const QString& Label, QWidget* Field, const QString& Hint)
{
    auto* label = new QLabel(Label, Field->parentWidget());
    // With a buddy set, an & shortcut in the label text moves the focus to the field.
    label->setBuddy(Field);
    Rows->addWidget(label);
    Rows->addWidget(Field);
    if (!Hint.isEmpty()) Field->setToolTip(Hint);
}

void showHelp(int Context)
{
    if (const auto help = Supports<IOTAHelpServices>(KestrixIDEServices())) help->ShowContextHelp(Context);
}

void showStep(QDialog* Form, const Frame& F, const QString& What)
{
    // The stack counts from 0, so index 2 of 3 pages gives page 3, the last. An empty stack has
    // index -1, giving page 0 of 0.
    const int page = F.pages->currentIndex() + 1;
    const int count = F.pages->count();
    Form->setWindowTitle(TestProjectWizardForm::sWizardCaption.arg(What).arg(page).arg(count));
    const bool last = page == count;
    F.finish->setDefault(last);
    F.next->setDefault(!last);
    F.prev->setEnabled(page > 1);
}

} // namespace WizardLayout
