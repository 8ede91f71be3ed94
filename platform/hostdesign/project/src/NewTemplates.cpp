/*
 * Forwards template execution to selection and finds the default project directory.
 */
#include "hostdesign/NewTemplates.h"

void TNewTemplate::Execute() { Selected(); }

QString DefaultProjectDirectory()
{
    const QString env = qEnvironmentVariable("KPX_PROJECTS_DIR");
    return env.isEmpty() ? StartupDirectory() : env;
}
