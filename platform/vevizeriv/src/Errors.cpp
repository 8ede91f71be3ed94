/*
 * Defines the error type's destructor in one place, outside the header.
 */
#include "vevizeriv/Errors.h"

TVEVizerivError::~TVEVizerivError() = default;
