// The ZUV design surface against a plain Qt graphics scene, offscreen, on
// a designed form of CONTROLS controls (default 1,000: panels holding
// buttons and labels, nested two deep): load the form, select all, move the
// selection by one unit with the keyboard, undo the move.  The scene holds
// the same tree of rectangle items with selection flags and moves through
// a QUndoStack.  Prints each step's median milliseconds over ROUNDS rounds
// for both, and each ratio against the goal of 2.
//   QT_QPA_PLATFORM=offscreen bench_designsurface [CONTROLS] [ROUNDS] [both|surface|scene|floor]
// With "surface" or "scene" only that half runs (one half per process, so
// that whole processes can be paired against each other); the ratios then
// read 0.  With "floor" it prints what the class library's own objects cost
// without the surface: the 1,000 controls made by their constructors alone;
// made, named, put into their parents and placed by hand (no stream); the
// form read from the stream; and the surface made over a read form.
#include "Median.h"
#include "mdformdesigner/ZuvRootDesigner.h"
#include "mdformdesigner/ZuvSurface.h"

#include "loom/Classes.h"
#include "zuv/Registration.h"
#include "zuv/Shapes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The form's tree: every tenth control a panel at the top level, the next
// one a panel inside it, the rest buttons and labels inside the panels.
struct Node {
    int parent; // -1: the form
    int kind;   // 0 panel, 1 button, 2 label
    QRect rect;
};

std::vector<Node> makeTree(int count)
{
    std::vector<Node> nodes;
    int outer = -1, inner = -1;
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 0) {
            nodes.push_back({-1, 0, QRect((i / 10 % 20) * 48, (i / 200) * 96, 44, 90)});
            outer = i;
        } else if (i % 10 == 1) {
            nodes.push_back({outer, 0, QRect(2, 2, 40, 86)});
            inner = i;
        } else {
            nodes.push_back({inner, i % 2 ? 1 : 2, QRect(2, 2 + (i % 10 - 2) * 10, 36, 8)});
        }
    }
    return nodes;
}

QByteArray makeFormStream(const std::vector<Node>& nodes)
{
    Zuv::TZuvClassGroupScope group;
    Zuv::TForm form;
    form.SetName(QStringLiteral("Form1"));
    form.SetClientSize(1000, 800);
    std::vector<Zuv::TControl*> made;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        Zuv::TControl* c = n.kind == 0   ? static_cast<Zuv::TControl*>(new Zuv::TLayout(&form))
                           : n.kind == 1 ? static_cast<Zuv::TControl*>(new Zuv::TRectangle(&form))
                                         : static_cast<Zuv::TControl*>(new Zuv::TText(&form));
        c->SetName(QStringLiteral("%1%2").arg(n.kind == 0 ? "Panel" : n.kind == 1 ? "Button" : "Label").arg(i));
        c->SetParent(n.parent < 0 ? static_cast<TZuvObject*>(&form) : made[size_t(n.parent)]);
        c->SetBounds(n.rect.x(), n.rect.y(), n.rect.width(), n.rect.height());
        made.push_back(c);
    }
    return WriteRootComponent(form);
}

using kx::bench::median;

struct Times {
    std::vector<double> load, select, move, undo;
};

double msSince(QElapsedTimer& t)
{
    const double ms = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return ms;
}

void surfaceRound(const QByteArray& stream, int count, Times& times)
{
    QElapsedTimer t;
    t.start();
    std::unique_ptr<TComponent> root;
    {
        Zuv::TZuvClassGroupScope group;
        root.reset(ReadRootComponent(stream, 0, nullptr));
    }
    auto* form = dynamic_cast<Zuv::TForm*>(root.get());
    IPtr<TRootDesigner> designer(new TRootDesigner(form));
    IPtr<IHostForm> hostForm(new ZuvRootDesigner::TZuvHostFormWrapper(form, {}));
    IPtr<IComponentDesignSurface> surface =
        ZuvSurface::GetZuvDesignSurface(hostForm, form, form, nullptr, {}, designer.get());
    auto* self = dynamic_cast<ZuvSurface::TZuvDesignSurface*>(surface.get());
    designer->OnSelectionChanged = [self](const IPtr<IDesignerSelections>&) { self->SelectionChanged(); };
    times.load.push_back(msSince(t));

    // Every control of the form, as the scene's items are every item: what
    // the designer's Select All takes, the components the form owns.
    IPtr<IDesignerSelections> all(new TDesignerSelections);
    for (TComponent* c : form->ComponentList()) all->Add(c);
    designer->SetSelections(all);
    times.select.push_back(msSince(t));

    self->InputHandler().KeyDown(TDesignInputHandler::vkRight, TDesignInputHandler::ssCtrl);
    times.move.push_back(msSince(t));

    self->UndoStack().undo();
    times.undo.push_back(msSince(t));
    if (self->GetItemsCount() != count) std::fprintf(stderr, "selected %d of %d\n", self->GetItemsCount(), count);
    designer->OnSelectionChanged = nullptr;
    self->Close();
}

class MoveCommand : public QUndoCommand {
public:
    MoveCommand(QList<QGraphicsItem*> items, QPointF by) : items_(std::move(items)), by_(by) {}
    void redo() override
    {
        for (QGraphicsItem* i : items_) i->moveBy(by_.x(), by_.y());
    }
    void undo() override
    {
        for (QGraphicsItem* i : items_) i->moveBy(-by_.x(), -by_.y());
    }

private:
    QList<QGraphicsItem*> items_;
    QPointF by_;
};

