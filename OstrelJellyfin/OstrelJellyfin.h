#pragma once
// OstrelJellyfin: the Jellyfin client.
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/ServerDate.h"
#include "OstrelJellyfin/Wire.h"
#include "OstrelJellyfin/WireDecode.h"
#include "OstrelJellyfin/WireMapping.h"
