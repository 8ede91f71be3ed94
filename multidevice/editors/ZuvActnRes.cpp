/*
 * Builds a data module from a form text held in the source and hands out its actions as defaults
 * by class. The constructor streams the text into the module and then picks out the action list,
 * which DefaultOf searches. StandardActionsClass supplies the class record whose Create function
 * makes such a module for a given owner.
 */
#include "mdcontroleditors/ZuvActnRes.h"

#include "rtl/ObjectStream.h"
#include "zuv/Registration.h"

namespace {

// The module's form: one action list and a preconfigured instance of each
// standard action it offers.
constexpr char kStandardActionsForm[] = R"(object StandardActions: TStandardActions
  Height = 150
  Width = 215
  object ActionList: TActionList
  end
  object ViewAction1: TViewAction
    ActionList = ActionList
    Category = 'View'
    Text = 'ViewAction1'
  end
  object VirtualKeyboard1: TVirtualKeyboard
    ActionList = ActionList
    Category = 'Edit'
    Text = 'On-Screen Keyboard'
  end
  object FileExit1: TFileExit
    ActionList = ActionList
    Category = 'File'
    Hint = 'Quit|Quits the application'
    ImageIndex = 43
  end
  object FileHideApp1: TFileHideApp
    ActionList = ActionList
    Category = 'File'
    Hint = 'Hide|Hide current application'
  end
  object WindowClose1: TWindowClose
    ActionList = ActionList
    Category = 'Window'
    Hint = 'Close Window|Close active form'
  end
  object FileHideAppOthers1: TFileHideAppOthers
    ActionList = ActionList
    Category = 'File'
    Hint = 'Hide Others|Hide all other applications'
  end
end
)";

} // namespace

TStandardActions::TStandardActions(TComponent* owner) : Zuv::TDataModule(owner)
{
    // Declared ahead of the reading because it lasts until the constructor ends, so the text's
    // class names are resolved while it is in force.
    Zuv::TZuvClassGroupScope group;
    ReadRootComponent(ObjectTextToBinary(QByteArray(kStandardActionsForm)), 0, this);
    // Null if the name is not found or belongs to another type; DefaultOf checks for that.
    ActionList = dynamic_cast<Zuv::TActionList*>(FindComponent(QStringLiteral("ActionList")));
}

// The match is on the exact class, so a descendant does not count, and the first in list order
// wins. The class of TFileExit gives FileExit1 with its image index 43.
Zuv::TCustomAction* TStandardActions::DefaultOf(TPersistentClass actionClass) const
{
    if (!ActionList) return nullptr;
    for (Zuv::TCustomAction* a : ActionList->Actions())
        if (ClassOf(*a) == actionClass) return a;
    return nullptr;
}

TPersistentClass StandardActionsClass()
{
    // Filled on the first call and then kept, so later calls return the same address.
    static const TPersistentClassInfo info = [] {
        TPersistentClassInfo c;
        c.ClassName = "TStandardActions";
        c.Parent = Zuv::FindZuvClass(QStringLiteral("TDataModule"));
        c.Create = [](TComponent* owner) -> TComponent* { return new TStandardActions(owner); };
        return c;
    }();
    return &info;
}
