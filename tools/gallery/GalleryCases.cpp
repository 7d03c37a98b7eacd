/*
 * Collects the makers registered at start-up, then runs them once, on the first galleryCases()
 * call, into one sorted list; later registrations are left out.
 */
#include "GalleryCases.h"

#include <algorithm>

namespace ostrel::gallery {

namespace {

std::vector<std::vector<GalleryCase> (*)()> &makers()
{
    // Built on first use, so registration works in whatever order the files' statics start.
    static std::vector<std::vector<GalleryCase> (*)()> all;
    return all;
}

} // namespace

GalleryCaseSet::GalleryCaseSet(std::vector<GalleryCase> (*make)())
{
    makers().push_back(make);
}

const std::vector<GalleryCase> &galleryCases()
{
    static const std::vector<GalleryCase> cases = [] {
        std::vector<GalleryCase> all;
        for (auto make : makers()) {
            auto some = make();
            std::move(some.begin(), some.end(), std::back_inserter(all));
        }
        std::stable_sort(all.begin(), all.end(),
                         [](const GalleryCase &a, const GalleryCase &b) { return a.name < b.name; });
        return all;
    }();
    return cases;
}

} // namespace ostrel::gallery
