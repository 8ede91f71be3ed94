// An editor header, for the one-way check's self-test.
#pragma once
