// ZUV forms inside Loom windows: the form container's hook hands
// characters, system keys and system commands to the Loom form around it,
// cancels that form's mouse capture on mouse activation, and designs
// nothing; the design surface asks the same first.
#include "RootFixture.h"

#include "mdformdesigner/ZuvFormContainer.h"
#include "mdformdesigner/ZuvFormHostWrappers.h"
#include "mdformdesigner/ZuvLoomInterop.h"

#include "loom/Controls.h"

#include <QKeyEvent>

namespace {

using namespace rootfixture;
using namespace ZuvFormContainer;
using namespace ZuvLoomInterop;

// The key events a Loom form's window gets.
class TKeyRecorder : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        keys << QStringLiteral("%1 %2%3 %4")
                    .arg(e->type() == QEvent::KeyPress ? u"down" : u"up")
                    .arg(k->modifiers() & Qt::AltModifier ? u"Alt+" : u"")
                    .arg(k->key() == Qt::Key_unknown ? QStringLiteral("?") : QKeySequence(k->key()).toString())
                    .arg(k->text());
        return true;
    }
    QStringList keys;
};

struct LoomInteropTest : Fixture {
    void TearDown() override
    {
        CloseFormDesignerEditor(QStringLiteral("/src/Unit1.zuv"));
        Fixture::TearDown();
    }
};

TEST_F(LoomInteropTest, TheContainerHandsKeysToTheLoomFormAroundItAndDesignsNothing)
{
    IPtr<IRoot> root = open();
    auto* designed = dynamic_cast<Zuv::TCustomForm*>(root->GetRootComponent());
    ASSERT_TRUE(designed);
    std::unique_ptr<TFormContainerForm> c(
        new TFormContainerForm(IPtr<IDesigner>(static_cast<IDesigner*>(&zuv(root))), nullptr));
    c->SetControl(designed);
    auto* wrapper = dynamic_cast<TZuvEditorFormDesignerWrapper*>(c->GetFormWrapper());
    ASSERT_TRUE(wrapper);

    // What the container's hook answers as a designer.
    IPtr<Zuv::IDesignerHook> hook = c->Designer();
    ASSERT_TRUE(dynamic_cast<TLoomInteropHelper*>(hook.get()));
    TComponent any;
    EXPECT_FALSE(hook->CanInsertComponent(&any));
    EXPECT_FALSE(hook->CanInsertComponent(designed));
    EXPECT_FALSE(hook->IsSelected(designed));
    EXPECT_FALSE(hook->IsView());
    EXPECT_FALSE(hook->GetHasFixedSize());
    EXPECT_EQ(hook->GetRoot(), nullptr);
    EXPECT_EQ(hook->UniqueName(QStringLiteral("Button")), QString());

    struct Case {
        unsigned msg;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        bool handled;
        const char* key; // what the Loom form gets; "" for nothing
    };
    const QList<Case> cases{
        {WM_SYSKEYDOWN, 'F', std::intptr_t(Zuv::KF_ALTDOWN), true, "down Alt+F "},
        {WM_SYSKEYUP, 'F', std::intptr_t(Zuv::KF_ALTDOWN | Zuv::KF_UP), true, "up Alt+F "},
        {Zuv::WM_KEYDOWN, 'E', std::intptr_t(Zuv::KF_ALTDOWN), true, "down Alt+E "},
        {Zuv::WM_KEYDOWN, 'E', 1, false, ""},
        {Zuv::WM_CHAR, 'x', 1, true, "down ? x"},
        {WM_SYSCOMMAND, SC_KEYMENU, 'h', true, "down Alt+H "},
        {Zuv::WM_LBUTTONDOWN, 1, 0, false, ""},
        {9999, 0, 0, false, ""},
    };
    const auto run = [&](Zuv::TCustomForm& form, QWidget* loomWindow, bool withHost) {
        TKeyRecorder recorder;
        if (loomWindow) loomWindow->installEventFilter(&recorder);
        for (const Case& k : cases) {
            recorder.keys.clear();
            Zuv::TMessage m{k.msg, k.wParam, k.lParam, 0};
            EXPECT_EQ(hook->IsDesignMsg(&form, m), withHost && k.handled) << k.msg << " " << k.wParam;
            EXPECT_EQ(recorder.keys.join(u'|'), withHost ? QString::fromLatin1(k.key) : QString()) << k.msg;
        }
        if (loomWindow) loomWindow->removeEventFilter(&recorder);
    };

    // Without a Loom form around it: nothing is handed over.
    run(*c, nullptr, false);

    ::TCustomForm loomForm;
    loomForm.Widget()->resize(800, 600);
    {
        TEditorFormDesigner editor(loomForm.ClientWidget());
        editor.Display(wrapper);
        ASSERT_EQ(LoomHostForm(c.get()), &loomForm);
        ASSERT_EQ(LoomHostForm(designed), &loomForm);
        run(*c, loomForm.Widget(), true);

        // Through the container's own messages: Alt+F typed on it.
        TKeyRecorder recorder;
        loomForm.Widget()->installEventFilter(&recorder);
        QKeyEvent altF(QEvent::KeyPress, Qt::Key_F, Qt::AltModifier);
        QCoreApplication::sendEvent(&c->Window(), &altF);
        EXPECT_TRUE(recorder.keys.contains(QStringLiteral("down Alt+F "))) << recorder.keys.join(u'|').toStdString();

        // The designed form's surface asks first: a character and Alt+key
        // go to the Loom form, a plain key stays with the designer.
        recorder.keys.clear();
        Zuv::TMessage ch{Zuv::WM_CHAR, 'q', 1, 0};
        designed->Dispatch(ch);
        Zuv::TMessage plain{Zuv::WM_KEYDOWN, 'Q', 1, 0};
        designed->Dispatch(plain);
        EXPECT_EQ(recorder.keys, QStringList{QStringLiteral("down ? q")});
        loomForm.Widget()->removeEventFilter(&recorder);

        // Mouse activation lets go of the Loom form's mouse capture.
        loomForm.Widget()->show();
        auto* captured = new QWidget(loomForm.ClientWidget());
        captured->show();
        captured->grabMouse();
        ASSERT_EQ(QWidget::mouseGrabber(), captured);
        Zuv::TMessage activate{Zuv::WM_MOUSEACTIVATE, 0, 0, 0};
        EXPECT_FALSE(hook->IsDesignMsg(c.get(), activate));
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        wrapper->HideDesigner();
        editor.Forget(wrapper);
        wrapper->Panel()->setParent(nullptr);
    }
    c->SetControl(nullptr);
}

} // namespace
