// The browser control's part of the designer roads harness.
#pragma once

#include <QString>
#include <QStringList>

// The page loaded by the control (legacy dialect) with text that holds
// markup appended to each text area, and the control's markup of it; the
// text areas' texts go to TextAreas.  Empty when the control refuses it.
QString roadsBrowserPage(const QString& Page, QStringList* TextAreas);
// The texts of the page's text areas as the control reads them; -1 when
// it refuses the page.
int roadsBrowserTextAreaCount(const QString& Page, QStringList* Texts);
// The text the control shows for the page, blanks left out (the writer
// lays the text out anew); a null string when it refuses the page.
QString roadsBrowserText(const QString& Page);
