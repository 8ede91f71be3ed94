// The host's error marks (Faultwise.h).
#include "hostdesign/Faultwise.h"

#include <QPair>

#include <algorithm>
#include <mutex>

namespace {

// The buffers are held until their editor is closed: the next call drops
// the marks of every buffer no longer open, so a new buffer never finds a
// closed one's marks.
struct MarkState {
    std::mutex Lock;
    QList<QPair<IPtr<TEditBuffer>, QMap<int, TOTAErrors>>> Marks;
};

MarkState& fwState()
{
    static auto* s = new MarkState;
    return *s;
}

// Under the lock: drops closed buffers and answers Buffer's entry (made
// when Make), or null.
QMap<int, TOTAErrors>* fwEntry(MarkState& s, TEditBuffer* Buffer, bool Make)
{
    const QList<IPtr<TEditBuffer>> open = kx::openEditors() + kx::privateBuffers();
    s.Marks.removeIf([&](const auto& m) { return !open.contains(m.first); });
    for (auto& m : s.Marks)
        if (m.first.get() == Buffer) return &m.second;
    if (!Make) return nullptr;
    const auto at =
        std::find_if(open.begin(), open.end(), [&](const IPtr<TEditBuffer>& b) { return b.get() == Buffer; });
    if (at == open.end()) return nullptr;
    s.Marks.append({*at, {}});
    return &s.Marks.last().second;
}

} // namespace

namespace kx {

void UpdateErrorMarks(const TOTAErrors& Errors, TEditBuffer* Buffer, bool Replace)
{
    if (!Buffer) return;
    MarkState& s = fwState();
    std::lock_guard g(s.Lock);
    QMap<int, TOTAErrors>* lines = fwEntry(s, Buffer, true);
    if (!lines) return;
    if (Replace) lines->clear();
    for (const TOTAError& e : Errors) (*lines)[e.Start.Line].append(e);
}

QMap<int, TOTAErrors> errorMarks(TEditBuffer* Buffer)
{
    MarkState& s = fwState();
    std::lock_guard g(s.Lock);
    const QMap<int, TOTAErrors>* lines = fwEntry(s, Buffer, false);
    return lines ? *lines : QMap<int, TOTAErrors>();
}

void refreshErrorMarks(const QList<IPtr<IOTAModuleErrors>>& Providers, const QString& FileName, TEditBuffer* Buffer)
{
    TOTAErrors all;
    for (const IPtr<IOTAModuleErrors>& p : Providers)
        if (p) all += p->GetErrors(FileName);
    UpdateErrorMarks(all, Buffer, true);
}

QList<IPtr<IOTAModuleErrors>> moduleErrorProviders(TDocumentModule* Module)
{
    QList<IPtr<IOTAModuleErrors>> r;
    if (!Module) return r;
    for (const IPtr<IInterface>& h : Module->ModuleHandlers())
        if (const auto p = Supports<IOTAModuleErrors>(h)) r << p;
    return r;
}

void refreshModuleErrorMarks(TDocumentModule* Module)
{
    if (!Module) return;
    refreshErrorMarks(moduleErrorProviders(Module), Module->FileName(), Module->Buffer().get());
}

TOTARegions moduleRegions(TDocumentModule* Module)
{
    TOTARegions r;
    if (!Module) return r;
    for (const IPtr<IInterface>& h : Module->ModuleHandlers())
        if (const auto p = Supports<IOTAModuleRegions>(h)) r += p->GetRegions(Module->FileName());
    return r;
}

} // namespace kx
