// The remote run options live with the project model of the host.
#pragma once

#include "hostdesign/RemoteRunOptions.h"
