#include "mdcontroleditors/ZuvActnRes.h"

#include "zuv/Registration.h"

namespace {

template <class T>
T* action(TStandardActions* module, const char* name, const char* category, const char* text, const char* hint,
          int imageIndex = -1)
{
    auto* a = new T(module);
    a->SetName(QString::fromLatin1(name));
    a->Category = QString::fromLatin1(category);
    a->Text = QString::fromUtf8(text);
    a->Hint = QString::fromUtf8(hint);
    a->ImageIndex = imageIndex;
    module->ActionList->AddAction(a);
    return a;
}

} // namespace

TStandardActions::TStandardActions(TComponent* owner) : Zuv::TDataModule(owner)
{
    SetName(QStringLiteral("StandardActions"));
    Width = 215;
    Height = 150;
    ActionList = new Zuv::TActionList(this);
    ActionList->SetName(QStringLiteral("ActionList"));
    action<Zuv::TViewAction>(this, "ViewAction1", "View", "ViewAction1", "");
    action<Zuv::TVirtualKeyboard>(this, "VirtualKeyboard1", "Edit", "On-Screen Keyboard", "");
    action<Zuv::TFileExit>(this, "FileExit1", "File", "", "Quit|Quits the application", 43);
    action<Zuv::TFileHideApp>(this, "FileHideApp1", "File", "", "Hide|Hide current application");
    action<Zuv::TWindowClose>(this, "WindowClose1", "Window", "", "Close Window|Close active form");
    action<Zuv::TFileHideAppOthers>(this, "FileHideAppOthers1", "File", "", "Hide Others|Hide all other applications");
}

Zuv::TCustomAction* TStandardActions::DefaultOf(TPersistentClass actionClass) const
{
    if (!ActionList) return nullptr;
    for (Zuv::TCustomAction* a : ActionList->Actions())
        if (ClassOf(*a) == actionClass) return a;
    return nullptr;
}

TPersistentClass StandardActionsClass()
{
    static const TPersistentClassInfo info = [] {
        TPersistentClassInfo c;
        c.ClassName = "TStandardActions";
        c.Parent = Zuv::FindZuvClass(QStringLiteral("TDataModule"));
        c.Create = [](TComponent* owner) -> TComponent* { return new TStandardActions(owner); };
        return c;
    }();
    return &info;
}
