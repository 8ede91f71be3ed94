// The form type of the form translator (".ofm" forms, ".ofn" notes) with its
// localizable-property test, and the designer form: a generic form of the
// class library's standard controls that a binary form file is read into.
#include "formfiletranslator/PolyxOFMViewer.h"

#include "formfiletranslator/PolyxOFMCommon.h"

#include "hostcore/Registrations.h"
#include "hostdesign/PropertyCategories.h"
#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxStrs.h"

#include "rtl/Exceptions.h"
#include "rtl/ObjectStream.h"

#include <QEvent>
#include <QFile>
#include <QWidget>

namespace {

TPolyxDesignerFactory& designerFactory()
{
    static TPolyxDesignerFactory factory;
    return factory;
}

IPtr<IPolyxFormType> gFormType;
kx::RegistrationHandle gFormTypeRegistration;

// Calls the notifier when the user closes the form's window.
class OFMCloseFilter : public QObject {
public:
    OFMCloseFilter(QObject* parent, std::function<void()> closed) : QObject(parent), closed_(std::move(closed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && closed_) closed_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> closed_;
};

TCustomForm* newGenericForm()
{
    RegisterStandardControls();
    TPersistentClass cls = FindClass(QStringLiteral("TForm"));
    return dynamic_cast<TCustomForm*>(cls->Create(nullptr));
}

} // namespace

TPolyxDesignerFactory SetPolyxDesignerFactory(TPolyxDesignerFactory factory)
{
    TPolyxDesignerFactory old = std::move(designerFactory());
    designerFactory() = std::move(factory);
    return old;
}

bool PolyxSetFormPropValue(TCustomForm& form, const QString& objectName, const QString& propName, const QString& value)
{
    TComponent* target =
        objectName.compare(form.Name(), Qt::CaseInsensitive) == 0 ? &form : form.FindComponent(objectName);
    if (!target || propName.isEmpty()) return false;
    try {
        return SetPropertyText(*target, propName, value);
    } catch (const Exception&) {
        return false; // conversion errors of the class library are ignored
    }
}

// --- TPolyxFormType ---

IPtr<IPolyxDesignerForm> TPolyxFormType::CreateDesignerForm(bool designMode)
{
    return IPtr<IPolyxDesignerForm>(new TPolyxDesignerForm(designMode));
}

bool TPolyxFormType::IsLocalizable(const QString& className, const QString& propName, const QString& propPath)
{
    bool result = true;
    try {
        TPersistentClass cls = GetClass(className);
        if (!cls || !RegisteredComponents || RegisteredComponents->IndexOfObject(cls) < 0) return result;
        const TPropInfo* p = cls->FindProperty(propName.toUtf8());
        if (!p) return result;
        if (p->Kind == pkClass) {
            const QString last = propPath.section(QLatin1Char('.'), -1);
            result = IsPropertyInCategory(sLocalizableCategoryName, QString::fromUtf8(p->TypeName), last);
        } else {
            result = IsPropertyInCategory(sLocalizableCategoryName, className, propName);
        }
    } catch (const Exception&) {
        // The answer stays as it was.
    }
    return result;
}

// --- TPolyxDesignerForm ---

TPolyxDesignerForm::TPolyxDesignerForm(bool designMode) : FDesignMode(designMode), FForm(newGenericForm()) {}

TPolyxDesignerForm::~TPolyxDesignerForm() { Release(); }

TCustomForm& TPolyxDesignerForm::form()
{
    if (!FForm) throw Exception(QStringLiteral("The form was released"));
    return *FForm;
}

void TPolyxDesignerForm::CreateDesigner(const QString& rootName)
{
    if (designerFactory()) FDesigner = designerFactory()(form(), rootName);
}

void TPolyxDesignerForm::Release()
{
    FDesigner = {};
    FForm.reset();
}

void TPolyxDesignerForm::LoadFromFile(const QString& fileName, std::uint32_t lcid, bool original)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    const QByteArray binary = f.readAll();
    f.close();

    // A new form takes the file; the one held so far stays until it is read.
    std::unique_ptr<TCustomForm> fresh(newGenericForm());
    TComponentReadEvents events;
    // Class substitution for wide text is the identity under Qt (see the
    // header); a class nobody registered becomes a placeholder.
    events.OnFindComponentClass = [](const QString& className) { return PlaceholderClass(className); };
    events.OnError = [](const QString&, bool& handled) { handled = true; };
    try {
        // A bare binary stream or a form resource (as the creator writes).
        qsizetype pos = 0;
        if (!binary.startsWith(kFilerSignature)) ReadResHeader(binary, pos);
        if (binary.mid(pos, 4) != kFilerSignature) throw EReadError(QStringLiteral("Invalid stream format"));
        ReadRootComponent(binary, pos, fresh.get(), events);
    } catch (const Exception& e) {
        throw EReadError(QStringLiteral("Cannot read form \"%1\": %2").arg(fileName, e.Message()));
    }

