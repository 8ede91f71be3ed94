// The main window's state in the settings store: read at binding, written
// when the window leaves its root.
#include "classicdbbrowser/DbExplFm.h"

#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/ExplMisc.h"

#include "hostcore/Settings.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace DbExplFm {

namespace {

// Loads the window's settings from one section of the store and writes them back. RestoreState
// passes each stored value, or a default where the key is missing, to the window's setters, and
// SaveState writes the same keys from the matching getters. SaveState does nothing until
// RestoreState has run, so a window that was not restored cannot overwrite the stored settings.
// Reader and writer must agree on key names and text forms, and the font, the comment styles and
// the window state go through paired helpers for that.
const QString kSection = QStringLiteral("RuDForm");

QString key(const char* name) { return QString::fromLatin1(name); }

// The window state as stored: normal 0, minimized 1, maximized 2.
int storedWindowState(const QWidget* w)
{
    // Minimized is tested first, so a window that is both minimized and maximized is stored as 1.
    if (w->windowState() & Qt::WindowMinimized) return 1;
    if (w->windowState() & Qt::WindowMaximized) return 2;
    return 0;
}

Qt::WindowStates windowStateOf(int stored)
{
    switch (stored) {
    case 1: return Qt::WindowMinimized;
    case 2: return Qt::WindowMaximized;
    // Any number other than 1 or 2 gives a normal window.
    default: return Qt::WindowNoState;
    }
}

// Text that is empty, not a whole number or too large for an int reads as 0: " 12 " gives 12,
// "12pt" gives 0.
int number(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The comment styles as stored: pairs "begin,end" separated by ';'.
QString commentsText(const QStringList& comments) { return comments.join(QLatin1Char(';')); }

QStringList commentsOf(const QString& text) { return text.isEmpty() ? QStringList() : text.split(QLatin1Char(';')); }

} // namespace

QString TDbExplorerForm::DefaultTextFontText()
{
    if (QLocale().language() != QLocale::Japanese) return SDefaultTextFont;
    // Under a Japanese locale: the application's default font, its point
    // size from its height at the screen's logical resolution.
    const QFont font = QApplication::font();
    int size = font.pointSize();
    // A font whose size was set in pixels reports a point size of -1.
    if (size <= 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        // A point is 1/72 inch: 16 pixels at 96 dots per inch give 16 * 72 / 96 = 12 points.
        size = int(std::lround(font.pixelSize() * 72.0 / dpi));
    }
    return QStringLiteral("%1:%2:%3:%4").arg(1).arg(font.family()).arg(0).arg(size);
}

// Joins charset, family, pitch and point size with colons, the order in which SetTextFontText
// takes them apart. Charset and pitch come from their own fields, not from the QFont. A font
// without a point size writes 0, which is read back as no size given.
QString TDbExplorerForm::TextFontText() const
{
    return QStringLiteral("%1:%2:%3:%4")
        .arg(textFontCharset_)
        .arg(textFont_.family())
        .arg(textFontPitch_)
        .arg(textFont_.pointSize() > 0 ? textFont_.pointSize() : 0);
}

// Each NextArgOf call takes the next field off the rest of the text, so the order of the four
// calls must stay that of TextFontText. A charset, pitch or size that is missing or not a number
// becomes 0.
void TDbExplorerForm::SetTextFontText(const QString& text)
{
    QString rest = text;
    textFontCharset_ = number(ExplMisc::NextArgOf(rest));
    const QString name = ExplMisc::NextArgOf(rest);
    textFontPitch_ = number(ExplMisc::NextArgOf(rest));
    const int size = number(ExplMisc::NextArgOf(rest));
    QFont font(name);
    // QFont needs a point size above zero; with 0 the font keeps its default size.
    if (size > 0) font.setPointSize(size);
    font.setFixedPitch(textFontPitch_ == 1);
    // The hint steers Qt to a typewriter face if the named family is not installed.
    if (textFontPitch_ == 1) font.setStyleHint(QFont::TypeWriter);
    SetTextFont(font);
}

void TDbExplorerForm::RestoreState()
{
    if (std::unique_ptr<TRegistryIniFile> state = DbFmMisc::ApplicationState()) restoreFrom(*state);
    // Set even when there was no store to read, so a later SaveState may still write if it gets
    // one.
    haveState_ = true;
}

void TDbExplorerForm::restoreFrom(TRegistryIniFile& s)
{
    QWidget* w = Widget();
    // The window's present bounds serve as defaults, so a missing key leaves that value as it is.
    // The window state and the splits below work the same way.
    const int left = s.ReadInteger(kSection, key("RuD.Left"), Left());
    const int top = s.ReadInteger(kSection, key("RuD.Top"), Top());
    const int width = s.ReadInteger(kSection, key("RuD.Width"), Width());
    const int height = s.ReadInteger(kSection, key("RuD.Height"), Height());
    SetBounds(left, top, width, height);
    // Applied after the bounds, so that the stored rectangle is in place before the window is
    // minimized or maximized.
    w->setWindowState(windowStateOf(s.ReadInteger(kSection, key("RuD.WindowState"), storedWindowState(w))));
    SetMainSplit(s.ReadInteger(kSection, key("RuD.MainSplit"), MainSplit()));
    SetQuerySplit(s.ReadInteger(kSection, key("RuD.QuerySplit"), QuerySplit()));
    SetEditsSplit(s.ReadInteger(kSection, key("RuD.EditsSplit"), EditsSplit()));
    propertyBox_->SetPropertySplit(s.ReadInteger(kSection, key("RuD.PropertySplit"), propertyBox_->PropertySplit()));
    SetShowToolBar(s.ReadBool(kSection, key("RuD.ToolBar"), true));
    SetShowStatusBar(s.ReadBool(kSection, key("RuD.StatusBar"), true));
    // A style that is none of the four reads as the default.
    const int style = s.ReadInteger(kSection, key("RuD.ViewStyle"), vsReport);
    // The range is tested on the plain number, before the cast to TViewStyle.
    SetViewStyle(style >= vsIcon && style <= vsReport ? TViewStyle(style) : vsReport);
    SetAutoArrange(s.ReadBool(kSection, key("RuD.AutoArrange"), false));
    SetTextFontText(s.ReadString(kSection, key("RuD.TextFont"), DefaultTextFontText()));
    SetWordWrap(s.ReadBool(kSection, key("RuD.WordWrap"), false));
    SetShowConfirms(s.ReadBool(kSection, key("RuD.ShowConfirms"), true));
    SetShowWarnings(s.ReadBool(kSection, key("RuD.ShowWarnings"), true));
    dbQuery_->SetRequestLive(s.ReadBool(kSection, key("RuD.Query.RequestLive"), false));
    ExplMisc::TScanner& script = dbQuery_->Script();
    // Latin-1 in both directions, matching the fromLatin1 in SaveState, so each byte of the
    // delimiter comes back unchanged.
    script.SetLineDelimit(s.ReadString(kSection, key("RuD.Query.LineDelimit"), QStringLiteral("---")).toLatin1());
    // The character is kept as text, written by CharToStr and read by StrToChar, then cut to the
    // single byte the scanner takes. The escape character below is treated alike.
    script.SetStmtDelimit(char(
        ExplMisc::StrToChar(s.ReadString(kSection, key("RuD.Query.StmtDelimit"), QStringLiteral("#0"))).unicode()));
    script.SetEscape(
        char(ExplMisc::StrToChar(s.ReadString(kSection, key("RuD.Query.Escape"), QStringLiteral("#0"))).unicode()));
    script.SetEscapeQuote(s.ReadBool(kSection, key("RuD.Query.EscapeQuote"), false));
    script.SetComments(commentsOf(s.ReadString(kSection, key("RuD.Query.Comments"), QStringLiteral("--;/*,*/"))));
    SetViewingBlobs(s.ReadBool(kSection, key("RuD.ViewingBlobs"), false));
    SetObjectView(s.ReadBool(kSection, key("RuD.ObjectView"), true));
    SetViewSystemData(s.ReadBool(kSection, key("RuD.ViewSystemData"), false));
    SetViewEditText(s.ReadBool(kSection, key("RuD.ViewEditText"), true));
    SetViewCompleteText(s.ReadBool(kSection, key("RuD.ViewCompleteText"), false));
    // The root child whose tab is current, searched from the last child;
    // none found: the first tab.
    const QString viewRoot =
        s.ReadString(kSection, key("RuD.ViewRoot"), ViewRoot() ? QString::fromLatin1(ViewRoot()->name) : QString());
    int tab = 0;
    for (int i = TreeCount() - 1; i >= 0; --i) {
        // Tabs are matched by the class name of their root, the same name SaveState writes, so the
        // choice does not depend on the order of the tabs.
        if (QString::fromLatin1(Tree(i).Root->ClassType()->name) == viewRoot) {
            tab = i;
            break;
        }
    }
    SetTabIndex(tab);
    SetKeepTreeSync(s.ReadBool(kSection, key("RuD.KeepTreeSync"), true));
}

void TDbExplorerForm::SaveState()
{
    // Without a RestoreState before it, the window's values are not the user's stored ones and
    // must not replace them.
    if (!haveState_) return;
    std::unique_ptr<TRegistryIniFile> state = DbFmMisc::ApplicationState();
    if (!state) return;
    TRegistryIniFile& s = *state;
    const int windowState = storedWindowState(Widget());
    s.WriteInteger(kSection, key("RuD.WindowState"), windowState);
    // The bounds are written just for a normal window. A minimized or maximized one leaves the
    // stored rectangle untouched, so the next start still has the last normal size and place.
    if (windowState == 0) {
        s.WriteInteger(kSection, key("RuD.Left"), Left());
        s.WriteInteger(kSection, key("RuD.Top"), Top());
        s.WriteInteger(kSection, key("RuD.Width"), Width());
        s.WriteInteger(kSection, key("RuD.Height"), Height());
    }
    // A split of 0 or less is not written, and the stored one stays in force.
    if (MainSplit() > 0) s.WriteInteger(kSection, key("RuD.MainSplit"), MainSplit());
    s.WriteInteger(kSection, key("RuD.QuerySplit"), QuerySplit());
    s.WriteInteger(kSection, key("RuD.EditsSplit"), EditsSplit());
    s.WriteInteger(kSection, key("RuD.PropertySplit"), propertyBox_->PropertySplit());
    s.WriteBool(kSection, key("RuD.ToolBar"), ShowToolBar());
    s.WriteBool(kSection, key("RuD.StatusBar"), ShowStatusBar());
    s.WriteInteger(kSection, key("RuD.ViewStyle"), ViewStyle());
    s.WriteBool(kSection, key("RuD.AutoArrange"), AutoArrange());
    // Stored as the colon-separated text that SetTextFontText reads.
    s.WriteString(kSection, key("RuD.TextFont"), TextFontText());
    s.WriteBool(kSection, key("RuD.WordWrap"), WordWrap());
    s.WriteBool(kSection, key("RuD.ShowConfirms"), ShowConfirms());
    s.WriteBool(kSection, key("RuD.ShowWarnings"), ShowWarnings());
    s.WriteBool(kSection, key("RuD.Query.RequestLive"), dbQuery_->RequestLive());
    const ExplMisc::TScanner& script = dbQuery_->Script();
    s.WriteString(kSection, key("RuD.Query.LineDelimit"), QString::fromLatin1(script.LineDelimit()));
    // The cast to uchar keeps bytes above 127 positive. Where char is signed, the byte 233 is held
    // as -23 and would otherwise widen to the 16-bit character 65513.
    s.WriteString(kSection, key("RuD.Query.StmtDelimit"), ExplMisc::CharToStr(QChar(uchar(script.StmtDelimit()))));
    s.WriteString(kSection, key("RuD.Query.Escape"), ExplMisc::CharToStr(QChar(uchar(script.Escape()))));
    s.WriteBool(kSection, key("RuD.Query.EscapeQuote"), script.EscapeQuote());
    // The counterpart of commentsOf: the entries are joined with ';', so an entry that holds a ';'
    // itself would come back as two.
    s.WriteString(kSection, key("RuD.Query.Comments"), commentsText(script.Comments()));
    s.WriteBool(kSection, key("RuD.ViewingBlobs"), ViewingBlobs());
    s.WriteBool(kSection, key("RuD.ObjectView"), ObjectView());
    s.WriteBool(kSection, key("RuD.ViewSystemData"), ViewSystemData());
    s.WriteBool(kSection, key("RuD.ViewEditText"), ViewEditText());
    s.WriteBool(kSection, key("RuD.ViewCompleteText"), ViewCompleteText());
    // Without a view root an empty text is written, since there is no class name to take.
    s.WriteString(kSection, key("RuD.ViewRoot"), ViewRoot() ? QString::fromLatin1(ViewRoot()->name) : QString());
    s.WriteBool(kSection, key("RuD.KeepTreeSync"), KeepTreeSync());
}

} // namespace DbExplFm
