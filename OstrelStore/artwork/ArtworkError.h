#pragma once
// ArtworkError: why the artwork cache could not give an image or a palette, beyond transport failures
// (HttpTransportError) and cancellation.
#include <exception>

namespace ostrel {

class ArtworkError : public std::exception {
public:
    enum class Kind {
        badServerResponse,   // an HTTP status outside 200 to 299, or a body over the size limit
        cannotDecodeContent, // the bytes are not an image the cache takes (see ImageCheck.h)
    };

    explicit ArtworkError(Kind kind) noexcept : m_kind(kind) {}
    Kind kind() const noexcept { return m_kind; }
    const char *what() const noexcept override
    {
        return m_kind == Kind::badServerResponse ? "ArtworkError.badServerResponse"
                                                 : "ArtworkError.cannotDecodeContent";
    }

private:
    Kind m_kind;
};

} // namespace ostrel
