/*
 * Exposes each font of the window to C++ and QML as a named token computed on request. Text-style
 * tokens go through styled() with the current desktop scale and share one change signal; fixed
 * tokens go through fixed() and are declared CONSTANT. Nothing is cached in the object, so a token
 * read from C++ is right at that moment, but a QFont kept by the caller does not follow later
 * scale changes.
 */
#pragma once
// OstrelFont: every font of the window as one token each. Text is set in Inter, the monospaced style
// in DejaVu Sans Mono and glyphs in the Material icon font (see OstrelGlyph). Tokens built on a text
// style follow the desktop's text-scaling factor (DesktopSettings::textScale); tokens of a fixed size
// do not. Sizes are logical pixels. The rounded face has no font here and
// draws in Inter. Tokens equal in value are separate members so that one use can change alone.
//
// Where a token needs monospaced digits (OstrelFont.time), Qt 6.4 cannot switch on tabular
// figures; DigitText lays each digit in a cell as wide as the widest digit instead.
//
// Text styles and their base sizes: body 13, subheadline 11, headline 13 semibold, footnote 10,
// caption2 10, title2 17, title3 15, largeTitle 26.
#include <QFont>
#include <QObject>
#include <QQmlEngine>

#include <optional>

namespace ostrel {

// Each token has two parts that must agree: the Q_PROPERTY and the function. A token moved from
// fixed() to styled() must also change from CONSTANT to NOTIFY fontsChanged, or QML bindings will
// keep the size they read first.
class OstrelFont : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double textScale READ textScale NOTIFY fontsChanged)
    Q_PROPERTY(QString textFamily READ textFamily CONSTANT)
    Q_PROPERTY(QString monospacedFamily READ monospacedFamily CONSTANT)
    // Text-style tokens.
    Q_PROPERTY(QFont body READ body NOTIFY fontsChanged)
    Q_PROPERTY(QFont rowTitle READ rowTitle NOTIFY fontsChanged)
    Q_PROPERTY(QFont downloadsBody READ downloadsBody NOTIFY fontsChanged)
    Q_PROPERTY(QFont nowPlayingBody READ nowPlayingBody NOTIFY fontsChanged)
    Q_PROPERTY(QFont settingsValue READ settingsValue NOTIFY fontsChanged)
    Q_PROPERTY(QFont subheadline READ subheadline NOTIFY fontsChanged)
    Q_PROPERTY(QFont note READ note NOTIFY fontsChanged)
    Q_PROPERTY(QFont nowPlayingDetail READ nowPlayingDetail NOTIFY fontsChanged)
    Q_PROPERTY(QFont sectionDetail READ sectionDetail NOTIFY fontsChanged)
    Q_PROPERTY(QFont miniPlayerDetail READ miniPlayerDetail NOTIFY fontsChanged)
    Q_PROPERTY(QFont miniPlayerTitle READ miniPlayerTitle NOTIFY fontsChanged)
    Q_PROPERTY(QFont headline READ headline NOTIFY fontsChanged)
    Q_PROPERTY(QFont categoryTitle READ categoryTitle NOTIFY fontsChanged)
    Q_PROPERTY(QFont rowDetailStrong READ rowDetailStrong NOTIFY fontsChanged)
    Q_PROPERTY(QFont paneMeta READ paneMeta NOTIFY fontsChanged)
    Q_PROPERTY(QFont playOnBadge READ playOnBadge NOTIFY fontsChanged)
    Q_PROPERTY(QFont rowMark READ rowMark NOTIFY fontsChanged)
    Q_PROPERTY(QFont playerNameLine READ playerNameLine NOTIFY fontsChanged)
    Q_PROPERTY(QFont indexLetter READ indexLetter NOTIFY fontsChanged)
    Q_PROPERTY(QFont title READ title NOTIFY fontsChanged)
    Q_PROPERTY(QFont cardTitle READ cardTitle NOTIFY fontsChanged)
    Q_PROPERTY(QFont categoryTitleLarge READ categoryTitleLarge NOTIFY fontsChanged)
    Q_PROPERTY(QFont paneSubtitle READ paneSubtitle NOTIFY fontsChanged)
    Q_PROPERTY(QFont lyricLine READ lyricLine NOTIFY fontsChanged)
    Q_PROPERTY(QFont paneTitle READ paneTitle NOTIFY fontsChanged)
    Q_PROPERTY(QFont tileTitle READ tileTitle NOTIFY fontsChanged)
    Q_PROPERTY(QFont heroTitle READ heroTitle NOTIFY fontsChanged)
    // Fixed-size tokens.
    Q_PROPERTY(QFont toolbarTime READ toolbarTime CONSTANT)
    Q_PROPERTY(QFont displayTime READ displayTime CONSTANT)
    Q_PROPERTY(QFont caption READ caption CONSTANT)
    Q_PROPERTY(QFont browserCaption READ browserCaption CONSTANT)
    Q_PROPERTY(QFont cell READ cell CONSTANT)
    Q_PROPERTY(QFont toolbarDetail READ toolbarDetail CONSTANT)
    Q_PROPERTY(QFont displayDetail READ displayDetail CONSTANT)
    Q_PROPERTY(QFont sidebarCount READ sidebarCount CONSTANT)
    Q_PROPERTY(QFont smallGlyph READ smallGlyph CONSTANT)
    Q_PROPERTY(QFont time READ time CONSTANT)
    Q_PROPERTY(QFont browserTag READ browserTag CONSTANT)
    Q_PROPERTY(QFont chip READ chip CONSTANT)
    Q_PROPERTY(QFont toolbarDetailStrong READ toolbarDetailStrong CONSTANT)
    Q_PROPERTY(QFont displayGlyph READ displayGlyph CONSTANT)
    Q_PROPERTY(QFont sidebarHeading READ sidebarHeading CONSTANT)
    Q_PROPERTY(QFont discHeading READ discHeading CONSTANT)
    Q_PROPERTY(QFont captionStrong READ captionStrong CONSTANT)
    Q_PROPERTY(QFont toolbarTitle READ toolbarTitle CONSTANT)
    Q_PROPERTY(QFont sidebarSearchIcon READ sidebarSearchIcon CONSTANT)
    Q_PROPERTY(QFont sectionLabel READ sectionLabel CONSTANT)
    Q_PROPERTY(QFont small READ small CONSTANT)
    Q_PROPERTY(QFont sidebarRow READ sidebarRow CONSTANT)
    Q_PROPERTY(QFont sidebarPlaylist READ sidebarPlaylist CONSTANT)
    Q_PROPERTY(QFont volumeIcon READ volumeIcon CONSTANT)
    Q_PROPERTY(QFont sidebarRowSelected READ sidebarRowSelected CONSTANT)
    Q_PROPERTY(QFont pageLeadIcon READ pageLeadIcon CONSTANT)
    Q_PROPERTY(QFont chromeGlyph READ chromeGlyph CONSTANT)
    Q_PROPERTY(QFont toolbarGlyph READ toolbarGlyph CONSTANT)
    Q_PROPERTY(QFont displayTitle READ displayTitle CONSTANT)
    Q_PROPERTY(QFont browserTitle READ browserTitle CONSTANT)
    Q_PROPERTY(QFont sidebarIcon READ sidebarIcon CONSTANT)
    Q_PROPERTY(QFont artistName READ artistName CONSTANT)
    Q_PROPERTY(QFont icon READ icon CONSTANT)
    Q_PROPERTY(QFont rowIcon READ rowIcon CONSTANT)
    Q_PROPERTY(QFont pageAction READ pageAction CONSTANT)
    Q_PROPERTY(QFont pageActionGlyph READ pageActionGlyph CONSTANT)
    Q_PROPERTY(QFont transportIcon READ transportIcon CONSTANT)
    Q_PROPERTY(QFont miniButtonGlyph READ miniButtonGlyph CONSTANT)
    Q_PROPERTY(QFont toolbarIcon READ toolbarIcon CONSTANT)
    Q_PROPERTY(QFont miniPlayerButton READ miniPlayerButton CONSTANT)
    Q_PROPERTY(QFont miniPlayerMore READ miniPlayerMore CONSTANT)
    Q_PROPERTY(QFont titleRegular READ titleRegular CONSTANT)
    Q_PROPERTY(QFont pageTitle READ pageTitle CONSTANT)
    Q_PROPERTY(QFont titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(QFont transportPlay READ transportPlay CONSTANT)
    Q_PROPERTY(QFont transportSkip READ transportSkip CONSTANT)
    Q_PROPERTY(QFont wordmark READ wordmark CONSTANT)
    Q_PROPERTY(QFont code READ code CONSTANT)
    Q_PROPERTY(QFont wordmarkLarge READ wordmarkLarge CONSTANT)

public:
    // A new style needs a case in baseSize(), which otherwise falls through to 13, and one in
    // styled() if its own weight is not Normal.
    enum class TextStyle { body, subheadline, headline, footnote, caption2, title2, title3, largeTitle };
    // Only monospaced changes the outcome in fixed(); standard and rounded take the same path and
    // give equal fonts.
    enum class Design { standard, rounded, monospaced };

    // Makes a new object on each call, unlike DesktopSettings::create(), and leaves its ownership
    // to the QML engine. Several engines can each have their own, because the scale they read
    // lives in the shared DesktopSettings.
    static OstrelFont *create(QQmlEngine *, QJSEngine *);

    // The one place the text family is spelled: styled(), fixed() and the check for missing fonts
    // all take it from here.
    static QString textFamily();
    static QString monospacedFamily();
    // The size before scaling, in logical pixels; only styled() multiplies and rounds it.
    static double baseSize(TextStyle style);
    // A text-style font at a text scale, optionally with a weight other than the style's own.
    static QFont styled(TextStyle style, double textScale, std::optional<QFont::Weight> weight = std::nullopt);
    // A fixed-size font.
    static QFont fixed(double pixelSize, QFont::Weight weight = QFont::Normal, Design design = Design::standard);

    // Read from DesktopSettings at each call, whose setter keeps it within 0.5 to 3, so no token
    // below falls under 5 pixels (footnote at 0.5) or rises above 78 (largeTitle at 3).
    double textScale() const;

    // Because sizes are whole pixels, a small change of scale may not show: body stays at 13 for a
    // scale of 1.03 (13.39) and becomes 14 at 1.04 (13.52). fontsChanged is emitted in both cases.
    QFont body() const { return styled(TextStyle::body, textScale()); }
    QFont rowTitle() const { return styled(TextStyle::body, textScale()); }
    QFont downloadsBody() const { return styled(TextStyle::body, textScale()); }
    QFont nowPlayingBody() const { return styled(TextStyle::body, textScale()); }
    // The explicit weight replaces the style's own. Body in DemiBold equals headline() in value,
    // as both start from 13.
    QFont settingsValue() const { return styled(TextStyle::body, textScale(), QFont::DemiBold); }
    // Rounding also moves the ratio between styles: at scale 1.25 subheadline is 14 beside a body
    // of 16, while at 0.5 they are 6 and 7.
    QFont subheadline() const { return styled(TextStyle::subheadline, textScale()); }
    QFont note() const { return styled(TextStyle::subheadline, textScale()); }
    QFont nowPlayingDetail() const { return styled(TextStyle::subheadline, textScale()); }
    QFont sectionDetail() const { return styled(TextStyle::subheadline, textScale()); }
    QFont miniPlayerDetail() const { return styled(TextStyle::subheadline, textScale()); }
    // Same size as miniPlayerDetail() at any scale, so the weight alone sets the two lines apart.
    QFont miniPlayerTitle() const { return styled(TextStyle::subheadline, textScale(), QFont::DemiBold); }
    // No weight is passed, so styled() supplies DemiBold, the one style whose own weight is not
    // Normal. Passing a weight here would override that.
    QFont headline() const { return styled(TextStyle::headline, textScale()); }
    QFont categoryTitle() const { return styled(TextStyle::headline, textScale()); }
    // Footnote has the smallest base size, 10, shared with caption2. At scale 1.25 it comes to
    // 12.5, which is rounded up to 13.
    QFont rowDetailStrong() const { return styled(TextStyle::footnote, textScale(), QFont::DemiBold); }
    QFont paneMeta() const { return styled(TextStyle::footnote, textScale(), QFont::DemiBold); }
    QFont playOnBadge() const { return styled(TextStyle::footnote, textScale(), QFont::Bold); }
    QFont rowMark() const { return styled(TextStyle::footnote, textScale(), QFont::DemiBold); }
    QFont playerNameLine() const { return styled(TextStyle::footnote, textScale(), QFont::Bold); }
    // Equal to rowDetailStrong() while footnote and caption2 share a base size; a change to either
    // style's size in baseSize() would part them.
    QFont indexLetter() const { return styled(TextStyle::caption2, textScale(), QFont::DemiBold); }
    // At scale 1.25 this is 21 pixels (21.25 rounded down), close to the fixed 22 of
    // titleRegular(), which does not grow with the desktop's text scale.
    QFont title() const { return styled(TextStyle::title2, textScale(), QFont::Bold); }
    // The title3 tokens differ only in weight, from Normal here to ExtraBold in tileTitle(), so
    // they all change size at the same scales.
    QFont cardTitle() const { return styled(TextStyle::title3, textScale()); }
    QFont categoryTitleLarge() const { return styled(TextStyle::title3, textScale(), QFont::DemiBold); }
    QFont paneSubtitle() const { return styled(TextStyle::title3, textScale(), QFont::Medium); }
    QFont lyricLine() const { return styled(TextStyle::title3, textScale(), QFont::Bold); }
    QFont paneTitle() const { return styled(TextStyle::title3, textScale(), QFont::ExtraBold); }
    QFont tileTitle() const { return styled(TextStyle::title3, textScale(), QFont::ExtraBold); }
    // The largest text-style token: 26 pixels at scale 1, 33 at 1.25 and 78 at the upper limit of
    // 3, so whatever holds it must allow for three times the height.
    QFont heroTitle() const { return styled(TextStyle::largeTitle, textScale(), QFont::ExtraBold); }

    // clang-format off
    static QFont toolbarTime() { return fixed(10); }
    static QFont displayTime() { return fixed(10); }
    static QFont caption() { return fixed(11); }
    static QFont browserCaption() { return fixed(11); }
    static QFont cell() { return fixed(11); }
    static QFont toolbarDetail() { return fixed(11); }
    static QFont displayDetail() { return fixed(11); }
    static QFont sidebarCount() { return fixed(11); }
    // The family is Inter for this token as well: fixed() chooses only between the text and
    // monospaced families, so drawing an icon glyph needs the icon family set on top of this size
    // and weight.
    static QFont smallGlyph() { return fixed(11); }
    // Plain Inter with proportional digits, so a running time set directly in this font can shift
    // sideways as its digits change.
    static QFont time() { return fixed(11); }
    static QFont browserTag() { return fixed(11, QFont::DemiBold); }
    static QFont chip() { return fixed(11, QFont::DemiBold); }
    static QFont toolbarDetailStrong() { return fixed(11, QFont::DemiBold); }
    static QFont displayGlyph() { return fixed(16, QFont::DemiBold); }
    static QFont sidebarHeading() { return fixed(11, QFont::ExtraBold); }
    static QFont discHeading() { return fixed(11, QFont::ExtraBold); }
    static QFont captionStrong() { return fixed(12, QFont::DemiBold); }
    static QFont toolbarTitle() { return fixed(12, QFont::DemiBold); }
    static QFont sidebarSearchIcon() { return fixed(12, QFont::Medium); }
    static QFont sectionLabel() { return fixed(12, QFont::ExtraBold); }
    static QFont small() { return fixed(13); }
    // Same size as sidebarRowSelected(), which differs only in its Bold weight, so selecting a row
    // can widen its text but does not change the font size.
    static QFont sidebarRow() { return fixed(13); }
    static QFont sidebarPlaylist() { return fixed(13); }
    static QFont volumeIcon() { return fixed(13); }
    static QFont sidebarRowSelected() { return fixed(13, QFont::Bold); }
    static QFont pageLeadIcon() { return fixed(14, QFont::DemiBold); }
    static QFont chromeGlyph() { return fixed(14, QFont::DemiBold); }
    static QFont toolbarGlyph() { return fixed(14, QFont::DemiBold); }
    static QFont displayTitle() { return fixed(14, QFont::DemiBold); }
    // Asks for the rounded design, which fixed() treats like standard, so the result is Inter Bold
    // at 15.
    static QFont browserTitle() { return fixed(15, QFont::Bold, Design::rounded); }
    static QFont sidebarIcon() { return fixed(16); }
    static QFont artistName() { return fixed(17, QFont::ExtraBold, Design::rounded); }
    static QFont icon() { return fixed(18); }
    static QFont rowIcon() { return fixed(18); }
    static QFont pageAction() { return fixed(18); }
    static QFont pageActionGlyph() { return fixed(18); }
    static QFont transportIcon() { return fixed(18, QFont::Medium); }
    static QFont miniButtonGlyph() { return fixed(18, QFont::Medium); }
    static QFont toolbarIcon() { return fixed(20, QFont::Medium); }
    static QFont miniPlayerButton() { return fixed(20, QFont::Medium); }
    static QFont miniPlayerMore() { return fixed(20, QFont::Medium); }
    // One of the two results of titleFont(). Its size ignores the desktop's text scale, so
    // titleFont() steps between exactly 22 and 26 pixels, both Bold.
    static QFont titleRegular() { return fixed(22, QFont::Bold); }
    static QFont pageTitle() { return fixed(22, QFont::ExtraBold, Design::rounded); }
    static QFont titleLarge() { return fixed(26, QFont::Bold); }
    static QFont transportPlay() { return fixed(28); }
    static QFont transportSkip() { return fixed(28); }
    static QFont wordmark() { return fixed(34, QFont::Bold, Design::rounded); }
    // The only token in the monospaced family. fixed() also sets a Monospace style hint for it,
    // which guides Qt's choice of a substitute if that family cannot be matched.
    static QFont code() { return fixed(44, QFont::Bold, Design::monospaced); }
    static QFont wordmarkLarge() { return fixed(120, QFont::Bold, Design::rounded); }
    // clang-format on

    // OstrelMetrics.titleFont: titleLarge from scale 1.25 on, else titleRegular.
    Q_INVOKABLE QFont titleFont(double scale) const;

signals:
    // Serves textScale and all text-style tokens at once, so one change of scale makes QML
    // re-evaluate every binding on them. It is connected in create(); an object made any other way
    // would not announce changes.
    void fontsChanged();

private:
    // Private, so that QML makes the singleton with create() (which follows DesktopSettings).
    OstrelFont() = default;
};

} // namespace ostrel
