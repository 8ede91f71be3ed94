// The two components the clipboard tests copy, as a component stream: a
// rectangle and a text, each an entry, then the end byte.
#pragma once

#include "loom/Classes.h"
#include "zuv/Forms.h"
#include "zuv/Shapes.h"

#include <QByteArray>

inline QByteArray twoComponents()
{
    Zuv::TForm form;
    auto* rect = new Zuv::TRectangle(&form);
    rect->SetName(QStringLiteral("Rectangle1"));
    rect->SetBounds(1, 2, 30, 40);
    auto* text = new Zuv::TText(&form);
    text->SetName(QStringLiteral("Text1"));
    text->Text = QStringLiteral("two");
    return WriteRootComponent(*rect) + WriteRootComponent(*text) + '\0';
}
