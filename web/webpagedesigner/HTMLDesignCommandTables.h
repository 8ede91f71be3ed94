// The design commands' tables (HTMLDesignCommandTables.cpp), for the form
// that makes its actions, tool bars and menus from them.
#pragma once

#include "webpagedesigner/HTMLDesignerCommands.h"

#include <functional>
#include <span>
#include <vector>

namespace kx::designer {

// The form's actions: name, how it is made, category, caption, hint, image,
// help number, shortcut, auto-check.
struct TActionRow {
    const char* Name;
    std::function<TAction*(TComponent*)> Make;
    const char* Category;
    const char* Caption;
    const char* Hint;
    int Image;
    int Help;
    TShortCut Key;
    bool AutoCheck;
};

const std::vector<TActionRow>& designActionRows();
// The tool bars in button order ("-" a separator; "@" a combo).
std::span<const char* const> designBarItems();
std::span<const char* const> formatBarItems();
std::span<const char* const> tableBarItems();
// The menus, in the form the menu builder reads.
std::span<const char* const> menuItems();

} // namespace kx::designer
