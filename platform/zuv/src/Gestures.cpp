// The standard gestures, gesture collections, the gesture manager and the
// touch manager.
#include "zuv/Gestures.h"

#include "rtl/Filer.h"

#include <QtMath>

#include <array>
#include <climits>
#include <utility>

namespace Zuv {

namespace {

// A polyline through the points given as (x, y) pairs.
TGesturePointArray line(std::initializer_list<int> xy)
{
    // An odd count leaves a last value without a partner, and the loop stops before it: three
    // values give one point.
    TGesturePointArray points;
    for (auto it = xy.begin(); it != xy.end() && std::next(it) != xy.end(); it += 2)
        points << QPoint(*it, *std::next(it));
    return points;
}

// An arc about (cx, cy) of radius r from `from` degrees sweeping `sweep`
// degrees (clockwise on the screen when positive), a point every 15.
TGesturePointArray arc(int cx, int cy, double r, int from, int sweep)
{
    // One point is made per whole 15 degrees, both ends included, so a sweep has to be a multiple
    // of 15 to reach its end. A sweep of 360 gives 24 steps and 25 points, the last on top of the
    // first. Since y grows downwards, 270 degrees is the top of the arc: arc(25, 50, 25, 180, 180)
    // runs from (0, 50) over (25, 25) to (50, 50).
    TGesturePointArray points;
    const int steps = qAbs(sweep) / 15;
    for (int i = 0; i <= steps; ++i) {
        const double a = qDegreesToRadians(double(from + (sweep > 0 ? 15 : -15) * i));
        points << QPoint(qRound(cx + r * qCos(a)), qRound(cy + r * qSin(a)));
    }
    return points;
}

TGesturePointArray spiral()
{
    // Two full turns outwards from the centre (50, 50), the radius growing evenly with the angle.
    // Step 24 has turned 360 degrees at radius 25 and lands on (75, 50); step 48 ends at (100,
    // 50).
    TGesturePointArray points;
    for (int i = 0; i <= 48; ++i) {
        const double a = qDegreesToRadians(15.0 * i);
        const double r = 50.0 * i / 48;
        points << QPoint(qRound(50 + r * qCos(a)), qRound(50 + r * qSin(a)));
    }
    return points;
}

// The fixed texts of one standard gesture. The ident is what GestureToIdent and IdentToGesture
// translate; the name becomes the GestureName shown to the user.
struct StandardGesture {
    const char* ident;
    const char* name;
};

// In id order, from 1.
constexpr std::array<StandardGesture, kStandardGestureCount> kStandard{{
    {"zgLeft", "Left"},
    {"zgRight", "Right"},
    {"zgUp", "Up"},
    {"zgDown", "Down"},
    {"zgUpLeft", "Up, left"},
    {"zgUpRight", "Up, right"},
    {"zgDownLeft", "Down, left"},
    {"zgDownRight", "Down, right"},
    {"zgLeftUp", "Left, up"},
    {"zgLeftDown", "Left, down"},
    {"zgRightUp", "Right, up"},
    {"zgRightDown", "Right, down"},
    {"zgUpDown", "Up, down"},
    {"zgDownUp", "Down, up"},
    {"zgLeftRight", "Left, right"},
    {"zgRightLeft", "Right, left"},
    {"zgZigzag", "Zigzag"},
    {"zgWave", "Wave"},
    {"zgTriangle", "Triangle"},
    {"zgSquare", "Square"},
    {"zgDiamond", "Diamond"},
    {"zgCheck", "Check"},
    {"zgHourglass", "Hourglass"},
    {"zgCircle", "Circle"},
    {"zgDoubleCircle", "Double circle"},
    {"zgHalfCircleLeft", "Half circle left"},
    {"zgHalfCircleRight", "Half circle right"},
    {"zgChevronUp", "Chevron up"},
    {"zgChevronDown", "Chevron down"},
    {"zgChevronLeft", "Chevron left"},
    {"zgChevronRight", "Chevron right"},
    {"zgSpiral", "Spiral"},
    {"zgStar", "Star"},
    {"zgLoop", "Loop"},
}};

// Builds the template path of a standard gesture in a box from 0 to 100, y downwards. The order of
// the points is the direction of the stroke, so reversing a list makes a different gesture. An id
// without a case gives an empty path.
TGesturePointArray standardPath(TGestureID id)
{
    switch (id) {
    case zgLeft: return line({100, 50, 0, 50});
    case zgRight: return line({0, 50, 100, 50});
    case zgUp: return line({50, 100, 50, 0});
    case zgDown: return line({50, 0, 50, 100});
    case zgUpLeft: return line({100, 100, 100, 0, 0, 0});
    case zgUpRight: return line({0, 100, 0, 0, 100, 0});
    case zgDownLeft: return line({100, 0, 100, 100, 0, 100});
    case zgDownRight: return line({0, 0, 0, 100, 100, 100});
    case zgLeftUp: return line({100, 100, 0, 100, 0, 0});
    case zgLeftDown: return line({100, 0, 0, 0, 0, 100});
    case zgRightUp: return line({0, 100, 100, 100, 100, 0});
    case zgRightDown: return line({0, 0, 100, 0, 100, 100});
    // The way back ends 10 units to the side, so the two legs of a there-and-back gesture do not
    // lie on one another. The next three cases do the same.
    case zgUpDown: return line({50, 100, 50, 0, 60, 100});
    case zgDownUp: return line({50, 0, 50, 100, 60, 0});
    case zgLeftRight: return line({100, 50, 0, 50, 100, 60});
    case zgRightLeft: return line({0, 50, 100, 50, 0, 60});
    case zgZigzag: return line({0, 0, 25, 100, 50, 0, 75, 100, 100, 0});
    case zgWave: {
        // The upper half circle ends at (50, 50), where the lower one starts. Dropping that point
        // from the first arc keeps it from appearing twice: 12 + 13 = 25 points.
        TGesturePointArray points = arc(25, 50, 25, 180, 180);
        points.removeLast();
        return points + arc(75, 50, 25, 180, -180);
    }
    case zgTriangle: return line({50, 0, 100, 100, 0, 100, 50, 0});
    case zgSquare: return line({0, 0, 0, 100, 100, 100, 100, 0, 0, 0});
    case zgDiamond: return line({50, 0, 0, 50, 50, 100, 100, 50, 50, 0});
    case zgCheck: return line({0, 60, 35, 100, 100, 0});
    case zgHourglass: return line({0, 0, 100, 0, 0, 100, 100, 100, 0, 0});
    // Starts at the top, (50, 0), and runs by way of the left side because the sweep is negative.
    case zgCircle: return arc(50, 50, 50, 270, -360);
    case zgDoubleCircle: {
        // Two rounds joined at the top; the first gives up its closing point, which is also the
        // opening point of the second, leaving 24 + 25 = 49 points.
        TGesturePointArray points = arc(50, 50, 50, 270, -360);
        points.removeLast();
        return points + arc(50, 50, 50, 270, -360);
    }
    case zgHalfCircleLeft: return arc(50, 50, 50, 270, -180);
    case zgHalfCircleRight: return arc(50, 50, 50, 270, 180);
    case zgChevronUp: return line({0, 100, 50, 0, 100, 100});
    case zgChevronDown: return line({0, 0, 50, 100, 100, 0});
    case zgChevronLeft: return line({100, 0, 0, 50, 100, 100});
    case zgChevronRight: return line({0, 0, 100, 50, 0, 100});
    case zgSpiral: return spiral();
    case zgStar: return line({50, 0, 21, 90, 98, 35, 2, 35, 79, 90, 50, 0});
    case zgLoop: {
        // The line in ends at (50, 50), which is also where the arc about (50, 25) starts at 90
        // degrees, so the line's copy is removed. The full turn comes back to that point and the
        // last point leads out to (100, 100).
        TGesturePointArray points = line({0, 100, 50, 50});
        points.removeLast();
        points += arc(50, 25, 25, 90, -360);
        points << QPoint(100, 100);
        return points;
    }
    default: return {};
    }
}

// Joins the names of kStandard with the paths of standardPath into ready items. Slot i holds id i
// + 1, so the rows of kStandard have to stay in the order of the ids.
struct StandardTable {
    std::array<TCustomGestureCollectionItem, kStandardGestureCount> items;
    StandardTable()
    {
        for (int i = 0; i < kStandardGestureCount; ++i) {
            TCustomGestureCollectionItem& g = items[size_t(i)];
            g.GestureID = i + 1;
            g.GestureType = TGestureType::Standard;
            g.GestureName = QString::fromLatin1(kStandard[size_t(i)].name);
            g.Points = standardPath(i + 1);
        }
    }
};

const StandardTable& standardTable()
{
    // Built on the first call and kept until the program ends, so pointers to its items can be
    // held without owning them.
    static const StandardTable table;
    return table;
}

} // namespace

const TCustomGestureCollectionItem* FindStandardGesture(TGestureID id)
{
    // The id is checked before it is used as an index; zero, negative and custom ids give nullptr.
    return id >= 1 && id <= kStandardGestureCount ? &standardTable().items[size_t(id - 1)] : nullptr;
}

bool GestureToIdent(TGestureID id, QString& ident)
{
    // On failure ident keeps its old value, as does id in IdentToGesture.
    if (id < 1 || id > kStandardGestureCount) return false;
    ident = QString::fromLatin1(kStandard[size_t(id - 1)].ident);
    return true;
}

bool IdentToGesture(const QString& ident, TGestureID& id)
{
    for (int i = 0; i < kStandardGestureCount; ++i)
        if (ident.compare(QLatin1StringView(kStandard[size_t(i)].ident), Qt::CaseInsensitive) == 0) {
            id = i + 1;
            return true;
        }
    return false;
}

// ---- items and collections -----------------------------------------------------------------------------

QString TCustomGestureCollectionItem::DisplayName() const
{
    // Falls back from the given name to the standard ident and then to the bare number, so the
    // result is never empty.
    if (!GestureName.isEmpty()) return GestureName;
    QString ident;
    return GestureToIdent(GestureID, ident) ? ident : QString::number(GestureID);
}

// Copies the Action pointer too. Code that uses an item as a template, such as SelectGesture, has
// to clear it afterwards.
void TCustomGestureCollectionItem::Assign(const TCustomGestureCollectionItem& source)
{
    GestureID = source.GestureID;
    GestureType = source.GestureType;
    GestureName = source.GestureName;
    Points = source.Points;
    Action = source.Action;
    UnitName = source.UnitName;
}

TCustomGestureCollectionItem* TGestureCollection::Add()
{
    // Items are held by pointer, so the address returned stays valid when the list grows. The
    // collection owns the item; Remove destroys it.
    items_.push_back(std::make_unique<TCustomGestureCollectionItem>());
    return items_.back().get();
}

TCustomGestureCollectionItem* TGestureCollection::Find(TGestureID id) const
{
    for (const auto& g : items_)
        if (g->GestureID == id) return g.get();
    return nullptr;
}

bool TGestureCollection::Remove(TGestureID id)
{
    const auto before = items_.size();
    // Erases every item with this id, not just the first one that Find would return.
    std::erase_if(items_, [id](const auto& g) { return g->GestureID == id; });
    return items_.size() != before;
}

// ---- managers --------------------------------------------------------------------------------------------

TGestureCollection& TCustomGestureManager::RegisteredGestures()
{
    // One collection shared by all managers, in contrast to recorded_, which belongs to a single
    // manager.
    static TGestureCollection registered;
    return registered;
}

TCustomGestureCollectionItem* TCustomGestureManager::FindCustomGesture(TGestureID id)
{
    // The manager's own recorded gestures come first and hide a registered one with the same id.
    if (TCustomGestureCollectionItem* g = recorded_.Find(id)) return g;
    return RegisteredGestures().Find(id);
}

void TCustomGestureManager::UnselectGesture(TComponent* control, TGestureID id)
{
    // A null control, or one that does not implement IGestureControl, is passed over silently.
    if (auto* gc = dynamic_cast<IGestureControl*>(control)) gc->GetTouchManager().RemoveGesture(id);
}

TGestureManager::TDesignerHook TGestureManager::FDesignerHook;

bool TGestureManager::AddCustomGesture(TCustomGestureCollectionItem* gesture)
{
    // The work is left to the hook. The result says only that a hook was there and was called with
    // a gesture.
    if (!FDesignerHook || !gesture) return false;
    FDesignerHook(gesture);
    return true;
}

// Adds a private copy of the gesture to this control. Standard gestures are looked up before those
// of the manager; an id that is already selected or found nowhere changes nothing.
void TTouchManager::SelectGesture(TGestureID id)
{
    if (gestures_.Find(id)) return;
    const TCustomGestureCollectionItem* source = FindStandardGesture(id);
    if (!source && GestureManager) source = GestureManager->FindCustomGesture(id);
    if (!source) return;
    TCustomGestureCollectionItem* g = gestures_.Add();
    g->Assign(*source);
    // The action belongs to the control's own choice, so one set on the template is not carried
    // over.
    g->Action = nullptr;
}

// Stores the selection as a list of (id, action name) lists. Names and points are not written:
// reading fetches them again through SelectGesture, and ResolveActions must run afterwards to fill
// in what was not available yet.
void TTouchManager::DefineProperties(TFiler& filer)
{
    filer.DefineProperty(
        "GestureData",
        [this](TReader& reader) {
            gestures_.Clear();
            pendingActions_.clear();
            unresolved_.clear();
            reader.ReadListBegin();
            while (!reader.EndOfList()) {
                reader.ReadListBegin();
                const qint64 id = reader.ReadInteger();
                const QString action = reader.ReadString();
                reader.ReadListEnd();
                // Checked only after the whole entry is read, so that skipping it leaves the
                // reader at the start of the next one.
                if (id < INT_MIN || id > INT_MAX) continue;
                SelectGesture(TGestureID(id));
                // A gesture the manager does not know (yet) keeps its id.
                if (!gestures_.Find(TGestureID(id))) {
                    TCustomGestureCollectionItem* g = gestures_.Add();
                    g->GestureID = TGestureID(id);
                    g->GestureType = TGestureType::Recorded;
                    unresolved_ << g->GestureID;
                }
                // Keeps pendingActions_ parallel to gestures_. A repeated id adds no gesture, so
                // its action is dropped: (1, A), (1, B), (2, C) gives gestures 1, 2 and actions A,
                // C.
                if (gestures_.Count() > pendingActions_.size()) pendingActions_ << action;
            }
            reader.ReadListEnd();
        },
        [this](TWriter& writer) {
            writer.WriteListBegin();
            for (int i = 0; i < gestures_.Count(); ++i) {
                const TCustomGestureCollectionItem* g = gestures_.Item(i);
                writer.WriteListBegin();
                writer.WriteInteger(g->GestureID);
                writer.WriteString(g->Action ? g->Action->Name() : QString());
                writer.WriteListEnd();
            }
            writer.WriteListEnd();
        },
        gestures_.Count() > 0);
}

// Second half of reading, for when the manager and the components named by the actions exist. It
// first completes the gestures that had only an id, then turns the action names into pointers.
void TTouchManager::ResolveActions(TComponent* root)
{
    // Most controls read have no gestures to resolve.
    if (unresolved_.isEmpty() && pendingActions_.isEmpty()) return;
    // The list is emptied as it is taken, so each id gets one attempt. A gesture still unknown
    // stays selected with its id alone.
    for (const TGestureID id : std::exchange(unresolved_, {})) {
        TCustomGestureCollectionItem* g = gestures_.Find(id);
        const TCustomGestureCollectionItem* source = GestureManager ? GestureManager->FindCustomGesture(id) : nullptr;
        if (!g || !source) continue;
        g->Assign(*source);
        g->Action = nullptr;
    }
    // Names and gestures are matched by position, so the collection must not be reordered or
    // shortened between reading and this call. An empty name means that no action was stored.
    for (int i = 0; i < pendingActions_.size() && i < gestures_.Count(); ++i)
        if (!pendingActions_[i].isEmpty() && root) gestures_.Item(i)->Action = root->FindComponent(pendingActions_[i]);
    pendingActions_.clear();
}

} // namespace Zuv