    TCustomForm& form = *fresh;
    // A root that takes its parent's font gets the grid font of its language.
    if (form.ParentFont() && PolyxGridFonts) {
        if (const TFont* font = PolyxGridFonts->GetFont(lcid)) {
            form.Font().Font = *font;
            form.Font().Height = -(font->Size * 96 + 36) / 72;
            form.Font().Changed();
        }
    }
    // An MDI child is shown as an ordinary window.
    if (form.FormStyle == TCustomForm::fsMDIChild) form.FormStyle = TCustomForm::fsNormal;

    QWidget* w = form.Widget();
    const bool tool = form.BorderStyle == TCustomForm::bsToolWindow || form.BorderStyle == TCustomForm::bsSizeToolWin;
    if (!original && tool) {
        // Sizeable, with the client area it had.
        const int cw = form.ClientWidth(), ch = form.ClientHeight();
        form.BorderStyle = TCustomForm::bsSizeable;
        form.SetClientWidth(cw);
        form.SetClientHeight(ch);
    }
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                            | Qt::WindowCloseButtonHint;
    if (form.BorderStyle == TCustomForm::bsToolWindow || form.BorderStyle == TCustomForm::bsSizeToolWin)
        flags |= Qt::Tool;
    w->setWindowFlags(flags);
    form.BorderIcons = 7; // system menu, minimize, maximize
    form.SetEnabled(true);
    // The stored position stays; only sizeable forms can be resized.
    form.SetBounds(form.Left(), form.Top(), form.Width(), form.Height());
    if (form.BorderStyle != TCustomForm::bsSizeable && form.BorderStyle != TCustomForm::bsSizeToolWin)
        w->setFixedSize(w->size());

    FDesigner = {};
    FForm = std::move(fresh);
    if (!original) {
        FForm->Tag = 1;
        CreateDesigner(FForm->Name());
    }
    if (FNotifier) hookClose();
}

int TPolyxDesignerForm::GetLeft() { return form().Widget()->x(); }
int TPolyxDesignerForm::GetTop() { return form().Widget()->y(); }
int TPolyxDesignerForm::GetWidth() { return form().Widget()->width(); }
int TPolyxDesignerForm::GetHeight() { return form().Widget()->height(); }
void TPolyxDesignerForm::SetLeft(int value) { form().Widget()->move(value, form().Widget()->y()); }
void TPolyxDesignerForm::SetTop(int value) { form().Widget()->move(form().Widget()->x(), value); }
void TPolyxDesignerForm::SetWidth(int value) { form().Widget()->resize(value, form().Widget()->height()); }
void TPolyxDesignerForm::SetHeight(int value) { form().Widget()->resize(form().Widget()->width(), value); }

bool TPolyxDesignerForm::GetStayOnTop() { return form().Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

bool TPolyxDesignerForm::GetVisible() { return form().Widget()->isVisible(); }

void TPolyxDesignerForm::SetStayOnTop(bool value)
{
    QWidget* w = form().Widget();
    if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == value) return;
    const bool visible = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, value);
    form().FormStyle = value ? TCustomForm::fsStayOnTop : TCustomForm::fsNormal;
    // Changing the flags hides a shown window.
    if (visible) w->show();
}

void TPolyxDesignerForm::SetVisible(bool value) { form().Widget()->setVisible(value); }

void TPolyxDesignerForm::SetNotifier(const IPtr<IPolyxDesignerFormNotifier>& notifier)
{
    FNotifier = notifier;
    hookClose();
}

void TPolyxDesignerForm::hookClose()
{
    if (!FForm) return;
    delete FCloseFilter.data();
    QWidget* w = FForm->Widget();
    const bool original = FForm->Tag == 0;
    auto* filter = new OFMCloseFilter(w, [this, original] {
        if (FNotifier) FNotifier->FormClosed(original);
    });
    w->installEventFilter(filter);
    FCloseFilter = filter;
}

// --- registration ---

void PolyxOFMFormType::initialization()
{
    gFormType = IPtr<IPolyxFormType>(new TPolyxFormType);
    if (PolyxFormTypes()) {
        PolyxFormTypes()->RegisterFormType(gFormType);
        gFormTypeRegistration = kx::RegistrationHandle([formType = gFormType] {
            if (PolyxFormTypes()) PolyxFormTypes()->UnregisterFormType(formType);
        });
    }
    // Outside the IDE the class library's standard classes are registered
    // here, so that forms can be read without the host.
    if (!InIDE) RegisterStandardControls();
}

void PolyxOFMFormType::finalization()
{
    gFormTypeRegistration.reset();
    gFormType = {};
    designerFactory() = {};
}
