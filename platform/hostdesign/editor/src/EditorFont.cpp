// The environment options' editor font and its change event.
#include "hostdesign/EditorFont.h"

#include <mutex>

namespace {

// Holds one process-wide editor font behind a mutex and announces its changes; setting a font
// equal to the stored one sends nothing.
struct TEditorFontOption {
    std::mutex m;
    TFont font = [] {
        TFont f;
        f.Name = QStringLiteral("Courier New");
        f.Size = 10;
        f.Pitch = fpFixed;
        return f;
    }();
    TMulticastEvent<> changed;
};

TEditorFontOption& editorFontOption()
{
    static TEditorFontOption option;
    return option;
}

} // namespace

TFont EditorFont()
{
    TEditorFontOption& o = editorFontOption();
    std::lock_guard g(o.m);
    return o.font;
}

void SetEditorFont(const TFont& Font)
{
    TEditorFontOption& o = editorFontOption();
    {
        std::lock_guard g(o.m);
        if (o.font == Font) return;
        o.font = Font;
    }
    // Sent after the lock is released, so a handler can call EditorFont() without deadlocking on
    // the mutex.
    o.changed.Send();
}

TMulticastEvent<>& EditorFontChanged() { return editorFontOption().changed; }
