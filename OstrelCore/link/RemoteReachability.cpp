/*
 * Writes and reads reachability as an object whose member name carries the value.
 */
#include "OstrelCore/link/RemoteReachability.h"

namespace ostrel {

Json JsonCodec<RemoteReachability>::write(RemoteReachability value)
{
    Json out = Json::object();
    out[std::string(toString(value))] = Json::object();
    return out;
}

RemoteReachability JsonCodec<RemoteReachability>::read(const Json &in)
{
    if (!in.is_object())
        json_detail::typeMismatch("an object", in);
    const bool reachable = in.contains("reachable");
    const bool notReachable = in.contains("notReachable");
    // Equal flags mean that neither name or both are present: {} gives false and false. Past this
    // test exactly one flag is true, which the choice of name below relies on.
    if (reachable == notReachable)
        json_detail::fail(std::string(invalidCaseCountMessage));
    const char *name = reachable ? "reachable" : "notReachable";
    if (!in.at(name).is_object())
        json_detail::withinMember(name, [&] { json_detail::typeMismatch("an object", in.at(name)); });
    return reachable ? RemoteReachability::reachable : RemoteReachability::notReachable;
}

} // namespace ostrel