void sceneRound(const std::vector<Node>& nodes, Times& times)
{
    QElapsedTimer t;
    t.start();
    QGraphicsScene scene(0, 0, 1000, 800);
    QUndoStack undo;
    std::vector<QGraphicsRectItem*> made;
    for (const Node& n : nodes) {
        auto* item = new QGraphicsRectItem(0, 0, n.rect.width(), n.rect.height(),
                                           n.parent < 0 ? nullptr : made[size_t(n.parent)]);
        item->setPos(n.rect.topLeft());
        item->setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable);
        if (n.parent < 0) scene.addItem(item);
        made.push_back(item);
    }
    times.load.push_back(msSince(t));
    for (QGraphicsRectItem* item : made) item->setSelected(true);
    times.select.push_back(msSince(t));
    undo.push(new MoveCommand(scene.selectedItems(), {1, 0}));
    times.move.push_back(msSince(t));
    undo.undo();
    times.undo.push_back(msSince(t));
}

// The floor under the load: the class library's own costs, each timed
// alone, the objects freed outside the timing.
void floorRounds(const QByteArray& stream, const std::vector<Node>& nodes, int rounds)
{
    std::vector<double> made, placed, read, surfaced;
    auto make = [](const Node& n, TComponent* owner) -> Zuv::TControl* {
        if (n.kind == 0) return new Zuv::TLayout(owner);
        if (n.kind == 1) return new Zuv::TRectangle(owner);
        return new Zuv::TText(owner);
    };
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        {
            auto form = std::make_unique<Zuv::TForm>();
            t.start();
            for (const Node& n : nodes) make(n, form.get());
            made.push_back(msSince(t));
        }
        {
            auto form = std::make_unique<Zuv::TForm>();
            std::vector<Zuv::TControl*> controls;
            controls.reserve(nodes.size());
            t.start();
            for (const Node& n : nodes) {
                Zuv::TControl* c = make(n, form.get());
                c->SetName(QStringLiteral("Control%1").arg(controls.size()));
                c->SetParent(n.parent < 0 ? static_cast<TZuvObject*>(form.get()) : controls[size_t(n.parent)]);
                c->SetBounds(n.rect.x(), n.rect.y(), n.rect.width(), n.rect.height());
                controls.push_back(c);
            }
            placed.push_back(msSince(t));
        }
        {
            std::unique_ptr<TComponent> root;
            t.start();
            {
                Zuv::TZuvClassGroupScope group;
                root.reset(ReadRootComponent(stream, 0, nullptr));
            }
            read.push_back(msSince(t));
            auto* form = dynamic_cast<Zuv::TForm*>(root.get());
            IPtr<TRootDesigner> designer(new TRootDesigner(form));
            IPtr<IHostForm> hostForm(new ZuvRootDesigner::TZuvHostFormWrapper(form, {}));
            IPtr<IComponentDesignSurface> surface =
                ZuvSurface::GetZuvDesignSurface(hostForm, form, form, nullptr, {}, designer.get());
            surfaced.push_back(msSince(t));
            dynamic_cast<ZuvSurface::TZuvDesignSurface*>(surface.get())->Close();
        }
    }
    std::printf("%zu controls, %d rounds (medians, ms)\n", nodes.size(), rounds);
    std::printf("%-40s %8.3f\n", "made (constructors alone)", median(made));
    std::printf("%-40s %8.3f\n", "made, named, parented, placed (no stream)", median(placed));
    std::printf("%-40s %8.3f\n", "read from the stream", median(read));
    std::printf("%-40s %8.3f\n", "surface made over the read form", median(surfaced));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 11;
    const QByteArray mode = argc > 3 ? QByteArray(argv[3]) : QByteArray("both");
    if (count < 1 || rounds < 1 || (mode != "both" && mode != "surface" && mode != "scene" && mode != "floor")) {
        std::fprintf(stderr, "usage: bench_designsurface [controls >= 1] [rounds >= 1] [both|surface|scene|floor]\n");
        return 1;
    }
    Zuv::RegisterZuvClasses();
    const std::vector<Node> nodes = makeTree(count);
    const QByteArray stream = makeFormStream(nodes);
    if (mode == "floor") {
        floorRounds(stream, nodes, rounds);
        Zuv::UnregisterZuvClasses();
        return 0;
    }
    Times ours, plain;
    for (int r = 0; r < rounds; ++r) {
        if (mode != "scene") surfaceRound(stream, count, ours);
        if (mode != "surface") sceneRound(nodes, plain);
    }
    struct Row {
        const char* name;
        std::vector<double>& a;
        std::vector<double>& b;
    } rows[] = {{"load", ours.load, plain.load},
                {"select all", ours.select, plain.select},
                {"keyboard move", ours.move, plain.move},
                {"undo", ours.undo, plain.undo}};
    std::printf("%d controls, %d rounds (medians, ms)\n", count, rounds);
    std::printf("%-14s %10s %10s %8s  goal <= 2\n", "step", "surface", "scene", "ratio");
    int failed = 0;
    for (const Row& row : rows) {
        const double a = row.a.empty() ? 0 : median(row.a), b = row.b.empty() ? 0 : median(row.b);
        const double ratio = b > 0 ? a / b : 0;
        if (ratio > 2) ++failed;
        std::printf("%-14s %10.3f %10.3f %8.2f  %s\n", row.name, a, b, ratio, ratio <= 2 ? "met" : "NOT met");
    }
    Zuv::UnregisterZuvClasses();
    return failed ? 2 : 0;
}
