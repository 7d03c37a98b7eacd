/*
 * Decodes a card through the generic record reader, first supplying the one flag that older stored
 * JSON may lack.
 */
#include "OstrelCore/home/HomeMixCard.h"

namespace ostrel {

HomeMixCard JsonCodec<HomeMixCard>::read(const Json &in)
{
    if (!in.is_object())
        json_detail::typeMismatch("an object", in);
    const auto flag = in.find("artistLineAnswered");
    if (flag != in.end() && !flag->is_null())
        return json_detail::readRecord<HomeMixCard>(in);
    // The input is const, so the default goes into a copy.
    Json completed = in;
    completed["artistLineAnswered"] = false;
    return json_detail::readRecord<HomeMixCard>(completed);
}

} // namespace ostrel
