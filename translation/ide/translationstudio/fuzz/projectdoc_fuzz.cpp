// Any bytes as a project document: opening it (a QDK project reads its file
// list and options), reading the translation options from its personality
// node, reading every language and misc-file entry and writing the options
// back must end with a project or one of the documented errors, never a
// crash or a hang.
#include "translationstudio/PolyxOpts.h"
#include "translationstudio/PolyxQDKProject.h"

#include "hostdesign/ProjectDocuments.h"

#include "../../../translationkernel/core/fuzz/TranslationFuzz.h"

#include "rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        tfz::initialize();
        return true;
    }();
    Q_UNUSED(started);
    const QString name = tfz::writeInput(QStringLiteral("App_DEU.oproj"), data, size);
    try {
        const IPtr<TDocumentProject> project = kx::loadDocumentProject(name);
        TProjectNodeIniFile ini(project->PersonalityNode(), name);
        TPolyxOptions options(name);
        options.LoadFromIni(&ini);
        for (int i = 0; i < options.LangCount(); ++i) options.GetLang(i);
        for (int i = 0; i < options.MiscFileCount(); ++i) options.GetMiscFile(i);
        options.SaveToIni(&ini);
        if (auto* qdk = dynamic_cast<TPolyxQDKProject*>(project.get())) {
            qdk->GetCheckinList();
            qdk->UpdateFileList();
        }
    } catch (const Exception&) {
    }
    return 0;
}
