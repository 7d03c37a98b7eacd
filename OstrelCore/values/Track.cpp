/*
 * Stores a track's id and title in 31 bytes or in a private heap block, and its other fields in a
 * reference-counted block. pack() is where a new id or title picks its form; id() and title() undo
 * it. Changes to the other fields go through ownDetails(), which copies a shared block first. The
 * getters read m_details unchecked, so it is never null: even a moved-from track gets the empty
 * block. The counts are atomic, but a single Track object has no lock of its own.
 */
#include "OstrelCore/values/Track.h"

#include <cstring>

namespace ostrel {

// 31 name bytes, one for the packing and an 8-byte pointer fill 40 with no padding.
static_assert(sizeof(Track) == 40);

namespace {

int hexDigit(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Upper case is refused because id() writes lower case, and a packed id must come back
    // unchanged.
    return -1;
}

// Whether raw is 32 lower-case hex digits (how Jellyfin writes its ids), packed into bytes if so.
bool packHex(const std::string &raw, unsigned char *bytes) noexcept
{
    if (raw.size() != 32)
        return false;
    for (std::size_t i = 0; i < 16; ++i) {
        const int high = hexDigit(raw[2 * i]);
        const int low = hexDigit(raw[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

} // namespace

Track::SharedDetails *Track::emptyDetails() noexcept
{
    // Never released: its count starts at one that no track holds, and it outlives every track.
    static SharedDetails *const empty = new SharedDetails;
    return empty;
}

Track::SharedDetails *Track::takeEmptyDetails() noexcept
{
    SharedDetails *const empty = emptyDetails();
    empty->references.fetch_add(1, std::memory_order_relaxed);
    return empty;
}

void Track::release(SharedDetails *details) noexcept
{
    // Acquire-release makes the other holders' use of the block finish before the last one deletes
    // it.
    if (details->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete details;
}

Track::Track() noexcept : m_details(takeEmptyDetails()) {}

Track::Track(ItemID id, std::string title) : Track()
{
    pack(std::move(id), std::move(title));
}

Track::Track(const Track &other) : m_names(other.m_names), m_packing(other.m_packing), m_details(other.m_details)
{
    if (m_packing == Packing::spelled) {
        m_packing = Packing::emptyID; // until the copy is made, for the destructor if it throws
        // A deep copy: sharing the pointer would make both destructors delete one block.
        Spelled *copy = new Spelled(*other.spelled());
        std::memcpy(m_names.data(), &copy, sizeof copy);
        m_packing = Packing::spelled;
    }
    // Counted last, so a failed allocation above leaves the count as it was.
    m_details->references.fetch_add(1, std::memory_order_relaxed);
}

Track::Track(Track &&other) noexcept : m_names(other.m_names), m_packing(other.m_packing), m_details(other.m_details)
{
    // The moved-from track is left bare, with nothing of its own.
    other.m_names = {};
    other.m_packing = Packing::emptyID;
    other.m_details = takeEmptyDetails();
}

Track &Track::operator=(const Track &other)
{
    if (this != &other)
        *this = Track(other);
    return *this;
}

Track &Track::operator=(Track &&other) noexcept
{
    // Without this test a self-move would free the track's own names and details before taking
    // them over.
    if (this == &other)
        return *this;
    dropSpelled();
    release(m_details);
    m_names = other.m_names;
    m_packing = other.m_packing;
    m_details = other.m_details;
    other.m_names = {};
    other.m_packing = Packing::emptyID;
    other.m_details = takeEmptyDetails();
    return *this;
}

Track::~Track()
{
    dropSpelled();
    release(m_details);
}

Track::Spelled *Track::spelled() const noexcept
{
    Spelled *names = nullptr;
    std::memcpy(&names, m_names.data(), sizeof names);
    return names;
}

void Track::dropSpelled() noexcept
{
    if (m_packing == Packing::spelled)
        delete spelled();
    m_packing = Packing::emptyID;
    m_names = {};
}

void Track::pack(ItemID id, std::string title)
{
    std::array<unsigned char, 31> names{};
    Packing packing = Packing::spelled;
    if (title.size() <= packedTitleBytes) {
        if (id.rawValue.empty())
            packing = Packing::emptyID;
        else if (packHex(id.rawValue, names.data()))
            packing = Packing::hexID;
    }
    if (packing == Packing::spelled) {
        // Allocated before the old names go, so a throw leaves the track unchanged.
        Spelled *owned = new Spelled{std::move(id), std::move(title)};
        dropSpelled();
        std::memcpy(m_names.data(), &owned, sizeof owned);
        m_packing = Packing::spelled;
        return;
    }
    // Bytes 16 to 29 take the title and byte 30 its size, counted in bytes, not characters:
    // "Intro" stores 5. Unused bytes stay zero, which operator== relies on.
    std::memcpy(names.data() + 16, title.data(), title.size());
    names[titleSizeAt] = static_cast<unsigned char>(title.size());
    dropSpelled();
    m_names = names;
    m_packing = packing;
}

ItemID Track::id() const
{
    switch (m_packing) {
    case Packing::emptyID:
        return ItemID{};
    case Packing::hexID: {
        static constexpr char digits[] = "0123456789abcdef";
        std::string raw(32, '0');
        for (std::size_t i = 0; i < 16; ++i) {
            // Byte 0xa3 becomes "a3", high half first, as packHex() stored it.
            raw[2 * i] = digits[m_names[i] >> 4];
            raw[2 * i + 1] = digits[m_names[i] & 0xf];
        }
        return ItemID{std::move(raw)};
    }
    case Packing::spelled:
        break;
    }
    return spelled()->id;
}

std::string Track::title() const
{
    if (m_packing == Packing::spelled)
        return spelled()->title;
    return std::string(reinterpret_cast<const char *>(m_names.data()) + 16, m_names[titleSizeAt]);
}

void Track::setID(ItemID id)
{
    pack(std::move(id), title());
}

void Track::setTitle(std::string title)
{
    pack(id(), std::move(title));
}

void Track::setDetails(Details replacement)
{
    if (details() == replacement)
        return;
    if (replacement == Details{}) {
        release(m_details);
        m_details = takeEmptyDetails();
        return;
    }
    ownDetails() = std::move(replacement);
}

Track::Details &Track::ownDetails()
{
    // Writing in place needs a sole holder. The empty block stands for every bare track, so it
    // must not be written.
    if (m_details->references.load(std::memory_order_acquire) != 1 || m_details == emptyDetails()) {
        auto *own = new SharedDetails;
        // Copies the fields alone; the new block keeps its own count of one. This comes before
        // release(), which may delete the old block.
        static_cast<Details &>(*own) = *m_details;
        release(m_details);
        m_details = own;
    }
    return *m_details;
}

bool operator==(const Track &a, const Track &b)
{
    if (a.m_details != b.m_details && !(static_cast<const Track::Details &>(*a.m_details) == *b.m_details))
        return false;
    // Equal names pack the same way, so two packed tracks can be compared byte for byte.
    if (a.m_packing != Track::Packing::spelled && b.m_packing != Track::Packing::spelled)
        return a.m_packing == b.m_packing && a.m_names == b.m_names;
    return a.id() == b.id() && a.title() == b.title();
}

JsonCodec<Track>::Form JsonCodec<Track>::form(const Track &track)
{
    Form form{track.details()};
    form.id = track.id();
    form.title = track.title();
    return form;
}

Track JsonCodec<Track>::track(Form form)
{
    Track out(std::move(form.id), std::move(form.title));
    // Moves just the base part, which the moves of id and title left intact; a record with none of
    // these fields ends up sharing the empty block.
    out.setDetails(std::move(static_cast<Track::Details &>(form)));
    return out;
}

} // namespace ostrel
