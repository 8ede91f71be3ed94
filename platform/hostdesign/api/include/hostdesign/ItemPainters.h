// The host tree control's item painters: a painter draws one item of a
// tree (its text, its images, its focus) and answers the size the item
// needs; painters wrap one another, each adding its part.  An item whose
// shown text has a declaration form offers IDeclarationTextItem, so that a
// painter can ask for that form.
#pragma once

#include "rtl/Interfaces.h"

#include <QSize>
#include <QString>

class QPainter;
class QStyleOptionViewItem;

struct IItemPainter : IInterface {
    KX_INTERFACE(IItemPainter, IInterface, "{AB3EB0C5-F8AA-11D0-9AD2-0000C0091B45}");
    // Paints Item, shown as Text, into Option's rectangle.
    virtual void PaintItem(QPainter* Painter, const QStyleOptionViewItem& Option, const IPtr<IInterface>& Item,
                           const QString& Text) = 0;
    // The size Item needs when shown as Text.
    virtual QSize MeasureItem(const QStyleOptionViewItem& Option, const IPtr<IInterface>& Item,
                              const QString& Text) = 0;
};

struct IDeclarationTextItem : IInterface {
    KX_INTERFACE(IDeclarationTextItem, IInterface, "{9B4C92B9-61F3-40DE-B1EC-03C20801B29C}");
    // The item's text (Text) in its declaration form.
    virtual QString ConvertTextSource(const QString& Text) = 0;
};
