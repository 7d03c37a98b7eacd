/*
 * Streaming goes through description(), so no field of the request is printed.
 */
#include "OstrelServer/DownloadRequest.h"

#include <ostream>

namespace ostrel {

std::ostream &operator<<(std::ostream &out, const DownloadRequest &request)
{
    return out << request.description();
}

} // namespace ostrel
