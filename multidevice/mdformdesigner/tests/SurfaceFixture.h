// A designed ZUV form with its root designer and design surface, for the
// tests of the surface's items, handles, drag boxes and input handling.
#pragma once

#include "mdformdesigner/ZuvGrabHandles.h"
#include "mdformdesigner/ZuvRootDesigner.h"
#include "mdformdesigner/ZuvSurface.h"
#include "mdformdesigner/ZuvSurfaceItems.h"

#include "zuv/Shapes.h"

#include <gtest/gtest.h>

template <class Form>
struct SurfaceFixtureOf : ::testing::Test {
    SurfaceFixtureOf()
    {
        form.SetName(QStringLiteral("Form1"));
        form.SetClientSize(400, 300);
        form.SetDesign(true, true);
        designer = IPtr<TRootDesigner>(new TRootDesigner(&form));
        hostForm = IPtr<IHostForm>(new ZuvRootDesigner::TZuvHostFormWrapper(&form, {}));
        surface = ZuvSurface::GetZuvDesignSurface(hostForm, &form, &form, nullptr, {}, designer.get());
        self = dynamic_cast<ZuvSurface::TZuvDesignSurface*>(surface.get());
        // The plain root designer tells its selection to the surface.
        designer->OnSelectionChanged = [this](const IPtr<IDesignerSelections>&) {
            if (self) self->SelectionChanged();
        };
    }
    ~SurfaceFixtureOf() override
    {
        designer->OnSelectionChanged = nullptr;
        if (self) self->Close();
    }
    template <class T = Zuv::TLayout>
    T* add(const QString& name, TZuvObject* parent, double x, double y, double w, double h)
    {
        auto* c = new T(&form);
        c->SetName(name);
        c->SetParent(parent ? parent : &form);
        c->SetBounds(x, y, w, h);
        c->SetDesign(true, true);
        return c;
    }
    IPtr<IItem> item(TPersistent* p) { return self->GetItem(p); }
    // The form's messages as the user's mouse and keys make them.
    void send(unsigned msg, QPoint p, std::uintptr_t keys = 0)
    {
        Zuv::TMessage m{msg, keys, std::intptr_t((p.y() & 0xFFFF) << 16 | (p.x() & 0xFFFF)), 0};
        form.Dispatch(m);
    }
    void drag(QPoint from, QPoint to, std::uintptr_t keys = 0)
    {
        send(Zuv::WM_LBUTTONDOWN, from, keys | 1);
        send(Zuv::WM_MOUSEMOVE, (from + to) / 2, keys | 1);
        send(Zuv::WM_MOUSEMOVE, to, keys | 1);
        send(Zuv::WM_LBUTTONUP, to, keys);
    }
    void key(int vk, Zuv::TShiftState shift)
    {
        Zuv::SetKeyboardModifiers(shift);
        Zuv::TMessage m{Zuv::WM_KEYDOWN, std::uintptr_t(vk), 1, 0};
        form.Dispatch(m);
        Zuv::SetKeyboardModifiers(0);
    }
    QList<TPersistent*> selection() { return self->Selection(); }

    Form form;
    IPtr<TRootDesigner> designer;
    IPtr<IHostForm> hostForm;
    IPtr<IComponentDesignSurface> surface;
    ZuvSurface::TZuvDesignSurface* self = nullptr;
};

// On a 2D form.
using SurfaceFixture = SurfaceFixtureOf<Zuv::TForm>;
