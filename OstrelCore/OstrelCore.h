#pragma once
// OstrelCore: the umbrella header; includes every public header of the module.
#include "OstrelCore/HomeCalendar.h"
#include "OstrelCore/HomeRow.h"
#include "OstrelCore/HomeSettings.h"
