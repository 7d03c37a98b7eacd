/*
 * Joins the fixed kind's text and the raw identifier with a colon.
 */
#include "OstrelCore/values/ItemID.h"

namespace ostrel {

std::string ItemID::description() const
{
    // The ostrel:: qualifier is needed, as plain rawValue here names the string member.
    return std::string(ostrel::rawValue(kind)) + ":" + rawValue;
}

} // namespace ostrel
