// An expression inspector over a fixed tree of members, for the view tests:
// answers at once or later (deferred), counts its notifiers, and remembers
// what the view tells it (expanded, frame).
#pragma once

#include "hostdebugkernel/ToolsAPIDebug.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace wbxtest {

// Serves fixed expression data to a debugger view without any evaluator behind it. The inspector
// answers for its direct members by index, and inspecting one of them yields a further inspector
// over that member's children on the same thread and frame, so a view walks the tree level by
// level. A result code can say that an answer comes later; the test then calls completeInspect to
// reach the registered notifiers. With a source function set, a refresh or a frame change replaces
// the members.
struct TFakeMember {
    QString Name, Value, Type;
    TExpressionInspectorMemberFlags Flags = 1; // inspectable
    bool Error = false;
    QList<TFakeMember> Members{};
    // With erError no inspector comes back; any other value, erDeferred included, still comes with
    // one.
    TOTAEvaluateResult SubResult = erOK; // what SubInspectMember answers
};

class TFakeInspector final : public TInterfacedObject, public IOTAExpressionInspector {
public:
    KX_INTERFACES(IOTAExpressionInspector)
    TFakeInspector(QList<TFakeMember> Members, QString Expression, Debug::TThread* Thread, std::int32_t Frame)
        : members(std::move(Members)), expression(std::move(Expression)), thread(Thread), frame(Frame)
    {}

    QList<TFakeMember> members;
    QString expression;
    Debug::TThread* thread;
    std::int32_t frame;
    bool expanded = false;
    // Refresh only returns this; a source replaces the members even when it says erDeferred.
    TOTAEvaluateResult refreshResult = erOK;
    // Members a refresh puts in place (empty: keeps them).
    std::function<QList<TFakeMember>(std::int32_t Frame)> source;
    // Removal nulls a slot instead of erasing it, so the indexes of the other entries do not
    // shift.
    std::vector<IPtr<IOTAInspectorNotifier>> notifiers;
    int refreshes = 0;

    int liveNotifiers() const
    {
        // Null slots do not count: after two additions and one removal this gives 1.
        int n = 0;
        for (const auto& x : notifiers) n += x ? 1 : 0;
        return n;
    }
    void completeInspect()
    {
        // A notifier may add or remove entries from inside its callback, which would disturb a
        // loop over the list itself.
        auto copy = notifiers;
        for (auto& n : copy)
            if (n) n->InspectComplete(this);
    }

    std::int32_t AddNotifier(IOTAInspectorNotifier* Notifier) override { return AddToList(notifiers, Notifier); }
    void RemoveNotifier(std::int32_t Index) override
    {
        // An index out of range is ignored, and removing the same slot twice does no harm.
        if (Index >= 0 && Index < static_cast<std::int32_t>(notifiers.size())) notifiers[Index] = nullptr;
    }
    QString GetTitleLine() override { return expression; }
    TExpressionInspectorStatusFlags GetStatusFlags() override { return 0; }
    TExpressionInspectorDisplayFlags GetDisplayFlags() override { return 0; }
    void SetDisplayFlags(TExpressionInspectorDisplayFlags) override {}
    bool GetCurrentRange(std::int32_t&, std::int32_t&) override { return false; }
    bool SetCurrentRange(std::int32_t, std::int32_t) override { return false; }
    // The getters below ignore their type argument; the count alone tells a caller that other
    // member kinds are empty.
    std::int32_t GetMemberCount(std::int32_t Type) override { return Type == imtData ? members.size() : 0; }
    // The pointer leads into the member list, so it must not be kept over a refresh or frame
    // change that reloads the list.
    const TFakeMember* at(std::int32_t i) const { return i >= 0 && i < members.size() ? &members[i] : nullptr; }
    QString GetMemberName(std::int32_t, std::int32_t Index) override { return at(Index) ? at(Index)->Name : QString(); }
    QString GetMemberValue(std::int32_t, std::int32_t Index) override
    {
        return at(Index) ? at(Index)->Value : QString();
    }
    TExpressionInspectorMemberFlags GetMemberFlags(std::int32_t, std::int32_t Index) override
    {
        return at(Index) ? at(Index)->Flags : 0;
    }
    bool ChangeMemberValue(std::int32_t, std::int32_t, const QString&) override { return false; }
    void SubInspectMember(std::int32_t, std::int32_t Index, IPtr<IOTAExpressionInspector>& Inspector,
                          TOTAEvaluateResult& Result) override;
    bool GetCanExpand() override { return !members.isEmpty(); }
    bool GetExpanded() override { return expanded; }
    void SetExpanded(bool Value) override { expanded = Value; }
    QString GetErrorMessage() override { return {}; }
    std::int32_t GetFrameNumber() override { return frame; }
    void SetFrameNumber(std::int32_t Value) override
    {
        frame = Value;
        // Without a source the members of the previous frame stay, although GetFrameNumber already
        // tells the new one.
        if (source) members = source(Value);
    }
    Debug::TThread* GetThread() override { return thread; }
    TOTAEvaluateResult Refresh(bool) override
    {
        // Frame changes reload members too but are not counted here.
        ++refreshes;
        if (source) members = source(frame);
        return refreshResult;
    }
    std::uint64_t GetAddress() override { return 0; }
    QString GetTypeName() override { return {}; }
    QString GetValue() override { return {}; }
    std::uint64_t GetMemberAddress(std::int32_t, std::int32_t) override { return 0; }
    QString GetMemberType(std::int32_t, std::int32_t Index) override { return at(Index) ? at(Index)->Type : QString(); }
    QString GetMemberFullExpression(std::int32_t, std::int32_t Index) override
    {
        // The root of the locals has an empty expression, so its member is plain "rec"; the
        // inspector below carries "rec" and gives "rec.x".
        return at(Index) ? (expression.isEmpty() ? at(Index)->Name : expression + '.' + at(Index)->Name) : QString();
    }
    bool GetMemberError(std::int32_t, std::int32_t Index) override { return at(Index) && at(Index)->Error; }
    QString GetFullExpression() override { return expression; }
    bool GetUseVisualizer() override { return true; }
    void SetUseVisualizer(bool) override {}
};

inline void TFakeInspector::SubInspectMember(std::int32_t, std::int32_t Index, IPtr<IOTAExpressionInspector>& Inspector,
                                             TOTAEvaluateResult& Result)
{
    Inspector = nullptr;
    const TFakeMember* m = at(Index);
    if (!m) {
        Result = erError;
        return;
    }
    Result = m->SubResult;
    if (Result == erError) return;
    // The new inspector gets a copy of the children but no source, so refreshing it leaves them as
    // they are.
    Inspector = IPtr<IOTAExpressionInspector>(
        new TFakeInspector(m->Members, GetMemberFullExpression(imtData, Index), thread, frame));
}

} // namespace wbxtest
