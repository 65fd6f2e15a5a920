// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Builds an ESC/POS byte stream (the Epson command set kitchen and receipt printers speak)
// for 80 mm paper: 48 columns in the normal font. Text is printed as ASCII; accents are
// dropped and other characters become "?".
class EscPosWriter
{
public:
    enum class Align : char { Left = 0, Centre = 1, Right = 2 };
    static constexpr int Columns = 48;

    EscPosWriter(); // starts by resetting the printer

    EscPosWriter &align(Align alignment);
    EscPosWriter &bold(bool on);
    EscPosWriter &doubleSize(bool on);
    EscPosWriter &line(const QString &text = {});
    // Left text and right text on one line; a left text too long for it gets a line of its own.
    EscPosWriter &columns(const QString &left, const QString &right);
    EscPosWriter &rule();
    EscPosWriter &feedAndCut();

    const QByteArray &bytes() const { return m_bytes; }

private:
    static QByteArray printable(const QString &text);

    QByteArray m_bytes;
};
