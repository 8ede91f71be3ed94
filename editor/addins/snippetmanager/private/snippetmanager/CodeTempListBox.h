// The editor's template command (unit CodeTempListBox): the word at the
// caret either names one template, which goes in at once, or seeds a popup
// list of the file's templates that narrows as the user types and inserts
// the entry accepted.
#pragma once

#include "snippetmanager/CodeTempCmplt.h"

#include <memory>

class SNIPPETMANAGER_EXPORT TCodeTemplateBox : public TIDEPopupListBox {
public:
    explicit TCodeTemplateBox(QWidget* Owner = nullptr);

    bool ShowList(const QString& Seed) override;
    void CloseUp(bool Accepted) override;
    int GetItemClassWidth(int) override { return FItemWidth; }
    QString GetItemClassText(int Row) override;
    QString GetItemTypeText(int Row) override;
    bool DoEditorKey(QChar Key, bool& Handled, bool& Accept) override;
    bool DefaultViewerDrawLine(int Row, QPainter* Canvas, const QRect& Rect, bool Selected, bool Focused) override;
    void SetPosition(const QString& Text) override;
    THintwiseCharSet EditorTokenChars() override;

    void SeedAlphaList();
    void SetFilter(const QString& Text);
    QString Filter() const { return FFilter; }
    void UpdateAlphaList();
    int FindItem(const QString& Text, int Low, int High) const;
    // The entry of FAlphaList to insert at once, or -1.
    int ExactMatch(const QString& Text) const;
    int ListCount() const { return FRange.VisibleCount(); }
    int GetMatchCount() const { return ListCount(); }
    IPtr<IOTACodeTemplate> GetCodeObjects(int Row) const;
    void ViewerAccept();
    const TShortcutRange& Range() const { return FRange; }
    // The row height the box paints with.
    int ItemHeight = 16;

private:
    TShortcutRange FRange;
    int FItemWidth = 0;
    QString FFilter;
};

class SNIPPETMANAGER_EXPORT TTemplateInvoker {
public:
    TTemplateInvoker();
    ~TTemplateInvoker();
    TTemplateInvoker(const TTemplateInvoker&) = delete;
    TTemplateInvoker& operator=(const TTemplateInvoker&) = delete;
    // The editor command; Sender must be the host's edit control
    // (EInvalidCast otherwise).
    void TemplateInvoke(QObject* Sender);

private:
    int FOrgViewerItemHeight = 0;
};

namespace CodeTempListBox {
// The box (null before the first command and after finalization).
SNIPPETMANAGER_EXPORT TCodeTemplateBox* CodeTemplateBox();
SNIPPETMANAGER_EXPORT void initialization();
SNIPPETMANAGER_EXPORT void finalization();
} // namespace CodeTempListBox
