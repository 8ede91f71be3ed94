// The file-type plug-ins of the translation tools and their registry: each
// translator package registers one IPolyxFileType; the tools find the
// plug-in of a file by its extension.  The registry keeps the plug-ins in
// order of description and their bitmaps (plain and framed in status
// colours) in the workspace tree's image list.  Also the editor shortcuts
// through which an editor form gets keys from the workspace window, and the
// search settings and records shared by the search code.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxIntf.h"
#include "translationkernel/PolyxTranslatorCommon.h"
#include "translationkernel/PolyxTypes.h"

#include "rtl/Interfaces.h"
#include "rtl/StringList.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QListWidget;
class QWidget;
class TAction;
class TImageList;
class TPolyxTranslatorForm;

// A bitmap of a file type and its place in the registry's image list (-1
// until added).
struct TPolyxBitmap {
    QImage Bitmap;
    std::int32_t Index = -1;
};
using PPolyxBitmap = TPolyxBitmap*;

enum TListEventType {
    leNone,
    lePurge,
    leEggBuild,
    leMakeDictionary,
    leAddToRepository,
    leGetFromRepository,
    leChangeStatus,
    leRecreateXlat,
};

enum TGridSearchScope { gssGlobal, gssSelectedRows };

class TRANSLATIONKERNEL_EXPORT TSearchSettings {
public:
    std::int32_t ACol = 0;
    std::int32_t ARow = 0;
    QRect Area;
    bool CaseSensitive = false;
    bool IgnorePickLetters = false;
    QString Pattern;
    std::uint32_t PatternLCID = 0;
    bool ResultsInList = false;
    TGridSearchScope Scope = gssGlobal;
    bool Used = false;
    bool WholeWordsOnly = false;
    TPolyxAllColIds Columns;
};

enum TSearchTab { stSearch, stSearchInFiles };
using TSearchTabs = unsigned; // bit (1 << TSearchTab)

struct IPolyxFileType;

struct TSearchInfo {
    std::uint32_t PatternLCID = 0;
    QString FileName;
    IPtr<IPolyxFileType> CurrFileType;
    QList<IPtr<IPolyxFileType>> FileTypes;
    QListWidget* ListBox = nullptr;
};

struct TSearchLineRec {
    std::uint32_t AOrigLCID = 0;
    std::uint32_t AXlatLCID = 0;
    QString AFileName;
    IPtr<IPolyxFileType> AFileType;
    std::int32_t AColAsEnum = 0;
    std::int32_t AMgrLine = 0;
    std::int32_t ADisplayLine = 0;
    std::int32_t AFoundPos = 0;
    QString APattern;
    QString ATemplate;
    bool AIsFindInFiles = false;
    TColInfo AColInfo;
};

// A file-type plug-in; methods in their slot order.
struct IPolyxFileType : IInterface {
    KX_INTERFACE(IPolyxFileType, IInterface, "{276B588B-04D4-4AD0-A0A2-120918F98F1E}");
    virtual QString GetName() = 0;
    // The extensions served, with the dot.
    virtual TStringList* GetExts() = 0;
    virtual QString GetDesc() = 0;
    virtual TPolyxTranslatorForm* GetForm() = 0;
    virtual QString GetSubKey() = 0;
    // Variant 0 plain, 1 framed in the untranslated-item colour, 2 in the
    // auto-translated-item colour; null for another index.
    virtual PPolyxBitmap GetFileBitmap(int index) = 0;
    virtual PPolyxBitmap GetKindBitmap(int index) = 0;
    virtual int GetColumnCount() = 0;
    virtual TColInfo GetColumnInfo(TPolyxAllColId column) = 0;
    virtual TSearchSettings* GetSearchSettings() = 0;
    virtual IPtr<IPolyxTranslatorUpdater> GetUpdater() = 0;
    virtual std::int32_t GetTranslatorCount() = 0;
    virtual void SetTranslatorCount(std::int32_t value) = 0;
    virtual void ChangeSize(void* sender) = 0;
    virtual void Edit(const QString& fileName) = 0;
    virtual QString FormatItem(const QString& text, void* object) = 0;
    virtual TFileStats GetStats(const QString& fileName, bool performCheck) = 0;
    virtual void Idle(void* sender, bool& done) = 0;
    virtual void List(TListEventType eventType, const QStringList& files, PPolyxListRequestData data,
                      const TCallBackFunc& callBack) = 0;
    virtual void LoadFile(const QString& fileName, int column, int row) = 0;
    virtual void Search(const TSearchInfo& info, const QString& text, bool caseSensitive, bool wholeWords,
                        bool ignorePickLetters, const TSearchFoundEvent& found) = 0;
};

class TRANSLATIONKERNEL_EXPORT TPolyxFileTypes {
public:
    TPolyxFileTypes();
    ~TPolyxFileTypes();
    TPolyxFileTypes(const TPolyxFileTypes&) = delete;
    TPolyxFileTypes& operator=(const TPolyxFileTypes&) = delete;

