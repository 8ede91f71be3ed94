// The host's open document modules: files open in the IDE, each with its
// editor buffer, a modified flag and the file date it was read or written
// with.  The module services find them by file name, save all, close all,
// and a module reloads itself from disk or tells whether its file changed.
//
//     auto m = kx::openModule("/src/Main.pas");  // reads the file into an editor buffer
//     m->Buffer()->SetText("...");               // modified
//     kx::saveAllModules();                      // written, not modified
#pragma once

#include "hostdesign/EditorAPI.h"
#include "rtl/Interfaces.h"

#include <QDateTime>
#include <QList>
#include <QString>

class HOSTDESIGN_EXPORT TDocumentModule : public TInterfacedObject, public IInterface {
public:
    KX_INTERFACES(IInterface)
    TDocumentModule(const QString& FileName, const QString& Text, const QDateTime& FileDate);
    QString FileName() const { return fileName_; }
    IPtr<TEditBuffer> Buffer() const { return buffer_; }
    // The buffer differs from what was read or last written.
    bool Modified() const { return buffer_->Text() != savedText_; }
    // Whether the file on disk changed (or went) since it was read or written.
    bool CheckFileDate() const;
    // Reads the file again into a new buffer; raises EFOpenError when it
    // cannot be read (the module stays as it was).
    void ReloadFile();
    // Writes the buffer (UTF-8, temporary file and rename); raises
    // EFCreateError when it cannot be written.
    void Save();

private:
    friend void closeModuleBuffer(TDocumentModule*);
    QString fileName_;
    IPtr<TEditBuffer> buffer_;
    QString savedText_;
    QDateTime fileDate_;
};

namespace kx {
// Opens the file (the module that has it open, when there is one); raises
// EFOpenError when it cannot be read.
HOSTDESIGN_EXPORT IPtr<TDocumentModule> openModule(const QString& FileName);
// The open module of that file name (exact), or null.
HOSTDESIGN_EXPORT IPtr<TDocumentModule> findModule(const QString& FileName);
HOSTDESIGN_EXPORT QList<IPtr<TDocumentModule>> openModules();
// Saves every modified module; false when one cannot be written (the
// others are still saved).
HOSTDESIGN_EXPORT bool saveAllModules();
// Closes every module with its editor; true.
HOSTDESIGN_EXPORT bool closeAllModules();
} // namespace kx
