/*
 * Pins down equality, hashing and classification of the small values the audio engine reports. An
 * AudioFailure compares by its case and by the server error kind it may carry, and classify
 * derives one from the exception a deck failed with. Tokens compare and hash by their text, and
 * events compare by case, token and failure.
 */
#include "OstrelAudio/engine/AudioEngineEvent.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelAudio/io/ReadAbandoned.h"
#include "OstrelCore/values/ServerError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unordered_set>

using namespace ostrel;

TEST(AudioFailure, equalByCaseAndServerKind)
{
    EXPECT_EQ(AudioFailure::source(), AudioFailure::source());
    EXPECT_NE(AudioFailure::source(), AudioFailure::decode());
    // A source failure without a server kind differs from one that has a kind, so the missing kind
    // counts as a value of its own.
    EXPECT_NE(AudioFailure::source(), AudioFailure::source(ServerError::Kind::unreachable));
    EXPECT_EQ(AudioFailure::source(ServerError::Kind::notFound), AudioFailure::source(ServerError::Kind::notFound));
}

TEST(AudioFailure, classifiesTheErrorADeckFailedWith)
{
    struct Case {
        const char *name;
        std::exception_ptr error;
        AudioFailure expected;
    };
    // An exception_ptr lets one table hold errors of unrelated types. Both read errors become
    // decode, a server error keeps its kind, and the rest, a null pointer included, become a
    // source failure without a kind.
    const Case cases[] = {
        {"damaged data", std::make_exception_ptr(AudioReadError::malformed("no moov")), AudioFailure::decode()},
        {"no decoder", std::make_exception_ptr(AudioReadError::unsupported("x")), AudioFailure::decode()},
        {"server", std::make_exception_ptr(ServerError::unauthorized()),
         AudioFailure::source(ServerError::Kind::unauthorized)},
        {"file", std::make_exception_ptr(std::filesystem::filesystem_error("read", std::error_code())),
         AudioFailure::source()},
        {"reader closed", std::make_exception_ptr(ReadAbandoned()), AudioFailure::source()},
        {"nothing", std::exception_ptr(), AudioFailure::source()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AudioFailure::classify(c.error), c.expected) << c.name;
}

TEST(AudioEngineValues, tokensAreTheItemsIdentity)
{
    const AudioItemToken a{"A"};
    EXPECT_EQ(a, AudioItemToken{"A"});
    EXPECT_EQ(a.description(), "A");
    // The second "A" is dropped as a duplicate, which works only if equal tokens also hash alike.
    const std::unordered_set<AudioItemToken> tokens{a, AudioItemToken{"A"}, AudioItemToken{"B"}};
    EXPECT_EQ(tokens.size(), 2u);

    EXPECT_EQ(AudioEngineEvent::itemStarted(a), AudioEngineEvent::itemStarted(AudioItemToken{"A"}));
    EXPECT_NE(AudioEngineEvent::itemStarted(a), AudioEngineEvent::itemEnded(a));
    EXPECT_NE(AudioEngineEvent::itemFailed(a, AudioFailure::decode()),
              AudioEngineEvent::itemFailed(a, AudioFailure::source()));
    EXPECT_EQ(AudioEngineEvent::itemFailed(a, AudioFailure::decode()).token(), a);
}
