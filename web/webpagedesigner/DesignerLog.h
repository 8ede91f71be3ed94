// The logging category of the page designer: its traces and what it caught
// and went on from.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWebPageDesigner)
