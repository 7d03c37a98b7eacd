/*
 * Rethrows a captured exception so that its type picks the answer: a failure case, or words for
 * people.
 */
#include "OstrelAudio/engine/AudioFailure.h"

#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelCore/values/ServerErrorText.h"

namespace ostrel {

AudioFailure AudioFailure::classify(const std::exception_ptr &error)
{
    // Rethrowing a null pointer is undefined, so a missing error counts as a source failure
    // without payload.
    if (!error)
        return source();
    try {
        std::rethrow_exception(error);
    } catch (const AudioReadError &) {
        return decode();
    } catch (const ServerError &serverError) {
        return source(serverError.kind());
    } catch (...) {
        return source();
    }
}

std::string AudioFailure::describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ServerError &e) {
        // Caught ahead of std::exception, so the kind's text is used, not what().
        return std::string(serverErrorText(e.kind()));
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace ostrel
