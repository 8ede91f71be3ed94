// The core's own header, for the one-way check's self-test.
#pragma once
