// A planted core source that reaches into the editor, for the one-way check's self-test.
#include "EditorGrid.h"
