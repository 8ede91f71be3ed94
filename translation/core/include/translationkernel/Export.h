// Symbol visibility of translationkernel: what other packages call is marked.
#pragma once

#define TK_EXPORT __attribute__((visibility("default")))
