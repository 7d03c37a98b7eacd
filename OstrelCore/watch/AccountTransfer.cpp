/*
 * Renders a transfer as one line of text; the stream operator prints that same text, so both show
 * the account through Account::description().
 */
#include "OstrelCore/watch/AccountTransfer.h"

#include <ostream>

namespace ostrel {

std::string AccountTransfer::description() const
{
    return "AccountTransfer(generation: " + std::to_string(generation) +
           ", account: " + (account ? account->description() : std::string("nil")) + ")";
}

std::ostream &operator<<(std::ostream &out, const AccountTransfer &transfer)
{
    return out << transfer.description();
}

} // namespace ostrel
