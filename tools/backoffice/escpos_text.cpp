// SPDX-License-Identifier: GPL-3.0-or-later
#include "escpos_text.h"

namespace EscPosText {

namespace {

constexpr unsigned char DLE = 0x10;
constexpr unsigned char ESC = 0x1B;
constexpr unsigned char FS = 0x1C;
constexpr unsigned char GS = 0x1D;

// The byte at i, or 0 past the end (a job cut short inside a command).
qsizetype at(const QByteArray &job, qsizetype i)
{
    return i < job.size() ? static_cast<unsigned char>(job[i]) : 0;
}

// Bytes up to and including the next NUL (or to the end).
qsizetype untilNul(const QByteArray &job, qsizetype from)
{
    const qsizetype nul = job.indexOf('\0', from);
    return nul < 0 ? job.size() - from : nul - from + 1;
}

// Parameter bytes of ESC <command> starting at i (the byte after the command).
qsizetype escParameters(unsigned char command, const QByteArray &job, qsizetype i)
{
    switch (command) {
    case '@': case '2': case '<': case 'i': case 'm':
        return 0;
    case '3': case 'a': case 'E': case 'G': case '-': case '!': case 'd': case 'J': case 'M': case 'R':
    case 't': case 'r': case '{': case 'V': case 'U': case 'e':
        return 1;
    case '$': case '\\': case 'B': case 'c':
        return 2;
    case 'p':
        return 3;
    case 'D':
        return untilNul(job, i);
    case '*': {
        const qsizetype dots = at(job, i + 1) + 256 * at(job, i + 2);
        return 3 + dots * (at(job, i) <= 1 ? 1 : 3);
    }
    default:
        return 0;
    }
}

// Parameter bytes of GS <command> starting at i.
qsizetype gsParameters(unsigned char command, const QByteArray &job, qsizetype i)
{
    switch (command) {
    case '!': case 'B': case 'h': case 'w': case 'H': case 'f': case 'b': case 'r': case 'a': case 'I':
        return 1;
    case 'L': case 'W': case 'P':
        return 2;
    case 'V': {
        const qsizetype mode = at(job, i);
        return (mode == 'A' || mode == 'B' || mode == 'a' || mode == 'b' || mode == 'g' || mode == 'h') ? 2 : 1;
    }
    case 'k': {
        const qsizetype type = at(job, i);
        return type <= 6 ? 1 + untilNul(job, i + 1) : 2 + at(job, i + 1);
    }
    case 'v': // GS v 0 m xL xH yL yH, then the raster bytes
        return 6 + (at(job, i + 2) + 256 * at(job, i + 3)) * (at(job, i + 4) + 256 * at(job, i + 5));
    case '(':
        return 3 + at(job, i + 1) + 256 * at(job, i + 2);
    default:
        return 0;
    }
}

qsizetype fsParameters(unsigned char command)
{
    switch (command) {
    case 'C':
        return 1;
    case 'p':
        return 2;
    default:
        return 0;
    }
}

} // namespace

QString readable(const QByteArray &job)
{
    QString text;
    qsizetype i = 0;
    while (i < job.size()) {
        const unsigned char byte = static_cast<unsigned char>(job[i]);
        if (byte == ESC || byte == GS || byte == FS) {
            const unsigned char command = at(job, i + 1);
            const qsizetype parameters = byte == ESC ? escParameters(command, job, i + 2)
                                       : byte == GS  ? gsParameters(command, job, i + 2)
                                                     : fsParameters(command);
            i += 2 + parameters;
        } else if (byte == DLE) {
            // DLE EOT n (status) and DLE DC4 fn m t (pulse) are the real-time commands.
            i += at(job, i + 1) == 0x14 ? 5 : 3;
        } else {
            if (byte == '\n' || byte == 0x0C) {
                text += QLatin1Char('\n');
            } else if (byte == '\t') {
                text += QLatin1Char(' ');
            } else if (byte >= 0x20 && byte != 0x7F) {
                text += QChar::fromLatin1(static_cast<char>(byte));
            }
            ++i;
        }
    }
    return text;
}

} // namespace EscPosText
