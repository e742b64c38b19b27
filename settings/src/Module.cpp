/*
 * Defines the single CModule object other files reach as GlobalModule.
 */
#include "Module.h"

CModule GlobalModule;
