// The mapping between the RTF model and QTextDocument (see RtfTextMapping.h).
#include "script/win/RtfTextMapping.h"

#include <QBrush>
#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

// Converts rich text between the RTF model and a QTextDocument, paragraph by block and run by
// fragment. Each direction has its own helpers for colour, character format and alignment, which
// must be changed in pairs. Attributes that the model marks as automatic stay unset in Qt, and
// unset Qt properties leave the model's defaults in place.
QColor ToColor(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Red sits in the lowest byte: red 255, green 128, blue 0 gives 0x0080FF. Alpha is dropped.
uint32_t FromColor(const QColor& c)
{
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

QTextCharFormat ToCharFormat(const RtfCharFormat& f)
{
    QTextCharFormat q;
    if (!f.font.empty())
        q.setFontFamilies(QStringList{QString::fromStdString(f.font)});
    // The model counts half points, so 25 becomes 12.5 pt.
    q.setFontPointSize(f.halfPoints / 2.0);
    q.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    q.setFontItalic(f.italic);
    q.setFontUnderline(f.underline);
    q.setFontStrikeOut(f.strike);
    if (f.color != kRtfAutoColor)
        q.setForeground(ToColor(f.color));
    if (f.highlight != kRtfAutoColor)
        q.setBackground(ToColor(f.highlight));
    return q;
}

RtfCharFormat FromCharFormat(const QTextCharFormat& q)
{
    RtfCharFormat f;
    const QStringList families = q.fontFamilies().toStringList();
    f.font = families.isEmpty() ? std::string() : families.front().toStdString();
    // Adding 0.5 rounds to the nearest half point: 12.3 pt gives 25.1 and is stored as 25. Without
    // an explicit size the model's default remains.
    if (q.hasProperty(QTextFormat::FontPointSize))
        f.halfPoints = std::clamp(int32_t(q.fontPointSize() * 2 + 0.5), 1, kRtfMaxHalfPoints);
    // Weights above bold also become plain bold, since the model has just a flag.
    f.bold = q.fontWeight() >= QFont::Bold;
    f.italic = q.fontItalic();
    f.underline = q.fontUnderline();
    f.strike = q.fontStrikeOut();
    if (q.hasProperty(QTextFormat::ForegroundBrush) && q.foreground().style() != Qt::NoBrush)
        f.color = FromColor(q.foreground().color());
    if (q.hasProperty(QTextFormat::BackgroundBrush) && q.background().style() != Qt::NoBrush)
        f.highlight = FromColor(q.background().color());
    return f;
}

Qt::Alignment ToAlign(int32_t a)
{
    switch (a) {
    case RTF_RIGHT: return Qt::AlignRight;
    case RTF_CENTER: return Qt::AlignHCenter;
    case RTF_JUSTIFY: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
    }
}

// Tests single bits because Qt may combine horizontal and vertical flags; with none of the three
// set the result is left.
int32_t FromAlign(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return RTF_RIGHT;
    if (a & Qt::AlignHCenter)
        return RTF_CENTER;
    if (a & Qt::AlignJustify)
        return RTF_JUSTIFY;
    return RTF_LEFT;
}

}  // namespace

void RtfToTextDocument(const RtfDocument& rtf, QTextDocument& document)
{
    document.clear();
    QTextCursor cursor(&document);
    for (size_t p = 0; p < rtf.paragraphs.size(); ++p) {
        const RtfParagraph& para = rtf.paragraphs[p];
        QTextBlockFormat block;
        block.setAlignment(ToAlign(para.align));
        // A cleared document still has one block. The first paragraph takes it over, as inserting
        // another would leave an empty paragraph in front.
        if (p == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        if (para.bullet) {
            QTextListFormat list;
            list.setStyle(QTextListFormat::ListDisc);
            cursor.createList(list);
        }
        for (const RtfRun& run : para.runs)
            cursor.insertText(QString::fromStdString(run.text), ToCharFormat(run.format));
    }
}

RtfDocument RtfFromTextDocument(const QTextDocument& document)
{
    RtfDocument rtf;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        RtfParagraph para;
        para.align = FromAlign(block.blockFormat().alignment());
        para.bullet = block.textList() != nullptr;
        // Added before the fragments are read, so that a block without text still yields a
        // paragraph.
        rtf.paragraphs.push_back(para);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QString text = fragment.text();
            // Qt holds a line break inside a block as U+2028; the model gets it as "\n" within the
            // same paragraph.
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            rtf.Append(text.toStdString(), FromCharFormat(fragment.charFormat()));
        }
    }
    return rtf;
}
