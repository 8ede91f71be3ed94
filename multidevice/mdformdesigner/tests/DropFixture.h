// The fixture of the drop tests: a form with a panel holding a label, and
// a timer, open in the root designer, with its surface's drop target.
#pragma once

#include "RootFixture.h"

#include "mdformdesigner/ZuvDropTarget.h"
#include "mdformdesigner/ZuvSurface.h"

namespace dropfixture {

inline const QByteArray kPanelForm = "object Form1: TForm\r\n  ClientHeight = 300\r\n  ClientWidth = 400\r\n"
                                     "  object Panel1: TLayout\r\n    Position.X = 100\r\n    Position.Y = 50\r\n"
                                     "    Size.Width = 200\r\n    Size.Height = 150\r\n"
                                     "    object Label1: TText\r\n      Position.X = 10\r\n      Position.Y = 10\r\n"
                                     "      Size.Width = 60\r\n      Size.Height = 20\r\n    end\r\n  end\r\n"
                                     "  object Timer1: TTimer\r\n  end\r\nend\r\n";

struct DropFixture : rootfixture::Fixture {
    void SetUp() override
    {
        Fixture::SetUp();
        root = open(kPanelForm);
        surface = dynamic_cast<ZuvSurface::TZuvDesignSurface*>(zuv(root).DesignSurface().get());
        ASSERT_TRUE(surface && surface->DropTarget());
        target = surface->DropTarget();
    }
    QPointF position(const char* name)
    {
        Zuv::TControl* c = control(root, name);
        return c ? QPointF(c->Position.X(), c->Position.Y()) : QPointF(-1, -1);
    }
    // Whether every icon takes the mouse.
    bool iconsTakeTheMouse()
    {
        for (const IPtr<ZuvSurface::IComponentIcon>& icon : surface->Icons())
            if (!icon->GetVisual()->HitTest) return false;
        return true;
    }
    IPtr<IRoot> root;
    ZuvSurface::TZuvDesignSurface* surface = nullptr;
    ZuvSurface::TZuvDesignerDropTarget* target = nullptr;
};

} // namespace dropfixture
