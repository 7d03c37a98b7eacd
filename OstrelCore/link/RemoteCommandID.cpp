#include "OstrelCore/link/RemoteCommandID.h"

namespace ostrel {

RemoteCommandID JsonCodec<RemoteCommandID>::read(const Json &in)
{
    if (in.is_number_unsigned())
        return RemoteCommandID{in.get<uint64_t>()};
    if (in.is_number_integer()) {
        // Parsed text holds every non-negative integer as unsigned; a value built in code may be signed.
        const int64_t value = in.get<int64_t>();
        if (value >= 0)
            return RemoteCommandID{static_cast<uint64_t>(value)};
        json_detail::fail("Expected an unsigned integer but found " + in.dump() + ".");
    }
    if (in.is_number_float())
        json_detail::fail("Expected an unsigned integer but found " + in.dump() + ".");
    json_detail::typeMismatch("an unsigned integer", in);
}

} // namespace ostrel
