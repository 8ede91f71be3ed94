// The search results: the owner-drawn list of hits (TPolyxListBox, one
// TSearchResultAttr per hit) and the dockable window "Search results" that
// holds it, jumps to a hit on a double click and saves its rows.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxGrid.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxTypes.h"

#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QMenu;

// One hit of a search.  The match starts at character ASelStart (from 1)
// and has ASelLen characters.
class TSearchResultAttr {
public:
    std::uint32_t AOrigLCID = 0;
    std::uint32_t AXlatLCID = 0;
    QString AFileName;
    IPtr<IPolyxFileType> AFileType;
    std::int32_t AColAsEnum = 0;
    TColInfo AColInfo;
    std::int32_t AMgrLine = 0;
    std::int32_t ADisplayLine = 0;
    std::int32_t ASelStart = 0;
    std::int32_t ASelLen = 0;
    QString AHeader;
    QString AText;
};

// The list of hits: owner-drawn rows of variable height, an owning object
// list parallel to the items (null for plain rows).
class TRANSLATIONKERNEL_EXPORT TPolyxListBox : public QListWidget {
public:
    explicit TPolyxListBox(QWidget* parent = nullptr);
    ~TPolyxListBox() override;

    int LBAdd(const QString& caption);
    // Takes the object.
    int LBAddObject(const QString& caption, TSearchResultAttr* object);
    void ClearAll(bool clearItems = true);
    TSearchResultAttr* GetObjects(int index) const;
    // Every row is measured again.
    void LBInvalidate();

    QImage EditBitmap() const { return FEditBitmap; }
    void SetEditBitmap(const QImage& bitmap);
    QImage NonEditBitmap() const { return FNonEditBitmap; }
    void SetNonEditBitmap(const QImage& bitmap);

    // The row height of an index: the text height of "|" plus 1 in its font.
    int RowHeight(int index) const;
    // The row's font: that of the hit's column language.
    QFont RowFont(int index) const;
    // Colours of the match part of a hit row: text colour and bold.
    static QColor MatchColor(bool wholeText, bool selected, const QColor& window, const QColor& highlight);

private:
    static QImage makeTransparent(const QImage& bitmap);
    QImage FEditBitmap;
    QImage FNonEditBitmap;
    std::vector<std::unique_ptr<TSearchResultAttr>> FTheObjects;
    friend class TPolyxListBoxDelegate;
};

class TRANSLATIONKERNEL_EXPORT TfrmPolyxSearchResults : public QWidget {
public:
    explicit TfrmPolyxSearchResults(QWidget* parent = nullptr);
    ~TfrmPolyxSearchResults() override;

    void AddItem(const QString& caption);
    void AddSearchResult(const TSearchLineRec& rec);
    // ForceIt clears and drops persistence; otherwise only results that
    // are not persistent are cleared.
    void RequestToClear(bool forceIt);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    bool HasResults() const;

    TPolyxGrid* Grid() const { return FGrid; }
    void SetGrid(TPolyxGrid* grid) { FGrid = grid; }
    bool Docked() const { return FDocked; }
    bool NeedsToBeDocked() const { return FNeedsToBeDocked; }
    void SetNeedsToBeDocked(bool value) { FNeedsToBeDocked = value; }
    bool PersistentResults() const { return FPersistentResults; }
    void SetPersistentResults(bool value) { FPersistentResults = value; }
    // The end of a dock: into a target or floating.
    void EndDock(bool intoTarget);
    // Docks the window into `panel` (client-aligned).
    void DockInto(QWidget* panel);
    TPolyxListBox* ListBox() const { return ilboxResults; }

    // Jumps to the hit of a row; a second call while one runs is ignored.
    void ResultsDblClick(int index);
    // "Save messages...": asks for a file; ".txt" is added to a name
    // without extension; the captions are written one per line.  True
    // when written.
    bool SaveMessages();
    // Writes the row captions, one per line (through a temporary file).
    bool SaveToFile(const QString& fileName) const;
    // The enabled states of the two popup commands.
    bool ClearEnabled() const { return HasResults(); }
    bool SaveEnabled() const { return HasResults(); }
    // A close asked for while visible (WasVisible), hiding the dock panel
    // when the window closes itself.
    void CloseQuery(bool closesItself);

    bool CloseFromTransMgr = false;
    bool WasVisible = false;
    // Runs while a double click is handled (after the guard is set);
    // tests use it to ask for a second one.
    std::function<void()> OnJumping;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<TPolyxGrid> FGrid;
    bool FDocked = true;
    bool FNeedsToBeDocked = true;
    bool FPersistentResults = false;
    bool FInDblClick = false;
    int FUpdating = 0;
    TPolyxListBox* ilboxResults;
    QMenu* FPopup;
};

TRANSLATIONKERNEL_EXPORT extern TfrmPolyxSearchResults* frmPolyxSearchResults;
