// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pcsc_card_reader.h"

#include "core/errors.h"

#include <QByteArray>
#include <QCoroFuture>
#include <QtConcurrent>

#include <winscard.h>

#include <array>
#include <memory>
#include <variant>

namespace {

// "Get data: UID" of PC/SC part 3, understood by common contactless readers.
constexpr std::array<BYTE, 5> GetUidCommand{0xFF, 0xCA, 0x00, 0x00, 0x00};

// Ends a step with an exception that joins the step's name and the PC/SC text for the result code.
[[noreturn]] void fail(const QString &step, LONG result)
{
    throw AppException(step + QStringLiteral(": ") + QString::fromLatin1(pcsc_stringify_error(result)));
}

// Holds the PC/SC session for as long as it lives. If the constructor throws, the destructor does
// not run, so a session that was never established is not released.
class Context
{
public:
    Context()
    {
        const LONG result = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &m_context);
        if (result != SCARD_S_SUCCESS) {
            fail(QStringLiteral("No card reader service"), result);
        }
    }
    ~Context() { SCardReleaseContext(m_context); }
    // A copy would release the same handle a second time.
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;

    SCARDCONTEXT handle() const { return m_context; }

private:
    SCARDCONTEXT m_context = 0;
};

// Holds the link to one card and must end before the Context it was opened with.
class Connection
{
public:
    Connection(const Context &context, const QByteArray &reader)
    {
        // Offers both protocols; m_protocol receives the one agreed on with the card.
        const LONG result = SCardConnect(context.handle(), reader.constData(), SCARD_SHARE_SHARED,
                                         SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &m_card, &m_protocol);
        if (result != SCARD_S_SUCCESS) {
            fail(QStringLiteral("Could not reach the card"), result);
        }
    }
    ~Connection() { SCardDisconnect(m_card, SCARD_LEAVE_CARD); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    SCARDHANDLE handle() const { return m_card; }
    // The header passed with a command has to match the agreed protocol. Just T0 and T1 were
    // offered, so whatever is not T0 is T1.
    const SCARD_IO_REQUEST *protocol() const { return m_protocol == SCARD_PROTOCOL_T0 ? SCARD_PCI_T0 : SCARD_PCI_T1; }

private:
    SCARDHANDLE m_card = 0;
    DWORD m_protocol = 0;
};

QByteArray firstReader(const Context &context)
{
    DWORD length = 0;
    // Without a buffer the call only reports the length needed; the second call fills a buffer of
    // that size.
    LONG result = SCardListReaders(context.handle(), nullptr, nullptr, &length);
    if (result != SCARD_S_SUCCESS) {
        fail(QStringLiteral("No card reader"), result);
    }
    QByteArray names(qsizetype(length), '\0');
    result = SCardListReaders(context.handle(), nullptr, names.data(), &length);
    if (result != SCARD_S_SUCCESS) {
        fail(QStringLiteral("No card reader"), result);
    }
    // A list of zero-terminated names; the first one is the reader to use.
    return QByteArray(names.constData());
}

void waitForCard(const Context &context, const QByteArray &reader, std::chrono::milliseconds timeout)
{
    SCARD_READERSTATE state{};
    state.szReader = reader.constData();
    // Unaware makes the first call return at once with the present state, so a card already lying
    // on the reader is found.
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    // One deadline for the whole wait, so changes that bring no card do not extend it: with 20
    // seconds allowed and a change after 5, the next call waits at most 15.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Past the deadline the rest is negative and would turn into a huge unsigned wait, hence
        // the floor of 0.
        const LONG result = SCardGetStatusChange(context.handle(), DWORD(std::max<qint64>(left.count(), 0)), &state, 1);
        if (result == SCARD_E_TIMEOUT) {
            throw AppException(QStringLiteral("No card was presented"));
        }
        if (result != SCARD_S_SUCCESS) {
            fail(QStringLiteral("The card reader stopped"), result);
        }
        if (state.dwEventState & SCARD_STATE_PRESENT) {
            return;
        }
        // Hands back the state just seen, so the next call blocks until something differs. Left at
        // unaware, it would return at once each time and the loop would spin.
        state.dwCurrentState = state.dwEventState;
    }
}

QString readUidBlocking(std::chrono::milliseconds cardTimeout)
{
    // The order of these locals matters: they are destroyed in reverse, so the card is
    // disconnected before the session is released, also when a step throws.
    const Context context;
    const QByteArray reader = firstReader(context);
    waitForCard(context, reader, cardTimeout);
    const Connection card(context, reader);
    // Room for 256 bytes of data and the two status bytes.
    std::array<BYTE, 258> reply{};
    // Goes in as the buffer's capacity and comes back as the number of bytes received.
    DWORD length = DWORD(reply.size());
    const LONG result = SCardTransmit(card.handle(), card.protocol(), GetUidCommand.data(), DWORD(GetUidCommand.size()),
                                      nullptr, reply.data(), &length);
    if (result != SCARD_S_SUCCESS) {
        fail(QStringLiteral("The card did not answer"), result);
    }
    // The UID, then the status word 90 00 for success.
    if (length < 3 || reply[length - 2] != 0x90 || reply[length - 1] != 0x00) {
        throw AppException(QStringLiteral("The card refused to give its UID"));
    }
    // Drops the status word: a reply of 04 A2 3B 90 00 has length 5 and gives "04A23B".
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(reply.data()), qsizetype(length - 2)).toHex().toUpper());
}

} // namespace

PcscCardReader::PcscCardReader(std::chrono::milliseconds cardTimeout)
    : m_cardTimeout(cardTimeout)
{
}

QCoro::Task<QString> PcscCardReader::readUid()
{
    // Exceptions cannot cross the thread by themselves: carry the message back.
    const auto timeout = m_cardTimeout;
    // The time-out is copied into the lambda, so the worker thread does not touch this object.
    auto future = QtConcurrent::run([timeout]() -> std::variant<QString, AppException> {
        try {
            return readUidBlocking(timeout);
        } catch (const AppException &error) {
            return error;
        }
    });
    const std::variant<QString, AppException> outcome = co_await std::move(future);
    if (const auto *error = std::get_if<AppException>(&outcome)) {
        throw *error;
    }
    co_return std::get<QString>(outcome);
}
