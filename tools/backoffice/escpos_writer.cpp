// SPDX-License-Identifier: GPL-3.0-or-later
#include "escpos_writer.h"

namespace {

// Appends printer commands and text to one growing buffer, in the order of the calls. Bold, size
// and alignment stay in force until a later call changes them, so a caller has to switch them back
// itself. All text, including that of columns() and rule(), goes through line(), which reduces it
// to ASCII and ends it with a line feed.
constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char LF = 0x0A;

} // namespace

EscPosWriter::EscPosWriter()
{
    m_bytes.append(ESC).append('@');
}

QByteArray EscPosWriter::printable(const QString &text)
{
    QByteArray ascii;
    // Decomposition splits é into e and a combining accent; skipping the mark leaves the plain e.
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing) {
            continue;
        }
        const char16_t code = c.unicode();
        ascii.append(code >= 0x20 && code < 0x7F ? static_cast<char>(code) : '?');
    }
    return ascii;
}

EscPosWriter &EscPosWriter::align(Align alignment)
{
    m_bytes.append(ESC).append('a').append(static_cast<char>(alignment));
    return *this;
}

EscPosWriter &EscPosWriter::bold(bool on)
{
    m_bytes.append(ESC).append('E').append(on ? '\1' : '\0');
    return *this;
}

EscPosWriter &EscPosWriter::doubleSize(bool on)
{
    m_bytes.append(GS).append('!').append(on ? '\x11' : '\0');
    return *this;
}

EscPosWriter &EscPosWriter::line(const QString &text)
{
    m_bytes.append(printable(text)).append(LF);
    return *this;
}

EscPosWriter &EscPosWriter::columns(const QString &left, const QString &right)
{
    // The 1 keeps a space between the texts: a right text of 8 characters leaves 48 - 8 - 1 = 39
    // for the left.
    const qsizetype room = Columns - right.size() - 1;
    if (left.size() > room) {
        line(left);
        return line(right.rightJustified(Columns));
    }
    return line(left.leftJustified(room) + QLatin1Char(' ') + right);
}

EscPosWriter &EscPosWriter::rule()
{
    return line(QString(Columns, QLatin1Char('-')));
}

EscPosWriter &EscPosWriter::feedAndCut()
{
    // Feed past the cutter, then a full cut.
    m_bytes.append(ESC).append('d').append('\4');
    m_bytes.append(GS).append('V').append('\0');
    return *this;
}