    // Inserted before the first plug-in with a greater description (locale
    // comparison, ignoring case), so that equal descriptions keep the order
    // they came in; its bitmaps join the image list.  Returns the index.
    int Add(const IPtr<IPolyxFileType>& fileType);
    int Count() const { return int(list_.size()); }
    IPtr<IPolyxFileType> GetPolyxFileType(int index) const;
    void Delete(int index);
    // By name, exactly; -1 when none.
    int IndexOf(const QString& name) const;
    int IndexOf(const IPtr<IPolyxFileType>& fileType) const;
    // The first plug-in serving the extension (with its dot), ignoring case.
    int ExtIndexOf(const QString& ext) const;
    // "Forms (*.ofm;*.xfm)|*.ofm;*.xfm"; empty for an index out of range.
    QString GetFilter(int index) const;
    IPtr<IPolyxFileType> LatestAdded() const { return latestAdded_; }

    // The image list (not owned); image 0 is the globe.
    void SetImageList(TImageList* imageList);
    TImageList* ImageList() const { return imageList_; }
    // Frames variants 1 and 2 again in the scheme's colours.
    void UpdateBitmaps();
    void AddTheBitmaps(const IPtr<IPolyxFileType>& fileType);
    const TPolyxBitmap& GlobeUntranslated() const { return globeUntranslated_; }
    const TPolyxBitmap& GlobeAutoTranslated() const { return globeAutoTranslated_; }

private:
    std::vector<IPtr<IPolyxFileType>> list_;
    TImageList* imageList_ = nullptr;
    IPtr<IPolyxFileType> latestAdded_;
    QImage globeBitmap_;
    TPolyxBitmap globeUntranslated_;
    TPolyxBitmap globeAutoTranslated_;
};

TRANSLATIONKERNEL_EXPORT extern TPolyxFileTypes* PolyxFileTypes;

TRANSLATIONKERNEL_EXPORT int RegisterPolyxFileType(const IPtr<IPolyxFileType>& fileType);
// Removes the plug-in; one that is not registered is ignored (an editor
// form and its package may both remove the same one).
TRANSLATIONKERNEL_EXPORT void UnRegisterPolyxFileType(const IPtr<IPolyxFileType>& fileType);

// A one-pixel frame in `color` along the four edges, the corner pixels left
// as they are; no top and bottom edge on a bitmap under three pixels wide,
// no side edges on one under three pixels high.
TRANSLATIONKERNEL_EXPORT void ColorBitmap(QImage& bitmap, QRgb color);
// Qt's filter form of an open-dialog filter: "Forms (*.ofm;*.xfm)|*.ofm;*.xfm"
// becomes "Forms (*.ofm *.xfm)"; pairs joined by ";;".
TRANSLATIONKERNEL_EXPORT QString PolyxFilterToQt(const QString& filter);

// Redraws the file-type bitmaps when the workspace tree exists and, with
// `withNodes`, has the workspace redraw its node images.
TRANSLATIONKERNEL_EXPORT void UpdateGlobalTreeViewImages(bool withNodes);

// ---- editor shortcuts ---------------------------------------------------------------

enum TPolyxKeyEvent { keNone, keUp, kePress, keDown };

struct TPolyxShortcut {
    QWidget* FForm = nullptr;
    TPolyxKeyEvent FKeyEvent = keNone;
    int FKey = 0; // a Qt key, or the character for kePress
    Qt::KeyboardModifiers FShift;
    // The handler and what identifies it (the handler's code and object).
    const void* FEventCode = nullptr;
    std::function<void()> FEvent;
};
using TPolyxShortcuts = std::vector<TPolyxShortcut>;

TRANSLATIONKERNEL_EXPORT extern TPolyxShortcuts PolyxShortcuts;

TRANSLATIONKERNEL_EXPORT void RegisterPolyxShortcut(const TPolyxShortcut& shortcut);
TRANSLATIONKERNEL_EXPORT void RegisterPolyxShortcuts(const TPolyxShortcuts& shortcuts);
// Removes the first entry equal in form, key event, key, shift state and
// handler; answers its index, -1 when there is none.
TRANSLATIONKERNEL_EXPORT int UnRegisterPolyxShortcut(const TPolyxShortcut& shortcut);
TRANSLATIONKERNEL_EXPORT void UnRegisterPolyxShortcuts(const TPolyxShortcuts& shortcuts);
TRANSLATIONKERNEL_EXPORT TPolyxShortcut MakePolyxShortcut(QWidget* form, TPolyxKeyEvent keyEvent, int key,
                                                          Qt::KeyboardModifiers shift, const void* eventCode,
                                                          std::function<void()> event);
// The action's shortcut and its execute handler.
TRANSLATIONKERNEL_EXPORT TPolyxShortcut MakePolyxShortcutFromAction(QWidget* form, TPolyxKeyEvent keyEvent,
                                                                    TAction* action);

namespace PolyxOTA {
void initialization();
void finalization();
} // namespace PolyxOTA
