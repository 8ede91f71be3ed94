// The host's form designers, one per module file.
#include "hostdesign/FormDesigner.h"

#include <QList>

namespace {

// These references keep the designers alive until their file is opened anew or closeFormDesigners
// runs.
QList<IPtr<TFormDesigner>>& formDesigners()
{
    static QList<IPtr<TFormDesigner>> list;
    return list;
}

bool fdSame(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// Open design roots, by file (not owned: a root takes itself away).
QList<QPair<QString, IInterface*>>& listedDesigners()
{
    static QList<QPair<QString, IInterface*>> list;
    return list;
}

} // namespace

TFormDesigner::TFormDesigner(QString FileName, QString FormName, QString ClassName, QStringList Ancestors)
    : fileName_(std::move(FileName)), formName_(std::move(FormName)), className_(std::move(ClassName)),
      ancestors_(std::move(Ancestors))
{}

void TFormDesigner::SetFormName(const QString& Name)
{
    // The class name follows the form name: "MainForm" gives "TMainForm", replacing whatever class
    // name was set before.
    formName_ = Name;
    className_ = QStringLiteral("T") + Name;
}

bool TFormDesigner::HasComponent(const QString& Name)
{
    for (const QString& c : components_)
        if (fdSame(c, Name)) return true;
    return false;
}

void TFormDesigner::RenameClass(const QString& OldName, const QString& NewName)
{
    // Each rename is recorded as "Old=New", in call order, even when it concerns a class other
    // than the form's own.
    classRenames_ << OldName + u'=' + NewName;
    if (fdSame(className_, OldName)) className_ = NewName;
}

IPtr<IInterface> FindModuleDesigner(const QString& FileName)
{
    // Listed design roots take precedence over the form designers, and the backward search lets
    // the root listed last win when a file is listed twice.
    const auto& listed = listedDesigners();
    for (auto it = listed.crbegin(); it != listed.crend(); ++it)
        if (fdSame(it->first, FileName)) return IPtr<IInterface>(it->second);
    for (const IPtr<TFormDesigner>& d : formDesigners())
        if (fdSame(d->FileName(), FileName)) return IPtr<IInterface>(static_cast<IForm*>(d.get()));
    return {};
}

void ListModuleDesigner(const QString& FileName, IInterface* Designer)
{
    // The list holds a bare pointer, so a root has to call UnlistModuleDesigner before it is
    // destroyed.
    if (Designer) listedDesigners() << qMakePair(FileName, Designer);
}

void UnlistModuleDesigner(IInterface* Designer)
{
    // Entries are matched by pointer, so a root listed under several names loses them all.
    listedDesigners().removeIf([&](const QPair<QString, IInterface*>& e) { return e.second == Designer; });
}

namespace kx {

IPtr<TFormDesigner> openFormDesigner(const QString& FileName, const QString& FormName, const QString& ClassName,
                                     const QStringList& Ancestors)
{
    auto& list = formDesigners();
    // An earlier designer of the same file, compared without case, is dropped first, which keeps
    // one designer per file in the list. A caller still holding the old one keeps it alive.
    list.removeIf([&](const IPtr<TFormDesigner>& d) { return fdSame(d->FileName(), FileName); });
    IPtr<TFormDesigner> d(new TFormDesigner(FileName, FormName, ClassName, Ancestors));
    list << d;
    return d;
}

void closeFormDesigners() { formDesigners().clear(); }

} // namespace kx
