// The listed to-do items as an HTML table: six columns, each with its
// title, alignment, size, wrapping, visibility and font, and the table's
// caption, alignment, border, spacing, padding, width and background.  The
// table streams as a component (its columns as the binary property
// "Columns", each column's font as the raw 44-byte property "Font"); the
// shared table's options live in the settings value "HTMLTableOptions" of
// the section "ToDo List".  Every value, title, caption and font face is
// HTML-escaped.
//
//     THTMLTable t;
//     const QString html = t.GenerateTable(items);
#pragma once

#include "tasklist/Export.h"

#include "hostdesign/Idetodointf.h"
#include "loom/Component.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>

enum TColType { ctActionItem, ctStatus, ctPriority, ctOwner, ctCategory, ctModule };
enum TVAlignment { vaTop, vaMiddle, vaBottom, vaBaseline };
// The class library's horizontal alignment.
enum THAlignment { taLeftJustify, taRightJustify, taCenter };

// The column font as it streams: 44 raw bytes.
struct TASKLIST_EXPORT THTMLFont {
    std::int32_t Size = 3; // the HTML font size, 3 = normal
    QByteArray Face;       // single-byte characters, at most 30
    bool Bold = false;
    bool Italic = false;
    std::uint32_t Color = 0; // a class-library colour value, 0 = none
    QByteArray ToBytes() const;
    static THTMLFont FromBytes(const QByteArray& Bytes);
    bool operator==(const THTMLFont&) const = default;
};

class TASKLIST_EXPORT THTMLColumn : public TComponent {
public:
    THTMLColumn(TComponent* Owner, const QString& RefString);
    void DefineProperties(TFiler& Filer) override;
    void AssignTo(THTMLColumn& Dest) const;

    TColType ColType() const { return FColType; }
    void SetColType(TColType Value) { FColType = Value; }
    QString RefString() const { return FRefString; }
    QString Tags() const { return FTags; } // the cell template
    THTMLFont Font() const { return FFont; }
    void SetFont(const THTMLFont& Value);
    THAlignment Align() const { return FAlign; }
    void SetAlign(THAlignment Value);
    TVAlignment VAlign() const { return FVAlign; }
    void SetVAlign(TVAlignment Value);
    bool Wrap() const { return FWrap; }
    void SetWrap(bool Value);
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    QString Title() const { return FTitle; }
    void SetTitle(const QString& Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }

    // The cell's value for the item (the title without one); "-" when empty.
    QString GetData(const IPtr<INTAToDoItem>& Item) const;
    // A data cell and a title cell, each ending in CR LF.
    QString CellTags(const IPtr<INTAToDoItem>& Item) const;
    QString TitleTags() const;

private:
    void BuildTags();

    TColType FColType = ctActionItem;
    QString FRefString;
    QString FTags;
    THTMLFont FFont;
    THAlignment FAlign = taCenter;
    TVAlignment FVAlign = vaMiddle;
    bool FWrap = true;
    int FHeight = 0;
    int FWidth = 0;
    QString FTitle;
    bool FVisible = true;
};

class TASKLIST_EXPORT THTMLTable : public TComponent {
public:
    explicit THTMLTable(TComponent* Owner = nullptr);
    void DefineProperties(TFiler& Filer) override;
    void AssignTo(THTMLTable& Dest) const;

    THTMLColumn* Column(int Index) const { return FColumns.at(Index); }
    static constexpr int ColumnCount = 6;
    QString Caption;
    THAlignment Align = taLeftJustify;
    int Border = 1;
    int CellSpacing = 2;
    int CellPadding = 0;
    int Width = 100;
    std::uint32_t BColor = 0xFFFFFF;

    // The table over the given items (GenerateTable() uses the listed items
    // of the to-do list); kept as the last generated HTML.
    QString GenerateTable(const QList<IPtr<INTAToDoItem>>& Items);
    QString GenerateTable();
    QString HTML() const { return FHTML; }
    // The HTML on the clipboard as text and as HTML.
    void CopyToClipboard();
    // The bytes FF FE and the HTML in UTF-16LE; raises EFCreateError when
    // the file cannot be written.
    void SaveToFile(const QString& FileName);

    // The table as a component stream, and read back (EReadError and the
    // like for a damaged stream; nothing is changed then).
    QByteArray WriteOptions();
    void ReadOptions(const QByteArray& Stream);

private:
    QString FHTML;
    std::array<THTMLColumn*, ColumnCount> FColumns{};
};

// "#RRGGBB" in double quotes, system colours resolved first.
TASKLIST_EXPORT QString HTMLColorValue(std::uint32_t Color);
// &, <, > and " as entities.
TASKLIST_EXPORT QString HTMLEscape(const QString& Text);

// The shared table (created by the to-do list; null while there is none).
TASKLIST_EXPORT THTMLTable* Table();
TASKLIST_EXPORT THTMLTable* CreateSharedTable();
TASKLIST_EXPORT void FreeSharedTable();
// "HTMLTableOptions" of "ToDo List" into the shared table; a value that
// cannot be read is ignored.
TASKLIST_EXPORT void ReadTableOptions();
TASKLIST_EXPORT void WriteTableOptions();

namespace IDEToDoTable {
// Registers the two component classes; finalization frees the shared table.
TASKLIST_EXPORT void initialization();
TASKLIST_EXPORT void finalization();
} // namespace IDEToDoTable
