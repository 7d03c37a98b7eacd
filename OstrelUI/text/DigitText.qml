import QtQuick
import Ostrel.UI

// Text whose digits each sit in a cell as wide as the widest digit, so times do not jiggle as they
// count (the fixed-width digit cell stands in for tabular figures). The characters keep the text's
// own order in a mirrored layout ("0 s" stays "0 s"): the owner writes the text in the locale's order.
Row {
    id: root
    property string text
    property font font: OstrelFont.time
    property color color: OstrelColor.inkSecondary

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    FontMetrics {
        id: metrics
        font: root.font
    }
    readonly property real digitWidth: {
        let widest = 0;
        for (let d = 0; d < 10; ++d)
            widest = Math.max(widest, metrics.advanceWidth(String(d)));
        return Math.ceil(widest);
    }

    Repeater {
        model: root.text.length
        Text {
            required property int index
            readonly property string character: root.text.charAt(index)
            readonly property bool isDigit: character >= "0" && character <= "9"
            width: isDigit ? root.digitWidth : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            text: character
            font: root.font
            color: root.color
            textFormat: Text.PlainText
            Accessible.ignored: true
        }
    }
}
