// What the control knows of HTML tag names: tag ids of the markup
// services, void and raw-text elements, optional end tags, block elements.
#pragma once

#include "webbrowser/Export.h"

#include <QString>

class THTMLElement;

// Tag ids of the markup services (the element-tag numbering of the
// control's editing interfaces).
enum TElementTagId {
    TAGID_NULL = 0,
    TAGID_UNKNOWN = 1,
    TAGID_A = 2,
    TAGID_ACRONYM,
    TAGID_ADDRESS,
    TAGID_APPLET,
    TAGID_AREA,
    TAGID_B,
    TAGID_BASE,
    TAGID_BASEFONT,
    TAGID_BDO,
    TAGID_BGSOUND,
    TAGID_BIG,
    TAGID_BLINK,
    TAGID_BLOCKQUOTE,
    TAGID_BODY,
    TAGID_BR,
    TAGID_BUTTON,
    TAGID_CAPTION,
    TAGID_CENTER,
    TAGID_CITE,
    TAGID_CODE,
    TAGID_COL,
    TAGID_COLGROUP,
    TAGID_COMMENT,
    TAGID_COMMENT_RAW,
    TAGID_DD,
    TAGID_DEL,
    TAGID_DFN,
    TAGID_DIR,
    TAGID_DIV,
    TAGID_DL,
    TAGID_DT,
    TAGID_EM,
    TAGID_EMBED,
    TAGID_FIELDSET,
    TAGID_FONT,
    TAGID_FORM,
    TAGID_FRAME,
    TAGID_FRAMESET,
    TAGID_GENERIC,
    TAGID_H1,
    TAGID_H2,
    TAGID_H3,
    TAGID_H4,
    TAGID_H5,
    TAGID_H6,
    TAGID_HEAD,
    TAGID_HR,
    TAGID_HTML,
    TAGID_I,
    TAGID_IFRAME,
    TAGID_IMG,
    TAGID_INPUT,
    TAGID_INS,
    TAGID_KBD,
    TAGID_LABEL,
    TAGID_LEGEND,
    TAGID_LI,
    TAGID_LINK,
    TAGID_LISTING,
    TAGID_MAP,
    TAGID_MARQUEE,
    TAGID_MENU,
    TAGID_META,
    TAGID_NEXTID,
    TAGID_NOBR,
    TAGID_NOEMBED,
    TAGID_NOFRAMES,
    TAGID_NOSCRIPT,
    TAGID_OBJECT,
    TAGID_OL,
    TAGID_OPTION,
    TAGID_P,
    TAGID_PARAM,
    TAGID_PLAINTEXT,
    TAGID_PRE,
    TAGID_Q,
    TAGID_RP,
    TAGID_RT,
    TAGID_RUBY,
    TAGID_S,
    TAGID_SAMP,
    TAGID_SCRIPT,
    TAGID_SELECT,
    TAGID_SMALL,
    TAGID_SPAN,
    TAGID_STRIKE,
    TAGID_STRONG,
    TAGID_STYLE,
    TAGID_SUB,
    TAGID_SUP,
    TAGID_TABLE,
    TAGID_TBODY,
    TAGID_TC,
    TAGID_TD,
    TAGID_TEXTAREA,
    TAGID_TFOOT,
    TAGID_TH,
    TAGID_THEAD,
    TAGID_TITLE,
    TAGID_TR,
    TAGID_TT,
    TAGID_U,
    TAGID_UL,
    TAGID_VAR,
    TAGID_WBR,
    TAGID_XMP,
    TAGID_COUNT
};

namespace THTMLTags {
// Tag id of a (case-insensitive) tag name; TAGID_UNKNOWN for other names,
// TAGID_GENERIC for prefixed ones.
WEBBROWSER_EXPORT TElementTagId tagId(const QString& name);
// The lower-case tag name of an id; empty for none.
WEBBROWSER_EXPORT QString tagName(TElementTagId id);
WEBBROWSER_EXPORT TElementTagId tagIdOf(const THTMLElement* e);
// Elements that never have content (br, img, input, ...).
WEBBROWSER_EXPORT bool isVoid(const QString& lowerName);
// Elements whose text is written unescaped (script, style, ...).
WEBBROWSER_EXPORT bool isRawText(const QString& lowerName);
// Block-level elements (a line break before and after in innerText).
WEBBROWSER_EXPORT bool isBlock(const QString& lowerName);
// True when e's end tag may be left out where it stands (the HTML rules
// for li, dt, dd, p, option, optgroup, tr, td, th, thead, tbody, tfoot,
// colgroup, rt, rp): the legacy form drops those end tags.
WEBBROWSER_EXPORT bool endTagOptional(const THTMLElement* e);
} // namespace THTMLTags
