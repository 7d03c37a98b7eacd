// Artwork buckets and the load of one artwork view against a scripted loader.
#include "FakeArtworkLoader.h"
#include "OstrelUI/artwork/LoadedArtworkModel.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>

using namespace ostrel;
using ostrel::test::FakeArtworkLoader;

// Checks how a view's size picks an image bucket and how LoadedArtworkModel turns changes of
// loader, artwork, side and scale into loads. The fake loader records the calls and leaves them
// open, and a test replies to a chosen one through answer(), so it controls the order in which
// replies arrive. The model's image and shown bucket are then read back.
TEST(ArtworkBuckets, pixelSizeToBucket)
{
    // Side times scale goes up to the next multiple of 120 and stops at 600: 100 at 2 is 200
    // pixels and gives 240, while 60 at 2 is exactly 120 and stays there. Zero and negative sides
    // give 0.
    const struct {
        double side;
        double scale;
        int bucket;
    } cases[] = {{0, 2, 0},     {0.2, 1, 1 * 120}, {60, 2, 120},  {100, 2, 240},  {120.5, 1, 240},
                 {180, 2, 360}, {240, 2, 480},     {300, 2, 600}, {5000, 1, 600}, {-4, 1, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(ArtworkLoader::bucketFor(c.side, c.scale), c.bucket) << c.side << " at " << c.scale;
}

class ArtworkLoad : public ::testing::Test {
protected:
    FakeArtworkLoader loader;
    // Held by pointer so that TearDown can destroy the model while the loader is still alive.
    std::unique_ptr<LoadedArtworkModel> owned = std::make_unique<LoadedArtworkModel>();
    LoadedArtworkModel &model = *owned;
    const Artwork first{ItemID::jellyfin("a"), "t1"};
    const Artwork second{ItemID::jellyfin("b"), "t2"};

    // Loads still waiting end once the model is gone and the loop runs (their tokens are cancelled).
    void TearDown() override
    {
        owned.reset();
        loader.calls.clear();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void answer(std::size_t call, std::optional<QImage> image)
    {
        ASSERT_LT(call, loader.calls.size());
        loader.calls[call]->sender.send(std::move(image));
        // Lets the model take in the answer before the test's next check.
        QCoreApplication::processEvents();
    }
};

TEST_F(ArtworkLoad, anUnmeasuredViewAsksForNothing)
{
    model.setLoader(&loader);
    model.setArtwork(first);
    EXPECT_TRUE(loader.calls.empty());
    // The scale is set before the side, so a single load goes out, for 100 × 2 = 200 pixels.
    model.setDisplayScale(2);
    model.setSide(100);
    ASSERT_EQ(loader.calls.size(), 1u);
    EXPECT_EQ(loader.calls[0]->pixelSize, 240);
}

TEST_F(ArtworkLoad, growingLoadsAgainAndShrinkingKeepsTheSharperImage)
{
    model.setLoader(&loader);
    model.setArtwork(first);
    model.setSide(200);
    answer(0, FakeArtworkLoader::picture(240, Qt::red));
    EXPECT_EQ(model.shownBucket(), 240);
    model.setSide(400);
    ASSERT_EQ(loader.calls.size(), 2u);
    EXPECT_EQ(loader.calls[1]->pixelSize, 480);
    answer(1, FakeArtworkLoader::picture(480, Qt::red));
    EXPECT_EQ(model.shownBucket(), 480);
    // A side of 200 needs only bucket 240, less than the 480 shown, so no third call is made.
    model.setSide(200);
    EXPECT_EQ(loader.calls.size(), 2u);
    EXPECT_EQ(model.shownBucket(), 480);
}

TEST_F(ArtworkLoad, aNewArtworkNeverShowsTheOldPictureEvenWhenItsAnswerComesLate)
{
    model.setLoader(&loader);
    model.setSide(100);
    model.setArtwork(first);
    // The first load is still open here, so two calls wait at once and can be answered in either
    // order.
    model.setArtwork(second);
    ASSERT_EQ(loader.calls.size(), 2u);
    answer(0, FakeArtworkLoader::picture(120, Qt::red)); // the first artwork's answer, too late
    EXPECT_FALSE(model.image());
    answer(1, FakeArtworkLoader::picture(120, Qt::blue));
    ASSERT_TRUE(model.image());
    EXPECT_EQ(model.image()->pixelColor(0, 0), QColor(Qt::blue));
    model.setArtwork(first);
    EXPECT_FALSE(model.image()); // the placeholder at once
}

TEST_F(ArtworkLoad, aMemoryImageShowsFirstAndTheBucketStillLoads)
{
    loader.offersCached = true;
    model.setLoader(&loader);
    model.setSide(100);
    model.setArtwork(first);
    ASSERT_EQ(loader.calls.size(), 1u);
    // Size 0 is the question for an image in memory. The bucket's own load is made only after the
    // answer, hence one call here and two below.
    EXPECT_EQ(loader.calls[0]->pixelSize, 0);
    answer(0, FakeArtworkLoader::picture(50, Qt::green));
    EXPECT_TRUE(model.image());
    // The memory image counts as bucket 0, so it does not pass for the 120 the view needs.
    EXPECT_EQ(model.shownBucket(), 0);
    ASSERT_EQ(loader.calls.size(), 2u);
    EXPECT_EQ(loader.calls[1]->pixelSize, 120);
    answer(1, std::nullopt); // a failed load keeps the memory image
    EXPECT_TRUE(model.image());
    EXPECT_EQ(model.shownBucket(), 0);
}

TEST_F(ArtworkLoad, withoutALoaderOnlyThePlaceholderShows)
{
    model.setSide(100);
    model.setArtwork(first);
    EXPECT_FALSE(model.image());
    // The loader comes last here, and setting it is enough to start the load for the side and
    // artwork already known.
    model.setLoader(&loader);
    EXPECT_EQ(loader.calls.size(), 1u);
}
