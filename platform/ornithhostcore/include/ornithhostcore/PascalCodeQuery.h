// The host's code-query service for Pascal sources: an SQLite database in
// memory (Qt's SQLite driver) whose "methods" table lists the routines of a
// source read by our declaration parser, for commands that find a routine
// at the cursor and its counterpart with SQL.
#pragma once

#include "ornithhostcore/Export.h"
#include "ornithhostcore/PascalUnit.h"

#include "hostdesign/EditorAPI.h"
#include "hostdesign/RegistrationHandles.h"

#include <QSqlDatabase>
#include <QString>

// symbol_subtype of a routine declaration (in a class, an interface
// section or a forward declaration); implementations have another.
inline constexpr int PasSymbolDeclaration = 4;
inline constexpr int PasSymbolImplementation = 5;

// One query connection over a source: the table
//   methods(name, qualified_name, start_line, start_col, end_line, end_col,
//           attributes, symbol_subtype)
// with lines and columns 1-based as the edit view counts them; a row's
// range is the routine's header (declarations) or header and body
// (implementations).  attributes holds "name=value" lines: "ParamsStartLine",
// "ParamsStartCol", "ParamsEndLine", "ParamsEndCol" (the parameter list,
// parentheses included; the end just past ")") when there is one, and
// "ReturnType" for functions and operators.  A declaration in a class has
// the qualified name "Class.Method" (nested classes dotted), as its
// implementation does.
class ORNITHHOSTCORE_EXPORT TPasCodeQuery {
public:
    explicit TPasCodeQuery(const QString& Source);
    ~TPasCodeQuery();
    TPasCodeQuery(const TPasCodeQuery&) = delete;
    TPasCodeQuery& operator=(const TPasCodeQuery&) = delete;

    bool IsOpen() const;
    QSqlDatabase Database() const;
    const TPasUnit& Unit() const { return FUnit; }

private:
    QString FConnection;
    TPasUnit FUnit;
};

// One query connection of the code-query service over a source.
struct IOTACodeQueryConnection : IInterface {
    KX_INTERFACE(IOTACodeQueryConnection, IInterface, "{6E0F3B52-9A4C-4D17-B8E5-2C71D04A9F36}");
    // The open database with the "methods" table.
    virtual QSqlDatabase Database() = 0;
};

// The host's code-query service: a query connection over an editor's
// current text.
struct IOTACodeQueryServices : IInterface {
    KX_INTERFACE(IOTACodeQueryServices, IInterface, "{03598A83-60A5-4608-81C8-F5F7739C3637}");
    // Null when the buffer is null or the database cannot open.
    virtual IPtr<IOTACodeQueryConnection> OpenConnection(const IPtr<IOTAEditBuffer>& Buffer) = 0;
};

namespace kx {
// Adds the Pascal code-query service to the IDE services object (the
// personality core does this at registration); the handle takes it away.
[[nodiscard]] ORNITHHOSTCORE_EXPORT ExtensionHandle addPascalCodeQueryService();
} // namespace kx
