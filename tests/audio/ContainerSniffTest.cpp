/*
 * Checks how the container format is chosen from the first bytes of a file and an optional format
 * hint. One table lists heads, hints and expected results, and a single loop runs sniffContainer
 * over it. The rows cover recognised bytes, bytes that are cut short or ambiguous, and hints
 * alone.
 */
#include "OstrelAudio/io/AudioContainer.h"
#include "tests/audio/DemuxSupport.h"

#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::test;

namespace {

struct SniffCase {
    const char *name;
    QByteArray head;
    // With no value there is no hint, and a head that is not recognised then gives unknown.
    std::optional<std::string> hint;
    AudioContainer expected;
};

} // namespace

TEST(ContainerSniff, magicTestsComeFirstThenTheHint)
{
    // Explicit lengths keep the zero bytes inside a head, where a plain C string would end at the
    // first one. The literal is split before "ftyp" because the f would otherwise be read as part
    // of the hex escape \x20. The moof row shows that recognised bytes win over a contradicting
    // hint; the 0xFF 0xE3 row shows a head that is left to the hint, whose letter case does not
    // matter.
    const SniffCase cases[] = {
        {"ftyp at 4",
         QByteArray("\0\0\0\x20"
                    "ftypM4A ",
                    12),
         std::nullopt, AudioContainer::mp4},
        {"moov at 4",
         QByteArray("\0\0\0\x20"
                    "moov",
                    8),
         std::nullopt, AudioContainer::mp4},
        {"styp at 4",
         QByteArray("\0\0\0\x20"
                    "styp",
                    8),
         std::nullopt, AudioContainer::mp4},
        {"moof at 4 beats a flac hint",
         QByteArray("\0\0\0\x20"
                    "moof",
                    8),
         "flac", AudioContainer::mp4},
        {"fLaC", QByteArray("fLaC\0\0\0\x22", 8), std::nullopt, AudioContainer::flac},
        {"RIFF WAVE", QByteArray("RIFF\0\0\0\0WAVEfmt ", 16), std::nullopt, AudioContainer::wav},
        {"RIFF without WAVE", QByteArray("RIFF\0\0\0\0AVI LIST", 16), std::nullopt, AudioContainer::unknown},
        {"FORM AIFF", QByteArray("FORM\0\0\0\0AIFF", 12), std::nullopt, AudioContainer::aiff},
        {"FORM AIFC", QByteArray("FORM\0\0\0\0AIFC", 12), std::nullopt, AudioContainer::aiff},
        {"ID3", QByteArray("ID3\x04\0\0"), std::nullopt, AudioContainer::mp3},
        {"0xFF 0xF1 is ADTS", bytes({0xFF, 0xF1, 0x50, 0x80}), std::nullopt, AudioContainer::adts},
        {"0xFF 0xF9 is ADTS (MPEG-2)", bytes({0xFF, 0xF9}), std::nullopt, AudioContainer::adts},
        {"0xFF 0xFB is MP3", bytes({0xFF, 0xFB, 0x90, 0x00}), std::nullopt, AudioContainer::mp3},
        {"0xFF 0xE3 falls to a capital hint", bytes({0xFF, 0xE3, 0x18}), "MP3", AudioContainer::mp3},
        {"0xFF alone falls to the hint", bytes({0xFF}), "aac", AudioContainer::adts},
        {"four bytes RIFF, no hint", QByteArray("RIFF"), std::nullopt, AudioContainer::unknown},
        {"ftyp cut short",
         QByteArray("\0\0\0\x20"
                    "fty",
                    7),
         std::nullopt, AudioContainer::unknown},
        {"magic only looked for in the first 16 bytes", QByteArray(16, 'x') + "fLaC", std::nullopt,
         AudioContainer::unknown},
        {"no magic, hint M4B", QByteArray("hello world"), "M4B", AudioContainer::mp4},
        {"hint m4a", QByteArray(), "m4a", AudioContainer::mp4},
        {"hint alac", QByteArray(), "alac", AudioContainer::mp4},
        {"hint flac", QByteArray(), "flac", AudioContainer::flac},
        {"hint adts", QByteArray(), "adts", AudioContainer::adts},
        {"hint wav", QByteArray(), "wav", AudioContainer::wav},
        {"hint aif", QByteArray(), "aif", AudioContainer::aiff},
        {"hint AIFF", QByteArray(), "AIFF", AudioContainer::aiff},
        {"hint ogg", QByteArray(), "ogg", AudioContainer::unknown},
        {"empty, no hint", QByteArray(), std::nullopt, AudioContainer::unknown},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports each wrong row by name.
    for (const SniffCase &c : cases)
        EXPECT_EQ(sniffContainer(c.head, c.hint), c.expected) << c.name;
}
